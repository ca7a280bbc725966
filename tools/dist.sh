#!/usr/bin/env bash
# Every download of a release, made from this checkout into dist/:
#
#   dist/tallyweave-VERSION-win64.zip     Windows: both programs, the page,
#                                         the README, the licence, the samples
#   dist/tallyweave_VERSION_amd64.deb     Debian and Ubuntu: the same, the
#                                         page in /usr/share/tallyweave/,
#                                         with the manual pages
#   dist/tallyweave-VERSION-Linux.tar.gz  any Linux on x86-64: the same
#   dist/tallyweave.html                  the page alone, for a machine with
#                                         only a browser
#   dist/SHA256SUMS
#
#   bash tools/dist.sh
#
# On Debian 12 as root it installs what it lacks (the MinGW-w64 cross
# compiler and emscripten, about 700 MB); elsewhere install those first.
# It builds the page once and puts that very file into every package,
# builds the programs in build/dist/ without their tests, and then checks
# each archive's files against what README.md promises
# (tools/check_dist.py). Publish the files of dist/ as they are. Every
# step is bounded in time; the timings are printed at the end.
set -euo pipefail
# The same start as every CI step: no standard input, the checkout as $root.
source "$(dirname "${BASH_SOURCE[0]}")/../.ci/prologue.sh"

echo "== dist: packages"
install_missing cmake make g++ file python3 g++-mingw-w64-x86-64-posix emscripten
step_done install

echo "== dist: the page"
timeout 1200 cmake --preset wasm >/dev/null
timeout 1200 cmake --build --preset wasm --target page
page="$root/build/wasm/tallyweave.html"
step_done page

# Programs only, each platform in a folder of its own; the page goes into
# every package (cmake/packaging.cmake refuses to pack without it).
echo "== dist: Linux (.deb, .tar.gz)"
timeout 1200 cmake --preset release -B build/dist/linux -DTW_WEB_PAGE="$page" >/dev/null
timeout 1200 cmake --build build/dist/linux -j "$(nproc)"
(cd build/dist/linux && rm -f ./*.deb ./*.tar.gz && timeout 600 cpack >/dev/null)
step_done linux

echo "== dist: Windows (.zip)"
timeout 1200 cmake --preset windows -B build/dist/windows -DTW_BUILD_TESTS=OFF \
  -DTW_WEB_PAGE="$page" >/dev/null
timeout 1200 cmake --build build/dist/windows -j "$(nproc)"
(cd build/dist/windows && rm -f ./*.zip && timeout 600 cpack -G ZIP >/dev/null)
step_done windows

echo "== dist: dist/"
rm -rf dist
mkdir dist
cp build/dist/linux/*.deb build/dist/linux/*.tar.gz build/dist/windows/*.zip dist/
cp "$page" dist/tallyweave.html
(cd dist && sha256sum -- * >SHA256SUMS)
ls -l dist

echo "== dist: each archive against what the README promises"
timeout 300 python3 tools/check_dist.py dist README.md
step_done check

timings_done dist
