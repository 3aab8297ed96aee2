#!/usr/bin/env bash
# The saver in the browser (platform/web), built with Emscripten:
#   build-web/index.html, index.js, index.wasm   the page to serve (nothing
#                                               fetched from elsewhere), with
#                                               its service worker, manifest
#                                               and icons
#   build-web/single/index.html                 the page in one file
#   build-web/test-page/                        the page the browser tests
#                                               drive (the tests' clock)
#   build-packages/Glimmora-web.zip             the one-file page, which works
#                                               opened from disk, and a read-me
# and puppeteer-core for the browser tests (tests/e2e/web, npm ci from its
# lock file; skipped while node_modules is that lock file's install).
# shellcheck source=lib/stage.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib/stage.sh"
dir="${GLIMMORA_WEB_DIR:-build-web}"
out="${GLIMMORA_PACKAGES_DIR:-build-packages}"

# Debian's emcc finds its JavaScript tools (acorn) there with this Node.
export NODE_PATH="/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}"
emcmake cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DGLIMMORA_BUILD_TESTS=OFF -DGLIMMORA_BUILD_TOOLS=OFF >/dev/null
cmake --build "$dir" -j "$jobs"
served=(index.html index.js index.wasm sw.js manifest.webmanifest icon-192.png icon-512.png)
for file in "${served[@]/#/}" "${served[@]/#/test-page/}" single/index.html; do
    [[ -s "$dir/$file" ]] || { echo "missing $dir/$file" >&2; exit 1; }
done
echo "$dir/index.html"
# The sizes of this build (docs/web.md gives none: they change with every
# build and every Emscripten).
size() { stat -c %s "$@" | awk '{ sum += $1 } END { print sum }'; }
echo "page: $(size "$dir"/index.{html,js,wasm}) bytes, $(cat "$dir"/index.{html,js,wasm} |
    gzip -9 | wc -c) gzipped (gzip -9): index.html $(size "$dir/index.html"), index.js" \
    "$(size "$dir/index.js"), index.wasm $(size "$dir/index.wasm"); the worker and manifest" \
    "$(size "$dir"/{sw.js,manifest.webmanifest}), the icons $(size "$dir"/icon-{192,512}.png);" \
    "the one-file page $(size "$dir/single/index.html")"

mkdir -p "$out"
stage="$out/web-stage"
rm -rf "$stage" "$out/Glimmora-web.zip"
mkdir -p "$stage/Glimmora-web"
cp "$dir"/single/index.html "$stage/Glimmora-web/"
cp packaging/web/ReadMe.txt "$stage/Glimmora-web/"
(cd "$stage" && zip -q -X -9 -r "../Glimmora-web.zip" Glimmora-web)
rm -rf "$stage"
echo "$out/Glimmora-web.zip"

tests=tests/e2e/web
command -v npm >/dev/null || {
    echo "npm is missing: it comes with this machine's nodejs (tools/packages.txt)" >&2
    exit 1
}
if ! cmp -s "$tests/package-lock.json" "$tests/node_modules/.glimmora-installed-lock"; then
    (cd "$tests" && npm ci --no-audit --no-fund --loglevel=error)
    cp "$tests/package-lock.json" "$tests/node_modules/.glimmora-installed-lock"
fi
echo "$tests/node_modules/puppeteer-core"
