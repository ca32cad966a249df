// The page side of WebEditorView: turns a <canvas>'s pointer, wheel and
// double-click events into the editor host's view events (in CSS pixels of
// the canvas, modifiers as bits), ticks it at the host's idle period, puts
// the frame buffer's copied regions on the canvas with putImageData, and
// shows the context menu a right press asked for as an HTML menu. Knows
// nothing of the instrument: it calls the module's cv_editor_* functions only.
//
// Size: the canvas is the editor's size times its scale (the corner grip
// changes it) in CSS pixels. At scale 1 and a device pixel ratio of 1 the
// frame buffer goes straight onto it; otherwise it goes onto an editor-sized
// canvas of its own, whose areas the host names are drawn onto the visible
// one at device resolution (smoothed, as the other views show a scaled editor).

const kShift = 1, kCtrl = 2, kAlt = 4;
// ViewEvent::Kind and ViewEvent::Button, as the module numbers them.
const Kind = { Press: 0, DoublePress: 1, Release: 2, Move: 3, Wheel: 4, Leave: 5, CaptureLost: 6 };
const kLeft = 0, kRight = 1;

function mods(e) {
  return (e.shiftKey ? kShift : 0) | (e.ctrlKey || e.metaKey ? kCtrl : 0) | (e.altKey ? kAlt : 0);
}

function cssColour(rgb) {
  return `#${rgb.toString(16).padStart(6, '0')}`;
}

// Draws the editor host's error screen (the editor could not open) on the canvas.
export function drawErrorScreen(canvas, module, editor) {
  const m = module;
  const ratio = window.devicePixelRatio || 1;
  const width = m._cv_editor_view_width(editor), height = m._cv_editor_view_height(editor);
  canvas.style.width = `${width}px`;
  canvas.style.height = `${height}px`;
  canvas.width = Math.round(width * ratio);
  canvas.height = Math.round(height * ratio);
  const ctx = canvas.getContext('2d');
  ctx.scale(ratio, ratio);
  ctx.fillStyle = cssColour(m._cv_editor_error_colour(editor, 0));
  ctx.fillRect(0, 0, width, height);
  ctx.fillStyle = cssColour(m._cv_editor_error_colour(editor, 1));
  ctx.font = '14px sans-serif';
  ctx.textBaseline = 'top';
  const place = m._malloc(8);
  for (let i = 0, n = m._cv_editor_error_lines(editor); i < n; ++i) {
    const text = m.UTF8ToString(m._cv_editor_error_line(editor, i, place));
    const [x, y] = m.HEAP32.subarray(place >> 2, (place >> 2) + 2);
    ctx.fillText(text, x, y);
  }
  m._free(place);
}

export class WebCanvasView {
  constructor(canvas, module, editor, menuHost) {
    this.canvas = canvas;
    this.m = module;
    this.editor = editor;
    this.menuHost = menuHost;
    this.width = module._cv_editor_width(editor);
    this.height = module._cv_editor_height(editor);
    this.frame = document.createElement('canvas');
    this.frame.width = this.width;
    this.frame.height = this.height;
    this.fitToDevice();
    this.listen();
    this.present(false);
    setInterval(() => this.present(true), module._cv_editor_idle_period());
  }

  fitToDevice() {
    const m = this.m, ed = this.editor;
    this.viewWidth = m._cv_editor_view_width(ed);
    this.viewHeight = m._cv_editor_view_height(ed);
    this.ratio = window.devicePixelRatio || 1;
    this.canvas.style.width = `${this.viewWidth}px`;
    this.canvas.style.height = `${this.viewHeight}px`;
    this.canvas.width = Math.round(this.viewWidth * this.ratio);
    this.canvas.height = Math.round(this.viewHeight * this.ratio);
    const oneToOne = this.canvas.width === this.width && this.canvas.height === this.height;
    this.target = oneToOne ? this.canvas : this.frame;
    this.fullRedraw = true;
  }

  // CSS pixels of a pointer event on the canvas.
  at(e) {
    const r = this.canvas.getBoundingClientRect();
    return [(e.clientX - r.left) * (this.viewWidth / r.width), (e.clientY - r.top) * (this.viewHeight / r.height)];
  }

