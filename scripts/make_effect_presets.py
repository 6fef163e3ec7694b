#!/usr/bin/env python3
"""Writes the shipped random-effect presets: data/Resources/Effects.data (general motion),
EffectsPanoram.data (long pans over wide pictures) and EffectsCreativ.data (motion with colour
looks). Every value comes from the tables below, so the files are the same on every run.
Text is UTF-8 with a byte-order mark; the colour looks are effects strings, their markup
written as &#60; and &#62; the way the program stores them."""

import itertools
import pathlib
import sys


def effects_string(body):
    xml = "<Settings><Effects>" + body + "</Effects></Settings>"
    return xml.replace("<", "&#60;").replace(">", "&#62;")


# Colour looks: (element, dynamics, extra values).
LOOKS = [
    ("TGrayScaleEffect", 0, ""),
    ("TGrayScaleEffect", 2, ""),
    ("THSLEffect", 0, "<H>0</H><S>-60</S><L>0</L>"),
    ("THSLEffect", 1, "<H>20</H><S>30</S><L>10</L>"),
    ("TBCSEffect", 0, "<B>10</B><C>20</C><S>30</S>"),
    ("TNegativeEffect", 2, ""),
]


def look(index):
    name, dynamic, values = LOOKS[index % len(LOOKS)]
    return effects_string(f"<{name}><E>-1</E><D>{dynamic}</D>{values}</{name}>")


def preset(name, fields):
    inner = "".join(f"<{k}>{v}</{k}>" for k, v in fields)
    return f"<{name}>{inner}</{name}>"


def pan(x, y, zoom, dynamic, duration=100):
    return [("Def", "0"), ("Dur", str(duration)), ("PanE", "-1"), ("PanX", str(x)), ("PanY", str(y)),
            ("Zoom", str(zoom)), ("PanD", str(dynamic))]


def general():
    out = []
    for i, (x, y, zoom, dyn) in enumerate(itertools.product((-10, 0, 10), (-10, 0, 10), (10, 25), (1, 2))):
        out.append(preset(f"Preset{i + 1}", pan(x, y, zoom, dyn)))
    for j, (angle, dyn) in enumerate(itertools.product((-5, 5, 10), (1, 2))):
        fields = [("Def", "0"), ("RotE", "-1"), ("Rot", str(angle)), ("RotD", str(dyn))] + pan(0, 0, 15, dyn)[1:]
        out.append(preset(f"Rotate{j + 1}", fields))
    return out


def panoram():
    out = []
    for i, (x, dyn) in enumerate(itertools.product((-30, -20, 20, 30), (1, 2))):
        out.append(preset(f"Panoram{i + 1}", pan(x, 0, 30, dyn)))
    for j, y in enumerate((-20, 20)):
        out.append(preset(f"Vertical{j + 1}", pan(0, y, 30, 1)))
    return out


def creativ():
    out = []
    for i, (x, zoom) in enumerate(itertools.product((-10, 0, 10), (15, 30))):
        fields = pan(x, 0, zoom, 1 + i % 2) + [("Eff", look(i))]
        out.append(preset(f"Creativ{i + 1}", fields))
    return out


def write(path, presets):
    text = '<?xml version="1.0" encoding="UTF-8"?>\r\n<EffectsTemplates>' + "".join(presets) + "</EffectsTemplates>\r\n"
    path.write_bytes(b"\xef\xbb\xbf" + text.encode("utf-8"))


def main():
    root = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parent.parent / "data"
    res = root / "Resources"
    res.mkdir(parents=True, exist_ok=True)
    write(res / "Effects.data", general())
    write(res / "EffectsPanoram.data", panoram())
    write(res / "EffectsCreativ.data", creativ())


if __name__ == "__main__":
    main()
