#!/usr/bin/python3
"""Draws every bitmap of the Corvane editor into resources/.

Run from anywhere:  /usr/bin/python3 tools/make_artwork.py [output-folder]
The application icon (PNG at 48, 128 and 256 pixels and an SVG) is drawn apart,
into resources/icons/ by default:
                    /usr/bin/python3 tools/make_artwork.py --icons [output-folder]

Needs Debian's python3-pil and fonts-roboto. The output is deterministic, so
running the script again reproduces the committed PNGs. Bitmap sizes and frame
layouts are fixed by the editor layout (ui/CorvaneLayout.cpp); the positions
used for the labels printed on the background mirror it.
"""

import math
import os
import shutil
import sys

from PIL import Image, ImageDraw, ImageFilter, ImageFont

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
ICONS = len(sys.argv) > 1 and sys.argv[1] == "--icons"
ARGS = sys.argv[2:] if ICONS else sys.argv[1:]
DEFAULT_OUT = os.path.join(ROOT, "resources", "icons") if ICONS else os.path.join(ROOT, "resources")
OUT = os.path.abspath(ARGS[0]) if ARGS else DEFAULT_OUT

SYSTEM_FONTS = "/usr/share/fonts/truetype/roboto/unhinted/RobotoTTF"
REGULAR = os.path.join(SYSTEM_FONTS, "Roboto-Regular.ttf")
MEDIUM = os.path.join(SYSTEM_FONTS, "Roboto-Medium.ttf")
BOLD = os.path.join(SYSTEM_FONTS, "Roboto-Bold.ttf")
CONDENSED = os.path.join(SYSTEM_FONTS, "RobotoCondensed-Bold.ttf")

SS = 4  # supersampling factor for shapes; text is drawn at final size

# Palette
PANEL_TOP = (33, 36, 42)
PANEL_BOTTOM = (20, 22, 26)
SECTION = (40, 44, 52)
SECTION_EDGE = (58, 64, 75)
GROUP = (31, 35, 42)
GROUP_EDGE = (52, 58, 68)
LABEL = (200, 205, 214)
TITLE = (232, 164, 64)
DIM = (128, 136, 150)
AMBER = (255, 170, 46)
AMBER_HI = (255, 214, 140)
AMBER_LO = (214, 112, 10)
TEAL = (52, 214, 196)
TEAL_HI = (170, 250, 238)
TEAL_LO = (18, 140, 128)
RED = (255, 64, 40)
OFF_FILL = (46, 51, 60)
OFF_EDGE = (70, 77, 90)
OFF_TEXT = (176, 182, 194)
IVORY = (226, 221, 208)
EBONY = (24, 25, 29)


def font(path, size):
    return ImageFont.truetype(path, size)


def rgba(c, a=255):
    return (c[0], c[1], c[2], a)


def mix(a, b, t):
    return tuple(int(round(a[i] + (b[i] - a[i]) * t)) for i in range(3))


def save(img, name, size, frames, side_by_side):
    w, h = size
    assert img.size == (w, h), (name, img.size, size)
    if side_by_side:
        assert w % frames == 0, name
    else:
        assert h % frames == 0, name
    img.save(os.path.join(OUT, name), optimize=True)


# --- drawing helpers -----------------------------------------------------------------

def canvas(w, h, color=(0, 0, 0, 0)):
    return Image.new("RGBA", (w, h), color)


def downsample(big, w, h):
    return big.resize((w, h), Image.LANCZOS)


def rounded(draw, box, radius, fill=None, outline=None, width=1):
    draw.rounded_rectangle([int(v) for v in box], radius=int(radius), fill=fill, outline=outline,
                           width=int(width))


def vertical_gradient(w, h, top, bottom):
    img = canvas(w, h)
    px = img.load()
    for y in range(h):
        c = rgba(mix(top, bottom, y / max(1, h - 1)))
        for x in range(w):
            px[x, y] = c
    return img


def text_width(text, f, spacing=0.0):
    return sum(f.getlength(ch) for ch in text) + spacing * max(0, len(text) - 1)


def draw_text(draw, center_x, center_y, text, f, fill, spacing=0.0, anchor="center"):
    """Draws text centred (or left/right aligned) on a point, with letter spacing."""
    w = text_width(text, f, spacing)
    if anchor == "center":
        x = center_x - w / 2
    elif anchor == "right":
        x = center_x - w
    else:
        x = center_x
    if spacing == 0.0:
        draw.text((x, center_y), text, font=f, fill=fill, anchor="lm")
        return
    for ch in text:
        draw.text((x, center_y), ch, font=f, fill=fill, anchor="lm")
        x += f.getlength(ch) + spacing


def glow(shape_img, radius, strength):
    """A blurred copy of a shape's alpha, for a soft halo behind lit parts."""
    alpha = shape_img.split()[3].filter(ImageFilter.GaussianBlur(radius))
    alpha = alpha.point(lambda v: min(255, int(v * strength)))
    return alpha


# --- buttons ---------------------------------------------------------------------------

