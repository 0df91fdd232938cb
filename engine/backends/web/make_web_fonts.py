#!/usr/bin/python3
"""Makes the browser build's fonts from the Debian font files, for exactly the characters the game can
show: every character of the shipped data (scenes, content, boards) and of the game's source texts.

  make_web_fonts.py OUT_DIR DATA_DIR SOURCE_DIR... [--text-font FILE] [--text-index N] [--emoji-font FILE]

Writes two subsets of Noto Sans CJK TC: OUT_DIR/text.woff2, the characters of the game's own texts
(the scenes and the sources, Latin and punctuation), which the first frame waits for, and
OUT_DIR/text-more.woff2, the rest (the content's titles and words), fetched after the first frame.
OUT_DIR/fonts.json holds the face's metrics, the characters of each file as CSS unicode ranges, and
the colour emoji as PNG pictures taken from Noto Color Emoji, so that emoji look the same on every
device (phones without that font, browsers without colour bitmap fonts)."""
import base64
import json
import os
import subprocess
import sys
import tempfile

from fontTools.ttLib import TTFont

TEXT_EXT = {".json", ".txt", ".csv", ".cpp", ".h", ".js"}
# Shipped files that are not shown as text: picture sources become atlases, replays are input.
SKIP_DIRS = {os.path.join("quiz", "pictures", "src"), "replays"}


def is_modifier(cp):
    return cp in (0x200D, 0xFE0F, 0x20E3) or 0x1F3FB <= cp <= 0x1F3FF or 0xE0020 <= cp <= 0xE007F


def is_emoji(cp):
    # The same classes as the engine's text layout, so both builds split runs alike.
    return (0x1F000 <= cp <= 0x1FAFF or 0x2600 <= cp <= 0x27BF or 0x2B00 <= cp <= 0x2BFF or
            cp in (0x2764, 0x203C, 0x2049) or is_modifier(cp))


def is_regional(cp):
    return 0x1F1E6 <= cp <= 0x1F1FF


def clusters(text):
    """Splits text into emoji clusters and single other characters."""
    cps = [ord(c) for c in text]
    i = 0
    while i < len(cps):
        cp = cps[i]
        if is_emoji(cp) and not is_modifier(cp):
            j = i + 1
            if is_regional(cp) and j < len(cps) and is_regional(cps[j]):
                j += 1
            while j < len(cps) and is_modifier(cps[j]):
                j += 1
                if cps[j - 1] == 0x200D and j < len(cps):
                    j += 1
            yield True, "".join(chr(c) for c in cps[i:j])
            i = j
        else:
            if not is_modifier(cp):
                yield False, chr(cp)
            i += 1


def shown_texts(data_dir, source_dirs):
    for root_dir, skip in [(data_dir, True)] + [(d, False) for d in source_dirs]:
        if not os.path.isdir(root_dir):
            continue
        for root, dirs, files in os.walk(root_dir):
            rel = os.path.relpath(root, root_dir)
            if skip and any(rel == s or rel.startswith(s + os.sep) for s in SKIP_DIRS):
                continue
            dirs.sort()
            for name in sorted(files):
                if os.path.splitext(name)[1] not in TEXT_EXT:
                    continue
                path = os.path.join(root, name)
                with open(path, encoding="utf-8", errors="replace") as f:
                    text = f.read()
                if not skip:  # sources: only what is not plain ASCII needs looking at
                    text = "".join(c for c in text if ord(c) > 0x7E)
                yield text


def unicode_ranges(chars):
    """The code points of chars as a CSS unicode-range: "U+20-7E,U+4E00,..."."""
    cps = sorted(ord(c) for c in chars)
    out = []
    i = 0
    while i < len(cps):
        j = i
        while j + 1 < len(cps) and cps[j + 1] == cps[j] + 1:
            j += 1
        out.append("U+%X" % cps[i] if i == j else "U+%X-%X" % (cps[i], cps[j]))
        i = j + 1
    return ",".join(out)


def subset(font, index, chars, target):
    with tempfile.NamedTemporaryFile("w", suffix=".txt", delete=False) as f:
        f.write("\n".join("U+%04X" % ord(c) for c in sorted(chars)))
        unicodes = f.name
    try:
        subprocess.run(["pyftsubset", font, "--font-number=%s" % index,
                        "--unicodes-file=" + unicodes, "--flavor=woff2",
                        # The browser rasterises without hints; plain charstrings compress better.
                        "--no-hinting", "--desubroutinize",
                        "--output-file=" + target], check=True)
    finally:
        os.unlink(unicodes)


