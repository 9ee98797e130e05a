#!/usr/bin/python3
"""Draws every image of the product skin from the palette, the glyphs and the manifest.

Usage: skingen.py [--out DIR]   (default: product/skins/theme1 of this source tree)

The output depends only on these sources and the Cairo version, so rerunning it reproduces the
committed images exactly; tests/product/check_skin.py checks that.
"""

import argparse
import math
import os
import struct
import sys

import cairo

import gifwriter
import glyphs as g
from palette import (DISABLED_OPACITY, HOVER_LIGHTEN, PRESSED_ACCENT, RADIUS, STROKE, STROKE_LARGE,
                     lighten, mix, rgb)

HERE = os.path.dirname(os.path.abspath(__file__))
NORMAL, HOVER, PRESSED, DISABLED = range(4)
PROGRAM_ICON_SIZES = (16, 24, 32, 48, 64, 128, 256)


def read_manifest(path=os.path.join(HERE, "manifest.txt")):
    """[(name, slice width, slice height, slices)] in file order."""
    entries = []
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.split("#", 1)[0].split()
            if line:
                entries.append((line[0], int(line[1]), int(line[2]), int(line[3])))
    return entries


def rgba(name, alpha=1.0):
    return (*rgb(name), alpha)


def blend(a, b, t, alpha=1.0):
    return (*mix(a, b, t), alpha)


# ---------------------------------------------------------------- shapes


def rrect(c, x, y, w, h, r):
    c.new_path()
    g._rrect(c, x, y, w, h, r)


def box(c, x, y, w, h, r, fill, border=None, border_width=1.0):
    """Rounded box with a border lying inside it, on whole pixels."""
    if fill is not None:
        rrect(c, x, y, w, h, r)
        c.set_source_rgba(*fill)
        c.fill()
    if border is not None:
        inset = border_width / 2
        rrect(c, x + inset, y + inset, w - border_width, h - border_width, max(r - inset, 0))
        c.set_source_rgba(*border)
        c.set_line_width(border_width)
        c.stroke()


def surface_for(state, base="raised"):
    """Fill of a control surface in a state: hover lighter, pressed with the accent over it."""
    if state == HOVER:
        return (*lighten(base, HOVER_LIGHTEN), 1.0)
    if state == PRESSED:
        return blend(base, "accent", PRESSED_ACCENT)
    return rgba(base)


def border_for(state):
    return {NORMAL: rgba("border_strong"), HOVER: rgba("accent"), PRESSED: rgba("accent_pressed")}.get(
        state, rgba("border_strong"))


def in_state(c, state, paint):
    """Run paint(); a disabled state is the normal picture at the disabled opacity."""
    if state % 4 == DISABLED:
        c.push_group()
        paint(NORMAL)
        c.pop_group_to_source()
        c.paint_with_alpha(DISABLED_OPACITY)
    else:
        paint(state % 4)


# ---------------------------------------------------------------- control pictures


def push_button(c, w, h, state):
    def paint(s):
        box(c, 0, 0, w, h, RADIUS["control"], surface_for(s), border_for(s))

    in_state(c, state, paint)


def download_button(c, w, h, state):
    """A push button whose hover slice also fills the part done while a download runs, so it is the
    accent over the surface rather than a lighter surface."""
    def paint(s):
        if s == HOVER:
            box(c, 0, 0, w, h, RADIUS["control"], blend("raised", "accent", 0.45), rgba("accent"))
        else:
            push_button(c, w, h, s)

    in_state(c, state, paint)


def edit_box(c, w, h, state):
    def paint(s):
        box(c, 0, 0, w, h, RADIUS["control"], surface_for(NORMAL if s != HOVER else HOVER, "surface"),
            rgba("border_strong") if s == NORMAL else rgba("accent_pressed"))
        if s == PRESSED:  # editing: the 2 px focus ring
            box(c, 0, 0, w, h, RADIUS["control"], None, rgba("accent"), 2.0)

    in_state(c, state, paint)


def combo_box(c, w, h, state):
    def paint(s):
        push_button(c, w, h, s)
        colour = rgba("accent") if s in (HOVER, PRESSED) else rgba("text_secondary")
        g.draw_glyph(c, g.chevron_down, w - 28, (h - 20) / 2, 20, colour, STROKE)

    in_state(c, state, paint)


