#!/usr/bin/python3
"""Bitmaps built by veka5-res from PNG files, loaded from the simulated Data Flash and drawn by the
controller, read back from its screenshot by an independent decoder (Pillow): every pixel of every
bitmap equals its source picture, and the see-through pixels of a transparent one show the screen
beneath.

Arguments: veka5-sim, the built image, the fixture folder, then "NUMBER FILE.png" pairs."""
import os
import subprocess
import sys
import tempfile

from PIL import Image

SIM, IMAGE, FIXTURES = sys.argv[1:4]
BITMAPS = [(int(n), name) for n, name in zip(sys.argv[4::2], sys.argv[5::2])]


def widen(index):
    return ((index >> 11) * 255 // 31, ((index >> 5) & 63) * 255 // 63, (index & 31) * 255 // 31)


def main():
    ground = widen(0x4208)  # the 404040 the screen is cleared to
    places = [(20 + 320 * (i % 2), 20 + 100 * (i // 2)) for i in range(len(BITMAPS))]
    script = ['expect ">\\r"', 'send "S 000 404040\\r"', 'expect ">\\r"', 'send "z\\r"', 'expect ">\\r"']
    for (number, _), (x, y) in zip(BITMAPS, places):
        script += [f'send "xi {number} {x} {y}\\r"', 'expect ">\\r"']
    with tempfile.TemporaryDirectory() as work:
        shot = os.path.join(work, "screen.png")
        scn = os.path.join(work, "draw.scn")
        with open(scn, "w") as f:
            f.write("\n".join(script + [f"screenshot {shot}"]) + "\n")
        run = subprocess.run([SIM, "--flash-image", IMAGE, "--script", scn], capture_output=True, text=True,
                             timeout=120)
        assert run.returncode == 0, run.stdout + run.stderr
        screen = Image.open(shot).convert("RGB")
        for (number, name), (x0, y0) in zip(BITMAPS, places):
            source = Image.open(os.path.join(FIXTURES, name)).convert("RGBA")
            for y in range(source.height):
                for x in range(source.width):
                    r, g, b, a = source.getpixel((x, y))
                    want = (r, g, b) if a >= 128 else ground
                    got = screen.getpixel((x0 + x, y0 + y))
                    assert got == want, f"bitmap {number} ({name}) pixel ({x}, {y}): {got} != {want}"
    print(f"{len(BITMAPS)} bitmaps drawn as their pictures")


if __name__ == "__main__":
    main()