  // Hands one event to the editor host; returns whether a left press holds the pointer.
  send(kind, e, button = kLeft, wheel = 0) {
    const [x, y] = e ? this.at(e) : [0, 0];
    return this.m._cv_editor_event(this.editor, kind, button, x, y, e ? mods(e) : 0, wheel) === 1;
  }

  listen() {
    const c = this.canvas;
    c.addEventListener('contextmenu', (e) => e.preventDefault());
    c.addEventListener('pointerdown', (e) => {
      this.closeMenu();
      if (e.button === 0) {
        // The DOM's click count: pointer events carry none, mouse events do.
        const kind = this.clickCount(e) % 2 === 0 ? Kind.DoublePress : Kind.Press;
        if (this.send(kind, e)) c.setPointerCapture(e.pointerId);
      } else if (e.button === 2) {
        this.send(Kind.Press, e, kRight);
      }
      this.present(false);
      if (e.button === 2) this.showMenu(e);
      e.preventDefault();
    });
    c.addEventListener('pointerup', (e) => {
      if (e.button !== 0) return;
      if (!this.send(Kind.Release, e) && c.hasPointerCapture(e.pointerId)) c.releasePointerCapture(e.pointerId);
      this.present(false);
    });
    c.addEventListener('pointermove', (e) => {
      this.send(Kind.Move, e);
      this.present(false);
    });
    c.addEventListener('pointerleave', () => {
      this.send(Kind.Leave, null);
      this.present(false);
    });
    // After a release this ends nothing; otherwise the press ends where the pointer was last seen.
    c.addEventListener('lostpointercapture', () => {
      this.send(Kind.CaptureLost, null);
      this.present(false);
    });
    c.addEventListener('wheel', (e) => {
      e.preventDefault();
      for (let n = this.wheelNotches(e); n !== 0; n -= Math.sign(n))
        this.send(Kind.Wheel, e, kLeft, Math.sign(n));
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

  // Draws what changed (tick: the editor host's idle tick first) and puts it on the canvas.
  present(tick) {
    const m = this.m, ed = this.editor;
    const n = m._cv_editor_present(ed, performance.now(), tick ? 1 : 0);
    const rects = (pointer, count) => {
      const all = m.HEAP32.subarray(pointer >> 2, (pointer >> 2) + 4 * count);
      return Array.from({ length: count }, (_, i) => all.subarray(4 * i, 4 * i + 4));
    };
    const copied = rects(m._cv_editor_copied(ed), n);
    const shown = rects(m._cv_editor_shown(ed), m._cv_editor_shown_count(ed));
    if (m._cv_editor_view_width(ed) !== this.viewWidth || m._cv_editor_view_height(ed) !== this.viewHeight)
      this.fitToDevice();
    if (n === 0 && !this.fullRedraw) return;
    const pixels = m._cv_editor_pixels(ed);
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
    const whole = this.fullRedraw;
    this.fullRedraw = false;
    if (whole) put(0, 0, this.width, this.height);
    else for (const [l, t, r, b] of copied) put(Math.max(0, l), Math.max(0, t), Math.min(this.width, r), Math.min(this.height, b));
    if (this.target === this.canvas) return;
    // The host's areas (CSS pixels, widened where smoothing reaches) onto the
    // scaled canvas: the whole picture drawn through a clip of whole device
    // pixels, so each pixel is the one a whole redraw would give.
    const out = this.canvas.getContext('2d');
    out.imageSmoothingEnabled = true;
    out.save();
    if (!whole) {
      out.beginPath();
      for (const [l, t, r, b] of shown) {
        const dl = Math.max(0, Math.floor(l * this.ratio)), dt = Math.max(0, Math.floor(t * this.ratio));
        const dr = Math.min(this.canvas.width, Math.ceil(r * this.ratio));
        const db = Math.min(this.canvas.height, Math.ceil(b * this.ratio));
        if (dr > dl && db > dt) out.rect(dl, dt, dr - dl, db - dt);
      }
      out.clip();
    }
    out.drawImage(this.frame, 0, 0, this.canvas.width, this.canvas.height);
    out.restore();
  }
}