def check_mark(c, w, h, state, radio):
    checked = state >= 4

    def paint(s):
        d = 16
        x, y = (w - d) / 2, (h - d) / 2
        r = d / 2 if radio else RADIUS["mark"]
        if checked:
            fill = rgba({NORMAL: "accent", HOVER: "accent_hover", PRESSED: "accent_pressed"}[s])
            box(c, x, y, d, d, r, fill)
            c.set_source_rgba(*rgba("white"))
            if radio:
                c.new_path()
                c.arc(w / 2, h / 2, 3, 0, 2 * math.pi)
                c.fill()
            else:
                c.new_path()
                c.move_to(x + 4.2, y + 8.3)
                c.line_to(x + 7, y + 11)
                c.line_to(x + 12, y + 5.5)
                c.set_line_width(1.8)
                c.set_line_cap(cairo.LINE_CAP_ROUND)
                c.set_line_join(cairo.LINE_JOIN_ROUND)
                c.stroke()
        else:
            box(c, x, y, d, d, r, surface_for(s), border_for(s))

    in_state(c, state, paint)


def direction_button(glyph):
    def draw(c, w, h, state):
        checked = state >= 4

        def paint(s):
            if checked:
                fill = rgba({NORMAL: "accent", HOVER: "accent_hover", PRESSED: "accent_pressed"}[s])
                box(c, 0, 0, w, h, RADIUS["control"], fill)
                colour = rgba("white")
            else:
                box(c, 0, 0, w, h, RADIUS["control"], surface_for(s), border_for(s))
                colour = rgba("accent") if s in (HOVER, PRESSED) else rgba("text_secondary")
            g.draw_glyph(c, glyph, (w - 20) / 2, (h - 20) / 2, 20, colour, STROKE)

        in_state(c, state, paint)

    return draw


def image_button(glyph, hover_colour="accent"):
    def draw(c, w, h, state):
        def paint(s):
            if s == HOVER:
                box(c, 0, 0, w, h, RADIUS["control"], surface_for(NORMAL))
            elif s == PRESSED:
                box(c, 0, 0, w, h, RADIUS["control"], surface_for(PRESSED))
            colour = rgba(hover_colour) if s in (HOVER, PRESSED) else rgba("text_secondary")
            g.draw_glyph(c, glyph, (w - 20) / 2, (h - 20) / 2, 20, colour, STROKE)

        in_state(c, state, paint)

    return draw


def caption_button(glyph, danger=False):
    def draw(c, w, h, state):
        def paint(s):
            colour = rgba("text_secondary")
            if s in (HOVER, PRESSED):
                if danger:
                    fill = rgba("danger") if s == HOVER else blend("danger", "window", 0.25)
                    colour = rgba("white")
                else:
                    fill = surface_for(NORMAL if s == HOVER else PRESSED)
                    colour = rgba("text")
                box(c, 0, 0, w, h, RADIUS["control"], fill)
            g.draw_glyph(c, glyph, (w - 16) / 2, (h - 16) / 2, 16, colour, STROKE * 16 / 20 + 0.3)

        in_state(c, state, paint)

    return draw


def tab_icon(glyph):
    def draw(c, w, h, state):
        colour = rgba(("text_secondary", "text", "accent")[state])
        g.draw_glyph(c, glyph, 0, 0, w, colour, STROKE_LARGE)

    return draw


def icon(glyph, colour="text_secondary"):
    def draw(c, w, h, state):
        g.draw_glyph(c, glyph, (w - 20) / 2, (h - 20) / 2, 20, rgba(colour), STROKE)

    return draw


def list_circle(c, w, h, state):
    glyph, colour = (g.ring, "text_secondary") if state == 0 else (g.ring_dot, "accent")
    g.draw_glyph(c, glyph, (w - 20) / 2, (h - 20) / 2, 20, rgba(colour), STROKE)


def picker_item(c, w, h, state):
    box(c, 0, 0, w, h, RADIUS["control"], surface_for(state),
        (rgba("border"), rgba("accent"), rgba("accent"))[state])


def device_row(c, w, h, state):
    if state == 0:
        box(c, 0, 0, w, h, RADIUS["control"], rgba("raised"), rgba("border"))
    else:
        box(c, 0, 0, w, h, RADIUS["control"], surface_for(PRESSED), rgba("accent"))
        c.set_source_rgba(*rgba("accent"))
        rrect(c, 0, 10, 3, h - 20, 1.5)
        c.fill()


