#!/usr/bin/env bash
# Remakes the pictures the README opens with, from the saver's own engine:
#   docs/gallery.png    all 46 patterns (glimmora-render gallery), kept to 256 colours
#   docs/animation.gif  about 8 s of a run of seed 1 (glimmora-render animate) that
#                       holds a fade to black and the change to the next pattern,
#                       one frame every 5 ticks, at half size
# Together they stay under 3 MB, small enough for a repository page.
#   tools/make-docs-pictures.sh [BUILD_DIR]   (default: build; builds glimmora-render)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
build="${1:-build}"
render="$build/bin/glimmora-render"

if [[ ! -d "$build" ]]; then
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$build" --target glimmora-render >/dev/null

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p docs

# The sheet's thumbnails are averaged down from the fields, so it holds tens
# of thousands of colours; 256 of them look the same at a third of the size.
"$render" gallery --out "$work/gallery.png"
convert "$work/gallery.png" -colors 256 -strip PNG8:"$work/gallery8.png"
mv "$work/gallery8.png" docs/gallery.png

# Seed 1 fades out at about tick 420 and shows its next pattern from tick 490.
# Frame k stands for tick 1 + 5k: frames 68..123 are ticks 341..616. Every
# frame is indices through its own palette, so sampling every other pixel
# keeps its colours exact.
every=5 first=68 last=123
"$render" animate --seed 1 --ticks $((1 + every * last)) --every "$every" --out "$work/film.gif"
convert "$work/film.gif[$first-$last]" -sample 50% -loop 0 "$work/film-small.gif"
mv "$work/film-small.gif" docs/animation.gif

ls -l docs/gallery.png docs/animation.gif
total=$(($(stat -c %s docs/gallery.png) + $(stat -c %s docs/animation.gif)))
echo "together: $total bytes"
((total < 3 * 1024 * 1024)) || { echo "make-docs-pictures: over 3 MB" >&2; exit 1; }