def button_frame(w, h, lit, text, fnt, lit_color=AMBER, radius=6, text_off=OFF_TEXT,
                 text_on=(40, 24, 4), icon=None):
    """One frame of a rectangular push button; lit frames glow."""
    big = canvas(w * SS, h * SS)
    d = ImageDraw.Draw(big)
    m = 2 * SS
    box = [m, m, w * SS - m - 1, h * SS - m - 1]
    if lit:
        halo = canvas(w * SS, h * SS)
        ImageDraw.Draw(halo).rounded_rectangle(box, radius=radius * SS, fill=rgba(lit_color))
        a = glow(halo, 2.5 * SS, 1.6)
        big.paste(Image.new("RGBA", big.size, rgba(lit_color, 255)), (0, 0), a)
        top = mix(lit_color, (255, 255, 255), 0.35)
        bottom = mix(lit_color, (0, 0, 0), 0.18)
        edge = mix(lit_color, (255, 255, 255), 0.55)
    else:
        top = mix(OFF_FILL, (255, 255, 255), 0.06)
        bottom = mix(OFF_FILL, (0, 0, 0), 0.25)
        edge = OFF_EDGE
    grad = vertical_gradient(w * SS, h * SS, top, bottom)
    mask = canvas(w * SS, h * SS)
    ImageDraw.Draw(mask).rounded_rectangle(box, radius=radius * SS, fill=(255, 255, 255, 255))
    big.paste(grad, (0, 0), mask.split()[3])
    d.rounded_rectangle(box, radius=radius * SS, outline=rgba(edge), width=SS)
    # a thin highlight along the top edge
    d.line([box[0] + radius * SS, box[1] + SS * 1.5, box[2] - radius * SS, box[1] + SS * 1.5],
           fill=(255, 255, 255, 60 if lit else 25), width=SS)
    img = downsample(big, w, h)
    if text:
        td = ImageDraw.Draw(img)
        draw_text(td, w / 2, h / 2 + 0.5, text, fnt, rgba(text_on if lit else text_off), 0.6)
    if icon:
        icon(img, lit)
    return img


def strip(frames, side_by_side=True):
    w, h = frames[0].size
    out = canvas(w * len(frames), h) if side_by_side else canvas(w, h * len(frames))
    for i, f in enumerate(frames):
        out.paste(f, (i * w, 0) if side_by_side else (0, i * h))
    return out


def make_two_frame_button(name, text, size=(102, 42), lit_color=AMBER, font_size=13):
    w, h = size
    fnt = font(CONDENSED, font_size)
    frames = [button_frame(w, h, lit, text, fnt, lit_color) for lit in (False, True)]
    save(strip(frames), name, (2 * w, h), 2, True)


def make_pattern_keys():
    names = ["C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"]
    fnt = font(BOLD, 15)
    w, h = 46, 41
    for n in names:
        black = n.endswith("#")
        frames = []
        for lit in (False, True):
            big = canvas(w * SS, h * SS)
            d = ImageDraw.Draw(big)
            m = 2 * SS
            if black:
                # black keys: a narrower, raised ebony key
                box = [5 * SS, m, (w - 5) * SS - 1, h * SS - m - 1]
                top, bottom = (mix(EBONY, (255, 255, 255), 0.12), EBONY)
            else:
                box = [m, m, w * SS - m - 1, h * SS - m - 1]
                top, bottom = (IVORY, mix(IVORY, (0, 0, 0), 0.18))
            if lit:
                halo = canvas(w * SS, h * SS)
                ImageDraw.Draw(halo).rounded_rectangle(box, radius=4 * SS, fill=rgba(AMBER))
                big.paste(Image.new("RGBA", big.size, rgba(AMBER)), (0, 0),
                          glow(halo, 2.5 * SS, 1.6))
                top = mix(AMBER, (255, 255, 255), 0.45 if not black else 0.2)
                bottom = mix(AMBER, (0, 0, 0), 0.1 if not black else 0.3)
            grad = vertical_gradient(w * SS, h * SS, top, bottom)
            mask = canvas(w * SS, h * SS)
            ImageDraw.Draw(mask).rounded_rectangle(box, radius=4 * SS, fill=(255, 255, 255, 255))
            big.paste(grad, (0, 0), mask.split()[3])
            edge = AMBER_HI if lit else ((80, 82, 90) if black else (150, 146, 136))
            d.rounded_rectangle(box, radius=4 * SS, outline=rgba(edge), width=SS)
            # key lip at the bottom, as on a real keyboard
            lip_y = box[3] - 5 * SS
            d.line([box[0] + 2 * SS, lip_y, box[2] - 2 * SS, lip_y],
                   fill=(0, 0, 0, 70 if not black else 120), width=SS)
            img = downsample(big, w, h)
            td = ImageDraw.Draw(img)
            if black:
                color = (30, 18, 2) if lit else (214, 214, 220)
            else:
                color = (40, 24, 4) if lit else (36, 36, 40)
            draw_text(td, w / 2, h / 2 - 2, n, fnt, rgba(color))
            frames.append(img)
        save(strip(frames), "btnPat%s.png" % n, (92, 41), 2, True)


