#!/usr/bin/env bash
# A manual page renders without a single warning, has the sections a reader
# looks for, names every option its program's --help lists, and mentions each
# WORD (the files it tells of):
#   manual_page_test.sh PAGE PROGRAM|- [WORD...]
set -euo pipefail
# shellcheck source=../lib/session.sh
source "$(dirname "${BASH_SOURCE[0]}")/../lib/session.sh"

page="$1"
program="$2"
[[ "$program" == - ]] && program=""
shift 2

case_name="$(basename "$page")"

[[ -f "$page" ]] || fail "missing"

# man -l runs groff with every warning on (-ww); any line on stderr fails.
MANWIDTH=80 LC_ALL=C.UTF-8 man --warnings -l "$page" >"$session_dir/text" 2>"$session_dir/warnings" ||
    fail "man -l failed: $(cat "$session_dir/warnings")"
[[ ! -s "$session_dir/warnings" ]] || fail "warnings: $(cat "$session_dir/warnings")"
[[ -s "$session_dir/text" ]] || fail "renders empty"
# Lines wider than the terminal are lines groff could not break.
too_wide="$(LC_ALL=C.UTF-8 grep -E '^.{81,}' "$session_dir/text" || true)"
[[ -z "$too_wide" ]] || fail "lines over 80 columns: $too_wide"

section() { grep -qx "$1" "$session_dir/text" || fail "no section $1"; }
for heading in NAME SYNOPSIS DESCRIPTION "EXIT STATUS" EXAMPLES "SEE ALSO"; do
    section "$heading"
done
for word in gallery.png animation.gif "$@"; do
    grep -qF "$word" "$session_dir/text" || fail "does not mention $word"
done

# Every option the program's own usage names is described.
if [[ -n "$program" ]]; then
    "$program" --help >"$session_dir/usage" || fail "$program --help failed"
    options="$(grep -o -- '--[a-z][a-z-]*' "$session_dir/usage" | sort -u)"
    for option in $options; do
        grep -qF -- "$option" "$session_dir/text" || fail "$program --help lists $option; the page does not"
    done
    echo "ok: every option of $(basename "$program") --help is described: ${options//$'\n'/ }"
fi
echo "ok: $(basename "$page"): $(wc -l <"$session_dir/text") lines, no warnings"
