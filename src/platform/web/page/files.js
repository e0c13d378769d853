// Pictures saved as downloads: the Screenshot button's and a key script's
// {shot NAME}s.
import { screenshot } from './facts.js';

// The window's screenshot name for the local time `when`:
// vev-YYYYMMDD-HHMMSS.png (the tests hold it to the program's, facts.js).
export function screenshotName(when) {
  const two = (n) => String(n).padStart(2, '0');
  return 'vev-' + when.getFullYear() + two(when.getMonth() + 1) + two(when.getDate()) + '-' +
         two(when.getHours()) + two(when.getMinutes()) + two(when.getSeconds()) + '.png';
}

// Saves the canvas `picture` as the PNG file `fileName`.
export function download(picture, fileName) {
  picture.toBlob((blob) => {
    if (!blob) return;
    const link = document.createElement('a');
    link.href = URL.createObjectURL(blob);
    link.download = fileName;
    link.click();
    setTimeout(() => URL.revokeObjectURL(link.href), 10000);
  }, 'image/png');
}

// The picture at 4:3, as the window's screenshot, sharp.
export function saveScreenshot(screen) {
  download(screen.scaled(screenshot.width, screenshot.height), screenshotName(new Date()));
}