def slider_track(c, w, h, state):
    half = h / 2
    for y, colour in ((0, "accent"), (half, "border_strong")):
        rrect(c, 0, y, w, half, half / 2)
        c.set_source_rgba(*rgba(colour))
        c.fill()


def slider_thumb(c, w, h, state):
    def paint(s):
        cx, cy = w / 2, h / 2
        if s in (HOVER, PRESSED):
            c.new_path()
            c.arc(cx, cy, 13 if s == HOVER else 14, 0, 2 * math.pi)
            c.set_source_rgba(*rgba("accent", 0.18 if s == HOVER else 0.28))
            c.fill()
        c.new_path()
        c.arc(cx, cy, 8, 0, 2 * math.pi)
        c.set_source_rgba(*rgba("window"))
        c.fill()
        c.new_path()
        c.arc(cx, cy, 6.5, 0, 2 * math.pi)
        c.set_source_rgba(*rgba({NORMAL: "accent", HOVER: "accent_hover", PRESSED: "accent_pressed"}[s]))
        c.fill()
        c.new_path()
        c.arc(cx, cy, 2.5, 0, 2 * math.pi)
        c.set_source_rgba(*rgba("white"))
        c.fill()

    in_state(c, state, paint)


def palette_thumb(c, w, h, state):
    def paint(s):
        c.new_path()
        c.arc(w / 2, h / 2, 6.5 if s == NORMAL else 7.2, 0, 2 * math.pi)
        c.set_source_rgba(*rgba("white"))
        c.fill_preserve()
        c.set_source_rgba(*rgba("window" if s == NORMAL else "accent"))
        c.set_line_width(1.5)
        c.stroke()

    in_state(c, state, paint)


def scroll_piece(vertical):
    """Slice 0 the track; 1 the thumb hovered, 2 the thumb, 3 the thumb dragged (pills along the bar)."""

    def draw(c, w, h, state):
        if state == 0:
            fill, inset = rgba("surface"), 0.0
        else:
            fill, inset = rgba(("", "text_secondary", "border_strong", "accent")[state]), 1.0
        thickness = (w if vertical else h) - 2 * inset
        rrect(c, inset, inset, w - 2 * inset, h - 2 * inset, thickness / 2)
        c.set_source_rgba(*fill)
        c.fill()

    return draw


def colour_wheel(c, w, h, state, scale):
    """Hue by angle (red at the right, counter-clockwise), saturation by radius, full value."""
    pw, ph = w * scale, h * scale
    img = cairo.ImageSurface(cairo.FORMAT_ARGB32, pw, ph)
    stride = img.get_stride()
    buf = bytearray(stride * ph)
    cx, cy = pw / 2.0, ph / 2.0
    radius = min(pw, ph) / 2.0
    for y in range(ph):
        for x in range(pw):
            dx, dy = x + 0.5 - cx, cy - (y + 0.5)
            d = math.hypot(dx, dy)
            alpha = max(0.0, min(1.0, radius - d + 0.5))
            if alpha <= 0:
                continue
            hue = (math.degrees(math.atan2(dy, dx)) + 360.0) % 360.0
            sat = min(1.0, d / (radius - 0.5))
            r, gr, b = hsv(hue, sat)
            a = round(alpha * 255)
            o = y * stride + x * 4
            buf[o : o + 4] = bytes((round(b * a), round(gr * a), round(r * a), a))
    c.set_source_surface(cairo.ImageSurface.create_for_data(buf, cairo.FORMAT_ARGB32, pw, ph, stride))
    c.paint()


def hsv(hue, sat):
    h = hue / 60.0
    i = int(h) % 6
    f = h - int(h)
    p, q, t = 1 - sat, 1 - sat * f, 1 - sat * (1 - f)
    return [(1, t, p), (q, 1, p), (p, 1, t), (p, q, 1), (t, p, 1), (1, p, q)][i]


def colourful_swatch(c, w, h, state):
    grad = cairo.LinearGradient(0, h, w, 0)
    for i in range(7):
        grad.add_color_stop_rgb(i / 6, *hsv((i * 60) % 360, 0.85))
    rrect(c, 0, 0, w, h, RADIUS["mark"])
    c.set_source(grad)
    c.fill()


def window_background(c, w, h, state):
    box(c, 0, 0, w, h, RADIUS["panel"], rgba("window"), rgba("border"))


