#!/usr/bin/python3
"""Checks the product skin against its generator.

  check_skin.py --skin DIR [--sizes-only]

Every manifest entry must exist in DIR (with its @2x twin) at exactly slices x slice width by slice
height, GIFs must decode, the colour wheel must hold the colours it promises, nothing unlisted may lie in
the folder (the keyboard pictures the layout generator draws count as listed), and (unless
--sizes-only) rerunning the generator must give the same pictures.
"""

import math
import os
import struct
import sys
import tempfile
import unittest

SOURCE = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
sys.path.insert(0, os.path.join(SOURCE, "tools", "skingen"))
sys.path.insert(0, os.path.join(SOURCE, "tools", "layoutgen"))

import layoutgen  # noqa: E402
import skingen  # noqa: E402

SKIN = None
SIZES_ONLY = False


def png_size(data):
    if data[:8] != b"\x89PNG\r\n\x1a\n" or data[12:16] != b"IHDR":
        return None
    return struct.unpack(">II", data[16:24])


def ico_entries(data):
    """[(size, png bytes)] of an icon file holding PNG pictures."""
    reserved, kind, count = struct.unpack("<HHH", data[:6])
    if reserved != 0 or kind != 1:
        return []
    out = []
    for i in range(count):
        w, h, _, _, _, _, length, offset = struct.unpack("<BBBBHHII", data[6 + 16 * i : 22 + 16 * i])
        out.append((w or 256, data[offset : offset + length]))
    return out


def gif_frames(data):
    """(width, height, [frame index lists]) decoded from a GIF, None on a malformed file."""
    if data[:6] != b"GIF89a":
        return None
    width, height, flags = struct.unpack("<HHB", data[6:11])
    pos = 13 + (3 * (2 << (flags & 7)) if flags & 0x80 else 0)
    frames = []
    while pos < len(data):
        tag = data[pos]
        if tag == 0x3B:
            return width, height, frames
        if tag == 0x21:
            pos += 2
            while data[pos]:
                pos += data[pos] + 1
            pos += 1
        elif tag == 0x2C:
            fw, fh, fflags = struct.unpack("<4xHHB", data[pos + 1 : pos + 10])
            pos += 10 + (3 * (2 << (fflags & 7)) if fflags & 0x80 else 0)
            min_size = data[pos]
            pos += 1
            stream = bytearray()
            while data[pos]:
                stream += data[pos + 1 : pos + 1 + data[pos]]
                pos += data[pos] + 1
            pos += 1
            frames.append(lzw_decode(bytes(stream), min_size))
            if len(frames[-1]) != fw * fh:
                return None
        else:
            return None
    return None


def lzw_decode(stream, min_size):
    clear, end = 1 << min_size, (1 << min_size) + 1
    width, table, prev, out = min_size + 1, None, None, bytearray()
    acc = nbits = 0
    it = iter(stream)
    while True:
        while nbits < width:
            byte = next(it, None)
            if byte is None:
                return out
            acc |= byte << nbits
            nbits += 8
        code, acc, nbits = acc & ((1 << width) - 1), acc >> width, nbits - width
        if code == clear:
            table = [bytes([i]) for i in range(clear)] + [b"", b""]
            width, prev = min_size + 1, None
            continue
        if code == end:
            return out
        if prev is None:
            entry = table[code]
        else:
            entry = table[code] if code < len(table) else prev + prev[:1]
            table.append(prev + entry[:1])
            if len(table) == (1 << width) and width < 12:
                width += 1
        out += entry
        prev = entry


def pixels(png_path_or_bytes):
    import io

    import cairo

    src = io.BytesIO(png_path_or_bytes) if isinstance(png_path_or_bytes, bytes) else png_path_or_bytes
    surface = cairo.ImageSurface.create_from_png(src)
    return surface.get_width(), surface.get_height(), bytes(surface.get_data())


def variants(name):
    if name == "Keywright.ico" or name.startswith("Keywright_"):
        return [(name, 1)]
    return [(skingen.scaled_name(name, s), s) for s in (1, 2)]


def read(rel, folder=None):
    with open(os.path.join(folder or SKIN, rel), "rb") as f:
        return f.read()


