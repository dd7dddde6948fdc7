"""Screenshots of an X display: xwd's dump of the root window, read into RGB
pixels, and written as PNG with the standard library alone.

    python3 screenshot.py OUT.png [X Y W H]   # DISPLAY names the display
"""
import struct
import subprocess
import sys
import zlib


class Shot:
    """The pixels of one screenshot: pixel(x, y) is an (r, g, b) tuple."""

    def __init__(self, width, height, rgb):
        self.width, self.height, self.rgb = width, height, rgb

    def pixel(self, x, y):
        i = (y * self.width + x) * 3
        return tuple(self.rgb[i:i + 3])

    def crop(self, x, y, w, h):
        rows = [self.rgb[((y + j) * self.width + x) * 3:((y + j) * self.width + x + w) * 3] for j in range(h)]
        return Shot(w, h, b"".join(rows))

    def write_png(self, path):
        raw = b"".join(b"\x00" + self.rgb[y * self.width * 3:(y + 1) * self.width * 3] for y in range(self.height))

        def chunk(kind, data):
            body = kind + data
            return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

        header = struct.pack(">IIBBBBB", self.width, self.height, 8, 2, 0, 0, 0)
        with open(path, "wb") as f:
            f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 6)) +
                    chunk(b"IEND", b""))


def parse_xwd(data):
    """A TrueColor ZPixmap dump of 24 or 32 bits per pixel, as xwd writes it."""
    fields = struct.unpack(">25I", data[:100])
    header_size, _, pixmap_format, depth, width, height = fields[:6]
    byte_order, bits_per_pixel, bytes_per_line = fields[7], fields[11], fields[12]
    masks = fields[14:17]
    ncolors = fields[19]
    step = bits_per_pixel // 8
    if pixmap_format != 2 or step not in (3, 4) or depth < 24:
        raise ValueError("unsupported xwd dump: format %d, depth %d, %d bits per pixel" %
                         (pixmap_format, depth, bits_per_pixel))
    # The byte of each channel within a pixel, from its mask and the byte order.
    shifts = [(m & -m).bit_length() - 1 for m in masks]
    offsets = [s // 8 if byte_order == 0 else step - 1 - s // 8 for s in shifts]
    start = header_size + ncolors * 12
    out = bytearray(width * height * 3)
    for y in range(height):
        row = data[start + y * bytes_per_line:start + y * bytes_per_line + width * step]
        o = y * width * 3
        for channel, offset in enumerate(offsets):
            out[o + channel:o + width * 3:3] = row[offset::step]
    return Shot(width, height, bytes(out))


def paste(self, other, x, y):
    """Copies `other` onto this shot with its top-left corner at (x, y)."""
    rgb = bytearray(self.rgb)
    for j in range(other.height):
        if not 0 <= y + j < self.height:
            continue
        left, right = max(x, 0), min(x + other.width, self.width)
        if left >= right:
            continue
        row = other.rgb[(j * other.width + left - x) * 3:(j * other.width + right - x) * 3]
        rgb[((y + j) * self.width + left) * 3:((y + j) * self.width + right) * 3] = row
    self.rgb = bytes(rgb)


Shot.paste = paste


def xwd(args, env):
    return parse_xwd(subprocess.run(["xwd", "-silent"] + args, env=env, check=True,
                                    stdout=subprocess.PIPE).stdout)


def take(env=None, popups=True):
    """A screenshot of the whole display named by DISPLAY in `env`.

    Xvfb's image of the root window leaves Wine's pop-up menus (windows that
    save what is under them) black, while the image of such a window by itself
    is right; so a visible top-level window that the root's image shows all
    black is read by itself and laid over it. Other windows are taken from the
    root's image, which holds their child windows too. With `popups` false,
    the root's image alone (quicker)."""
    shot = xwd(["-root"], env)
    if not popups:
        return shot
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--maxdepth", "1", "--name", ""], env=env,
                           stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True).stdout.split()
    for window in found:
        try:
            data = subprocess.run(["xwd", "-silent", "-id", window], env=env, check=True, stdout=subprocess.PIPE,
                                  stderr=subprocess.DEVNULL).stdout
        except subprocess.CalledProcessError:
            continue  # gone in the meantime
        part = parse_xwd(data)
        x, y = struct.unpack(">2i", data[88:96])
        if (part.width, part.height) == (shot.width, shot.height) or x < 0 or y < 0:
            continue
        w, h = min(part.width, shot.width - x), min(part.height, shot.height - y)
        if w > 0 and h > 0 and not any(shot.crop(x, y, w, h).rgb):
            shot.paste(part, x, y)
    return shot


if __name__ == "__main__":
    shot = take()
    if len(sys.argv) == 6:
        shot = shot.crop(*(int(a) for a in sys.argv[2:6]))
    shot.write_png(sys.argv[1])
