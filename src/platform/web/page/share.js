// The Share button's panel: the link of the session so far, selected in a
// read-only field and copied to the clipboard where the browser allows it,
// and beside it the HTML that shows the session in another page.
import { embedSnippet, LONGEST_LINK } from './session_link.js';

export class SharePanel {
  constructor() {
    this.button = document.getElementById('share');
    this.panel = document.getElementById('share-panel');
    this.field = document.getElementById('share-link');
    this.embed = document.getElementById('share-embed');
    this.note = document.getElementById('share-note');
  }

  disable() {
    this.button.disabled = true;
  }

  // Shows the link of `script` (bytes) on `base`, keeping `speed`, as
  // `make` (session_link.js's, or the same in a worker) makes it.
  async share(script, base, speed, make) {
    const { link, length } = await make(script, base, speed);
    this.panel.hidden = false;
    if (!link) {
      this.field.value = '';
      this.embed.value = '';
      this.field.hidden = this.embed.hidden = true;
      this.note.textContent = 'This session is too long to share as a link' + (length === null ? '.'
        : ': its link would have ' + length.toLocaleString('en') + ' characters, and browsers open at most ' +
          LONGEST_LINK.toLocaleString('en') + '.');
      return;
    }
    this.field.hidden = this.embed.hidden = false;
    this.field.value = link;
    this.embed.value = embedSnippet(link);
    this.field.focus();
    this.field.select();
    this.note.textContent = 'Press Ctrl+C to copy the link.';
    if (navigator.clipboard && navigator.clipboard.writeText) {
      navigator.clipboard.writeText(link).then(() => { if (this.field.value === link) this.note.textContent = 'Copied.'; },
                                               () => {});
    }
  }
}