def caption_band(c, w, h, state):
    c.new_path()
    r = RADIUS["panel"]
    c.arc(r, r, r, math.pi, 1.5 * math.pi)
    c.arc(w - r, r, r, 1.5 * math.pi, 2 * math.pi)
    c.line_to(w, h)
    c.line_to(0, h)
    c.close_path()
    c.set_source_rgba(*rgba("surface"))
    c.fill()
    c.rectangle(0, h - 1, w, 1)
    c.set_source_rgba(*rgba("border"))
    c.fill()


def tip_background(c, w, h, state):
    box(c, 0, 0, w, h, RADIUS["control"], rgba("raised", 0.97), rgba("border_strong"))


def prompt_background(c, w, h, state):
    box(c, 0, 0, w, h, RADIUS["panel"], rgba("surface", 0.96), rgba("border_strong"))
    c.rectangle(RADIUS["panel"], 1, w - 2 * RADIUS["panel"], 1)
    c.set_source_rgba(*rgba("white", 0.05))
    c.fill()


def battery_outline(c, w, h, state):
    box(c, 0.5, 2, w - 5, h - 4, RADIUS["mark"] + 1, None, rgba("text_secondary"), STROKE)
    rrect(c, w - 3.5, h / 2 - 3.5, 3, 7, 1.2)
    c.set_source_rgba(*rgba("text_secondary"))
    c.fill()


def battery_fill(c, w, h, state):
    rrect(c, 3, 4.5, w - 10, h - 9, RADIUS["mark"] - 1)
    c.set_source_rgba(*rgba("good", 0.7))
    c.fill()


def charge_mark(c, w, h, state):
    g.draw_glyph(c, g.bolt, (w - 20) / 2, 0, 20, rgba("warning"), 1.0, fill=rgba("warning"))


def logo_mark(c, w, h, state):
    """The program mark: a blue rounded tile with a keycap-cut K."""
    s = float(w)
    rrect(c, 0, 0, s, s, s * 0.25)
    grad = cairo.LinearGradient(0, 0, 0, s)
    grad.add_color_stop_rgb(0, *rgb("accent_hover"))
    grad.add_color_stop_rgb(1, *rgb("accent_pressed"))
    c.set_source(grad)
    c.fill()
    k = s / 20.0
    c.save()
    c.scale(k, k)
    c.new_path()
    c.move_to(7, 5)
    c.line_to(7, 15)
    c.move_to(13.5, 5)
    c.line_to(7.6, 10.6)
    c.move_to(9.8, 8.8)
    c.line_to(13.8, 15)
    c.restore()
    c.set_line_width(max(1.5, s * 0.11))
    c.set_line_cap(cairo.LINE_CAP_ROUND)
    c.set_line_join(cairo.LINE_JOIN_ROUND)
    c.set_source_rgba(*rgba("white"))
    c.stroke()


