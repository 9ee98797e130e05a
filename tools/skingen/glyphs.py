"""Line icons, each drawn as a path in a 20 x 20 unit box (content roughly 2..18).

A glyph function only builds the path; draw_glyph() scales it to the wanted size and strokes it with
round caps and joins at a constant stroke width in output pixels. A zero-length segment is a dot.
"""

import math

import cairo


def _poly(c, pts, close=False):
    c.move_to(*pts[0])
    for p in pts[1:]:
        c.line_to(*p)
    if close:
        c.close_path()


def _circle(c, x, y, r):
    c.new_sub_path()
    c.arc(x, y, r, 0, 2 * math.pi)


def _rrect(c, x, y, w, h, r):
    c.new_sub_path()
    c.arc(x + w - r, y + r, r, -math.pi / 2, 0)
    c.arc(x + w - r, y + h - r, r, 0, math.pi / 2)
    c.arc(x + r, y + h - r, r, math.pi / 2, math.pi)
    c.arc(x + r, y + r, r, math.pi, 1.5 * math.pi)
    c.close_path()


def _dot(c, x, y):
    c.move_to(x, y)
    c.line_to(x + 0.01, y)


def home(c):
    _poly(c, [(3, 9.5), (10, 3.5), (17, 9.5)])
    _poly(c, [(5, 8), (5, 16.5), (15, 16.5), (15, 8)])
    _poly(c, [(8.5, 16.5), (8.5, 12), (11.5, 12), (11.5, 16.5)])


def keyboard(c):
    _rrect(c, 2, 5, 16, 10.5, 2)
    for x in (5.5, 8.5, 11.5, 14.5):
        _dot(c, x, 8.2)
    for x in (7, 10, 13):
        _dot(c, x, 10.6)
    _poly(c, [(7, 13), (13, 13)])


def macro(c):
    _poly(c, [(3, 5), (12, 5)])
    _poly(c, [(3, 10), (9, 10)])
    _poly(c, [(3, 15), (8, 15)])
    _poly(c, [(12.5, 9), (17.5, 12.5), (12.5, 16)], close=True)


def bulb(c):
    c.new_sub_path()
    c.arc(10, 8, 5.5, 0.75 * math.pi, 2.25 * math.pi)
    c.line_to(12.5, 14)
    c.line_to(7.5, 14)
    c.close_path()
    _poly(c, [(7.5, 16.5), (12.5, 16.5)])
    _poly(c, [(8.7, 18.6), (11.3, 18.6)])


def gear(c):
    pts = []
    for t in range(8):
        a = t * math.pi / 4
        for r, da in ((5.9, -0.36), (8, -0.2), (8, 0.2), (5.9, 0.36)):
            pts.append((10 + r * math.cos(a + da), 10 + r * math.sin(a + da)))
    _poly(c, pts, close=True)
    _circle(c, 10, 10, 2.5)


def close(c):
    _poly(c, [(5, 5), (15, 15)])
    _poly(c, [(15, 5), (5, 15)])


def minimise(c):
    _poly(c, [(5, 10), (15, 10)])


def globe(c):
    _circle(c, 10, 10, 7)
    c.save()
    c.translate(10, 10)
    c.scale(0.42, 1)
    c.new_sub_path()
    c.arc(0, 0, 7, 0, 2 * math.pi)
    c.restore()
    _poly(c, [(3, 10), (17, 10)])


def plus(c):
    _poly(c, [(10, 4), (10, 16)])
    _poly(c, [(4, 10), (16, 10)])


def trash(c):
    _poly(c, [(3.5, 6), (16.5, 6)])
    _poly(c, [(8, 6), (8, 3.5), (12, 3.5), (12, 6)])
    _poly(c, [(5.3, 6), (6.3, 17), (13.7, 17), (14.7, 6)])
    _poly(c, [(8.7, 9), (8.7, 14)])
    _poly(c, [(11.3, 9), (11.3, 14)])


