#!/usr/bin/env python3
"""Makes the fuzzers' seed corpus: fuzz/corpus/<harness>/, a few small valid inputs each, and
the dictionaries of the text formats, fuzz/dicts/<harness>.dict, from the field names their
readers' sources save.

Text formats and the simple binary ones are written here; JPEG, JPEG 2000, TIFF, GIF and the
compressed music seeds come from the ffmpeg tool (packages.txt). Run it again after a format
changes; the files it writes are committed, so `make test` needs neither this script nor ffmpeg.
"""
import glob
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
CORPUS = os.path.join(HERE, "corpus")
DICTS = os.path.join(HERE, "dicts")
ROOT = os.path.dirname(HERE)


def put(harness, name, data):
    folder = os.path.join(CORPUS, harness)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data if isinstance(data, bytes) else data.encode("utf-8"))


def le16(v):
    return struct.pack("<H", v)


def le32(v):
    return struct.pack("<I", v & 0xFFFFFFFF)


def le64(v):
    return struct.pack("<q", v)


def counted(s):
    """A counted stream string: 32-bit count of UTF-16 units, then the units."""
    units = s.encode("utf-16-le")
    return le32(len(units) // 2) + units


# --- XML documents and typed values -------------------------------------------------------

PROJECT = ('<?xml version="1.0" encoding="UTF-16"?><Project><Version>515</Version>'
           '<Slides><Count>2</Count><Slide0><FileName>C:\\Photos\\a.jpg</FileName><Duration>5000</Duration>'
           '<Text>Tom &amp; Jerry &lt;b&gt;</Text></Slide0><Slide1><Duration>2,5</Duration></Slide1></Slides>'
           '<Music><![CDATA[<raw & text>]]></Music></Project>')
INDENTED = ('<?xml version="1.0"?>\r\n<Root>\r\n  <Item>\r\n    <Name>Привет</Name>\r\n  </Item>\r\n'
            '  <2Passes>-1</2Passes>\r\n  <Empty/>\r\n</Root>\r\n')
TYPED = ('<?xml version="1.0" encoding="UTF-16"?><Values><Int>-42</Int><Big>9223372036854775807</Big>'
         '<Dot>3.14159265358979</Dot><Comma>2,5</Comma><True>-1</True><False>0</False><Word>True</Word>'
         '<Date>1.2.2020 3:04:05</Date><Group><Inner>7</Inner><inner>8</inner></Group><Bad>x1</Bad></Values>')

for i, doc in enumerate([PROJECT, INDENTED, TYPED]):
    put("xml_utf16", f"doc{i}", doc.encode("utf-16-le"))
    put("xml_8bit", f"utf8_{i}", doc)
    put("xml_8bit", f"utf8bom_{i}", b"\xef\xbb\xbf" + doc.encode("utf-8"))
    put("xml_8bit", f"utf16bom_{i}", b"\xff\xfe" + doc.encode("utf-16-le"))
put("xml_8bit", "cp1251", INDENTED.encode("cp1251"))
put("typed_values", "typed", TYPED)
put("typed_values", "project", PROJECT)

# --- archive, stream records, project container -------------------------------------------


def archive(members, at=0):
    """The archive as it sits at offset `at` of its file (after a program): positions are absolute."""
    body, directory, pos = b"", b"\x04\x03\x02\x01", at
    for name, data in members:
        directory += counted(name) + le64(pos) + le64(pos + len(data))
        body += data
        pos += len(data)
    return body + directory + le64(at + len(body))


put("archive", "two", archive([("C:\\Show\\a.jpg", b"JPEGDATA" * 4), ("music.mp3", b"ID3")]))
put("archive", "empty_member", archive([("empty.txt", b"")]))
put("archive", "after_stub", b"MZ stub program" + archive([("x", b"abc")])[0:0] + archive([("x", b"abc")]))


def embedded(name, data):
    return counted(name) + le64(len(data)) + data


# The first byte chooses the order of records: 2 bits each, 0 string, 1 number, 2-3 file.
put("embedded_files", "records", bytes([0b11100100]) + counted("text") + le64(1234) +
    embedded("photo.jpg", b"\xff\xd8\xff\xd9") + embedded("empty.png", b""))
xml = '<?xml version="1.0" encoding="UTF-16"?><Project><Picture>photo.jpg<BeginPos>0</BeginPos></Picture>' \
      '<Shipped>Frames/1.png<BeginPos>-1</BeginPos></Shipped></Project>'
records = embedded("photo.jpg", b"\xff\xd8\xff\xd9")
put("embedded_files", "container", bytes([0]) + records + counted(xml) + le64(len(records) + 1))
put("embedded_files", "container_at_0", records + counted(xml) + le64(len(records)))

# --- language and settings files ----------------------------------------------------------

LANG = ("; comment\r\n[Messages]\r\nMSG_SAVE_PROJECT=Save the project?|Really?\r\n"
        "MSG_ERROR_READ = Cannot read  \r\n[MainForm]\r\nMainForm.Caption=The slideshow studio\r\n"
        "Button1.Caption=||OK|\r\n[messages]\r\nMSG_SAVE_PROJECT=duplicate\r\nline without equals\r\n")
put("language_file", "utf8", LANG)
put("language_file", "utf16bom", b"\xff\xfe" + LANG.encode("utf-16-le"))
put("language_file", "cp1251", LANG.replace("The slideshow studio", "Студия").encode("cp1251"))

put("settings_file", "typical", "Language=dword:1\nZoomFace=sz:2\n\n[Editor]\nRecent=sz:C:%5Ca.vnp\n"
    "\n[Editor\\Recent]\nCount=dword:-3\nName%3Dx=sz:line1%0Aline2\n")
put("settings_file", "damaged", "garbage\nA=dword:x\nB=unknown:1\n[Sub\n[Deep\\a\\b\\c]\nV=sz:%zz\n[]\nRoot=dword:5\n")

# --- effects strings and overlay layers ---------------------------------------------------


def escaped(xml_text):
    return xml_text.replace("<", "&#60;").replace(">", "&#62;")


EFFECTS = ('<?xml version="1.0" encoding="UTF-16"?><Settings><Effects>'
           '<TAutoLevelsEffect><E>-1</E><D>1</D></TAutoLevelsEffect>'
           '<TBCSEffect><E>0</E><D>0</D><B>-20</B><C>40</C><S>75</S><A>-1</A></TBCSEffect>'
           '<THSLEffect><E>-1</E><D>0</D><H>-90</H><S>12</S><L>-200</L></THSLEffect>'
           '<TMosaicEffect><E>-1</E><D>0</D><C>250</C><L>30</L><T>1</T></TMosaicEffect>'
           '<TVignetteEffect><E>-1</E><D>0</D><Op>90</Op><Sc>115</Sc><F>0</F></TVignetteEffect>'
           '<TOldPhotoEffect><E>0</E><D>0</D><F>0</F></TOldPhotoEffect>'
           '<TGrayScaleEffect><E>-1</E><D>0</D></TGrayScaleEffect>'
           '<TNegativeEffect><E>-1</E><D>2</D></TNegativeEffect>'
           '</Effects><Layers>&#60;Layers&#62;&#60;Count&#62;0&#60;/Count&#62;&#60;/Layers&#62;</Layers></Settings>')
put("effects_string", "all", escaped(EFFECTS))
put("effects_string", "grey", escaped(EFFECTS.replace("<E>-1</E>", "<E>0</E>").replace(
    "<TGrayScaleEffect><E>0</E>", "<TGrayScaleEffect><E>-1</E>")))

# Places are fractions of the canvas (L, T, R, B), as the layers write them.
LAYERS = ('<?xml version="1.0" encoding="UTF-16"?><Layers>'
          '<Layer0><Type>2</Type><Text>Hi &amp; bye</Text><FontName>Arial</FontName><FontH>0.1</FontH>'
          '<FontStyle>1</FontStyle><Alpha>200</Alpha><L>0.1</L><T>0.2</T><R>0.9</R><B>0.5</B>'
          '<CoreAngle>15</CoreAngle><FillMode>0</FillMode><FillSolid>-16776961</FillSolid>'
          '<ContureEnable>-1</ContureEnable><ContureLength>2</ContureLength><ShadowEnable>-1</ShadowEnable></Layer0>'
          '<Layer1><Type>3</Type><FileName>missing.png</FileName><L>0.5</L><T>0.5</T><R>0.8</R><B>0.9</B>'
          '<Angle>30</Angle><MasterAlpha>128</MasterAlpha><BorderEnabled>-1</BorderEnabled><BorderSize>4</BorderSize>'
          '<CropL>0</CropL><CropT>0</CropT><CropR>1</CropR><CropB>1</CropB></Layer1>'
          '<Count>2</Count></Layers>')
put("overlay_layers", "text_and_image", LAYERS)
put("overlay_layers", "empty", '<Layers><Count>0</Count></Layers>')

# --- projects, templates, theme settings -------------------------------------------------

SHOW = ('<?xml version="1.0" encoding="UTF-16"?>\r\n<VarnettProject>\r\n<Settings><ScreenProportion>2</ScreenProportion>'
        '<ThemeAll>0</ThemeAll><CnW>1,5</CnW></Settings>\r\n'
        '<Slide><Name>beach.jpg</Name><Effect>7</Effect><Duration>5000</Duration><CountObjects>3</CountObjects>'
        '<Object0><Type>2</Type><FileName>C:\\Users\\Ann\\Pictures\\beach.jpg</FileName><Angle>90</Angle></Object0>'
        '<Object1><Type>4</Type><Text>Tom &amp; Jerry</Text><CnW>1.5</CnW><Color1>-256</Color1></Object1>'
        '<Object2><Type>1</Type><FillStyle>1</FillStyle><FillColor1>255</FillColor1></Object2>'
        '<Index>0</Index></Slide>\r\n'
        '<Slide><Name>#FILENAME#</Name><CountObjects>1</CountObjects><Object0><Type>2</Type>'
        '<FileName>#FILENAME#</FileName></Object0><Index>1</Index></Slide>\r\n'
        '<Music><Count>1</Count><Track0><FileName>/music/a.mp3</FileName><Length>180000</Length></Track0></Music>\r\n'
        '</VarnettProject>\r\n')
for harness in ("project_file", "project_text", "show_template"):
    put(harness, "utf16bom", b"\xff\xfe" + SHOW.encode("utf-16-le"))
    put(harness, "utf8", SHOW.replace('encoding="UTF-16"', 'encoding="UTF-8"'))
put("project_text", "cut", (b"\xff\xfe" + SHOW.encode("utf-16-le"))[:400])
put("slide_template", "caption", '<?xml version="1.0" encoding="UTF-8"?><VarnettTemplate><Body><CanvasH>1200</CanvasH>'
    '<CountObjects>2</CountObjects><Object0><Type>1</Type><FillStyle>0</FillStyle></Object0>'
    '<Object1><Type>4</Type><Text>Title</Text><FontName>Arial</FontName></Object1></Body></VarnettTemplate>')
put("template_info", "typical", "[Info]\r\nName=Summer\r\nStr1=Sun and sea\r\nStr2=Ten slides\r\nSaveFirst=1\r\n"
    "SaveLast=0\r\n")
put("template_info", "utf16bom", b"\xff\xfe" + "[Info]\r\nName=Лето\r\nSaveLast=1\r\n".encode("utf-16-le"))
put("theme_settings", "frame", "[Frame]\r\nL=4\r\nT=3\r\nR=36\r\nB=27\r\nE=1\r\n")
put("theme_settings", "partial", "; old frame\r\n[frame]\r\nR=-5\r\nB=99999999999\r\n")
put("update_reply", "newer", b"\xff\xfe" + "9.5\r\n2026-12-01\r\nFaster previews\r\nNew themes\r\n".encode("utf-16-le"))
put("update_reply", "latest", b"\xff\xfe" + "0.9\r\n2020-01-01\r\n".encode("utf-16-le"))
put("update_reply", "comma_lf_odd", "10,1\n\n" .encode("utf-16-le") + b"\x41")

# --- the slide loader's records, the built show's archive ---------------------------------


def record(message, kind, data, payload=b""):
    return le32(message) + le32(kind) + le64(data) + le32(len(payload)) + payload


def ints(*values):
    return b"".join(le32(v) for v in values)


setup = (record(0x004A, 0, 0, ints(640, 360, 0, 1)) + record(0x004A, 1, 2, ints(0, 1, 2)) +
         record(0x004A, 2, 0, SHOW.encode("utf-16-le")) + record(0x8001, 0, 0) + record(0x0010, 0, 0))
put("loader_records", "client", bytes([6]) + setup)
replies = (record(0x8002, 0, 4242) + record(0x004A, 0, 2, bytes(range(16))) +
           record(0x004A, 1, 0, "cannot read".encode("utf-16-le")) + record(0x004A, 0, 0))
put("loader_records", "loader", bytes([255]) + replies)
PLAYER = b"\x7fELF player"
put("show_archive", "show", PLAYER + archive(at=len(PLAYER), members=[
    ("C:\\Show\\show.vnp", b"\xff\xfe" + SHOW.encode("utf-16-le")), ("slideloader", b"\x7fELF"),
    ("C:\\Program\\Lang\\english.ini", b"[Messages]\r\n"),
    ("C:\\Users\\Ann\\Pictures\\beach.jpg", b"\xff\xd8\xff\xd9")]))
put("show_archive", "no_language", archive([("show.vnp", SHOW.encode("utf-8")), ("slideloader", b"#!"),
                                            ("/music/a.mp3", b"ID3")]))

# --- the vector engine: documents, packed container, clipboard blocks ---------------------

LAYERS_BLOCK = ('<?xml version="1.0" encoding="utf-8"?><TVexObjectList2>'
                '<TVexLayerText Location.X1="20" Location.Y1="30" Location.X2="120" Location.Y2="60"/>'
                '<TVexLayerPolygon Location.X1="10" Location.Y1="10" Location.X2="50" Location.Y2="50">'
                '<TVexFillPolygon Solid="$FF000000" JoinStyle="1" EndStyle="3"/></TVexLayerPolygon>'
                '</TVexObjectList2>')
PAGES_BLOCK = ('<?xml version="1.0" encoding="utf-8"?><TVexObjectList2>'
               '<TVexPage Location.X2="80" Location.Y2="60" Border.X1="1" Border.Y1="1" Border.X2="1" Border.Y2="1">'
               '<TVexFill Solid="$FF336699"/><TVexObjectList2><TVexLayerPolygon Location.X2="20" Location.Y2="20"/>'
               '</TVexObjectList2></TVexPage></TVexObjectList2>')
put("vex_clipboard", "layers", bytes([20]) + LAYERS_BLOCK.encode())
put("vex_clipboard", "pages", bytes([1]) + PAGES_BLOCK.encode())
put("vex_document", "empty_view", '<?xml version="1.0" encoding="utf-8"?><TVexView/>')
put("vex_document", "view", '<?xml version="1.0" encoding="utf-8"?><TVexView Database="name=Ann">' +
    PAGES_BLOCK.split("?>", 1)[1] + '</TVexView>')


def packed_file(at, name, data):
    payload = le32(len(name)) + name.encode("utf-16-le") + le32(len(data)) + data
    return le32(0x80000001) + le32(at + 12) + le32(len(payload) + 4) + payload


def container(blocks):
    return le32(0x00010000) + le32(12 + len(blocks)) + le32(zlib.crc32(blocks)) + blocks


first = packed_file(12, "doc.xml", b"<TVexView/>")
put("vex_packed", "two_files", container(first + packed_file(12 + len(first), "pictures/a.png", b"\x89PNG\r\n\x1a\n")))

# --- effect presets -----------------------------------------------------------------------

PRESET = ('<TEffectsObject><PanZoomEnabled>-1</PanZoomEnabled><Effects>' + escaped(EFFECTS) + '</Effects>'
          '</TEffectsObject>')
put("effect_presets", "two", '<?xml version="1.0" encoding="UTF-16"?><EffectsTemplates>' +
    PRESET.replace("TEffectsObject", "Preset0") + PRESET.replace("TEffectsObject", "Preset1") + '</EffectsTemplates>')
put("effect_presets", "none", '<?xml version="1.0"?><EffectsTemplates/>')

# --- dictionaries: the saved field names of each reader, from its sources ------------------

NAME = r'"([A-Za-z][A-Za-z0-9_.]{0,40})"'
NAMED = re.compile(r'(?:\.Field|QStringLiteral|QLatin1String|VexKeyName|ReadString|ReadIni\w*)\((?:[^()"]*,\s*)?u?' + NAME +
                   r'|\bu' + NAME)


def field_names(patterns):
    names = set()
    for pattern in patterns:
        for path in glob.glob(os.path.join(ROOT, pattern)):
            with open(path, encoding="utf-8") as f:
                for m in NAMED.finditer(f.read()):
                    names.add(m.group(1) or m.group(2))
    return sorted(names)


def dictionary(harness, tokens):
    """libFuzzer's dictionary form: one quoted token a line, other than printable ASCII as \\xNN."""
    os.makedirs(DICTS, exist_ok=True)
    with open(os.path.join(DICTS, harness + ".dict"), "w", encoding="ascii") as f:
        for t in tokens:
            f.write('"' + "".join(c if " " <= c < "\x7f" and c not in '"\\' else f"\\x{ord(c):02x}"
                                  for c in t) + '"\n')


project_names = field_names(["show/*.cpp", "imaging/*.cpp", "foundation/Xml.cpp"])
for harness in ("project_file", "project_text", "show_template", "slide_template", "effect_presets"):
    dictionary(harness, [f"<{n}>" for n in project_names] + [f"</{n}>" for n in project_names] +
               ["<?xml version=\"1.0\" encoding=\"UTF-16\"?>", "\xff\xfe", "\xef\xbb\xbf", "&amp;", "<![CDATA["])
ini_names = field_names(["show/ShowTemplates.cpp", "show/ThemeObject.cpp", "show/ThemeCatalogue.cpp"])
for harness in ("template_info", "theme_settings"):
    dictionary(harness, [f"[{n}]" for n in ini_names] + [f"{n}=" for n in ini_names] + ["\r\n", "\xff\xfe"])
vex_names = field_names(["vexengine/*.cpp"])
for harness in ("vex_document", "vex_clipboard"):
    dictionary(harness, [f"<{n}" for n in vex_names] + [f"</{n}>" for n in vex_names] +
               [f' {n}="' for n in vex_names] + [f' {n}.X1="' for n in ("Location", "Border", "Margin")])

# --- pictures -----------------------------------------------------------------------------

W, H = 8, 6
PIXELS = bytes((x * 32) & 0xFF if c == 0 else (y * 40) & 0xFF if c == 1 else 0x80
               for y in range(H) for x in range(W) for c in range(3))


def png(w, h, rgb):
    raw = b"".join(b"\0" + rgb[y * w * 3:(y + 1) * w * 3] for y in range(h))

    def chunk(kind, data):
        return le32(0)[0:0] + struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


def bmp_dib(w, h, rgb, for_icon):
    rows = b""
    for y in reversed(range(h)):
        row = b"".join(bytes(reversed(rgb[(y * w + x) * 3:(y * w + x) * 3 + 3])) + b"\xff" for x in range(w))
        rows += row
    mask = b"\0" * (((w + 31) // 32) * 4 * h) if for_icon else b""
    header = struct.pack("<IiiHHIIiiII", 40, w, h * 2 if for_icon else h, 1, 32, 0, len(rows) + len(mask), 2835, 2835, 0, 0)
    return header + rows + mask


def icon(kind, image):
    hotspot = (le16(1) + le16(32)) if kind == 1 else (le16(2) + le16(3))
    return le16(0) + le16(kind) + le16(1) + bytes([W, H, 0, 0]) + hotspot + le32(len(image)) + le32(22) + image


def pcx(w, h, rgb, planes=3):
    bpl = w + (w & 1)
    header = bytearray(128)
    struct.pack_into("<BBBBHHHHHH", header, 0, 10, 5, 1, 8, 0, 0, w - 1, h - 1, 72, 72)
    header[65] = planes
    struct.pack_into("<HH", header, 66, bpl, 1)
    data = b""
    for y in range(h):
        for p in range(planes):
            line = bytes(rgb[(y * w + x) * 3 + p] for x in range(w)) + b"\0" * (bpl - w)
            for b in line:  # every byte as a run of one, which keeps the top bits free
                data += bytes([0xC1, b]) if b >= 0xC0 else bytes([b])
    return bytes(header) + data


def wbmp(w, h):
    rows = b"".join(bytes([0b10101010 if y % 2 else 0b01010101]) * ((w + 7) // 8) for y in range(h))
    return b"\0\0" + bytes([w, h]) + rows


def psd(w, h, rgb):
    header = b"8BPS" + le16(0)[0:0] + struct.pack(">HxxxxxxHIIHH", 1, 3, h, w, 8, 3)
    planes = b"".join(bytes(rgb[i * 3 + c] for i in range(w * h)) for c in range(3))
    return header + struct.pack(">I", 0) + struct.pack(">I", 0) + struct.pack(">I", 0) + struct.pack(">H", 0) + planes


def dicom(w, h):
    def element(group, elem, vr, value):
        if vr in (b"OB", b"OW", b"UN", b"SQ", b"UT"):
            return le16(group) + le16(elem) + vr + b"\0\0" + le32(len(value)) + value
        return le16(group) + le16(elem) + vr + le16(len(value)) + value

    meta_ts = b"1.2.840.10008.1.2.1\0"
    meta = element(0x0002, 0x0010, b"UI", meta_ts)
    body = (element(0x0002, 0x0000, b"UL", le32(len(meta))) + meta +
            element(0x0028, 0x0002, b"US", le16(1)) + element(0x0028, 0x0004, b"CS", b"MONOCHROME2 ") +
            element(0x0028, 0x0010, b"US", le16(h)) + element(0x0028, 0x0011, b"US", le16(w)) +
            element(0x0028, 0x0100, b"US", le16(16)) + element(0x0028, 0x0101, b"US", le16(12)) +
            element(0x0028, 0x0103, b"US", le16(0)) + element(0x0028, 0x1050, b"DS", b"2048") +
            element(0x0028, 0x1051, b"DS", b"4096") +
            element(0x7FE0, 0x0010, b"OW", b"".join(le16((i * 97) % 4096) for i in range(w * h))))
    return b"\0" * 128 + b"DICM" + body


def wmf():
    def record(function, params=b""):
        return le32((6 + len(params)) // 2) + le16(function) + params

    records = (record(0x020B, le16(0) + le16(0)) + record(0x020C, le16(100) + le16(100)) +  # window org, ext
               record(0x02FC, le16(0) + le32(0x0000FF) + le16(0)) +  # CreateBrushIndirect
               record(0x012D, le16(0)) +  # SelectObject
               record(0x041B, le16(80) + le16(80) + le16(20) + le16(20)) +  # Rectangle
               record(0x0000))
    placeable = le32(0x9AC6CDD7) + le16(0) + struct.pack("<hhhh", 0, 0, 100, 100) + le16(96) + le32(0)
    checksum = 0
    for i in range(0, 20, 2):
        checksum ^= struct.unpack("<H", placeable[i:i + 2])[0]
    header = le16(1) + le16(9) + le16(0x300) + le32((18 + len(records)) // 2) + le16(1) + le32(8) + le16(0)
    return placeable + le16(checksum) + header + records


def emf():
    def record(kind, params=b""):
        return le32(kind) + le32(8 + len(params)) + params

    body = (record(39, le32(1) + le32(0) + le32(0x0000FF00) + le32(0)) +  # CreateBrushIndirect
            record(37, le32(1)) +  # SelectObject
            record(43, struct.pack("<iiii", 10, 10, 90, 90)) +  # Rectangle
            record(14, le32(0) + le32(16) + le32(20)))  # EOF
    header = (le32(1) + le32(88) + struct.pack("<iiii", 0, 0, 99, 99) + struct.pack("<iiii", 0, 0, 2646, 2646) +
              b" EMF" + le32(0x10000))
    total = 88 + len(body)
    header += le32(total) + le32(5) + le16(2) + le16(0) + le32(0) + le32(0) + le32(0) + \
        struct.pack("<iiii", 1000, 1000, 265, 265)
    return header + body


def crw():
    return b"II" + le32(26) + b"HEAPCCDR" + le16(1) + le16(2) + le32(0) + le32(0) + b"\0" * 8 + le32(0)


put("picture_png", "rgb", png(W, H, PIXELS))
put("picture_bmp", "rgb32", b"BM" + le32(14 + len(bmp_dib(W, H, PIXELS, False))) + le32(0) + le32(54) +
    bmp_dib(W, H, PIXELS, False))
put("picture_ico", "dib", icon(1, bmp_dib(W, H, PIXELS, True)))
put("picture_ico", "png", icon(1, png(W, H, PIXELS)))
put("picture_cur", "dib", icon(2, bmp_dib(W, H, PIXELS, True)))
put("picture_pcx", "rgb", pcx(W, H, PIXELS))
put("picture_dcx", "two_pages", struct.pack("<I", 0x3ADE68B1) + le32(16) + le32(16 + len(pcx(W, H, PIXELS))) +
    le32(0) + pcx(W, H, PIXELS) + pcx(W, H, PIXELS))
put("picture_wbmp", "stripes", wbmp(W, H))
put("picture_pnm", "ppm", b"P6\n%d %d\n255\n" % (W, H) + PIXELS)
put("picture_pnm", "pgm_ascii", b"P2\n2 2\n255\n0 64\n128 255\n")
put("picture_psd", "rgb", psd(W, H, PIXELS))
put("picture_dcm", "mono16", dicom(W, H))
put("picture_wmf", "rectangle", wmf())
put("picture_emf", "rectangle", emf())
put("picture_crw", "header", crw())
tga = bytes([0, 0, 2]) + b"\0" * 5 + le16(0) + le16(0) + le16(W) + le16(H) + bytes([24, 0x20]) + \
    b"".join(bytes(reversed(PIXELS[i * 3:i * 3 + 3])) for i in range(W * H))
put("picture_tga", "rgb", tga)
rle = bytes([0, 0, 10]) + b"\0" * 5 + le16(0) + le16(0) + le16(W) + le16(H) + bytes([32, 0x28]) + \
    b"".join(bytes([0x80 | (W - 1), 10, 20, 30, 255]) for _ in range(H))
put("picture_tga", "rle", rle)

ffmpeg = shutil.which("ffmpeg")
if not ffmpeg:
    sys.exit("the ffmpeg tool is needed for the JPEG, JPEG 2000, TIFF, GIF and music seeds")


def made(args, suffix):
    with tempfile.TemporaryDirectory() as tmp:
        out = os.path.join(tmp, "out" + suffix)
        subprocess.run([ffmpeg, "-hide_banner", "-loglevel", "error", "-nostdin", "-y"] + args +
                       ["-map_metadata", "-1", "-fflags", "+bitexact", "-flags", "+bitexact", out], check=True)
        with open(out, "rb") as f:
            return f.read()


picture = ["-f", "lavfi", "-i", "testsrc=size=16x12:rate=1", "-frames:v", "1"]
put("picture_jpg", "baseline", made(picture + ["-pix_fmt", "yuvj420p"], ".jpg"))
put("picture_jpg", "gray", made(picture + ["-pix_fmt", "gray"], ".jpg"))
put("picture_jp2", "lossless", made(picture + ["-c:v", "libopenjpeg", "-numresolution", "2"], ".jp2"))
put("picture_j2k", "codestream", made(picture + ["-c:v", "libopenjpeg", "-numresolution", "2", "-format", "j2k", "-f", "image2"], ".j2k"))
put("picture_tif", "rgb", made(picture + ["-compression_algo", "raw"], ".tif"))
put("picture_tif", "lzw", made(picture + ["-compression_algo", "lzw"], ".tif"))
put("picture_gif", "palette", made(picture, ".gif"))

sound = ["-f", "lavfi", "-i", "sine=frequency=440:sample_rate=22050:duration=0.3", "-ac", "2"]
put("music_file", "tone.mp3", made(sound + ["-c:a", "libmp3lame", "-b:a", "32k"], ".mp3"))
put("music_file", "tone.wma", made(sound + ["-c:a", "wmav2", "-b:a", "32k"], ".wma"))
put("music_file", "tone.wav", made(sound + ["-c:a", "pcm_s16le", "-t", "0.05"], ".wav"))
put("music_file", "mono8.wav", made(sound + ["-ac", "1", "-c:a", "pcm_u8", "-t", "0.05"], ".wav"))
print("seed corpus written to", CORPUS)
