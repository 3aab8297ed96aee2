#!/usr/bin/env bash
# One of the page's browser tests (cases.mjs) in Debian's Chromium or
# Firefox ESR:
#   browser_test.sh [--browser=chromium|firefox] CASE WEB_DIR [GLIMMORA_RENDER | PACKAGES_DIR]
# The page and puppeteer-core come from tools/test-stages/60-web.sh.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
if [[ ! -d "$here/node_modules/puppeteer-core" ]]; then
    echo "FAIL: no puppeteer-core in $here/node_modules (tools/test-stages/60-web.sh installs it)" >&2
    exit 1
fi
exec node "$here/cases.mjs" "$@"
