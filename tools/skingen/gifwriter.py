"""A small animated GIF writer (GIF89a, one global colour table, LZW), standard library only.

Frames are lists of palette indices; index `transparent` (or None) marks see-through pixels.
"""

import struct


def _lzw(indices, min_code_size):
    clear = 1 << min_code_size
    end = clear + 1
    out = bytearray()
    acc = 0
    nbits = 0

    def emit(code, width):
        nonlocal acc, nbits
        acc |= code << nbits
        nbits += width
        while nbits >= 8:
            out.append(acc & 0xFF)
            acc >>= 8
            nbits -= 8

    def reset():
        return {bytes([i]): i for i in range(clear)}, end, min_code_size + 1

    table, last_code, width = reset()
    emit(clear, width)
    current = b""
    for value in indices:
        candidate = current + bytes([value])
        if candidate in table:
            current = candidate
            continue
        emit(table[current], width)
        last_code += 1
        table[candidate] = last_code
        if last_code >= (1 << width):
            width += 1
        if last_code >= 4094:
            emit(clear, width)
            table, last_code, width = reset()
        current = bytes([value])
    if current:
        emit(table[current], width)
    emit(end, width)
    if nbits:
        out.append(acc & 0xFF)
    return bytes(out)


def _sub_blocks(data):
    out = bytearray()
    for i in range(0, len(data), 255):
        chunk = data[i : i + 255]
        out.append(len(chunk))
        out += chunk
    out.append(0)
    return bytes(out)


def write_gif(path, width, height, palette, frames, delay_cs, transparent=None):
    """palette: list of (r, g, b) 0..255, at most 256; frames: lists of width*height indices."""
    colours = list(palette) + [(0, 0, 0)] * (256 - len(palette))
    data = bytearray(b"GIF89a")
    data += struct.pack("<HHBBB", width, height, 0xF7, 0, 0)
    for r, g, b in colours:
        data += bytes((r, g, b))
    data += b"\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00"  # loop forever
    for frame in frames:
        flags = (2 << 2) | (1 if transparent is not None else 0)  # dispose: restore background
        data += struct.pack("<BBBBHBB", 0x21, 0xF9, 4, flags, delay_cs, transparent or 0, 0)
        data += struct.pack("<BHHHHB", 0x2C, 0, 0, width, height, 0)
        data.append(8)
        data += _sub_blocks(_lzw(frame, 8))
    data.append(0x3B)
    with open(path, "wb") as f:
        f.write(data)
