#!/usr/bin/env python3
"""Draws the web site's tree icons (16x16 GIFs) into publish/site/.

The icons are our own: simple shapes drawn from the character maps below, written by a
small GIF encoder, so that no picture from elsewhere enters the project. Run it again
after changing a map: tools/site_icons.py publish/site
"""
import struct
import sys

PALETTE = {  # character -> colour
    '.': (255, 255, 255),  # transparent background
    'k': (90, 90, 90),
    'y': (240, 200, 80),
    'o': (250, 225, 140),
    'w': (255, 255, 250),
    'b': (70, 110, 180),
    'r': (200, 70, 60),
    'g': (170, 170, 170),
}

ICONS = {
    'folder.gif': [
        "................",
        "................",
        ".kkkkk..........",
        "kyyyyyk.........",
        "kyyyyyykkkkkkkk.",
        "kyyyyyyyyyyyyyk.",
        "kyyyyyyyyyyyyyk.",
        "kyyyyyyyyyyyyyk.",
        "kyyyyyyyyyyyyyk.",
        "kyyyyyyyyyyyyyk.",
        "kyyyyyyyyyyyyyk.",
        "kyyyyyyyyyyyyyk.",
        "kkkkkkkkkkkkkkk.",
        "................",
        "................",
        "................",
    ],
    'folderopen.gif': [
        "................",
        "................",
        ".kkkkk..........",
        "kyyyyyk.........",
        "kyyyyyykkkkkkk..",
        "kyyyyyyyyyyyyk..",
        "kyykkkkkkkkkkkkk",
        "kyykoooooooooook",
        "kykoooooooooook.",
        "kykoooooooooook.",
        "kkoooooooooook..",
        "kkoooooooooook..",
        "kkkkkkkkkkkkkk..",
        "................",
        "................",
        "................",
    ],
    'page.gif': [
        "................",
        "..kkkkkkkk......",
        "..kwwwwwwkk.....",
        "..kwwwwwwkwk....",
        "..kwggggwkkkk...",
        "..kwwwwwwwwwk...",
        "..kwggggggwwk...",
        "..kwwwwwwwwwk...",
        "..kwggggggwwk...",
        "..kwwwwwwwwwk...",
        "..kwggggggwwk...",
        "..kwwwwwwwwwk...",
        "..kwwwwwwwwwk...",
        "..kkkkkkkkkkk...",
        "................",
        "................",
    ],
    'home.gif': [
        "................",
        ".......rr.......",
        "......rrrr......",
        ".....rrrrrr.....",
        "....rrrrrrrr....",
        "...rrrrrrrrrr...",
        "..rrrrrrrrrrrr..",
        "...kwwwwwwwwk...",
        "...kwwwwwwwwk...",
        "...kwbbwwkkwk...",
        "...kwbbwwkkwk...",
        "...kwwwwwkkwk...",
        "...kwwwwwkkwk...",
        "...kkkkkkkkkk...",
        "................",
        "................",
    ],
}


def lzw(indices, min_size):
    """GIF's variable-length LZW, codes packed least significant bit first."""
    clear, end = 1 << min_size, (1 << min_size) + 1
    table = {(i,): i for i in range(clear)}
    size, next_code = min_size + 1, end + 1
    bits, nbits, out = 0, 0, bytearray()

    def emit(code):
        nonlocal bits, nbits
        bits |= code << nbits
        nbits += size
        while nbits >= 8:
            out.append(bits & 255)
            bits >>= 8
            nbits -= 8

    emit(clear)
    word = (indices[0],)
    for index in indices[1:]:
        longer = word + (index,)
        if longer in table:
            word = longer
            continue
        emit(table[word])
        if next_code < 4096:
            table[longer] = next_code
            next_code += 1
            if next_code > (1 << size) and size < 12:
                size += 1
        word = (index,)
    emit(table[word])
    emit(end)
    if nbits:
        out.append(bits & 255)
    return bytes(out)


def gif(rows):
    keys = list(PALETTE)
    indices = [keys.index(c) for row in rows for c in row]
    colours = b''.join(bytes(PALETTE[k]) for k in keys)
    colours += b'\0' * (3 * 8 - len(colours))  # 8 entries: 2 ** (2 + 1)
    data = lzw(indices, 3)
    blocks = b''.join(bytes([len(data[i:i + 255])]) + data[i:i + 255]
                      for i in range(0, len(data), 255))
    return (b'GIF89a' + struct.pack('<HHBBB', 16, 16, 0xF2, 0, 0) + colours +
            b'\x21\xF9\x04\x01\x00\x00\x00\x00' +  # background colour 0 transparent
            b'\x2C' + struct.pack('<HHHHB', 0, 0, 16, 16, 0) + b'\x03' + blocks + b'\x00;')


if __name__ == '__main__':
    folder = sys.argv[1] if len(sys.argv) > 1 else 'publish/site'
    for name, rows in ICONS.items():
        assert len(rows) == 16 and all(len(r) == 16 for r in rows), name
        with open(f'{folder}/{name}', 'wb') as f:
            f.write(gif(rows))
