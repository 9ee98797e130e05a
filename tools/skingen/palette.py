"""The one palette and the one set of shape measures every skin image is drawn with.

Colours are sRGB hex strings; radii and strokes are in logical pixels (the 2x images double them).
"""

import colorsys

PALETTE = {
    "window": "#090D13",  # window background, the framework default
    "surface": "#111823",  # page areas, list backgrounds, edits
    "raised": "#18212F",  # buttons, keycaps, check boxes
    "keycap_top": "#222C3C",  # lighter top face of a keycap
    "keycap_border": "#2C3A50",  # 1 px outline of a keycap in the keyboard picture
    "legend": "#C9D4E3",  # keycap legends in the keyboard picture
    "case": "#0D131C",  # the keyboard's case round its keys
    "border": "#223044",  # 1 px borders and separators
    "border_strong": "#34455E",  # outlines that must read on the window background (boxes, thumbs)
    "accent": "#10A8FD",  # focus, selection, active tab, thumbs
    "accent_hover": "#3DBBFF",
    "accent_pressed": "#0B86CC",
    "text": "#E6EDF5",
    "text_secondary": "#8A9AB0",
    "text_disabled": "#4A5566",
    "good": "#35D07F",  # battery, connected
    "warning": "#FFB020",  # update badge, charging
    "danger": "#FF4D5E",  # delete, close, errors
    "white": "#FFFFFF",
}

RADIUS = {
    "control": 6.0,  # buttons, edits, combos, keycaps
    "panel": 10.0,  # dialogs, panels, window corners
    "mark": 3.0,  # check boxes, small marks
}

STROKE = 1.5  # line icons at 20 px
STROKE_LARGE = 2.0  # line icons at 32 px (tab glyphs)
HOVER_LIGHTEN = 0.08  # hover surface: this much lighter (HLS lightness), same hue
PRESSED_ACCENT = 0.20  # pressed: accent at this opacity over the surface
DISABLED_OPACITY = 0.40  # disabled: whole image at this opacity


def rgb(name):
    """(r, g, b) in 0..1 for a palette role or a literal '#RRGGBB'."""
    value = PALETTE.get(name, name)
    return tuple(int(value[i : i + 2], 16) / 255.0 for i in (1, 3, 5))


def lighten(name, amount):
    """A palette colour with its HLS lightness raised by amount (0..1), hue and saturation kept."""
    h, l, s = colorsys.rgb_to_hls(*rgb(name))
    return colorsys.hls_to_rgb(h, min(1.0, l + amount), s)


def mix(a, b, t):
    """Colour a blended toward colour b by t (both palette roles or hex)."""
    ca, cb = rgb(a), rgb(b)
    return tuple(x + (y - x) * t for x, y in zip(ca, cb))