def pencil(c):
    _poly(c, [(4, 16), (4.6, 12.6), (13, 4.2), (15.8, 7), (7.4, 15.4)], close=True)
    _poly(c, [(11.3, 5.9), (14.1, 8.7)])


def copy(c):
    _rrect(c, 7, 7, 10, 10, 1.5)
    _poly(c, [(13, 4.5), (13, 3), (3, 3), (3, 13), (4.5, 13)])


def tray_in(c):
    _poly(c, [(3, 12), (3, 16.5), (17, 16.5), (17, 12)])
    _poly(c, [(10, 3), (10, 12)])
    _poly(c, [(6.5, 8.5), (10, 12), (13.5, 8.5)])


def tray_out(c):
    _poly(c, [(3, 12), (3, 16.5), (17, 16.5), (17, 12)])
    _poly(c, [(10, 12), (10, 3)])
    _poly(c, [(6.5, 6.5), (10, 3), (13.5, 6.5)])


def folder(c):
    _poly(c, [(3, 5), (8, 5), (9.6, 7), (17, 7), (17, 16), (3, 16)], close=True)
    _poly(c, [(3, 9.5), (17, 9.5)])


def arrow_up(c):
    _poly(c, [(10, 16), (10, 4)])
    _poly(c, [(5.5, 8.5), (10, 4), (14.5, 8.5)])


def _rotated(fn, quarter_turns):
    def draw(c):
        c.save()
        c.translate(10, 10)
        c.rotate(quarter_turns * math.pi / 2)
        c.translate(-10, -10)
        fn(c)
        c.restore()

    return draw


arrow_right = _rotated(arrow_up, 1)
arrow_down = _rotated(arrow_up, 2)
arrow_left = _rotated(arrow_up, 3)


def chevron_down(c):
    _poly(c, [(6, 8), (10, 12), (14, 8)])


def clock(c):
    _circle(c, 10, 10, 7)
    _poly(c, [(10, 6), (10, 10), (13, 12)])


def music(c):
    _poly(c, [(8, 14.5), (8, 4.5), (16, 3), (16, 12.5)])
    _poly(c, [(8, 7.5), (16, 6)])
    _circle(c, 6, 14.5, 2)
    _circle(c, 14, 12.5, 2)


def _speaker(c):
    _poly(c, [(3, 8), (6, 8), (10, 4.5), (10, 15.5), (6, 12), (3, 12)], close=True)


def vol_up(c):
    _speaker(c)
    _poly(c, [(12.5, 10), (17, 10)])
    _poly(c, [(14.75, 7.75), (14.75, 12.25)])


def vol_down(c):
    _speaker(c)
    _poly(c, [(12.5, 10), (17, 10)])


def vol_mute(c):
    _speaker(c)
    _poly(c, [(12.8, 8), (16.8, 12)])
    _poly(c, [(16.8, 8), (12.8, 12)])


def stop(c):
    _rrect(c, 5, 5, 10, 10, 1.5)


def previous(c):
    _poly(c, [(5, 5), (5, 15)])
    _poly(c, [(15, 5), (8, 10), (15, 15)], close=True)


def following(c):
    _poly(c, [(15, 5), (15, 15)])
    _poly(c, [(5, 5), (12, 10), (5, 15)], close=True)


def play_pause(c):
    _poly(c, [(3.5, 5), (10, 10), (3.5, 15)], close=True)
    _poly(c, [(13, 5), (13, 15)])
    _poly(c, [(16.5, 5), (16.5, 15)])


def envelope(c):
    _rrect(c, 2.5, 4.5, 15, 11, 1.5)
    _poly(c, [(3.2, 5.5), (10, 11), (16.8, 5.5)])


def calculator(c):
    _rrect(c, 4, 2.5, 12, 15, 2)
    _rrect(c, 6.5, 5, 7, 3, 0.8)
    for y in (11, 14.2):
        for x in (7.3, 10, 12.7):
            _dot(c, x, y)


