#!/usr/bin/env bash
# Synthesises the game's sound effects and background music with sox.
# Usage: scripts/make_sounds.sh [data dir]   (default: the repository's data/)
# Output: <data>/sounds/{click,hint,wrong,solved,coins}.wav and <data>/music/background.ogg.
set -euo pipefail

ROOT="$(cd "$(dirname "$0")/.." && pwd)"
DATA="${1:-$ROOT/data}"
command -v sox >/dev/null || { echo "make_sounds.sh: sox is not installed (scripts/deps.sh installs it)" >&2; exit 1; }
mkdir -p "$DATA/sounds" "$DATA/music"
TMP="$(mktemp -d)"
trap 'rm -rf "$TMP"' EXIT

# -R keeps the noise of plucked notes the same on every run, so outputs only change with this script.
SOX=(sox -R -q)
FX=(-r 22050 -c 1 -b 16)   # effects: small mono files

# tone <out> <seconds> <synth args...>: one note with a short attack and a fade to silence.
tone() {
    local out="$1" len="$2"
    shift 2
    "${SOX[@]}" -n "${FX[@]}" "$out" synth "$len" "$@" fade q 0.005 "$len" "$(awk -v l="$len" 'BEGIN { print l * 0.7 }')"
}

# A soft wooden tick for buttons.
tone "$TMP/c1.wav" 0.05 pluck 1568
tone "$TMP/c2.wav" 0.05 sine 2093
"${SOX[@]}" -m -v 0.8 "$TMP/c1.wav" -v 0.4 "$TMP/c2.wav" "$DATA/sounds/click.wav" highpass 300 gain -n -4

# Hint bought: two bright rising notes with a little shimmer.
tone "$TMP/h1.wav" 0.12 sine 1046.5
tone "$TMP/h2.wav" 0.30 sine 1568
"${SOX[@]}" "$TMP/h1.wav" "$TMP/h2.wav" "$TMP/h.wav"
"${SOX[@]}" "$TMP/h.wav" "$DATA/sounds/hint.wav" pad 0 0.15 tremolo 18 30 reverb 30 50 60 gain -n -4

# Wrong answer: two low, soft descending notes.
tone "$TMP/w1.wav" 0.16 square 233.08
tone "$TMP/w2.wav" 0.32 square 185
"${SOX[@]}" "$TMP/w1.wav" "$TMP/w2.wav" "$TMP/w.wav"
"${SOX[@]}" "$TMP/w.wav" "$DATA/sounds/wrong.wav" lowpass 900 gain -n -9

# Level solved: a plucked major arpeggio ending on a held octave.
notes=(523.25 659.26 783.99 1046.5)
parts=()
for i in "${!notes[@]}"; do
    len=0.11
    [ "$i" -eq 3 ] && len=0.7
    tone "$TMP/s$i.wav" "$len" pluck "${notes[$i]}"
    parts+=("$TMP/s$i.wav")
done
"${SOX[@]}" "${parts[@]}" "$TMP/s.wav"
"${SOX[@]}" "$TMP/s.wav" "$DATA/sounds/solved.wav" pad 0 0.3 reverb 40 50 70 gain -n -3

# Coins added: the classic two-step coin chime, repeated softly.
tone "$TMP/k1.wav" 0.07 square 987.77
tone "$TMP/k2.wav" 0.35 square 1318.5
"${SOX[@]}" "$TMP/k1.wav" "$TMP/k2.wav" "$TMP/k.wav"
"${SOX[@]}" "$TMP/k.wav" "$TMP/k_echo.wav" pad 0.12 gain -9
"${SOX[@]}" -m "$TMP/k.wav" "$TMP/k_echo.wav" "$DATA/sounds/coins.wav" lowpass 5000 gain -n -8

# Background: four slow chords of eight seconds (C maj7, A min7, F maj7, G) under a plucked
# pentatonic melody. The tail that rings past 32 s is folded onto the start so the loop has no seam.
MU=(-r 22050 -c 1 -b 16)
BAR=8
LOOP=$((BAR * 4))
chords=("130.81 164.81 196.00 246.94" "110.00 130.81 164.81 196.00" "87.31 110.00 130.81 164.81"
        "98.00 123.47 146.83 196.00")
layers=()
for c in "${!chords[@]}"; do
    for f in ${chords[$c]}; do
        out="$TMP/pad_${c}_${f}.wav"
        # A slow tremolo keeps the held chord breathing instead of droning.
        "${SOX[@]}" -n "${MU[@]}" "$out" synth $((BAR + 2)) sine "$f" tremolo 0.25 40 \
            fade t 2 $((BAR + 2)) 3 pad $((c * BAR))
        layers+=("$out")
    done
done
# Melody, one entry per second: a note of the C pentatonic scale or "-" for a rest.
melody=(E5 - G5 - A5 G5 E5 - D5 - E5 - C5 - - -
        E5 - G5 A5 C6 - A5 G5 A5 - G5 E5 D5 - - -)
declare -A hz=([C5]=523.25 [D5]=587.33 [E5]=659.26 [G5]=783.99 [A5]=880.00 [C6]=1046.50)
for i in "${!melody[@]}"; do
    n="${melody[$i]}"
    [ "$n" = "-" ] && continue
    out="$TMP/mel_$i.wav"
    "${SOX[@]}" -n "${MU[@]}" "$out" synth 1.8 pluck "${hz[$n]}" fade q 0.01 1.8 1.2 pad "$i"
    layers+=("$out")
done
"${SOX[@]}" -m "${layers[@]}" "$TMP/mix.wav" lowpass 3500 reverb 50 50 80
"${SOX[@]}" "$TMP/mix.wav" "$TMP/head.wav" trim 0 "$LOOP"
"${SOX[@]}" "$TMP/mix.wav" "$TMP/tail.wav" trim "$LOOP"
"${SOX[@]}" -m -v 1 "$TMP/head.wav" -v 1 "$TMP/tail.wav" "$TMP/loop.wav" gain -n -3
"${SOX[@]}" "$TMP/loop.wav" -C 1 "$DATA/music/background.ogg"

for f in "$DATA"/sounds/*.wav "$DATA"/music/background.ogg; do
    printf '%-28s %6.2f s %7d bytes\n' "$(basename "$f")" "$(soxi -D "$f")" "$(stat -c %s "$f")"
done
