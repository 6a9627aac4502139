#!/usr/bin/python3
"""Writes the PNG pictures of the resource-image fixtures. Every colour is one the panel shows
exactly (5 bits red and blue, 6 bits green, widened back as the controller reads them), so a
picture read back from the screen or extracted from an image equals its source."""
import os
from PIL import Image

HERE = os.path.dirname(os.path.abspath(__file__))


def widen(v, bits):
    return v * 255 // ((1 << bits) - 1)


def colour(index):
    """The RGB colour of a 16-bit display index."""
    return (widen(index >> 11, 5), widen((index >> 5) & 63, 6), widen(index & 31, 5))


RED, GREEN, BLUE = colour(0xF800), colour(0x07E0), colour(0x001F)
WHITE, BLACK = colour(0xFFFF), colour(0x0000)
GREY = colour(0x8410)


def save(name, image):
    image.save(os.path.join(HERE, "basic", name))


def plain():
    image = Image.new("RGB", (4, 3))
    rows = [[RED, GREEN, BLUE, WHITE], [BLACK, GREY, RED, GREEN], [BLUE, BLUE, WHITE, BLACK]]
    for y, row in enumerate(rows):
        for x, c in enumerate(row):
            image.putpixel((x, y), c)
    save("plain.png", image)


def runs():
    # Row 0 ends in red and row 1 starts in it: one run crosses the row end. Row 2 has 300
    # different indexes side by side: a literal block of 256 and one of 44.
    image = Image.new("RGB", (300, 3))
    for x in range(300):
        image.putpixel((x, 0), RED if x >= 290 else BLUE)
        image.putpixel((x, 1), RED if x < 20 else GREEN)
        image.putpixel((x, 2), colour(0x0800 + x))
    save("runs.png", image)


def sprite():
    # A 4 x 4 sprite whose corners are see-through.
    image = Image.new("RGBA", (4, 4), WHITE + (255,))
    for x, y in ((0, 0), (3, 0), (0, 3), (3, 3)):
        image.putpixel((x, y), (0, 0, 0, 0))
    image.putpixel((1, 1), BLACK + (255,))
    image.putpixel((2, 2), RED + (255,))
    save("sprite.png", image)


def bands():
    # 8 x 64, each row its own colour: windows of rows and columns show which rows were copied.
    image = Image.new("RGB", (8, 64))
    for y in range(64):
        for x in range(8):
            image.putpixel((x, y), colour(0x0020 * y + x))
    save("bands.png", image)


def dial():
    # The meters' dial: 60 x 60 grey with a white rim, so the needle and band show on it.
    image = Image.new("RGB", (60, 60), GREY)
    for i in range(60):
        for x, y in ((i, 0), (i, 59), (0, i), (59, i)):
            image.putpixel((x, y), WHITE)
    image.save(os.path.join(HERE, "meters", "dial.png"))


if __name__ == "__main__":
    plain()
    runs()
    sprite()
    bands()
    dial()