DRAW = {
    "main_bkg.png": window_background,
    "pic_caption.png": caption_band,
    "logo/logo.png": logo_mark,
    "logo/logo_loading.png": logo_mark,
    "main_sysbtn_close.png": caption_button(g.close, danger=True),
    "main_sysbtn_min.png": caption_button(g.minimise),
    "main_sysbtn_website.png": caption_button(g.globe),
    "img_device_state.png": device_row,
    "icon/tab_home.png": tab_icon(g.home),
    "icon/tab_customkey.png": tab_icon(g.keycap),
    "icon/tab_macro.png": tab_icon(g.macro),
    "icon/tab_light.png": tab_icon(g.bulb),
    "icon/tab_config.png": tab_icon(g.gear),
    "icon/icon_keyboard.png": icon(g.keyboard, "accent"),
    "icon/icon_macro.png": icon(g.macro, "accent"),
    "icon/icon_lightmode.png": icon(g.sparkle, "accent"),
    "icon/icon_config.png": icon(g.gear, "accent"),
    "icon/icon_battery_bkg.png": battery_outline,
    "icon/icon_batteryvalue.png": battery_fill,
    "icon/icon_charge.png": charge_mark,
    "icon/mode_usb.png": icon(g.usb, "text_secondary"),
    "btn_apply.png": push_button,
    "btn_download.png": download_button,
    "btn_checkbox.png": lambda c, w, h, s: check_mark(c, w, h, s, radio=False),
    "btn_radiobox.png": lambda c, w, h, s: check_mark(c, w, h, s, radio=True),
    "btn_direction_left.png": direction_button(g.arrow_left),
    "btn_direction_right.png": direction_button(g.arrow_right),
    "btn_direction_top.png": direction_button(g.arrow_up),
    "btn_direction_bottom.png": direction_button(g.arrow_down),
    "btn_colorful.png": colourful_swatch,
    "btn_openfile.png": image_button(g.folder),
    "btn_record_up.png": image_button(g.arrow_up),
    "btn_record_down.png": image_button(g.arrow_down),
    "btn_record_del.png": image_button(g.trash, "danger"),
    "btn_record_time.png": image_button(g.clock),
    "imgbtn_add.png": image_button(g.plus),
    "imgbtn_del.png": image_button(g.trash, "danger"),
    "imgbtn_edit.png": image_button(g.pencil),
    "imgbtn_import.png": image_button(g.tray_in),
    "imgbtn_export.png": image_button(g.tray_out),
    "imgbtn_copy.png": image_button(g.copy),
    "img_edit.png": edit_box,
    "img_combobox.png": combo_box,
    "img_slider_back.png": slider_track,
    "img_thumb.png": slider_thumb,
    "img_palette_thumb.png": palette_thumb,
    "img_scroll_v.png": scroll_piece(vertical=True),
    "img_scroll_h.png": scroll_piece(vertical=False),
    "img_customkey.png": picker_item,
    "img_tip_bk.png": tip_background,
    "bk_prompt.png": prompt_background,
    "icon/icon_circle.png": list_circle,
    "icon/icon_pc.png": icon(g.monitor),
    "icon/icon_cal.png": icon(g.calculator),
    "icon/icon_email.png": icon(g.envelope),
    "icon/icon_multimedia.png": icon(g.music),
    "icon/icon_playpause.png": icon(g.play_pause),
    "icon/icon_stop.png": icon(g.stop),
    "icon/icon_pre.png": icon(g.previous),
    "icon/icon_next.png": icon(g.following),
    "icon/icon_vol_down.png": icon(g.vol_down),
    "icon/icon_vol_up.png": icon(g.vol_up),
    "icon/icon_vol_mute.png": icon(g.vol_mute),
    "icon/icon_home.png": icon(g.home),
    "icon/icon_web_refresh.png": icon(g.refresh),
    "icon/icon_web_stop.png": icon(g.halt),
    "icon/icon_web_backward.png": icon(g.back),
    "icon/icon_web_foreward.png": icon(g.forward),
    "icon/icon_favorites.png": icon(g.star),
    "icon/icon_web_search.png": icon(g.search),
}

# Images whose drawing needs the output scale itself (pixel-computed, not vector).
PIXEL_DRAW = {"img_circlepalette.png": colour_wheel}


# ---------------------------------------------------------------- writing


def render_strip(name, w, h, slices, scale):
    surface = cairo.ImageSurface(cairo.FORMAT_ARGB32, w * slices * scale, h * scale)
    c = cairo.Context(surface)
    for i in range(slices):
        c.save()
        c.scale(scale, scale)
        c.translate(i * w, 0)
        c.rectangle(0, 0, w, h)
        c.clip()
        if name in PIXEL_DRAW:
            c.identity_matrix()
            c.translate(i * w * scale, 0)
            PIXEL_DRAW[name](c, w, h, i, scale)
        else:
            DRAW[name](c, w, h, i)
        c.restore()
    surface.flush()
    return surface


def scaled_name(name, scale):
    if scale == 1:
        return name
    stem, ext = os.path.splitext(name)
    return "%s@%dx%s" % (stem, scale, ext)


def write_png(surface, path):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    surface.write_to_png(path)


def icon_png_bytes(size):
    surface = cairo.ImageSurface(cairo.FORMAT_ARGB32, size, size)
    logo_mark(cairo.Context(surface), size, size, 0)
    import io

    out = io.BytesIO()
    surface.write_to_png(out)
    return out.getvalue()


def write_ico(path, sizes):
    """An icon file holding one PNG picture per size."""
    images = [icon_png_bytes(s) for s in sizes]
    data = bytearray(struct.pack("<HHH", 0, 1, len(sizes)))
    offset = 6 + 16 * len(sizes)
    for s, png in zip(sizes, images):
        data += struct.pack("<BBBBHHII", s % 256, s % 256, 0, 0, 1, 32, len(png), offset)
        offset += len(png)
    for png in images:
        data += png
    with open(path, "wb") as f:
        f.write(data)


# ---------------------------------------------------------------- animations


