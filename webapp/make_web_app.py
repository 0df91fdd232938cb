#!/usr/bin/python3
"""Assembles the installable web app in the web folder of a build: the page, the manifest, icons drawn
from the game's own fonts, and a service worker whose cache is named after a hash of every file it
caches, so a new build replaces the old cache."""

import argparse
import hashlib
import json
import os
import shutil
import sys

from PIL import Image, ImageDraw, ImageFont

# The menu's colours.
PURPLE = (0x7A, 0x5C, 0xC7, 255)
CREAM = (0xFF, 0xF3, 0xE0, 255)
YELLOW = (0xFF, 0xB9, 0x38, 255)
ICON_SIZES = [(192, False), (512, False), (512, True), (180, False)]
# Files of the folder that the service worker does not cache.
NOT_CACHED = {"sw.js"}


def fail(message):
    print("make_web_app: " + message, file=sys.stderr)
    sys.exit(1)


def find_face(path, family):
    """The index of `family` in a font collection, or 0."""
    from fontTools.ttLib import TTCollection

    try:
        collection = TTCollection(path, lazy=True)
    except Exception:  # a single font, not a collection
        return 0
    for index, font in enumerate(collection.fonts):
        name = font["name"].getDebugName(1) or ""
        if name == family:
            return index
    fail("no face \"%s\" in %s" % (family, path))


def emoji_picture(font_path, text, size):
    """`text` drawn with the bitmap colour emoji font at its native size, scaled to `size` pixels."""
    font = ImageFont.truetype(font_path, 109)  # the only size of its bitmaps
    box = ImageDraw.Draw(Image.new("RGBA", (1, 1))).textbbox((0, 0), text, font=font, embedded_color=True)
    picture = Image.new("RGBA", (box[2] - box[0], box[3] - box[1]), (0, 0, 0, 0))
    ImageDraw.Draw(picture).text((-box[0], -box[1]), text, font=font, embedded_color=True)
    scale = size / max(picture.size)
    return picture.resize((max(1, round(picture.width * scale)), max(1, round(picture.height * scale))),
                          Image.LANCZOS)


def draw_icon(size, maskable, text_font, emoji_font):
    """A purple tile with a television and the character for drama on a yellow label. A maskable icon
    keeps everything inside the central circle that launchers may cut out, and fills to the edges."""
    scale = 4  # drawn large, scaled down for smooth edges
    s = size * scale
    icon = Image.new("RGBA", (s, s), (0, 0, 0, 0))
    draw = ImageDraw.Draw(icon)
    if maskable:
        draw.rectangle((0, 0, s, s), fill=PURPLE)
        content = 0.56
    else:
        draw.rounded_rectangle((0, 0, s - 1, s - 1), radius=int(s * 0.22), fill=PURPLE)
        content = 0.84
    inner = s * content
    left = (s - inner) / 2
    top = (s - inner) / 2
    # The cream card, as on the menu.
    draw.rounded_rectangle((left, top, left + inner, top + inner * 0.78), radius=int(inner * 0.12), fill=CREAM)
    tv = emoji_picture(emoji_font, "\U0001F4FA", int(inner * 0.55))
    icon.alpha_composite(tv, (int(left + (inner - tv.width) / 2), int(top + inner * 0.39 - tv.height / 2)))
    # The yellow label with 劇 overlapping the card's lower edge.
    label_w = inner * 0.46
    label_h = inner * 0.36
    lx = left + (inner - label_w) / 2
    ly = top + inner * 0.64
    draw.rounded_rectangle((lx, ly, lx + label_w, ly + label_h), radius=int(label_h * 0.3), fill=YELLOW)
    path, index = text_font
    font = ImageFont.truetype(path, int(label_h * 0.78), index=index)
    box = draw.textbbox((0, 0), "\u5287", font=font)
    draw.text((lx + (label_w - (box[2] - box[0])) / 2 - box[0], ly + (label_h - (box[3] - box[1])) / 2 - box[1]),
              "\u5287", font=font, fill=(255, 255, 255, 255))
    return icon.resize((size, size), Image.LANCZOS)


def icon_name(size, maskable):
    return "icons/icon-%d%s.png" % (size, "-maskable" if maskable else "")


def make_icons(out, text_font, emoji_font):
    stamp = os.path.join(out, "icons", "VERSION")
    os.makedirs(os.path.join(out, "icons"), exist_ok=True)
    wanted = [os.path.join(out, icon_name(s, m)) for s, m in ICON_SIZES]
    with open(__file__, "rb") as f:
        version = hashlib.sha256(f.read()).hexdigest()
    if all(os.path.exists(p) for p in wanted) and os.path.exists(stamp) and open(stamp).read() == version:
        return
    for (size, maskable), path in zip(ICON_SIZES, wanted):
        draw_icon(size, maskable, text_font, emoji_font).save(path, optimize=True)
    with open(stamp, "w") as f:
        f.write(version)


def cached_files(out):
    files = []
    for root, dirs, names in os.walk(out):
        dirs.sort()
        for name in sorted(names):
            rel = os.path.relpath(os.path.join(root, name), out).replace(os.sep, "/")
            if rel in NOT_CACHED or rel.endswith("/VERSION") or name.startswith("."):
                continue
            files.append(rel)
    return files


def write_service_worker(src, out):
    files = cached_files(out)
    digest = hashlib.sha256()
    for rel in files:
        digest.update(rel.encode() + b"\0")
        with open(os.path.join(out, rel), "rb") as f:
            digest.update(hashlib.sha256(f.read()).digest())
    version = digest.hexdigest()[:16]
    with open(os.path.join(src, "sw.js"), encoding="utf-8") as f:
        template = f.read()
    if "@CACHE_VERSION@" not in template or "@CACHED_FILES@" not in template:
        fail("sw.js lacks @CACHE_VERSION@ or @CACHED_FILES@")
    text = template.replace("@CACHE_VERSION@", version).replace("@CACHED_FILES@", json.dumps(["./"] + files))
    path = os.path.join(out, "sw.js")
    if not os.path.exists(path) or open(path, encoding="utf-8").read() != text:
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)
    return version, files


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--src", required=True, help="the folder of the page, manifest and service worker")
    parser.add_argument("--out", required=True, help="the web folder of the build")
    parser.add_argument("--text-font", required=True, help="Noto Sans CJK collection (.ttc)")
    parser.add_argument("--emoji-font", required=True, help="Noto Color Emoji (.ttf)")
    args = parser.parse_args()
    for path in (args.text_font, args.emoji_font):
        if not os.path.exists(path):
            fail("font not found: " + path)
    os.makedirs(args.out, exist_ok=True)
    for name in ("index.html", "manifest.webmanifest"):
        source = os.path.join(args.src, name)
        target = os.path.join(args.out, name)
        if not os.path.exists(target) or open(source, "rb").read() != open(target, "rb").read():
            shutil.copyfile(source, target)
    make_icons(args.out, (args.text_font, find_face(args.text_font, "Noto Sans CJK TC")), args.emoji_font)
    version, files = write_service_worker(args.src, args.out)
    print("make_web_app: %s, %d files cached as version %s" % (args.out, len(files), version))


if __name__ == "__main__":
    main()