def make_led():
    w = h = 50
    frames = []
    for lit in (False, True):
        big = canvas(w * SS, h * SS)
        d = ImageDraw.Draw(big)
        cx = cy = 25 * SS
        r = 11 * SS
        # bezel
        d.ellipse([cx - r - 3 * SS, cy - r - 3 * SS, cx + r + 3 * SS, cy + r + 3 * SS],
                  fill=(18, 19, 22, 255), outline=(70, 74, 84, 255), width=SS)
        if lit:
            halo = canvas(w * SS, h * SS)
            ImageDraw.Draw(halo).ellipse([cx - r, cy - r, cx + r, cy + r], fill=rgba(RED))
            big.paste(Image.new("RGBA", big.size, rgba(RED)), (0, 0), glow(halo, 6 * SS, 1.3))
            d.ellipse([cx - r - 3 * SS, cy - r - 3 * SS, cx + r + 3 * SS, cy + r + 3 * SS],
                      outline=(120, 50, 40, 255), width=SS)
        # glass: concentric discs from rim to core
        rim, core = ((255, 60, 30), (255, 236, 200)) if lit else ((70, 14, 12), (120, 36, 30))
        for i in range(12):
            t = i / 11
            rr = r * (1 - 0.75 * t)
            c = mix(rim, core, t * t)
            d.ellipse([cx - rr, cy - rr, cx + rr, cy + rr], fill=rgba(c))
        # specular highlight
        d.ellipse([cx - 6 * SS, cy - 8 * SS, cx + 1 * SS, cy - 3 * SS],
                  fill=(255, 255, 255, 150 if lit else 55))
        frames.append(downsample(big, w, h))
    save(strip(frames), "btnLed.png", (100, 50), 2, True)


def make_pattern_dot():
    """The mark on a pattern key whose pattern holds notes: a teal dot with a dark
    ring, readable on ivory, ebony and amber keys alike."""
    w = h = 8
    big = canvas(w * SS, h * SS)
    d = ImageDraw.Draw(big)
    d.ellipse([0, 0, w * SS - 1, h * SS - 1], fill=(16, 18, 22, 230))
    d.ellipse([1.3 * SS, 1.3 * SS, (w - 1.3) * SS, (h - 1.3) * SS], fill=rgba(TEAL))
    d.ellipse([2.4 * SS, 2.0 * SS, 4.4 * SS, 3.6 * SS], fill=rgba(TEAL_HI, 200))
    save(downsample(big, w, h), "dotPatternContent.png", (w, h), 1, True)


def segment_color(k):
    """Teal up to -14 dBFS, amber to -6, red in the last 4 dB."""
    top_db = METER_FLOOR_DB + 2 * k
    if top_db >= -4:
        return RED, (255, 170, 150), (90, 20, 14)
    if top_db >= -12:
        return AMBER, AMBER_HI, (80, 48, 12)
    return TEAL, TEAL_HI, (14, 56, 54)


def make_meter():
    w, h = METER_W, METER_SEGMENTS * METER_SEGMENT_H
    frames = []
    for lit in (False, True):
        big = canvas(w * SS, h * SS)
        d = ImageDraw.Draw(big)
        for k in range(METER_SEGMENTS):
            color, hi, dark = segment_color(k)
            y1 = h - k * METER_SEGMENT_H - 1
            y0 = y1 - (METER_SEGMENT_H - 3)
            box = [1 * SS, y0 * SS, (w - 1) * SS, y1 * SS]
            if lit:
                rounded(d, box, 2 * SS, fill=rgba(color), outline=rgba(hi), width=SS)
            else:
                rounded(d, box, 2 * SS, fill=rgba(dark), outline=rgba(mix(dark, OFF_EDGE, 0.5)),
                        width=SS)
        frames.append(downsample(big, w, h))
    save(strip(frames), "meterOutput.png", (2 * w, h), 2, True)


def make_clip_lamp():
    w, h = CLIP_W, CLIP_H
    fnt = font(CONDENSED, 11)
    frames = []
    for lit in (False, True):
        big = canvas(w * SS, h * SS)
        d = ImageDraw.Draw(big)
        fill, edge = ((RED, (255, 170, 150)) if lit else ((70, 20, 16), (110, 44, 36)))
        rounded(d, [1 * SS, 1 * SS, (w - 1) * SS, (h - 1) * SS], 5 * SS, fill=rgba(fill),
                outline=rgba(edge), width=SS)
        img = downsample(big, w, h)
        draw_text(ImageDraw.Draw(img), w / 2, h / 2 + 0.5, "CLIP", fnt,
                  rgba((255, 240, 230) if lit else (150, 84, 76)), 1.0)
        frames.append(img)
    save(strip(frames), "lampClip.png", (2 * w, h), 2, True)


def make_cell(name, color, hi, lo):
    w, h = 32, 22
    frames = []
    for lit in (False, True):
        big = canvas(w * SS, h * SS)
        d = ImageDraw.Draw(big)
        box = [SS, SS, w * SS - SS - 1, h * SS - SS - 1]
        if lit:
            top, bottom, edge = mix(color, hi, 0.45), mix(color, lo, 0.35), hi
        else:
            top, bottom, edge = (44, 49, 58), (30, 33, 40), (66, 73, 86)
        grad = vertical_gradient(w * SS, h * SS, top, bottom)
        mask = canvas(w * SS, h * SS)
        ImageDraw.Draw(mask).rounded_rectangle(box, radius=4 * SS, fill=(255, 255, 255, 255))
        big.paste(grad, (0, 0), mask.split()[3])
        d.rounded_rectangle(box, radius=4 * SS, outline=rgba(edge), width=SS)
        if lit:
            d.line([box[0] + 4 * SS, box[1] + 2.5 * SS, box[2] - 4 * SS, box[1] + 2.5 * SS],
                   fill=(255, 255, 255, 120), width=SS)
        else:
            # a dark inset dot that reads as "empty"
            cx, cy = w * SS / 2, h * SS / 2
            d.ellipse([cx - 2.5 * SS, cy - 2.5 * SS, cx + 2.5 * SS, cy + 2.5 * SS],
                      fill=(20, 22, 27, 255))
        frames.append(downsample(big, w, h))
    save(strip(frames), name, (64, 22), 2, True)