def back(c):
    _poly(c, [(16, 10), (4, 10)])
    _poly(c, [(8.5, 5.5), (4, 10), (8.5, 14.5)])


def forward(c):
    _poly(c, [(4, 10), (16, 10)])
    _poly(c, [(11.5, 5.5), (16, 10), (11.5, 14.5)])


def halt(c):
    _circle(c, 10, 10, 7)
    _poly(c, [(7.5, 7.5), (12.5, 12.5)])
    _poly(c, [(12.5, 7.5), (7.5, 12.5)])


def refresh(c):
    a0, a1 = 0.3, 2 * math.pi - 0.55
    c.new_sub_path()
    c.arc(10, 10, 6, a0, a1)
    px, py = 10 + 6 * math.cos(a1), 10 + 6 * math.sin(a1)
    dx, dy = -math.sin(a1), math.cos(a1)
    nx, ny = -dy, dx
    _poly(c, [(px - 3 * dx + 2.6 * nx, py - 3 * dy + 2.6 * ny), (px, py), (px - 3 * dx - 2.6 * nx, py - 3 * dy - 2.6 * ny)])


def search(c):
    _circle(c, 8.5, 8.5, 5)
    _poly(c, [(12.2, 12.2), (16.5, 16.5)])


def _star(c, cx, cy, points, outer, inner):
    pts = []
    for i in range(2 * points):
        r = outer if i % 2 == 0 else inner
        a = -math.pi / 2 + i * math.pi / points
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    _poly(c, pts, close=True)


def star(c):
    _star(c, 10, 10.6, 5, 7.5, 3.4)


def monitor(c):
    _rrect(c, 2.5, 3.5, 15, 10.5, 1.5)
    _poly(c, [(10, 14), (10, 16.5)])
    _poly(c, [(6.5, 16.5), (13.5, 16.5)])


def sparkle(c):
    _star(c, 9, 11, 4, 7, 2.1)
    _poly(c, [(15.5, 2.5), (15.5, 6.5)])
    _poly(c, [(13.5, 4.5), (17.5, 4.5)])


def keycap(c):
    _rrect(c, 3, 3, 14, 14, 3)
    _rrect(c, 5.5, 5, 9, 8.5, 2)


def usb(c):
    _poly(c, [(10, 16), (10, 4)])
    _poly(c, [(8.2, 5.8), (10, 3.2), (11.8, 5.8)], close=True)
    _poly(c, [(10, 12.5), (6, 10), (6, 8)])
    _circle(c, 6, 6.8, 1.2)
    _poly(c, [(10, 10.5), (14, 8.5), (14, 7.2)])
    _rrect(c, 12.9, 5, 2.2, 2.2, 0.3)
    _circle(c, 10, 16.6, 1.4)


def bolt(c):
    _poly(c, [(11.5, 2), (5, 11), (9.5, 11), (8.5, 18), (15, 9), (10.5, 9)], close=True)


def ring(c):
    _circle(c, 10, 10, 4.5)


def ring_dot(c):
    _circle(c, 10, 10, 4.5)
    _circle(c, 10, 10, 1.6)


def draw_glyph(c, glyph, x, y, size, colour, stroke_px, fill=None):
    """Draw glyph into the square (x, y, size): stroke in colour, optional fill first."""
    k = size / 20.0
    c.save()
    c.translate(x, y)
    c.scale(k, k)
    c.new_path()
    glyph(c)
    if fill is not None:
        c.set_source_rgba(*fill)
        c.fill_preserve()
    c.set_line_width(stroke_px / k)
    c.set_line_cap(cairo.LINE_CAP_ROUND)
    c.set_line_join(cairo.LINE_JOIN_ROUND)
    c.set_source_rgba(*colour)
    c.stroke()
    c.restore()
