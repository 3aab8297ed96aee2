#!/usr/bin/env bash
# Compiles sources against the real Windows headers of a MinGW-w64 compiler,
# without linking: proves that our own declarations and the real ones agree.
# Usage: mingw_syntax_check.sh COMPILER SOURCE_ROOT FILE...
set -euo pipefail
compiler="$1"
root="$2"
shift 2
if ! command -v "$compiler" >/dev/null 2>&1; then
    echo "SKIPPED: $compiler is not installed (tools/install-deps.sh installs it)"
    exit 77
fi
for file in "$@"; do
    echo "$compiler -fsyntax-only $file"
    "$compiler" -std=c++17 -Wall -Wextra -Werror -fsyntax-only -I"$root" "$root/$file"
done
echo "all agree with the real headers"
