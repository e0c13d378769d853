"""Pictures as RGB rows: PNG files read and written, a window's frame sampled
back to the console's pixels, and how two pictures are compared."""

import struct
import zlib

PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"


class Picture:
    """RGB pixels, row by row: `data` holds width * height * 3 bytes."""

    def __init__(self, width, height, data):
        self.width, self.height, self.data = width, height, data

    def rgb(self, x, y):
        at = (y * self.width + x) * 3
        return tuple(self.data[at:at + 3])


def _paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def png_size(path):
    """Width and height from a PNG file's header, of any kind of PNG."""
    with open(path, "rb") as f:
        header = f.read(24)
    if header[:8] != PNG_SIGNATURE:
        raise ValueError(f"{path}: not a PNG file")
    return struct.unpack(">II", header[16:24])


def read_png(path):
    """An 8-bit palette or RGB(A) PNG, non-interlaced, as a Picture."""
    with open(path, "rb") as f:
        blob = f.read()
    if blob[:8] != PNG_SIGNATURE:
        raise ValueError(f"{path}: not a PNG file")
    at, idat, palette = 8, b"", None
    while at < len(blob):
        length, kind = struct.unpack(">I4s", blob[at:at + 8])
        body = blob[at + 8:at + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            if depth != 8 or interlace or colour not in (2, 3, 6):
                raise ValueError(f"{path}: PNG kind {colour}/{depth}/{interlace} not handled")
        elif kind == b"PLTE":
            palette = body
        elif kind == b"IDAT":
            idat += body
        at += 12 + length
    step = {2: 3, 3: 1, 6: 4}[colour]
    stride = width * step
    raw = zlib.decompress(idat)
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            left = line[i - step] if i >= step else 0
            up = previous[i]
            corner = previous[i - step] if i >= step else 0
            if kind == 1:
                line[i] = (line[i] + left) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + up) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 0xFF
            elif kind == 4:
                line[i] = (line[i] + _paeth(left, up, corner)) & 0xFF
        rows.append(bytes(line))
        previous = line
    pixels = b"".join(rows)
    if colour == 3:
        pixels = b"".join(palette[3 * i:3 * i + 3] for i in pixels)
    elif colour == 6:
        pixels = bytes(b for i, b in enumerate(pixels) if i % 4 != 3)
    return Picture(width, height, pixels)


def write_png(path, picture):
    """An RGB PNG of the picture."""
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
    stride = picture.width * 3
    raw = b"".join(b"\0" + picture.data[y * stride:(y + 1) * stride] for y in range(picture.height))
    header = struct.pack(">IIBBBBB", picture.width, picture.height, 8, 2, 0, 0, 0)
    with open(path, "wb") as f:
        f.write(PNG_SIGNATURE + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) +
                chunk(b"IEND", b""))


def letterbox(width, height):
    """The 4:3 frame centred in the window, as the window draws it."""
    w, h = width, height
    if width * 3 > height * 4:
        w = height * 4 // 3
    else:
        h = width * 3 // 4
    return (width - w) // 2, (height - h) // 2, w, h


def sample(window_picture, width, height):
    """The window's frame sampled at the centre of each of width x height source pixels."""
    fx, fy, fw, fh = letterbox(window_picture.width, window_picture.height)
    columns = [(fx + (2 * x + 1) * fw // (2 * width)) * 3 for x in range(width)]
    out = bytearray(width * height * 3)
    for y in range(height):
        wy = fy + (2 * y + 1) * fh // (2 * height)
        row = window_picture.data[wy * window_picture.width * 3:(wy + 1) * window_picture.width * 3]
        line = bytearray(width * 3)
        line[0::3] = bytes(row[c] for c in columns)
        line[1::3] = bytes(row[c + 1] for c in columns)
        line[2::3] = bytes(row[c + 2] for c in columns)
        out[y * width * 3:(y + 1) * width * 3] = line
    return Picture(width, height, bytes(out))


def bars_black(window_picture):
    """True when everything outside the 4:3 frame is black."""
    fx, fy, fw, fh = letterbox(window_picture.width, window_picture.height)
    w = window_picture.width
    for y in range(window_picture.height):
        row = window_picture.data[y * w * 3:(y + 1) * w * 3]
        if fy <= y < fy + fh:
            if any(row[:fx * 3]) or any(row[(fx + fw) * 3:]):
                return False
        elif any(row):
            return False
    return True


def differences(expected, actual, masked=()):
    """Pixels that differ, outside the masked rectangles (x, y, w, h): a count and the first one."""
    count, first = 0, None
    w = expected.width
    for y in range(expected.height):
        a = expected.data[y * w * 3:(y + 1) * w * 3]
        b = actual.data[y * w * 3:(y + 1) * w * 3]
        if a == b:
            continue
        for x in range(w):
            if a[x * 3:x * 3 + 3] != b[x * 3:x * 3 + 3] and not any(
                    mx <= x < mx + mw and my <= y < my + mh for mx, my, mw, mh in masked):
                count += 1
                if first is None:
                    first = (x, y, tuple(a[x * 3:x * 3 + 3]), tuple(b[x * 3:x * 3 + 3]))
    return count, first


def same_picture(expected, actual):
    """Equal sizes and no pixel that differs."""
    return (actual.width, actual.height) == (expected.width, expected.height) and \
        differences(expected, actual)[0] == 0


def cursor_mask(snapshot_text, width, height):
    """The cursor cell of a snapshot (its .txt), where a window or the page
    shows a blinking line-input cursor that a snapshot does not."""
    lines = snapshot_text.splitlines()
    mode = lines[0].split()
    row, column = (int(v) for v in lines[1].split()[1:3])
    columns = int(mode[2].split("x")[0]) if mode[1] == "text" else 40
    cell_w, cell_h = width // columns, height // 25
    return [((column - 1) * cell_w, (row - 1) * cell_h, cell_w, cell_h)]


def reference(folder, name):
    """A snapshot's picture and its cursor cell: NAME.png and NAME.txt in `folder`."""
    expected = read_png(f"{folder}/{name}.png")
    with open(f"{folder}/{name}.txt") as f:
        return expected, cursor_mask(f.read(), expected.width, expected.height)


def gif_seconds(path):
    """How long a GIF film plays: its frames' delays, in seconds."""
    with open(path, "rb") as f:
        blob = f.read()
    if blob[:6] not in (b"GIF87a", b"GIF89a"):
        raise ValueError(f"{path}: not a GIF file")

    def skip_sub_blocks(at):
        while blob[at]:
            at += blob[at] + 1
        return at + 1

    flags = blob[10]
    at = 13 + (3 << ((flags & 7) + 1) if flags & 0x80 else 0)
    hundredths = 0
    while blob[at] != 0x3B:
        if blob[at] == 0x21:  # an extension: a graphic control one holds the delay
            if blob[at + 1] == 0xF9:
                hundredths += struct.unpack("<H", blob[at + 4:at + 6])[0]
            at = skip_sub_blocks(at + 2)
        elif blob[at] == 0x2C:  # an image: its descriptor, colour table, LZW data
            flags = blob[at + 9]
            at += 10 + (3 << ((flags & 7) + 1) if flags & 0x80 else 0)
            at = skip_sub_blocks(at + 1)
        else:
            raise ValueError(f"{path}: unknown block {blob[at]:#x} at {at}")
    return hundredths / 100.0
