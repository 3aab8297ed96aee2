#!/usr/bin/env bash
# A manual page renders without a single warning, has the sections a reader
# looks for, names every option its program's --help lists, and mentions each
# WORD (the files it tells of):
#   manual_pages.sh PAGE PROGRAM|- [WORD...]
set -euo pipefail
page="$1"
program="$2"
[[ "$program" == - ]] && program=""
shift 2

fail() {
    echo "FAIL: $(basename "$page"): $*" >&2
    exit 1
}

[[ -f "$page" ]] || fail "missing"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# man -l runs groff with every warning on (-ww); any line on stderr fails.
MANWIDTH=80 LC_ALL=C.UTF-8 man --warnings -l "$page" >"$work/text" 2>"$work/warnings" ||
    fail "man -l failed: $(cat "$work/warnings")"
[[ ! -s "$work/warnings" ]] || fail "warnings: $(cat "$work/warnings")"
[[ -s "$work/text" ]] || fail "renders empty"
# Lines wider than the terminal are lines groff could not break.
too_wide="$(LC_ALL=C.UTF-8 grep -E '^.{81,}' "$work/text" || true)"
[[ -z "$too_wide" ]] || fail "lines over 80 columns: $too_wide"

section() { grep -qx "$1" "$work/text" || fail "no section $1"; }
for heading in NAME SYNOPSIS DESCRIPTION "EXIT STATUS" EXAMPLES "SEE ALSO"; do
    section "$heading"
done
for word in gallery.png animation.gif "$@"; do
    grep -qF "$word" "$work/text" || fail "does not mention $word"
done

# Every option the program's own usage names is described.
if [[ -n "$program" ]]; then
    "$program" --help >"$work/usage" || fail "$program --help failed"
    options="$(grep -o -- '--[a-z][a-z-]*' "$work/usage" | sort -u)"
    for option in $options; do
        grep -qF -- "$option" "$work/text" || fail "$program --help lists $option; the page does not"
    done
    echo "ok: every option of $(basename "$program") --help is described: ${options//$'\n'/ }"
fi
echo "ok: $(basename "$page"): $(wc -l <"$work/text") lines, no warnings"
