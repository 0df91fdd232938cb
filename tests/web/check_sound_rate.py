#!/usr/bin/python3
"""The web app's reading of a sound file's sample rate (the page's audio runs at it when every file
has one): WAV chunks in any order, Ogg Vorbis, and what it cannot read.

  check_sound_rate.py WEBAPP_DIR"""
import struct
import sys
import unittest

sys.path.insert(0, sys.argv.pop(1) if len(sys.argv) > 1 else "webapp")
from make_web_app import sound_rate  # noqa: E402


def wav(rate, chunks_before=b"", fmt_size=16):
    fmt = struct.pack("<HHIIHH", 1, 1, rate, rate * 2, 2, 16)[:fmt_size]
    body = b"WAVE" + chunks_before + b"fmt " + struct.pack("<I", fmt_size) + fmt + b"data" + struct.pack("<I", 4) + b"\0" * 4
    return b"RIFF" + struct.pack("<I", len(body)) + body


def ogg_vorbis(rate):
    ident = b"\x01vorbis" + struct.pack("<IBI", 0, 1, rate) + b"\0" * 13
    return b"OggS" + b"\0" * 24 + ident


class SoundRate(unittest.TestCase):
    def test_rates(self):
        cases = [
            ("wav", wav(22050), 22050),
            # a chunk of odd size before "fmt " is padded to an even length
            ("wav, a list chunk first", wav(44100, b"LIST" + struct.pack("<I", 3) + b"abc\0"), 44100),
            ("ogg vorbis", ogg_vorbis(48000), 48000),
            ("mp3", b"ID3\x04\0\0\0\0\0\0" + b"\xff\xfb" * 50, None),
            ("wav cut inside its fmt chunk", wav(22050)[:26], None),
            ("wav with a short fmt chunk", wav(22050, fmt_size=6), None),
            ("wav without a fmt chunk", b"RIFF\x0c\0\0\0WAVEdata\0\0\0\0", None),
            ("wav with a rate of 0", wav(0), None),
            ("ogg cut before its rate", ogg_vorbis(48000)[:40], None),
            ("empty", b"", None),
        ]
        for name, data, rate in cases:
            with self.subTest(name):
                self.assertEqual(sound_rate(data), rate)


if __name__ == "__main__":
    unittest.main()