def make_waveform_switch():
    w, h = 113, 19
    fnt = font(CONDENSED, 10)
    frames = []
    for position in (0, 1):
        big = canvas(w * SS, h * SS)
        d = ImageDraw.Draw(big)
        box = [0, 0, w * SS - 1, h * SS - 1]
        d.rounded_rectangle(box, radius=5 * SS, fill=rgba(mix(OFF_FILL, (0, 0, 0), 0.3)),
                            outline=rgba(OFF_EDGE), width=SS)
        half = w * SS // 2
        lit_box = ([SS * 2, SS * 2, half - SS, h * SS - 2 * SS - 1] if position == 0 else
                   [half + SS, SS * 2, w * SS - 2 * SS - 1, h * SS - 2 * SS - 1])
        d.rounded_rectangle(lit_box, radius=4 * SS, fill=rgba(AMBER), outline=rgba(AMBER_HI),
                            width=SS)
        # wave icons: a ramp on the left, a square on the right
        def icon(x0, lit):
            c = (40, 24, 4, 255) if lit else (150, 156, 168, 255)
            y0, y1 = 6 * SS, 13 * SS
            if x0 < half:
                pts = [(x0, y1), (x0 + 6 * SS, y0), (x0 + 6 * SS, y1), (x0 + 12 * SS, y0),
                       (x0 + 12 * SS, y1)]
            else:
                pts = [(x0, y1), (x0, y0), (x0 + 5 * SS, y0), (x0 + 5 * SS, y1),
                       (x0 + 10 * SS, y1), (x0 + 10 * SS, y0)]
            d.line(pts, fill=c, width=int(1.4 * SS), joint="curve")
        icon(8 * SS, position == 0)
        icon(half + 5 * SS, position == 1)
        img = downsample(big, w, h)
        td = ImageDraw.Draw(img)
        draw_text(td, 25, 9.5, "SAW", fnt, rgba((40, 24, 4) if position == 0 else OFF_TEXT), 0.4,
                  anchor="left")
        draw_text(td, 74, 9.5, "SQUARE", fnt, rgba((40, 24, 4) if position == 1 else OFF_TEXT),
                  0.2, anchor="left")
        frames.append(img)
    save(strip(frames), "btnWaveForm.png", (226, 19), 2, True)


# --- knobs -----------------------------------------------------------------------------

def knob_frame(size, value, cx, cy, body_r, arc_r, arc_w, number=None, number_font=None):
    """A knob seen from above: a track with the value arc, a ribbed body and a pointer."""
    big = canvas(size * SS, size * SS)
    d = ImageDraw.Draw(big)
    X, Y = cx * SS, cy * SS
    R = arc_r * SS
    W = arc_w * SS
    start = 135.0
    sweep = 270.0
    track = [X - R, Y - R, X + R, Y + R]
    d.arc(track, start, start + sweep, fill=(14, 15, 18, 255), width=int(W))
    if value > 0:
        lit = canvas(size * SS, size * SS)
        ImageDraw.Draw(lit).arc(track, start, start + sweep * value, fill=rgba(AMBER),
                                width=int(W * 0.7))
        big.paste(Image.new("RGBA", big.size, rgba(AMBER)), (0, 0), glow(lit, 1.5 * SS, 1.2))
        d.arc([X - R + W * 0.15, Y - R + W * 0.15, X + R - W * 0.15, Y + R - W * 0.15], start,
              start + sweep * value, fill=rgba(mix(AMBER, AMBER_HI, 0.3)), width=int(W * 0.55))
    # scale ticks outside the track: eleven marks
    for i in range(11):
        a = math.radians(start + sweep * i / 10)
        r0, r1 = R + W * 0.7, R + W * 0.7 + (3 if i % 5 == 0 else 1.8) * SS
        d.line([X + r0 * math.cos(a), Y + r0 * math.sin(a), X + r1 * math.cos(a),
                Y + r1 * math.sin(a)], fill=(110, 118, 132, 255), width=int(SS * 0.9))
    # body: drop shadow, then shaded disc
    B = body_r * SS
    shadow = canvas(size * SS, size * SS)
    ImageDraw.Draw(shadow).ellipse([X - B, Y - B + 2 * SS, X + B, Y + B + 2 * SS],
                                   fill=(0, 0, 0, 255))
    big.paste(Image.new("RGBA", big.size, (0, 0, 0, 255)), (0, 0), glow(shadow, 2 * SS, 0.7))
    for i in range(16):
        t = i / 15
        rr = B * (1 - 0.12 * t)
        c = mix((86, 92, 104), (52, 56, 64), t)
        ox = -B * 0.06 * t
        d.ellipse([X - rr + ox, Y - rr + ox, X + rr + ox, Y + rr + ox], fill=rgba(c))
    d.ellipse([X - B, Y - B, X + B, Y + B], outline=(24, 26, 30, 255), width=int(SS * 1.2))
    cap = B * 0.78
    d.ellipse([X - cap, Y - cap, X + cap, Y + cap], fill=rgba((58, 62, 71)),
              outline=rgba((96, 102, 115)), width=SS)
    # pointer
    a = math.radians(start + sweep * value)
    p0, p1 = B * 0.25 if number is None else B * 0.55, B * 0.92
    d.line([X + p0 * math.cos(a), Y + p0 * math.sin(a), X + p1 * math.cos(a),
            Y + p1 * math.sin(a)], fill=(245, 245, 245, 255), width=int(SS * max(2.0, B / SS / 9)))
    img = downsample(big, size, size)
    if number is not None:
        td = ImageDraw.Draw(img)
        draw_text(td, cx, cy, number, number_font, (236, 236, 240, 255))
    return img


