#!/usr/bin/python3
"""Draws the demo pictures (splash, buttons, slider, knob, meter) that demo.toml builds into the demo resource
image. Run it again after changing a picture here; the PNG files it writes are committed."""
import math
import os
from PIL import Image, ImageDraw, ImageFont

HERE = os.path.dirname(os.path.abspath(__file__))
FONTS = "/usr/share/fonts/truetype/dejavu/"


def font(name, size):
    return ImageFont.truetype(FONTS + name, size)


def panel_colour(rgb):
    """The colour as the panel shows it (5-6-5 bits widened back), so pictures round-trip."""
    def widen(v, bits):
        top = (1 << bits) - 1
        return (v * top + 127) // 255 * 255 // top
    return (widen(rgb[0], 5), widen(rgb[1], 6), widen(rgb[2], 5))


def to_panel(image):
    pixels = image.load()
    for y in range(image.height):
        for x in range(image.width):
            p = pixels[x, y]
            pixels[x, y] = panel_colour(p[:3]) + tuple(p[3:])
    return image


def save(name, image):
    to_panel(image).save(os.path.join(HERE, name), optimize=True)


def splash():
    image = Image.new("RGB", (800, 480))
    draw = ImageDraw.Draw(image)
    for y in range(480):   # one colour per row: long runs
        t = y / 479
        draw.line([(0, y), (799, y)], fill=(int(16 + 20 * t), int(40 + 90 * t), int(90 + 60 * t)))
    draw.text((400, 150), "VEKA5", font=font("DejaVuSans-Bold.ttf", 110), fill=(255, 255, 255), anchor="mm")
    draw.text((400, 240), "serial display controller  \u00b7  800 \u00d7 480 touch panel",
              font=font("DejaVuSans.ttf", 26), fill=(210, 230, 255), anchor="mm")
    hint = font("DejaVuSansMono.ttf", 20)
    for i, line in enumerate(["this picture is bitmap 1 of the demo resources",
                              "try:  ls    lsmac    f?    xi 2 40 380",
                              "      f serif20    t \"Hello\" 40 430 T"]):
        draw.text((120, 320 + 30 * i), line, font=hint, fill=(255, 230, 160))
    save("splash.png", image)


def button(name, face, edge, pressed):
    image = Image.new("RGB", (140, 50), (0, 0, 0))
    draw = ImageDraw.Draw(image)
    for y in range(50):   # a soft vertical shade, lighter at the top unless pressed
        t = y / 49 if not pressed else 1 - y / 49
        shade = tuple(int(c * (1.15 - 0.35 * t)) for c in face)
        draw.line([(0, y), (139, y)], fill=tuple(min(255, c) for c in shade))
    draw.rounded_rectangle([0, 0, 139, 49], radius=10, outline=edge, width=3)
    save(name, image)


def slider():
    # The track is as tall as the thumb plus a margin, so the thumb moves inside its picture.
    track = Image.new("RGB", (300, 44), (255, 255, 255))
    draw = ImageDraw.Draw(track)
    draw.rounded_rectangle([0, 16, 299, 27], radius=6, fill=(90, 96, 110), outline=(200, 200, 210))
    save("slider_track.png", track)
    thumb = Image.new("RGBA", (24, 40), (0, 0, 0, 0))   # corners see-through
    draw = ImageDraw.Draw(thumb)
    draw.rounded_rectangle([0, 0, 23, 39], radius=8, fill=(230, 120, 40, 255), outline=(255, 255, 255, 255),
                           width=2)
    draw.line([(12, 8), (12, 31)], fill=(255, 255, 255, 255), width=2)
    save("slider_thumb.png", thumb)


def knob():
    dial = Image.new("RGB", (120, 120), (255, 255, 255))
    draw = ImageDraw.Draw(dial)
    draw.ellipse([4, 4, 115, 115], fill=(52, 56, 66), outline=(200, 200, 210), width=3)
    for i in range(11):   # ticks over three quarters of a turn, from lower left round to lower right
        a = math.radians(225 - 27 * i)
        inner, outer = 44, 52
        draw.line([(60 + inner * math.cos(a), 60 - inner * math.sin(a)),
                   (60 + outer * math.cos(a), 60 - outer * math.sin(a))], fill=(230, 230, 240), width=2)
    save("knob_dial.png", dial)
    thumb = Image.new("RGBA", (18, 18), (0, 0, 0, 0))
    draw = ImageDraw.Draw(thumb)
    draw.ellipse([0, 0, 17, 17], fill=(230, 120, 40, 255), outline=(255, 255, 255, 255), width=2)
    save("knob_thumb.png", thumb)


def meter():
    face = Image.new("RGB", (200, 120), (250, 248, 240))
    draw = ImageDraw.Draw(face)
    draw.rectangle([0, 0, 199, 119], outline=(60, 60, 70), width=3)
    for i in range(11):   # a half circle of ticks round the pivot at the bottom middle
        a = math.radians(180 - 18 * i)
        inner, outer = (70, 86) if i % 5 == 0 else (78, 86)
        draw.line([(100 + inner * math.cos(a), 108 - inner * math.sin(a)),
                   (100 + outer * math.cos(a), 108 - outer * math.sin(a))], fill=(40, 40, 50), width=2)
    draw.ellipse([94, 102, 106, 114], fill=(40, 40, 50))
    save("meter_face.png", face)


if __name__ == "__main__":
    splash()
    button("button_up.png", (60, 140, 220), (220, 235, 255), pressed=False)
    button("button_down.png", (30, 80, 150), (255, 255, 255), pressed=True)
    slider()
    knob()
    meter()
