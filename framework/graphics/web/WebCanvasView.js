// The page side of WebEditorView: listens to a <canvas> and passes pointer,
// wheel and double-click events to the editor in editor pixels, puts the
// editor's dirty rectangles on the canvas with putImageData, and shows the
// context menu a right press asked for as an HTML menu. Knows nothing of the
// instrument: it calls the module's cv_editor_* functions only.
//
// Size: the canvas is the editor's size times its scale (the corner grip
// changes it) in CSS pixels. At scale 1 and a device pixel ratio of 1 the
// frame buffer goes straight onto it; otherwise it goes onto an editor-sized
// canvas of its own, which is drawn onto the visible one at device
// resolution (smoothed, as the other views show a scaled editor).

const kShift = 1, kCtrl = 2, kAlt = 4;

function mods(e) {
  return (e.shiftKey ? kShift : 0) | (e.ctrlKey || e.metaKey ? kCtrl : 0) | (e.altKey ? kAlt : 0);
}

export class WebCanvasView {
  constructor(canvas, module, editor, menuHost) {
    this.canvas = canvas;
    this.m = module;
    this.editor = editor;
    this.menuHost = menuHost;
    this.width = module._cv_editor_width(editor);
    this.height = module._cv_editor_height(editor);
    this.scale = module._cv_editor_scale(editor);
    this.frame = document.createElement('canvas');
    this.frame.width = this.width;
    this.frame.height = this.height;
    this.fitToDevice();
    this.listen();
    this.present(true);
  }

  fitToDevice() {
    const factor = (window.devicePixelRatio || 1) * this.scale;
    this.canvas.style.width = `${Math.round(this.width * this.scale)}px`;
    this.canvas.style.height = `${Math.round(this.height * this.scale)}px`;
    this.canvas.width = Math.round(this.width * factor);
    this.canvas.height = Math.round(this.height * factor);
    this.target = factor === 1 ? this.canvas : this.frame;
    this.fullRedraw = true;
  }

  // Editor pixels of a pointer event.
  at(e) {
    const r = this.canvas.getBoundingClientRect();
    return [(e.clientX - r.left) * (this.width / r.width), (e.clientY - r.top) * (this.height / r.height)];
  }

  listen() {
    const c = this.canvas, m = this.m, ed = this.editor;
    c.addEventListener('contextmenu', (e) => e.preventDefault());
    c.addEventListener('pointerdown', (e) => {
      this.closeMenu();
      const [x, y] = this.at(e);
      if (e.button === 0) c.setPointerCapture(e.pointerId);
      // The DOM's click count: pointer events carry none, mouse events do.
      const clicks = this.clickCount(e);
      m._cv_editor_pointer_down(ed, x, y, e.button, clicks, mods(e));
      this.present(false);
      if (e.button === 2) this.showMenu(e);
      e.preventDefault();
    });
    c.addEventListener('pointerup', (e) => {
      const [x, y] = this.at(e);
      m._cv_editor_pointer_up(ed, x, y, e.button, mods(e));
      this.present(false);
    });
    c.addEventListener('pointermove', (e) => {
      const [x, y] = this.at(e);
      m._cv_editor_pointer_move(ed, x, y, (e.buttons & 1) !== 0 ? 1 : 0, mods(e));
      this.present(false);
    });
    c.addEventListener('pointerleave', () => {
      m._cv_editor_pointer_left(ed);
      this.present(false);
    });
    c.addEventListener('lostpointercapture', () => this.present(false));
    c.addEventListener('wheel', (e) => {
      e.preventDefault();
      const [x, y] = this.at(e);
      for (let n = this.wheelNotches(e); n !== 0; n -= Math.sign(n))
        m._cv_editor_wheel(ed, x, y, Math.sign(n), mods(e));
      this.present(false);
    }, { passive: false });
    window.matchMedia(`(resolution: ${window.devicePixelRatio}dppx)`).addEventListener('change', () => {
      this.fitToDevice();
      this.present(false);
    });
  }

