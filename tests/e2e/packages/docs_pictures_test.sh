#!/usr/bin/env bash
# The pictures the README opens with (tools/make-docs-pictures.sh): there,
# small enough for a repository page, and showing what they say they show.
#   docs_pictures_test.sh SOURCE_DIR
set -euo pipefail
# shellcheck source=../lib/session.sh
source "$(dirname "${BASH_SOURCE[0]}")/../lib/session.sh"

root="$1"
gallery="$root/docs/gallery.png"
film="$root/docs/animation.gif"

for file in "$gallery" "$film"; do
    [[ -f "$file" ]] || fail "missing $file (tools/make-docs-pictures.sh makes it)"
done
total=$(($(stat -c %s "$gallery") + $(stat -c %s "$film")))
((total < 3 * 1024 * 1024)) || fail "the pictures take $total bytes, over 3 MB"

# The gallery: the sheet glimmora-render draws, 8 columns of 46 thumbnails.
[[ "$(identify -format '%m %w %h' "$gallery")" == "PNG 1352 902" ]] ||
    fail "docs/gallery.png is $(identify -format '%m %w %h' "$gallery"), not the 1352 x 902 sheet"

# The film: a few seconds, with a fade to black between two bright pictures.
frames="$(identify -format '%m\n' "$film" | grep -c GIF)"
((frames >= 30)) || fail "docs/animation.gif has $frames frames"
brightness="$(convert "$film" -coalesce -format '%[fx:int(mean*100)] ' info:)"
read -r -a levels <<<"$brightness"
first="${levels[0]}" last="${levels[-1]}" darkest=100
for level in "${levels[@]}"; do ((level < darkest)) && darkest=$level; done
((first >= 20 && last >= 20 && darkest <= 1)) ||
    fail "docs/animation.gif shows no fade between two pictures: brightness $brightness"

# The README opens with both.
head -n 8 "$root/README.md" | grep -qF "(docs/gallery.png)" || fail "the README does not open with the gallery"
head -n 8 "$root/README.md" | grep -qF "(docs/animation.gif)" || fail "the README does not open with the film"
echo "ok: gallery and film, $total bytes together; the film's $frames frames go from brightness $first down to $darkest and back up to $last"