class EmojiFont:
    def __init__(self, path):
        self.font = TTFont(path)
        self.cmap = self.font.getBestCmap()
        self.advance_units = self.font["hmtx"][self.cmap.get(0x1F600, ".notdef")][0]
        self.upem = self.font["head"].unitsPerEm
        strike = self.font["CBLC"].strikes[0].bitmapSizeTable
        self.ppem = strike.ppemX
        self.strike = self.font["CBDT"].strikeData[0]
        self.ligatures = {}
        for lookup in self.font["GSUB"].table.LookupList.Lookup:
            for sub in lookup.SubTable:
                if lookup.LookupType == 7:
                    sub = sub.ExtSubTable
                if getattr(sub, "LookupType", lookup.LookupType) != 4:
                    continue
                for first, ligs in sub.ligatures.items():
                    for lig in ligs:
                        self.ligatures[tuple([first] + list(lig.Component))] = lig.LigGlyph

    def glyph(self, cluster):
        cps = [ord(c) for c in cluster]
        for seq in (cps, [c for c in cps if c != 0xFE0F]):
            if not seq or not all(c in self.cmap for c in seq):
                continue
            names = tuple(self.cmap[c] for c in seq)
            if len(names) == 1:
                return names[0]
            if names in self.ligatures:
                return self.ligatures[names]
        return None

    def picture(self, glyph_name):
        g = self.strike.get(glyph_name)
        if g is None:
            return None
        g.ensureDecompiled()
        data = getattr(g, "imageData", None)
        if not data or not data.startswith(b"\x89PNG"):
            return None
        m = g.metrics
        return {"width": m.width, "height": m.height, "png": base64.b64encode(data).decode("ascii")}


def main(argv):
    args, opts = [], {"--text-font": "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc",
                      "--text-index": None, "--emoji-font": "/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf"}
    it = iter(argv)
    for a in it:
        if a in opts:
            opts[a] = next(it, None)
        else:
            args.append(a)
    if len(args) < 2:
        sys.exit(__doc__)
    out_dir, data_dir, source_dirs = args[0], args[1], args[2:]
    os.makedirs(out_dir, exist_ok=True)

    text_chars = {chr(c) for c in range(0x20, 0x7F)} | {chr(c) for c in range(0xA1, 0x100)}
    text_chars |= set("\u2026\u2013\u2014\u2018\u2019\u201c\u201d\u00b7\u2022\u3000\u3001\u3002\uff01\uff0c\uff1a\uff1f")
    emoji_clusters = set()
    # The game's own texts: the scenes and the sources (the content is the rest of the data folder).
    own = {c for text in shown_texts(os.path.join(data_dir, "scenes"), source_dirs) for c in text}
    for text in shown_texts(data_dir, source_dirs):
        for emoji, piece in clusters(text):
            if emoji:
                emoji_clusters.add(piece)
            elif piece not in "\n\r\t":
                text_chars.add(piece)

    emoji = EmojiFont(opts["--emoji-font"])
    pictures = {}
    for cluster in sorted(emoji_clusters):
        name = emoji.glyph(cluster)
        pic = emoji.picture(name) if name else None
        key = cluster.replace("\ufe0f", "")
        if pic:
            pictures[key] = pic
        else:  # not a colour emoji: the text face draws it, as the desktop build's fallback does
            text_chars.update(c for c in key if not is_modifier(ord(c)))

    index = opts["--text-index"]
    if index is None:  # the Traditional Chinese face of the collection
        from fontTools.ttLib import TTCollection
        faces = TTCollection(opts["--text-font"], lazy=True).fonts
        index = next(i for i, f in enumerate(faces) if f["name"].getDebugName(1) == "Noto Sans CJK TC")
    face = TTFont(opts["--text-font"], fontNumber=int(index), lazy=True)
    hhea, upem = face["hhea"], face["head"].unitsPerEm
    cmap = face.getBestCmap()
    missing = sorted(c for c in text_chars if ord(c) not in cmap and ord(c) > 0x7E)

    # Latin and punctuation stay in the first file, whatever texts hold them.
    first = {c for c in text_chars if c in own or ord(c) < 0x2000}
    more = text_chars - first
    subset(opts["--text-font"], index, first, os.path.join(out_dir, "text.woff2"))
    # Always written, so the build's outputs are the same files whatever the content holds.
    subset(opts["--text-font"], index, more or {"\u3000"}, os.path.join(out_dir, "text-more.woff2"))

    info = {
        "text": {"file": "text.woff2", "family": "WP Noto Sans CJK TC", "unitsPerEm": upem,
                 "ascender": hhea.ascent, "descender": hhea.descent, "lineGap": hhea.lineGap,
                 "characters": len(text_chars), "ranges": unicode_ranges(first),
                 "more": {"file": "text-more.woff2", "ranges": unicode_ranges(more)} if more else None},
        # Pictures are drawn one advance (one em at the text's size) per strike advance.
        "emoji": {"strikeAdvance": round(emoji.advance_units * emoji.ppem / emoji.upem),
                  "pictures": pictures},
    }
    with open(os.path.join(out_dir, "fonts.json"), "w", encoding="utf-8") as f:
        json.dump(info, f, ensure_ascii=False, separators=(",", ":"))
    print("web fonts: %d text characters (%d before the first frame), %d emoji pictures%s" % (
        len(text_chars), len(first), len(pictures),
        "; not in the text font: " + "".join(missing) if missing else ""))


if __name__ == "__main__":
    main(sys.argv[1:])
