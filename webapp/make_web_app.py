#!/usr/bin/python3
"""Assembles the installable web app in the web folder of a build from what the game's targets put
into the stage folder: the game and its fonts under names that carry a hash of their content (cached
for a year by a publisher), the atlases of the data folder as lossless WebP (fetched by the page when
first drawn), the page and its start script, the manifest, icons drawn from the game's own fonts,
a .br and a .gz beside every text and wasm file, and a service worker whose cache is named after
every file it caches, so a new build replaces the old cache."""

import argparse
import gzip
import hashlib
import json
import os
import shutil
import sys

import brotli

from PIL import Image, ImageDraw, ImageFont

# The menu's colours.
PURPLE = (0x7A, 0x5C, 0xC7, 255)
CREAM = (0xFF, 0xF3, 0xE0, 255)
YELLOW = (0xFF, 0xB9, 0x38, 255)
ICON_SIZES = [(192, False), (512, False), (512, True), (180, False)]
# Files of the folder that the service worker does not cache.
NOT_CACHED = {"sw.js"}
# The stage's files that get a hashed name, as the game asks for them.
STAGED = ["wordpuzzle_web.js", "wordpuzzle_web.wasm", "wordpuzzle_web.data", "fonts/fonts.json", "fonts/text.woff2",
          "fonts/text-more.woff2"]
# Compressed copies are written for these (fonts and pictures are compressed already).
COMPRESSED = (".js", ".wasm", ".data", ".json", ".html", ".webmanifest", ".wav")
# Folders of the data folder that the page fetches itself after the first frame.
SOUND_FOLDERS = ("sounds", "music")


def fail(message):
    print("make_web_app: " + message, file=sys.stderr)
    sys.exit(1)


def sound_rate(data):
    """The sample rate of a WAV or Ogg Vorbis file, or None for another kind or a damaged header."""
    if data[:4] == b"RIFF" and data[8:12] == b"WAVE":
        at = 12
        while at + 8 <= len(data):
            size = int.from_bytes(data[at + 4:at + 8], "little")
            if data[at:at + 4] == b"fmt ":
                if size < 8 or at + 16 > len(data):
                    return None
                return int.from_bytes(data[at + 12:at + 16], "little") or None
            at += 8 + size + (size & 1)
        return None
    at = data.find(b"\x01vorbis", 0, 4096)
    if data[:4] == b"OggS" and at >= 0 and at + 16 <= len(data):
        return int.from_bytes(data[at + 12:at + 16], "little") or None
    return None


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


def digest(data):
    return hashlib.sha256(data).hexdigest()


def write_if_changed(path, data):
    if os.path.exists(path):
        with open(path, "rb") as f:
            if f.read() == data:
                return
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path + ".tmp", "wb") as f:
        f.write(data)
    os.replace(path + ".tmp", path)


def hashed_name(rel, data):
    stem, ext = os.path.splitext(rel)
    return "%s.%s%s" % (stem, digest(data)[:10], ext)


def webp_pictures(data_dir, stage):
    """Every atlas of quiz/pictures as a lossless WebP in the stage, remade only when its PNG changed.
    Lossless: the browser shows exactly the pixels of the PNG."""
    from PIL import Image

    made = {}
    folder = os.path.join(data_dir, "quiz", "pictures")
    for name in sorted(os.listdir(folder)):
        if not name.endswith(".png"):
            continue
        with open(os.path.join(folder, name), "rb") as f:
            version = digest(f.read())
        target = os.path.join(stage, "pictures", name[:-4] + ".webp")
        stamp = target + ".source"
        if not (os.path.exists(target) and os.path.exists(stamp) and open(stamp).read() == version):
            os.makedirs(os.path.dirname(target), exist_ok=True)
            with Image.open(os.path.join(folder, name)) as im:
                im.convert("RGBA").save(target + ".tmp.webp", "WEBP", lossless=True, quality=100, method=5)
            os.replace(target + ".tmp.webp", target)
            with open(stamp, "w") as f:
                f.write(version)
        made["quiz/pictures/" + name] = "pictures/" + name[:-4] + ".webp"
    return made


def compress(out, rel):
    """X.br and X.gz beside X; a file with a hash in its name never changes, so its copies are kept."""
    path = os.path.join(out, rel)
    with open(path, "rb") as f:
        data = f.read()
    for ext, pack in ((".gz", lambda d: gzip.compress(d, 9, mtime=0)),
                      (".br", lambda d: brotli.compress(d, quality=11))):
        target = path + ext
        if rel in NOT_CACHED or not os.path.exists(target) or os.path.getmtime(target) < os.path.getmtime(path):
            write_if_changed(target, pack(data))
    return [rel + ".gz", rel + ".br"]