  // Whole wheel notches in an event, up positive: a mouse wheel's notch is
  // 100 pixels (or 3 lines) of delta; a touchpad's small deltas add up to one.
  wheelNotches(e) {
    const perNotch = e.deltaMode === 1 ? 3 : e.deltaMode === 2 ? 1 : 100;
    this.wheelRest = (this.wheelRest || 0) - e.deltaY / perNotch;
    const notches = Math.trunc(this.wheelRest);
    this.wheelRest -= notches;
    return notches;
  }

  // Counts presses of the left button close in time and place, as the
  // system would for a double click (pointerdown has no detail of its own).
  clickCount(e) {
    if (e.button !== 0) return 1;
    const now = e.timeStamp, last = this.lastPress;
    const close = last && now - last.time < 400 && Math.abs(e.clientX - last.x) <= 4 && Math.abs(e.clientY - last.y) <= 4;
    const count = close ? last.count + 1 : 1;
    this.lastPress = { time: now, x: e.clientX, y: e.clientY, count };
    return count;
  }

  showMenu(e) {
    const m = this.m, ed = this.editor;
    const n = m._cv_editor_take_menu(ed);
    if (n === 0 || !this.menuHost) return;
    const menu = document.createElement('ul');
    menu.className = 'editor-menu';
    menu.setAttribute('role', 'menu');
    for (let i = 0; i < n; ++i) {
      const item = document.createElement('li');
      item.setAttribute('role', 'menuitem');
      item.textContent = m.UTF8ToString(m._cv_editor_menu_item(ed, i));
      item.addEventListener('pointerdown', (ev) => {
        ev.stopPropagation();
        this.closeMenu();
        m._cv_editor_choose_menu_item(ed, i);
        this.present(false);
      });
      menu.appendChild(item);
    }
    menu.style.left = `${e.pageX}px`;
    menu.style.top = `${e.pageY}px`;
    this.menuHost.appendChild(menu);
    this.menu = menu;
    this.dismiss = (ev) => { if (!menu.contains(ev.target)) this.closeMenu(); };
    setTimeout(() => document.addEventListener('pointerdown', this.dismiss), 0);
  }

  closeMenu() {
    if (!this.menu) return;
    this.menu.remove();
    this.menu = null;
    document.removeEventListener('pointerdown', this.dismiss);
  }

  // Draws what changed (tick: the editor's 20 ms tick first) and puts it on the canvas.
  present(tick) {
    const m = this.m, ed = this.editor;
    const n = m._cv_editor_present(ed, performance.now(), tick ? 1 : 0);
    const scale = m._cv_editor_scale(ed);
    if (scale !== this.scale) {
      this.scale = scale;
      this.fitToDevice();
    }
    if (n === 0 && !this.fullRedraw) return;
    const pixels = m._cv_editor_pixels(ed);
    const rects = m._cv_editor_rects(ed) >> 2;
    const ctx = this.target.getContext('2d');
    const put = (l, t, r, b) => {
      const w = r - l, h = b - t;
      if (w <= 0 || h <= 0) return;
      const data = new Uint8ClampedArray(w * h * 4);
      for (let y = 0; y < h; ++y) {
        const from = pixels + ((t + y) * this.width + l) * 4;
        data.set(m.HEAPU8.subarray(from, from + w * 4), y * w * 4);
      }
      ctx.putImageData(new ImageData(data, w, h), l, t);
    };
    if (this.fullRedraw) {
      put(0, 0, this.width, this.height);
      this.fullRedraw = false;
    } else {
      for (let i = 0; i < n; ++i) {
        const [l, t, r, b] = m.HEAP32.subarray(rects + 4 * i, rects + 4 * i + 4);
        put(Math.max(0, l), Math.max(0, t), Math.min(this.width, r), Math.min(this.height, b));
      }
    }
    if (this.target !== this.canvas) {
      const out = this.canvas.getContext('2d');
      out.imageSmoothingEnabled = true;
      out.drawImage(this.frame, 0, 0, this.canvas.width, this.canvas.height);
    }
  }
}
