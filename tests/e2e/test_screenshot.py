#!/usr/bin/python3
"""The screenshot PNG, read by an independent decoder (Pillow), holds what the frame buffer holds."""
import os
import subprocess
import sys
import tempfile

from PIL import Image

SIM = sys.argv[1]

# Filled rectangles in known colours: command colour, rectangle.
PATCHES = [
    ("FF0000", (10, 10, 109, 59)),
    ("00FF00", (120, 10, 219, 59)),
    ("0000FF", (230, 10, 329, 59)),
    ("336699", (340, 10, 439, 59)),
    ("FFFFFF", (450, 10, 549, 59)),
]


def widened(rgb):
    """The 565 pixel the controller stores for a colour, widened back as v * 255 / max."""
    r, g, b = (rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF
    r5, g6, b5 = r >> 3, g >> 2, b >> 3
    return (r5 * 255 // 31, g6 * 255 // 63, b5 * 255 // 31)


def main():
    with tempfile.TemporaryDirectory() as work:
        png = os.path.join(work, "screen.png")
        lines = ['expect ">\\r" 2000', 'send "S 000 000\\r"', 'expect ">\\r"', 'send "z\\r"', 'expect ">\\r"']
        for colour, (x0, y0, x1, y1) in PATCHES:
            lines += [f'send "S {colour} 000000\\r"', 'expect ">\\r"',
                      f'send "r {x0} {y0} {x1} {y1} 1\\r"', 'expect ">\\r"']
        lines += [f"screenshot {png}"]
        script = os.path.join(work, "draw.scn")
        with open(script, "w") as f:
            f.write("\n".join(lines) + "\n")
        run = subprocess.run([SIM, "--script", script], capture_output=True, text=True, timeout=120)
        assert run.returncode == 0, run.stderr
        image = Image.open(png)
        assert image.size == (800, 480), image.size
        image = image.convert("RGB")
        for colour, (x0, y0, x1, y1) in PATCHES:
            want = widened(int(colour, 16))
            for x, y in [(x0, y0), (x1, y1), ((x0 + x1) // 2, (y0 + y1) // 2)]:
                got = image.getpixel((x, y))
                assert got == want, f"{colour} at ({x}, {y}): PNG holds {got}, expected {want}"
            assert image.getpixel((x1 + 1, y0)) == (0, 0, 0), f"{colour}: the rectangle spills over"
        assert image.getpixel((799, 479)) == (0, 0, 0)
    print("screenshot ok")


if __name__ == "__main__":
    main()
