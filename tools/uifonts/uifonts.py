#!/usr/bin/env python3
"""The program's own small text faces: each regional Noto Sans CJK face (SC, TC, HK; regular and
bold) cut down to the characters its screens write, renamed "Zelvo UI <region>".

A screen's texts then come from a face of a few hundred kilobytes; the whole CJK face (20 MB, with
65,000 glyphs and the tables to shape them) stays the fallback for the characters a user types,
opened only when one is shown. The glyphs, their metrics and layout features are the original's.

  uifonts.py --regular R.ttc --bold B.ttc --texts DIR --sources DIR --out DIR

The characters: every text of the message tables in DIR (*.json), every non-ASCII character of the
sources' string literals, and fixed blocks of Latin, punctuation, symbols and full-width forms.
"""
import argparse
import glob
import json
import os
import re
import sys

from fontTools import subset
from fontTools.ttLib import TTCollection

# Face index in the collections and the family's region.
FACES = {"SC": 2, "TC": 3, "HK": 4}
BLOCKS = [
    (0x0020, 0x007E),  # ASCII
    (0x00A0, 0x017F),  # Latin-1 and Latin Extended-A
    (0x2000, 0x206F),  # general punctuation
    (0x20A0, 0x20CF),  # currency signs
    (0x2100, 0x214F),  # letterlike symbols
    (0x2190, 0x21FF),  # arrows
    (0x3000, 0x303F),  # CJK punctuation
    (0xFF00, 0xFFEF),  # half- and full-width forms
]
LITERAL = re.compile(r'"(?:[^"\\\n]|\\.)*"')


def texts_of(value, out):
    if isinstance(value, str):
        out.update(value)
    elif isinstance(value, dict):
        for v in value.values():
            texts_of(v, out)
    elif isinstance(value, list):
        for v in value:
            texts_of(v, out)


def characters(texts_dir, sources_dir):
    chars = set()
    for path in sorted(glob.glob(os.path.join(texts_dir, "*.json"))):
        with open(path, encoding="utf-8") as f:
            texts_of(json.load(f), chars)
    for folder, _, files in os.walk(sources_dir):
        for name in files:
            if not name.endswith((".cpp", ".h")):
                continue
            with open(os.path.join(folder, name), encoding="utf-8", errors="replace") as f:
                for literal in LITERAL.findall(f.read()):
                    chars.update(c for c in literal if ord(c) > 0x7E)
    for first, last in BLOCKS:
        chars.update(chr(c) for c in range(first, last + 1))
    return {c for c in chars if c.isprintable() or c == "\u3000"}


def rename(font, family, bold):
    style = "Bold" if bold else "Regular"
    full = f"{family} Bold" if bold else family
    postscript = family.replace(" ", "") + "-" + style
    names = font["name"]
    for record in list(names.names):
        if record.nameID in (1, 16):
            names.setName(family, record.nameID, record.platformID, record.platEncID, record.langID)
        elif record.nameID in (2, 17):
            names.setName(style, record.nameID, record.platformID, record.platEncID, record.langID)
        elif record.nameID in (3, 4):
            names.setName(full, record.nameID, record.platformID, record.platEncID, record.langID)
        elif record.nameID == 6:
            names.setName(postscript, record.nameID, record.platformID, record.platEncID, record.langID)
    if "CFF " in font:
        cff = font["CFF "].cff
        cff.fontNames = [postscript]
        top = cff.topDictIndex[0]
        for key in ("FullName", "FamilyName"):
            if hasattr(top, key):
                setattr(top, key, full if key == "FullName" else family)


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--regular", required=True)
    p.add_argument("--bold", required=True)
    p.add_argument("--texts", required=True)
    p.add_argument("--sources", required=True)
    p.add_argument("--out", required=True)
    a = p.parse_args()
    chars = characters(a.texts, a.sources)
    os.makedirs(a.out, exist_ok=True)
    # Most source changes bring no new character: the faces cut before still serve.
    stamp = os.path.join(a.out, "characters.txt")
    text = "".join(sorted(chars))
    targets = [os.path.join(a.out, f"ZelvoUI{r}-{s}.otf") for s in ("Regular", "Bold") for r in FACES]
    if all(os.path.exists(t) for t in targets) and os.path.exists(stamp):
        with open(stamp, encoding="utf-8") as f:
            if f.read() == text:
                for t in targets:
                    os.utime(t)
                return 0
    options = subset.Options()
    options.layout_features = ["*"]
    options.name_IDs = ["*"]
    options.name_languages = ["*"]
    options.notdef_outline = True
    options.glyph_names = False
    # BASE (baseline tables) is not cut by fontTools and not read by Qt's shaping.
    options.drop_tables = ["BASE"]
    written = []
    for path, bold in ((a.regular, False), (a.bold, True)):
        collection = TTCollection(path)
        for region, index in FACES.items():
            font = collection.fonts[index]
            sub = subset.Subsetter(options)
            sub.populate(text=text)
            sub.subset(font)
            rename(font, f"Zelvo UI {region}", bold)
            target = os.path.join(a.out, f"ZelvoUI{region}-{'Bold' if bold else 'Regular'}.otf")
            font.save(target + ".part")
            os.replace(target + ".part", target)
            written.append(target)
        collection.close()
    with open(stamp, "w", encoding="utf-8") as f:
        f.write(text)
    print(f"ui fonts: {len(chars)} characters, {len(written)} faces in {a.out}")


if __name__ == "__main__":
    sys.exit(main())
