#!/usr/bin/env bash
# Draws the page's icons (web/icons/icon-192.png, icon-512.png) from one of
# the saver's own pictures: pattern 30 through the palette of a run seeded
# with 5, its middle square, in the picture's own 256 colours.
#   web/make-icons.sh [GLIMMORA_RENDER]     (default build/bin/glimmora-render)
# The icons are kept in the repository, so the page's build needs no host
# program; run this again when the saver's pictures change.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
render="${1:-$root/build/bin/glimmora-render}"
[[ -x "$render" ]] || { echo "make-icons: no glimmora-render at $render (build it first)" >&2; exit 2; }
command -v convert >/dev/null || { echo "make-icons: convert (imagemagick) is missing" >&2; exit 2; }
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
"$render" pattern 30 --seed 5 --tick 200 --out "$work/picture.png"
for size in 192 512; do
    convert "$work/picture.png" -gravity center -crop 480x480+0+0 +repage \
        -resize "${size}x${size}" -colors 256 -strip "PNG8:$root/web/icons/icon-$size.png"
done
ls -l "$root/web/icons"