def make_knob(name, size, frames, cx, cy, body_r, arc_r, arc_w, numbers=False):
    nf = font(BOLD, 15) if numbers else None
    images = [
        knob_frame(size, i / (frames - 1), cx, cy, body_r, arc_r, arc_w,
                   str(i + 1) if numbers else None, nf) for i in range(frames)
    ]
    save(strip(images, side_by_side=False), name, (size, size * frames), frames, False)


# --- background ------------------------------------------------------------------------

# Geometry of the editor, as placed by the layout.
SMALL_KNOBS = [(310, "Tuning"), (410, "Cut off"), (510, "Resonance"), (610, "Env mod"),
               (710, "Decay"), (810, "Accent")]
COLUMN_X = [134 + j * 53 + 12 * (j // 4) for j in range(16)]
LAMP_X = [124 + i * 53 + 12 * (i // 4) for i in range(16)]
KEY_ROW_Y = [361 + 23 * r for r in range(13)]
PROP_ROW_Y = [665 + 23 * k for k in range(5)]
KEY_NAMES = ["C", "B", "A#", "A", "G#", "G", "F#", "F", "E", "D#", "D", "C#", "C"]
PROP_NAMES = ["Up", "Down", "Accent", "Slide", "Gate"]
# The output meter right of the grid: bar, clip light and their panel.
METER_X, METER_Y = 1053, 372
METER_SEGMENTS, METER_SEGMENT_H, METER_W = 24, 16, 22
METER_FLOOR_DB = -48
CLIP_X, CLIP_Y, CLIP_W, CLIP_H = 1042, 332, 44, 20
OUTPUT_SECTION = [1016, 300, 1112, 784]


def section(d, box):
    rounded(d, [v * SS for v in box], 10 * SS, fill=rgba(SECTION), outline=rgba(SECTION_EDGE),
            width=SS)


def make_background():
    W, H = 1130, 840
    base = vertical_gradient(W, H, PANEL_TOP, PANEL_BOTTOM)
    big = base.resize((W * SS, H * SS), Image.NEAREST)
    d = ImageDraw.Draw(big)

    # sections
    section(d, [188, 6, 916, 132])          # waveform and voice knobs
    section(d, [18, 134, 226, 296])         # tempo
    section(d, [914, 134, 1112, 296])       # volume
    section(d, [356, 134, 772, 299])        # pattern
    section(d, [232, 786, 830, 836])        # sync
    section(d, OUTPUT_SECTION)              # output meter
    # sequencer: one panel per group of four steps
    for g in range(4):
        x0 = COLUMN_X[4 * g] - 10
        x1 = COLUMN_X[4 * g + 3] + 32 + 10
        rounded(d, [x0 * SS, 300 * SS, x1 * SS, 784 * SS], 8 * SS, fill=rgba(GROUP),
                outline=rgba(GROUP_EDGE), width=SS)
        # darker bands behind the black-key rows, like the keys of a keyboard
        for r, n in enumerate(KEY_NAMES):
            if n.endswith("#"):
                y = KEY_ROW_Y[r]
                d.rectangle([(x0 + 2) * SS, (y - 1) * SS, (x1 - 2) * SS, (y + 23) * SS],
                            fill=rgba(mix(GROUP, (0, 0, 0), 0.35)))
        # a rule between the key block and the step properties
        d.line([(x0 + 4) * SS, 661.5 * SS, (x1 - 4) * SS, 661.5 * SS], fill=rgba(GROUP_EDGE),
               width=SS)
    # row label pills: ivory and ebony for the keys, slate for the properties
    for r, n in enumerate(KEY_NAMES):
        y = KEY_ROW_Y[r]
        black = n.endswith("#")
        x0 = 64 if black else 52
        rounded(d, [x0 * SS, (y + 1) * SS, 118 * SS, (y + 21) * SS], 4 * SS,
                fill=rgba(EBONY if black else IVORY),
                outline=rgba((80, 82, 90) if black else (160, 156, 146)), width=SS)
    for k in range(5):
        y = PROP_ROW_Y[k]
        rounded(d, [40 * SS, (y + 1) * SS, 118 * SS, (y + 21) * SS], 4 * SS,
                fill=rgba((38, 62, 66)), outline=rgba((60, 100, 104)), width=SS)
    img = downsample(big, W, H)
    t = ImageDraw.Draw(img)

    title = font(CONDENSED, 13)
    label = font(MEDIUM, 13)
    small = font(REGULAR, 11)

    # logo
    draw_text(t, 22, 36, "CORVANE", font(BOLD, 30), rgba(AMBER), 2.0, anchor="left")
    draw_text(t, 24, 66, "BASS SYNTHESIZER", font(CONDENSED, 11), rgba(DIM), 1.6,
              anchor="left")
    draw_text(t, 24, 82, "16-STEP SEQUENCER", font(CONDENSED, 11), rgba(DIM), 1.6,
              anchor="left")

    # waveform and voice
    draw_text(t, 256, 38, "WAVEFORM", title, rgba(TITLE), 1.5)
    for x, name in SMALL_KNOBS:
        draw_text(t, x + 50, 120, name, label, rgba(LABEL))
    draw_text(t, 609, 18, "VOICE", title, rgba(TITLE), 2.0)

    # tempo and volume: title above, range at the ends of the arc
    for x, name, lo, hi in ((35, "TEMPO", "10", "300 bpm"), (920, "VOLUME", "-75", "0 dB")):
        draw_text(t, x + 87.5, 147, name, title, rgba(TITLE), 2.0)
        cx, cy, r = x + 87.5, 130 + 96, 74
        for text, ang in ((lo, 135), (hi, 45)):
            a = math.radians(ang)
            draw_text(t, cx + r * math.cos(a) + (-6 if ang == 135 else 6), cy + r * math.sin(a) + 4,
                      text, small, rgba(DIM))

    # pattern area
    draw_text(t, 420, 158, "PATTERN", title, rgba(TITLE), 2.0)
    draw_text(t, 420, 272, "right-click a key to", small, rgba(DIM))
    draw_text(t, 420, 286, "clear, randomize, copy", small, rgba(DIM))
    draw_text(t, 711, 275, "Loop size", label, rgba(LABEL))
    draw_text(t, 711, 188, "CHAIN", title, rgba(TITLE), 2.0)

    # sequencer
    draw_text(t, 66, 312, "SEQUENCER", title, rgba(TITLE), 1.2)
    draw_text(t, 118, 330, "STEP", small, rgba(DIM), 1.0, anchor="right")
    for j, x in enumerate(COLUMN_X):
        first = j % 4 == 0
        draw_text(t, x + 16, 352, str(j + 1), font(BOLD if first else REGULAR, 12),
                  rgba(AMBER if first else LABEL))
    key_font = font(BOLD, 12)
    for r, n in enumerate(KEY_NAMES):
        black = n.endswith("#")
        draw_text(t, 112, KEY_ROW_Y[r] + 11, n, key_font,
                  rgba((220, 220, 226) if black else (30, 30, 34)), anchor="right")
    draw_text(t, 30, KEY_ROW_Y[6] + 11, "NOTE", font(CONDENSED, 11), rgba(DIM), 1.2)
    for k, n in enumerate(PROP_NAMES):
        draw_text(t, 112, PROP_ROW_Y[k] + 11, n, font(MEDIUM, 12), rgba((190, 236, 230)),
                  anchor="right")

    # output meter: title, a dB scale left of the bar
    mid = (OUTPUT_SECTION[0] + OUTPUT_SECTION[2]) / 2
    draw_text(t, mid, 312, "OUTPUT", title, rgba(TITLE), 1.2)
    for db in range(0, METER_FLOOR_DB - 1, -12):
        y = METER_Y + (-db // 2) * METER_SEGMENT_H
        draw_text(t, METER_X - 5, y, str(db), small, rgba(DIM), anchor="right")
    draw_text(t, mid, METER_Y + METER_SEGMENTS * METER_SEGMENT_H + 14, "dBFS", small, rgba(DIM))

    # sync row
    draw_text(t, 271, 811, "SYNC", title, rgba(TITLE), 2.0)
    draw_text(t, 1098, 812, "VELMORA", font(CONDENSED, 11), rgba(DIM), 2.0, anchor="right")

    out = Image.new("RGBA", (W, H), (0, 0, 0, 255))
    out.alpha_composite(img)
    save(out, "background-1130x840.png", (W, H), 1, False)


# --- application icon ------------------------------------------------------------------

# The icon is the panel in miniature: a dark panel tile, the amber-lit knob and a row
# of four sequencer steps. Geometry on a 256-unit grid, shared by the PNGs and the SVG.
ICON_GRID = 256
ICON_TILE = (12, 12, 244, 244)
ICON_TILE_RADIUS = 44
ICON_TILE_EDGE = 5
ICON_KNOB = (128, 104)
ICON_ARC_R = 66
ICON_ARC_W = 16
ICON_BODY_R = 42
ICON_KNOB_VALUE = 0.7
ICON_ARC_START = 135.0
ICON_ARC_SWEEP = 270.0
ICON_CELLS_Y = (186, 218)
ICON_CELL_W = 42
ICON_CELL_GAP = 10
ICON_CELLS_LIT = (True, False, True, True)
ICON_SIZES = (48, 128, 256)


def icon_cell_boxes():
    total = 4 * ICON_CELL_W + 3 * ICON_CELL_GAP
    x0 = (ICON_GRID - total) / 2
    return [(x0 + i * (ICON_CELL_W + ICON_CELL_GAP), ICON_CELLS_Y[0],
             x0 + i * (ICON_CELL_W + ICON_CELL_GAP) + ICON_CELL_W, ICON_CELLS_Y[1])
            for i in range(4)]


def icon_point(radius, degrees):
    a = math.radians(degrees)
    return ICON_KNOB[0] + radius * math.cos(a), ICON_KNOB[1] + radius * math.sin(a)


def icon_png(size):
    k = size * SS / ICON_GRID  # grid units to supersampled pixels
    big = canvas(size * SS, size * SS)
    d = ImageDraw.Draw(big)

    def box(b, inset=0.0):
        return [b[0] * k + inset, b[1] * k + inset, b[2] * k - inset, b[3] * k - inset]

    # panel tile with the editor's background gradient and section edge
    grad = vertical_gradient(size * SS, size * SS, mix(PANEL_TOP, SECTION, 0.5), PANEL_BOTTOM)
    mask = canvas(size * SS, size * SS)
    ImageDraw.Draw(mask).rounded_rectangle(box(ICON_TILE), radius=ICON_TILE_RADIUS * k,
                                           fill=(255, 255, 255, 255))
    big.paste(grad, (0, 0), mask.split()[3])
    d.rounded_rectangle(box(ICON_TILE), radius=ICON_TILE_RADIUS * k, outline=rgba(SECTION_EDGE),
                        width=max(1, int(ICON_TILE_EDGE * k)))

    # knob: dark track, glowing amber value arc, shaded body, white pointer
    X, Y = ICON_KNOB[0] * k, ICON_KNOB[1] * k
    R, W = ICON_ARC_R * k, ICON_ARC_W * k
    track = [X - R, Y - R, X + R, Y + R]
    end = ICON_ARC_START + ICON_ARC_SWEEP * ICON_KNOB_VALUE
    d.arc(track, ICON_ARC_START, ICON_ARC_START + ICON_ARC_SWEEP, fill=(14, 15, 18, 255),
          width=int(W))
    lit = canvas(size * SS, size * SS)
    ImageDraw.Draw(lit).arc(track, ICON_ARC_START, end, fill=rgba(AMBER), width=int(W * 0.7))
    big.paste(Image.new("RGBA", big.size, rgba(AMBER)), (0, 0), glow(lit, 3 * k, 1.2))
    d.arc([X - R + W * 0.15, Y - R + W * 0.15, X + R - W * 0.15, Y + R - W * 0.15],
          ICON_ARC_START, end, fill=rgba(mix(AMBER, AMBER_HI, 0.3)), width=int(W * 0.55))
    B = ICON_BODY_R * k
    shadow = canvas(size * SS, size * SS)
    ImageDraw.Draw(shadow).ellipse([X - B, Y - B + 4 * k, X + B, Y + B + 4 * k],
                                   fill=(0, 0, 0, 255))
    big.paste(Image.new("RGBA", big.size, (0, 0, 0, 255)), (0, 0), glow(shadow, 4 * k, 0.7))
    for i in range(16):
        t = i / 15
        rr = B * (1 - 0.12 * t)
        ox = -B * 0.06 * t
        d.ellipse([X - rr + ox, Y - rr + ox, X + rr + ox, Y + rr + ox],
                  fill=rgba(mix((86, 92, 104), (52, 56, 64), t)))
    d.ellipse([X - B, Y - B, X + B, Y + B], outline=(24, 26, 30, 255), width=max(1, int(2.4 * k)))
    a = math.radians(end)
    p0, p1 = B * 0.25, B * 0.92
    d.line([X + p0 * math.cos(a), Y + p0 * math.sin(a), X + p1 * math.cos(a),
            Y + p1 * math.sin(a)], fill=(245, 245, 245, 255), width=max(1, int(8 * k)))

    # four steps of the sequencer: lit amber cells and an empty one
    for cell, on in zip(icon_cell_boxes(), ICON_CELLS_LIT):
        b = box(cell)
        top, bottom, edge = ((mix(AMBER, AMBER_HI, 0.45), mix(AMBER, AMBER_LO, 0.35), AMBER_HI)
                             if on else ((44, 49, 58), (30, 33, 40), (66, 73, 86)))
        grad = vertical_gradient(size * SS, size * SS, top, bottom)
        mask = canvas(size * SS, size * SS)
        ImageDraw.Draw(mask).rounded_rectangle(b, radius=7 * k, fill=(255, 255, 255, 255))
        big.paste(grad, (0, 0), mask.split()[3])
        d.rounded_rectangle(b, radius=7 * k, outline=rgba(edge), width=max(1, int(2.5 * k)))
    return downsample(big, size, size)


def icon_svg():
    """The same drawing as vector shapes, for scalable icon themes."""
    f = lambda v: ("%.2f" % v).rstrip("0").rstrip(".")
    hexc = lambda c: "#%02x%02x%02x" % c
    X, Y = ICON_KNOB
    R, W, B = ICON_ARC_R, ICON_ARC_W, ICON_BODY_R
    end = ICON_ARC_START + ICON_ARC_SWEEP * ICON_KNOB_VALUE

    def arc(radius, a0, a1):
        x0, y0 = icon_point(radius, a0)
        x1, y1 = icon_point(radius, a1)
        large = 1 if a1 - a0 > 180 else 0
        return "M %s %s A %s %s 0 %d 1 %s %s" % (f(x0), f(y0), f(radius), f(radius), large,
                                                 f(x1), f(y1))

    t = ICON_TILE
    px0, py0 = icon_point(B * 0.25, end)
    px1, py1 = icon_point(B * 0.92, end)
    lines = [
        '<?xml version="1.0" encoding="UTF-8"?>',
        '<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d">'
        % (ICON_GRID, ICON_GRID, ICON_GRID, ICON_GRID),
        '  <defs>',
        '    <linearGradient id="panel" x1="0" y1="0" x2="0" y2="1">'
        '<stop offset="0" stop-color="%s"/><stop offset="1" stop-color="%s"/></linearGradient>'
        % (hexc(mix(PANEL_TOP, SECTION, 0.5)), hexc(PANEL_BOTTOM)),
        '    <radialGradient id="body" cx="0.45" cy="0.45" r="0.55">'
        '<stop offset="0" stop-color="%s"/><stop offset="1" stop-color="%s"/></radialGradient>'
        % (hexc((86, 92, 104)), hexc((52, 56, 64))),
        '    <linearGradient id="lit" x1="0" y1="0" x2="0" y2="1">'
        '<stop offset="0" stop-color="%s"/><stop offset="1" stop-color="%s"/></linearGradient>'
        % (hexc(mix(AMBER, AMBER_HI, 0.45)), hexc(mix(AMBER, AMBER_LO, 0.35))),
        '    <linearGradient id="unlit" x1="0" y1="0" x2="0" y2="1">'
        '<stop offset="0" stop-color="%s"/><stop offset="1" stop-color="%s"/></linearGradient>'
        % (hexc((44, 49, 58)), hexc((30, 33, 40))),
        '    <filter id="glow" x="-20%" y="-20%" width="140%" height="140%">'
        '<feGaussianBlur stdDeviation="3"/></filter>',
        '  </defs>',
        '  <rect x="%s" y="%s" width="%s" height="%s" rx="%d" fill="url(#panel)" stroke="%s" '
        'stroke-width="%d"/>' % (f(t[0]), f(t[1]), f(t[2] - t[0]), f(t[3] - t[1]),
                                 ICON_TILE_RADIUS, hexc(SECTION_EDGE), ICON_TILE_EDGE),
        '  <path d="%s" fill="none" stroke="%s" stroke-width="%d"/>'
        % (arc(R, ICON_ARC_START, ICON_ARC_START + ICON_ARC_SWEEP), hexc((14, 15, 18)), W),
        '  <path d="%s" fill="none" stroke="%s" stroke-width="%s" filter="url(#glow)"/>'
        % (arc(R, ICON_ARC_START, end), hexc(AMBER), f(W * 0.7)),
        '  <path d="%s" fill="none" stroke="%s" stroke-width="%s"/>'
        % (arc(R, ICON_ARC_START, end), hexc(mix(AMBER, AMBER_HI, 0.3)), f(W * 0.55)),
        '  <circle cx="%s" cy="%s" r="%s" fill="#000000" opacity="0.5" filter="url(#glow)"/>'
        % (f(X), f(Y + 4), f(B)),
        '  <circle cx="%s" cy="%s" r="%s" fill="url(#body)" stroke="%s" stroke-width="2.4"/>'
        % (f(X), f(Y), f(B), hexc((24, 26, 30))),
        '  <line x1="%s" y1="%s" x2="%s" y2="%s" stroke="%s" stroke-width="8" '
        'stroke-linecap="round"/>' % (f(px0), f(py0), f(px1), f(py1), hexc((245, 245, 245))),
    ]
    for cell, on in zip(icon_cell_boxes(), ICON_CELLS_LIT):
        lines.append('  <rect x="%s" y="%s" width="%s" height="%s" rx="7" fill="url(#%s)" '
                     'stroke="%s" stroke-width="2.5"/>'
                     % (f(cell[0]), f(cell[1]), f(cell[2] - cell[0]), f(cell[3] - cell[1]),
                        "lit" if on else "unlit", hexc(AMBER_HI if on else (66, 73, 86))))
    lines.append('</svg>')
    return "\n".join(lines) + "\n"


def make_icons():
    for size in ICON_SIZES:
        save(icon_png(size), "corvane-%d.png" % size, (size, size), 1, True)
    with open(os.path.join(OUT, "corvane.svg"), "w", encoding="utf-8", newline="\n") as out:
        out.write(icon_svg())


def copy_font():
    shutil.copyfile(REGULAR, os.path.join(OUT, "Roboto-Regular.ttf"))
    shutil.copyfile("/usr/share/common-licenses/Apache-2.0",
                    os.path.join(OUT, "Roboto-LICENSE-Apache-2.0.txt"))


def main():
    os.makedirs(OUT, exist_ok=True)
    if ICONS:
        make_icons()
        return
    make_background()
    make_knob("fx-1-100x100.png", 100, 127, 50, 44, 24, 34, 5)
    make_knob("fx-1-175x175.png", 175, 61, 87.5, 96, 44, 60, 8)
    make_knob("knobLoopSize.png", 90, 24, 45, 40, 22, 31, 5, numbers=True)
    make_waveform_switch()
    make_two_frame_button("btnPatternOctav2.png", "OCTAVE 2")
    make_two_frame_button("btnPatternOctav3.png", "OCTAVE 3")
    make_two_frame_button("btnPtnClear.png", "CLEAR")
    make_two_frame_button("btnPtnRand.png", "RANDOMIZE")
    make_pattern_keys()
    make_pattern_dot()
    make_meter()
    make_clip_lamp()
    make_led()
    make_cell("btnSeq.png", AMBER, AMBER_HI, AMBER_LO)
    make_cell("btnProp.png", TEAL, TEAL_HI, TEAL_LO)
    for name, text in (("btnStop.png", "STOP"), ("btnHostSync.png", "HOST SYNC"),
                       ("btnKeySync.png", "KEY SYNC"), ("btnInternalSync.png", "INTERNAL SYNC"),
                       ("btnMidi.png", "MIDI PLAY")):
        make_two_frame_button(name, text)
    copy_font()


if __name__ == "__main__":
    main()