def assemble(args):
    """Writes the folder; returns the files the service worker caches."""
    out, stage = args.out, args.stage
    names, pictures, keep = {}, {}, set()
    for rel in STAGED:
        source = os.path.join(stage, rel)
        if not os.path.exists(source):
            fail("the stage lacks " + source)
        with open(source, "rb") as f:
            data = f.read()
        names[rel] = hashed_name(rel, data)
        write_if_changed(os.path.join(out, names[rel]), data)
    for rel, staged in webp_pictures(args.data, stage).items():
        with open(os.path.join(stage, staged), "rb") as f:
            data = f.read()
        pictures[rel] = hashed_name(staged, data)
        write_if_changed(os.path.join(out, pictures[rel]), data)
    sounds = {}
    rates = []
    for folder in SOUND_FOLDERS:
        here = os.path.join(args.data, folder)
        for name in sorted(os.listdir(here)) if os.path.isdir(here) else []:
            if name.endswith((".wav", ".ogg", ".mp3", ".m4a")):
                with open(os.path.join(here, name), "rb") as f:
                    data = f.read()
                rates.append(sound_rate(data))
                sounds[folder + "/" + name] = hashed_name(folder + "/" + name, data)
                write_if_changed(os.path.join(out, sounds[folder + "/" + name]), data)
    with open(os.path.join(args.src, "boot.js"), encoding="utf-8") as f:
        boot = f.read()
    if "@WEB_FILES@" not in boot:
        fail("boot.js lacks @WEB_FILES@")
    # The page's audio runs at the sounds' own rate when every file says it (0: the device's rate).
    sound_rate_of_all = max(rates) if rates and None not in rates else 0
    boot = boot.replace("@WEB_FILES@", json.dumps({"names": names, "pictures": pictures, "sounds": sounds,
                                                   "soundRate": sound_rate_of_all}, sort_keys=True))
    boot_name = hashed_name("boot.js", boot.encode())
    write_if_changed(os.path.join(out, boot_name), boot.encode())
    with open(os.path.join(args.src, "index.html"), encoding="utf-8") as f:
        page = f.read()
    if "@BOOT_JS@" not in page or "@GAME_JS@" not in page:
        fail("index.html lacks @BOOT_JS@ or @GAME_JS@")
    page = page.replace("@BOOT_JS@", boot_name).replace("@GAME_JS@", names["wordpuzzle_web.js"])
    write_if_changed(os.path.join(out, "index.html"), page.encode())
    with open(os.path.join(args.src, "manifest.webmanifest"), "rb") as f:
        write_if_changed(os.path.join(out, "manifest.webmanifest"), f.read())
    make_icons(out, (args.text_font, find_face(args.text_font, "Noto Sans CJK TC")), args.emoji_font)
    files = ["index.html", "manifest.webmanifest", boot_name] + sorted(names.values()) + sorted(pictures.values())
    files += sorted(sounds.values())
    files += sorted("icons/" + n for n in os.listdir(os.path.join(out, "icons")) if n.endswith(".png"))
    return files


def write_service_worker(src, out, files):
    # The names of hashed files already say what they hold; the others are read.
    h = hashlib.sha256()
    for rel in files:
        h.update(rel.encode() + b"\0")
        with open(os.path.join(out, rel), "rb") as f:
            h.update(hashlib.sha256(f.read()).digest())
    version = h.hexdigest()[:16]
    with open(os.path.join(src, "sw.js"), encoding="utf-8") as f:
        template = f.read()
    if "@CACHE_VERSION@" not in template or "@CACHED_FILES@" not in template:
        fail("sw.js lacks @CACHE_VERSION@ or @CACHED_FILES@")
    text = template.replace("@CACHE_VERSION@", version).replace("@CACHED_FILES@", json.dumps(["./"] + files))
    write_if_changed(os.path.join(out, "sw.js"), text.encode())
    return version


def remove_stale(out, wanted):
    """Files of older builds go, so the folder is exactly what is published."""
    for root, dirs, names in os.walk(out):
        for name in names:
            rel = os.path.relpath(os.path.join(root, name), out).replace(os.sep, "/")
            if rel not in wanted and not rel.endswith("/VERSION"):
                os.remove(os.path.join(root, name))
    for root, dirs, names in os.walk(out, topdown=False):
        if root != out and not os.listdir(root):
            os.rmdir(root)


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--src", required=True, help="the folder of the page, start script, manifest and service worker")
    parser.add_argument("--stage", required=True, help="the folder the game and fonts were built into")
    parser.add_argument("--data", required=True, help="the game's data folder (its atlases become WebP)")
    parser.add_argument("--out", required=True, help="the web folder of the build")
    parser.add_argument("--text-font", required=True, help="Noto Sans CJK collection (.ttc)")
    parser.add_argument("--emoji-font", required=True, help="Noto Color Emoji (.ttf)")
    args = parser.parse_args()
    for path in (args.text_font, args.emoji_font):
        if not os.path.exists(path):
            fail("font not found: " + path)
    os.makedirs(args.out, exist_ok=True)
    files = assemble(args)
    version = write_service_worker(args.src, args.out, files)
    wanted = set(files) | {"sw.js"}
    for rel in files + ["sw.js"]:
        if rel.endswith(COMPRESSED):
            wanted.update(compress(args.out, rel))
    remove_stale(args.out, wanted)
    print("make_web_app: %s, %d files cached as version %s" % (args.out, len(files), version))


if __name__ == "__main__":
    main()
