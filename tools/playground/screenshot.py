"""Screenshots of an X display, grabbed and compared with Pillow.

    python3 screenshot.py OUT.png [X Y W H]   # DISPLAY names the display
"""
import os
import struct
import subprocess
import sys

from PIL import Image, ImageChops, ImageGrab


class Shot:
    """The pixels of one screenshot (an RGB image): pixel(x, y) is an
    (r, g, b) tuple; rgb is every pixel's bytes, row by row, for comparing
    two shots whole."""

    def __init__(self, image):
        self.image = image if image.mode == "RGB" else image.convert("RGB")

    @property
    def width(self):
        return self.image.width

    @property
    def height(self):
        return self.image.height

    @property
    def rgb(self):
        return self.image.tobytes()

    def pixel(self, x, y):
        return self.image.getpixel((x, y))

    def crop(self, x, y, w, h):
        return Shot(self.image.crop((x, y, x + w, y + h)))

    def paste(self, other, x, y):
        """Copies `other` onto this shot with its top-left corner at (x, y)."""
        self.image.paste(other.image, (x, y))

    def fill(self, x, y, w, h, colour=(0, 0, 0)):
        self.image.paste(colour, (x, y, x + w, y + h))

    def colours(self):
        """The set of (r, g, b) colours the shot holds."""
        return {c for _, c in self.image.getcolors(self.width * self.height)}

    def difference(self, other):
        """Where this shot first differs from `other` (row by row), or None;
        a different size is a difference too."""
        if self.image.size != other.image.size:
            return "size %d x %d, not %d x %d" % (self.width, self.height, other.width, other.height)
        box = ImageChops.difference(self.image, other.image).getbbox()
        if box is None:
            return None
        y = box[1]
        row = (box[0], y, box[2], y + 1)
        x = box[0] + ImageChops.difference(self.image.crop(row), other.image.crop(row)).getbbox()[0]
        return "first at (%d, %d): %s, not %s" % (x, y, self.pixel(x, y), other.pixel(x, y))

    def write_png(self, path):
        self.image.save(path, "PNG")


def read_png(path):
    return Shot(Image.open(path))


def _display(env):
    return (env if env is not None else os.environ)["DISPLAY"]


def _window(window, env):
    """One window's own image, through xwd (Pillow grabs the root window only),
    and its place on the screen; None when it is gone in the meantime."""
    try:
        data = subprocess.run(["xwd", "-silent", "-id", window], env=env, check=True, stdout=subprocess.PIPE,
                              stderr=subprocess.DEVNULL).stdout
    except subprocess.CalledProcessError:
        return None
    fields = struct.unpack(">25I", data[:100])
    header_size, _, pixmap_format, depth, width, height = fields[:6]
    byte_order, bits_per_pixel, bytes_per_line = fields[7], fields[11], fields[12]
    red, green, blue = fields[14:17]
    # A TrueColor ZPixmap of 24 or 32 bits per pixel, red in the high byte:
    # in memory B, G, R (and a pad byte) least significant byte first.
    raw = {(0, 32): "BGRX", (0, 24): "BGR", (1, 32): "XRGB", (1, 24): "RGB"}.get((byte_order, bits_per_pixel))
    if pixmap_format != 2 or depth != 24 or raw is None or (red, green, blue) != (0xFF0000, 0xFF00, 0xFF):
        raise ValueError("unsupported xwd dump: format %d, depth %d, %d bits per pixel" %
                         (pixmap_format, depth, bits_per_pixel))
    start = header_size + fields[19] * 12  # after the colour map
    image = Image.frombuffer("RGB", (width, height), data[start:start + bytes_per_line * height], "raw", raw,
                             bytes_per_line, 1)
    x, y = struct.unpack(">2i", data[88:96])
    return Shot(image.copy()), x, y


def take(env=None, popups=True):
    """A screenshot of the whole display named by DISPLAY in `env`.

    Xvfb's image of the root window leaves Wine's pop-up menus (windows that
    save what is under them) black, while the image of such a window by itself
    is right; so a visible top-level window that the root's image shows all
    black is read by itself and laid over it. Other windows are taken from the
    root's image, which holds their child windows too. With `popups` false,
    the root's image alone (quicker)."""
    shot = Shot(ImageGrab.grab(xdisplay=_display(env)))
    if not popups:
        return shot
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--maxdepth", "1", "--name", ""], env=env,
                           stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True).stdout.split()
    for window in found:
        read = _window(window, env)
        if read is None:
            continue
        part, x, y = read
        if (part.width, part.height) == (shot.width, shot.height) or x < 0 or y < 0:
            continue
        w, h = min(part.width, shot.width - x), min(part.height, shot.height - y)
        if w > 0 and h > 0 and shot.image.crop((x, y, x + w, y + h)).getbbox() is None:
            shot.paste(part, x, y)
    return shot


if __name__ == "__main__":
    shot = take()
    if len(sys.argv) == 6:
        shot = shot.crop(*(int(a) for a in sys.argv[2:6]))
    shot.write_png(sys.argv[1])
