#!/usr/bin/env python3
"""Writes the shipped slide templates and whole-show templates into data/.

    Templates/1. Static/<name>/     title templates: a picture background and two captions
    Templates/2. Animated/<name>/   a photo template with pan-and-zoom motion
    Templates/3. My templates/      the user's category, kept by a placeholder file
    Templates/default/Template.vntf the empty template
    Templates/Wizard/               background, photo, title and subtitle for the new-show wizard
    Examples/<1..7>/<name>/         a whole-show template in each gallery category: photo slots
                                    ("#FILENAME#") between kept title and end slides

Template documents are written as the program writes them: UTF-16LE with a byte-order mark and
CR LF line ends; "Info.txt" as UTF-8 with a byte-order mark. Pictures are drawn from formulas,
so every run gives the same bytes.

    scripts/make_templates.py
"""

import pathlib
import shutil
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
from grey_jpeg import write_rgb_jpeg  # noqa: E402

ROOT = pathlib.Path(__file__).resolve().parent.parent
DATA = ROOT / "data"
CANVAS_W, CANVAS_H = 1600, 1200


def xml(name, *children, text=""):
    """One element as the program's writer makes it (only < and > escaped)."""
    text = text.replace("<", "&lt;").replace(">", "&gt;")
    return "<%s>%s%s</%s>" % (name, text, "".join(children), name)


def value(name, v):
    return xml(name, text=str(v))


def background(style=2, picture="", color1=0, color2=0x808080, gradient=23):
    return [value("Type", 1), value("FillStyle", style), value("FillColor1", color1),
            value("FillColor2", color2), value("GradientStyle", gradient), value("PictureStyle", 0),
            value("PictureName", picture)]


def image(file_name="", left=0, top=0, width=-1, height=-1, user=False, motion=False):
    effects = [value("Type", 8), value("Def", 0)]
    if motion:
        effects += [value("Fun", 1), value("Dur", 100), value("PanE", -1), value("PanX", 20),
                    value("PanY", -10), value("Zoom", 25), value("PanD", 1)]
    return [value("Type", 2), value("Stretch", 0), value("UserPosition", -1 if user else 0),
            value("Angle", 0), value("Left", left), value("Top", top), value("Width", width),
            value("Height", height), value("FileName", file_name), xml("Effs", *effects)]


def caption(text, left, top, width, size, color1, color2, bold=True, align=2):
    return [value("Type", 4), value("L", left), value("T", top), value("W", width), value("H", size),
            value("Text", text), value("FontName", "Arial"), value("Bold", -1 if bold else 0),
            value("AlignH", align), value("Bkgnd", 0), value("Color1", color1), value("Color2", color2),
            value("Shadow", -1)]


def slide(name, objects, time=-1, effect=-1, theme=True):
    parts = [value("Name", name), value("Enabled", -1 if theme else 0), value("TimeInterval", time),
             value("EffectInterval", effect)]
    count = [value("CountObjects", len(objects))]
    for i, obj in enumerate(objects):
        count.append(xml("Object%d" % i, *obj))
    return parts + count


def write_document(path, root, *children):
    text = '<?xml version="1.0" encoding="UTF-16"?>' + xml(root, *children)
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_bytes(b"\xff\xfe" + (text + "\r\n").encode("utf-16-le"))


def write_template(folder, slide_parts):
    write_document(folder / "Template.vntf", "VarnettTemplate",
                   xml("Body", *slide_parts, value("CanvasH", CANVAS_H)))


def gradient(width, height, top, bottom, band=None):
    """Rows blending top into bottom colour; band = (y0, y1, colour) lays a lighter strip."""
    rows = bytearray()
    for y in range(height):
        t = y / max(1, height - 1)
        colour = [round(a + (b - a) * t) for a, b in zip(top, bottom)]
        if band and band[0] <= y < band[1]:
            colour = [round(c * 0.5 + b * 0.5) for c, b in zip(colour, band[2])]
        rows += bytes(colour) * width
    return rows