class SkinFolder(unittest.TestCase):
    def test_every_entry_has_its_size_and_slices(self):
        for name, w, h, slices in skingen.read_manifest():
            for rel, scale in variants(name):
                with self.subTest(file=rel):
                    self.assertTrue(os.path.isfile(os.path.join(SKIN, rel)), "missing")
                    data = read(rel)
                    if rel.endswith(".png"):
                        self.assertEqual(png_size(data), (w * slices * scale, h * scale))
                    elif rel.endswith(".gif"):
                        decoded = gif_frames(data)
                        self.assertIsNotNone(decoded, "GIF does not decode")
                        self.assertEqual(decoded[:2], (w * scale, h * scale))
                        self.assertGreater(len(decoded[2]), 1, "an animation needs frames")
                    else:
                        entries = ico_entries(data)
                        self.assertEqual([s for s, _ in entries], list(skingen.PROGRAM_ICON_SIZES))
                        for size, png in entries:
                            self.assertEqual(png_size(png), (size, size))

    @unittest.skipIf(os.environ.get("KW_SKIN_SIZES_ONLY"), "a build-tree copy may keep files since removed")
    def test_folder_holds_only_listed_files(self):
        listed = {rel for name, *_ in skingen.read_manifest() for rel, _ in variants(name)}
        # The keyboard pictures come from the layout generator (check_keyboard_pictures.py).
        for board in layoutgen.load_boards():
            listed |= {"keyboard/" + rel for rel in layoutgen.picture_names(board)}
        found = set()
        for root, _, files in os.walk(SKIN):
            for f in files:
                if f != ".keep":
                    found.add(os.path.relpath(os.path.join(root, f), SKIN).replace(os.sep, "/"))
        self.assertEqual(found - listed, set(), "files the manifest does not name")

    def test_colour_wheel_is_hue_by_angle_and_saturation_by_radius(self):
        for rel, scale in variants("img_circlepalette.png"):
            w, h, data = pixels(os.path.join(SKIN, rel))
            stride = w * 4

            def at(x, y):
                b, g, r, a = data[y * stride + x * 4 : y * stride + x * 4 + 4]
                return (r * 255 // a, g * 255 // a, b * 255 // a) if a else None

            r = w // 2
            cases = [  # (angle in degrees counter-clockwise from the right, radius fraction, colour)
                (0, 0.0, (255, 255, 255)),
                (0, 0.95, (255, 0, 0)),
                (120, 0.95, (0, 255, 0)),
                (240, 0.95, (0, 0, 255)),
                (60, 0.5, (255, 255, 128)),
            ]
            for angle, frac, want in cases:
                x = int(w / 2 + frac * r * math.cos(math.radians(angle)))
                y = int(h / 2 - frac * r * math.sin(math.radians(angle)))
                with self.subTest(file=rel, angle=angle, radius=frac):
                    got = at(x, y)
                    self.assertIsNotNone(got)
                    for gc, wc in zip(got, want):
                        self.assertLessEqual(abs(gc - wc), 20, (got, want))
            self.assertIsNone(at(0, 0), "outside the circle is transparent")
            self.assertIsNone(at(w - 1, h - 1), "outside the circle is transparent")


@unittest.skipIf(os.environ.get("KW_SKIN_SIZES_ONLY"), "size checks only")
class MatchesSources(unittest.TestCase):
    def test_generator_reproduces_every_file(self):
        with tempfile.TemporaryDirectory() as out:
            skingen.generate(out)
            for name, *_ in skingen.read_manifest():
                for rel, _ in variants(name):
                    with self.subTest(file=rel):
                        fresh = read(rel, out)
                        committed = read(rel)
                        if rel.endswith(".png"):
                            self.assertTrue(pixels(committed) == pixels(fresh), "rerun the skin generator")
                        elif rel.endswith(".ico"):
                            a, b = ico_entries(committed), ico_entries(fresh)
                            self.assertEqual([s for s, _ in a], [s for s, _ in b])
                            for (_, pa), (_, pb) in zip(a, b):
                                self.assertTrue(pixels(pa) == pixels(pb), "rerun the skin generator")
                        else:
                            self.assertTrue(committed == fresh, "rerun the skin generator")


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
