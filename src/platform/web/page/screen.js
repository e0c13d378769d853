// The canvas: the program's pictures, sent as rows of palette indices, turned
// into pixels with the palette.
export class Screen {
  constructor(canvas) {
    this.canvas = canvas;
    this.context = canvas.getContext('2d', { alpha: false, desynchronized: true });
    this.image = null;
    this.colours = new Uint32Array(256);
  }

  // Palette entries as the canvas's RGBA bytes (little-endian words).
  setPalette(rgb) {
    this.colours = new Uint32Array(256);
    for (let i = 0; i < rgb.length / 3; ++i)
      this.colours[i] = 0xff000000 | (rgb[3 * i + 2] << 16) | (rgb[3 * i + 1] << 8) | rgb[3 * i];
  }

  showRows({ width, height, first, count, pixels }) {
    if (!this.image || this.image.width !== width || this.image.height !== height) {
      this.canvas.width = width;
      this.canvas.height = height;
      this.image = this.context.createImageData(width, height);
    }
    this.paint(new Uint32Array(this.image.data.buffer, first * width * 4, count * width), pixels);
    this.context.putImageData(this.image, 0, 0, 0, first, width, count);
  }

  // A picture of palette indices as a canvas of its own size.
  pictureOf({ width, height, pixels }) {
    const picture = document.createElement('canvas');
    picture.width = width;
    picture.height = height;
    const draw = picture.getContext('2d');
    const image = draw.createImageData(width, height);
    this.paint(new Uint32Array(image.data.buffer), pixels);
    draw.putImageData(image, 0, 0);
    return picture;
  }

  // The picture shown, stretched to `width` x `height`, sharp.
  scaled(width, height) {
    const picture = document.createElement('canvas');
    picture.width = width;
    picture.height = height;
    const draw = picture.getContext('2d');
    draw.imageSmoothingEnabled = false;
    draw.drawImage(this.canvas, 0, 0, width, height);
    return picture;
  }

  paint(words, pixels) {
    for (let i = 0; i < words.length; ++i) words[i] = this.colours[pixels[i]];
  }
}