def picture(path, width, height, top, bottom, band=None):
    write_rgb_jpeg(gradient(width, height, top, bottom, band), width, height, str(path), quality="4")


def color32(r, g, b, a=255):
    return (a << 24) | (r << 16) | (g << 8) | b


def static_template(folder, top, bottom, title, subtitle):
    picture(folder / "Background.jpg", 800, 600, top, bottom)
    # The preview is half the canvas; the captions show as lighter bands.
    picture(folder / "Template.jpg", 800, 600, top, bottom, (240, 330, (255, 255, 255)))
    white, grey = color32(255, 255, 255), color32(220, 220, 220)
    write_template(folder, slide(title, [
        background(style=2, picture="Background.jpg"),
        image(),
        caption(title, 200, 480, 1200, 120, white, white),
        caption(subtitle, 300, 640, 1000, 60, grey, grey, bold=False),
    ], time=5000))


def main():
    templates, examples = DATA / "Templates", DATA / "Examples"
    for folder in (templates, examples):
        if folder.exists():
            shutil.rmtree(folder)

    static = templates / "1. Static"
    static_template(static / "Evening Blue", (20, 40, 110), (0, 0, 30), "Title", "Subtitle")
    static_template(static / "Warm Sunset", (250, 150, 60), (120, 30, 40), "Our Holiday", "Summer")
    static_template(static / "Green Meadow", (120, 200, 110), (30, 80, 40), "Welcome", "Photos")

    animated = templates / "2. Animated" / "Slow Zoom"
    picture(animated / "Template.jpg", 800, 600, (40, 40, 40), (0, 0, 0), (100, 500, (200, 200, 200)))
    write_template(animated, slide("Slow Zoom", [
        background(style=1, color1=0x202020, color2=0x000000, gradient=5),
        image(left=200, top=150, width=1200, height=900, user=True, motion=True),
        caption("Title", 200, 1060, 1200, 80, color32(255, 255, 255), color32(255, 255, 255)),
    ], time=6000))

    mine = templates / "3. My templates"
    mine.mkdir(parents=True)
    (mine / ".keep").write_bytes(b"")

    write_template(templates / "default", slide("", [background(style=0, color1=0)]))

    wizard = templates / "Wizard"
    picture(wizard / "Background.jpg", 800, 600, (60, 60, 90), (10, 10, 20))
    picture(wizard / "Template.jpg", 800, 600, (60, 60, 90), (10, 10, 20), (420, 520, (255, 255, 255)))
    write_template(wizard, slide("Wizard", [
        background(style=2, picture="Background.jpg"),
        image(left=400, top=150, width=800, height=600, user=True),
        caption("Название слайд-шоу", 200, 850, 1200, 100, color32(255, 255, 255), color32(255, 255, 255)),
        caption("Описание слайд-шоу", 300, 980, 1000, 60, color32(210, 210, 210), color32(210, 210, 210), bold=False),
    ], time=5000))

    # One whole-show template in each gallery category folder (1 to 7).
    for number, spec in enumerate(SHOW_TEMPLATES, start=1):
        show_template(examples / str(number) / spec["name"], spec)


