#!/usr/bin/python3
"""Checks that the browser build can draw every character the shipped data holds: each one is in one
of the web font subsets or part of an emoji picture. Reads the data folder on its own terms (every text file,
whatever its kind), not through the subset maker's list, so a new kind of content file shows up here.

  check_web_fonts.py FONTS_DIR DATA_DIR"""
import json
import os
import sys

from fontTools.ttLib import TTFont

NOT_TEXT = {".png", ".ogg", ".wav", ".mp3", ".md"}
NOT_SHOWN = {os.path.join("quiz", "pictures", "src"), "replays"}  # atlas sources, input scripts
INVISIBLE = {0x200D, 0xFE0F, 0x20E3, 0x0A, 0x0D, 0x09}


def main(fonts_dir, data_dir):
    cmap = {}
    for name in ("text.woff2", "text-more.woff2"):
        cmap.update(TTFont(os.path.join(fonts_dir, name)).getBestCmap())
    with open(os.path.join(fonts_dir, "fonts.json"), encoding="utf-8") as f:
        pictures = json.load(f)["emoji"]["pictures"]
    in_pictures = {c for key in pictures for c in key}
    missing = {}
    for root, dirs, files in os.walk(data_dir):
        rel = os.path.relpath(root, data_dir)
        if any(rel == s or rel.startswith(s + os.sep) for s in NOT_SHOWN):
            dirs[:] = []
            continue
        for name in files:
            if os.path.splitext(name)[1].lower() in NOT_TEXT:
                continue
            path = os.path.join(root, name)
            try:
                with open(path, encoding="utf-8") as f:
                    text = f.read()
            except UnicodeDecodeError:
                continue
            for c in text:
                cp = ord(c)
                if cp in INVISIBLE or cp in cmap or c in in_pictures or 0x1F3FB <= cp <= 0x1F3FF:
                    continue
                missing.setdefault(c, os.path.relpath(path, data_dir))
    for c, where in sorted(missing.items()):
        print("U+%04X %s (first in %s) is neither in the web font nor an emoji picture" % (ord(c), c, where))
    print("%d characters missing" % len(missing))
    return 1 if missing else 0


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    sys.exit(main(sys.argv[1], sys.argv[2]))
