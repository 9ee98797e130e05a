#!/usr/bin/python3
"""Checks the keyboard pictures against the layouts that name them.

  check_keyboard_pictures.py --skin DIR [--sizes-only]

Each shipped layout's picture (DIR/keyboard/<image>, with its @2x twin) must exist at the layout's
width x height (twice that for the twin), every key rectangle must land on a keycap with the case
round it, and (unless --sizes-only) rerunning the layout generator must give the same pictures.
"""

import os
import sys
import tempfile
import unittest
import xml.etree.ElementTree as ET

SOURCE = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
sys.path.insert(0, os.path.join(SOURCE, "tools", "layoutgen"))
sys.path.insert(0, os.path.join(SOURCE, "tools", "skingen"))

import layoutgen  # noqa: E402
from check_skin import pixels, png_size  # noqa: E402
from palette import rgb  # noqa: E402

SKIN = None
LAYOUTS = os.path.join(SOURCE, "product", "layouts")


def shipped_layouts():
    """[(layout file name, width, height, image, [key rects])] of every layout file."""
    out = []
    for name in sorted(os.listdir(LAYOUTS)):
        if name.endswith(".xml"):
            keyboard = ET.parse(os.path.join(LAYOUTS, name)).getroot().find("Keyboard")
            rects = [tuple(int(v) for v in key.get("rect").split("#")) for key in keyboard.iter("key")]
            size = int(keyboard.get("width")), int(keyboard.get("height"))
            out.append((name, *size, keyboard.get("image"), rects))
    return out


def picture(rel, folder=None):
    with open(os.path.join(folder or SKIN, "keyboard", rel), "rb") as f:
        return f.read()


def colour_at(decoded, x, y):
    w, _, data = decoded
    b, g, r, a = data[(y * w + x) * 4 : (y * w + x) * 4 + 4]
    return (r, g, b) if a == 255 else None


def near(got, role, tolerance=6):
    want = tuple(round(v * 255) for v in rgb(role))
    return got is not None and all(abs(g - w) <= tolerance for g, w in zip(got, want))


class LayoutPictures(unittest.TestCase):
    def test_every_layout_names_a_picture_at_its_size(self):
        layouts = shipped_layouts()
        self.assertTrue(layouts, "no layout files")
        for name, width, height, image, _ in layouts:
            for scale in layoutgen.PICTURE_SCALES:
                rel = layoutgen.scaled_name(image, scale)
                with self.subTest(layout=name, file=rel):
                    self.assertTrue(os.path.isfile(os.path.join(SKIN, "keyboard", rel)), "missing")
                    self.assertEqual(png_size(picture(rel)), (width * scale, height * scale))

    def test_keycaps_lie_under_the_key_rectangles(self):
        # Just inside each rectangle's left edge, halfway down, is the keycap's side; just outside
        # it is the case (keys stand 4 px apart). A picture drawn from other rectangles fails this.
        for name, _, _, image, rects in shipped_layouts():
            for scale in layoutgen.PICTURE_SCALES:
                rel = layoutgen.scaled_name(image, scale)
                decoded = pixels(picture(rel))
                for left, top, w, h in rects:
                    y = (top + h // 2) * scale
                    with self.subTest(layout=name, file=rel, rect=(left, top, w, h)):
                        self.assertTrue(near(colour_at(decoded, (left + 2) * scale, y), "raised"))
                        self.assertTrue(near(colour_at(decoded, (left + w - 2) * scale, y), "raised"))
                        self.assertTrue(near(colour_at(decoded, (left - 1) * scale, y), "case"))
                        self.assertTrue(near(colour_at(decoded, (left + w + 1) * scale, y), "case"))
                        self.assertTrue(near(colour_at(decoded, (left + w // 2) * scale, (top + 4) * scale),
                                             "keycap_top"))


class PictureNames(unittest.TestCase):
    def test_only_plain_png_names_are_taken(self):
        # The generator writes the picture under this name: it must stay inside the picture folder
        # and not collide with a twin.
        cases = [("kw104.png", True), ("kw_87-b.png", True), ("../kw104.png", False), ("sub/kw.png", False),
                 ("kw104.jpg", False), (".png", False), ("kw104@2x.png", False), ("键盘.png", True)]
        for name, taken in cases:
            with self.subTest(name=name):
                self.assertEqual(layoutgen.is_picture_name(name), taken)


@unittest.skipIf(os.environ.get("KW_SKIN_SIZES_ONLY"), "size checks only")
class MatchesLayouts(unittest.TestCase):
    def test_generator_reproduces_every_picture(self):
        boards = layoutgen.load_boards()
        with tempfile.TemporaryDirectory() as out:
            layoutgen.write_pictures(boards, os.path.join(out, "keyboard"))
            for board in boards:
                for rel in layoutgen.picture_names(board):
                    with self.subTest(file=rel):
                        fresh = pixels(picture(rel, out))
                        self.assertTrue(pixels(picture(rel)) == fresh, "rerun tools/layoutgen/layoutgen.py")


if __name__ == "__main__":
    args = sys.argv[1:]
    if "--skin" not in args:
        sys.exit(__doc__)
    i = args.index("--skin")
    SKIN = os.path.abspath(args[i + 1])
    del args[i : i + 2]
    if "--sizes-only" in args:
        args.remove("--sizes-only")
        os.environ["KW_SKIN_SIZES_ONLY"] = "1"
    unittest.main(argv=[sys.argv[0]] + args, verbosity=1)