# The whole-show templates of the gallery, by category: 1 simple, 2 vintage, 3 wedding,
# 4 travel, 5 children's, 6 modern, 7 holiday. "slots" are the "#FILENAME#" photo slides;
# "first" and "last" keep a title and an end slide of the template's own.
SHOW_TEMPLATES = [
    dict(name="Memories", str1="Family album", str2="Title, photos, end", first=True, last=True, slots=3,
         top=(90, 30, 60), bottom=(20, 0, 20), title="Our Memories", end="The End", interval=4000,
         transition=1500, motion=(True, False, True)),
    dict(name="Old Album", str1="Unhurried", str2="Sepia, gentle pans", first=True, last=True, slots=2,
         top=(150, 110, 70), bottom=(60, 40, 20), title="Once Upon a Time", end="Fin", interval=6000,
         transition=2500, motion=(True, True)),
    dict(name="Wedding Day", str1="Calm", str2="Soft zoom", first=True, last=False, slots=4,
         top=(250, 235, 240), bottom=(200, 160, 180), title="Our Wedding", end="", interval=5000,
         transition=2000, motion=(True, False, True, False)),
    dict(name="Journey", str1="Lively", str2="Panoramas", first=True, last=True, slots=3,
         top=(60, 140, 200), bottom=(20, 70, 40), title="On the Road", end="Home Again", interval=3500,
         transition=1000, motion=(True, True, True)),
    dict(name="Little Ones", str1="Cheerful", str2="Bright colours", first=False, last=True, slots=3,
         top=(255, 200, 60), bottom=(240, 90, 120), title="", end="Growing Up", interval=3000,
         transition=1000, motion=(False, True, False)),
    dict(name="Modern Lines", str1="Fast", str2="Clean cuts", first=False, last=False, slots=2,
         top=(30, 30, 30), bottom=(0, 120, 140), title="", end="", interval=2500, transition=700,
         motion=(True, False)),
    dict(name="Celebration", str1="Festive", str2="Zoom and sparkle", first=True, last=True, slots=3,
         top=(200, 40, 40), bottom=(90, 60, 0), title="Happy Holidays", end="See You Next Year",
         interval=4000, transition=1500, motion=(True, True, False)),
]


def show_template(folder, spec):
    """A whole-show template folder: the project, "Info.txt" and "Preview.jpg". Kept slides carry
    pictures of their own, named as the program names copies ("Image.jpg", "Image_0.jpg")."""
    white = color32(255, 255, 255)
    top, bottom = spec["top"], spec["bottom"]
    dark = tuple(c // 3 for c in bottom)
    slides = []
    pictures = iter(["Image.jpg", "Image_0.jpg"])
    if spec["first"]:
        name = next(pictures)
        picture(folder / name, 800, 600, top, bottom)
        slides.append(slide("Title", [background(style=0, color1=0), image(name),
                                      caption(spec["title"], 200, 520, 1200, 120, white, white)], time=5000))
    places = [(100, 100), (300, 150), (200, 120), (250, 80)]
    for i in range(spec["slots"]):
        left, top_px = places[i % len(places)]
        shade = (dark[2] << 16 | dark[1] << 8 | dark[0]) * (i + 1) & 0xFFFFFF
        slides.append(slide("#FILENAME#", [background(style=1, color1=shade, color2=0),
                                           image("#FILENAME#", left, top_px, 1200, 900, user=True,
                                                 motion=spec["motion"][i])],
                            time=spec["interval"]))
    if spec["last"]:
        name = next(pictures)
        picture(folder / name, 800, 600, bottom, dark)
        slides.append(slide("The End", [background(style=0, color1=0), image(name),
                                        caption(spec["end"], 400, 540, 800, 100, white, white)], time=5000))
    settings = xml("Settings", value("DefaultInterval", spec["interval"]),
                   value("DefaultEffectInterval", spec["transition"]), value("ScreenProportion", 0))
    write_document(folder / "SlideShow.template", "VarnettProject", settings, *[xml("Slide", *s) for s in slides])
    # The gallery's picture: the template's colours with a light band where the title goes.
    picture(folder / "Preview.jpg", 171, 128, top, bottom, (50, 75, (255, 255, 255)))
    info = "[Info]\r\nName=%s\r\nStr1=%s\r\nStr2=%s\r\nSaveFirst=%d\r\nSaveLast=%d\r\n" % (
        spec["name"], spec["str1"], spec["str2"], spec["first"], spec["last"])
    (folder / "Info.txt").write_bytes(b"\xef\xbb\xbf" + info.encode("utf-8"))


if __name__ == "__main__":
    main()