def quantise(frames_rgba, width, height):
    """Shared palette for premultiplied BGRA frames; index 0 is transparent."""
    for step in (4, 8, 12, 16, 24, 32):
        colours = {}
        for buf in frames_rgba:
            for o in range(0, width * height * 4, 4):
                a = buf[o + 3]
                if a < 128:
                    continue
                key = tuple(min(255, round(buf[o + k] * 255 / a / step) * step) for k in (2, 1, 0))
                colours.setdefault(key, len(colours) + 1)
        if len(colours) <= 255:
            break
    palette = [(0, 0, 0)] + sorted(colours, key=colours.get)
    index = {col: i for i, col in enumerate(palette) if i}
    frames = []
    for buf in frames_rgba:
        out = bytearray(width * height)
        for p, o in enumerate(range(0, width * height * 4, 4)):
            a = buf[o + 3]
            if a >= 128:
                out[p] = index[tuple(min(255, round(buf[o + k] * 255 / a / step) * step) for k in (2, 1, 0))]
        frames.append(out)
    return palette, frames


def spinner_frame(c, w, h, t):
    """Wait dialog: an accent arc running round a faint ring on a square panel. The dialog frames the
    picture with a one-pixel edge of its own and fills what the picture leaves clear, so the panel
    covers every pixel: rounded corners would show the dialog's grey fill."""
    box(c, 0, 0, w, h, 0, rgba("surface"))
    cx, cy, r = w / 2, h / 2, 17
    c.new_path()
    c.arc(cx, cy, r, 0, 2 * math.pi)
    c.set_source_rgba(*rgba("border"))
    c.set_line_width(4)
    c.stroke()
    start = -math.pi / 2 + t * 2 * math.pi
    length = math.pi * (0.55 + 0.35 * math.sin(t * 2 * math.pi))
    c.new_path()
    c.arc(cx, cy, r, start, start + length)
    c.set_source_rgba(*rgba("accent"))
    c.set_line_cap(cairo.LINE_CAP_ROUND)
    c.stroke()


def dots_frame(c, w, h, t):
    """Loading window: five dots swelling in turn from left to right."""
    n, gap = 5, 22
    x0 = w / 2 - gap * (n - 1) / 2
    for i in range(n):
        phase = (t - i / (2.0 * n)) % 1.0
        k = max(0.0, math.sin(phase * 2 * math.pi))
        c.new_path()
        c.arc(x0 + i * gap, h / 2, 4 + 2.5 * k, 0, 2 * math.pi)
        c.set_source_rgba(*blend("border_strong", "accent", k))
        c.fill()


ANIMATIONS = {"loading.gif": (spinner_frame, 20, 5), "loading/loading.gif": (dots_frame, 20, 6)}


def write_animation(name, w, h, scale, path):
    draw, count, delay = ANIMATIONS[name]
    pw, ph = w * scale, h * scale
    buffers = []
    for f in range(count):
        surface = cairo.ImageSurface(cairo.FORMAT_ARGB32, pw, ph)
        c = cairo.Context(surface)
        c.scale(scale, scale)
        draw(c, w, h, f / count)
        surface.flush()
        stride = surface.get_stride()
        data = bytes(surface.get_data())
        buffers.append(b"".join(data[y * stride : y * stride + pw * 4] for y in range(ph)))
    palette, frames = quantise(buffers, pw, ph)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    gifwriter.write_gif(path, pw, ph, palette, frames, delay, transparent=0)


# ---------------------------------------------------------------- main


def generate(out_dir):
    for name, w, h, slices in read_manifest():
        path = os.path.join(out_dir, name)
        if name == "Keywright.ico":
            write_ico(path, PROGRAM_ICON_SIZES)
        elif name.startswith("Keywright_"):
            surface = cairo.ImageSurface(cairo.FORMAT_ARGB32, w, h)
            logo_mark(cairo.Context(surface), w, h, 0)
            write_png(surface, path)
        elif name.endswith(".gif"):
            for scale in (1, 2):
                write_animation(name, w, h, scale, os.path.join(out_dir, scaled_name(name, scale)))
        else:
            for scale in (1, 2):
                write_png(render_strip(name, w, h, slices, scale), os.path.join(out_dir, scaled_name(name, scale)))


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", default=os.path.join(HERE, "..", "..", "product", "skins", "theme1"))
    args = parser.parse_args(argv)
    generate(os.path.normpath(args.out))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
