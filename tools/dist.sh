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
#   dist/tallyweave-examples.zip          the sample tables, for the page
#   dist/SHA256SUMS
#
#   bash tools/dist.sh
#
# On Debian 12 as root it installs what it lacks (the MinGW-w64 cross
# compiler and emscripten, about 700 MB); elsewhere install those first.
# It builds the page once and puts that very file into every package,
# builds the programs in build/dist/ without their tests, and then checks
# each archive's files against what README.md promises
# (tools/check_dist.py).
#
# A release is reproducible: the programs and the page name no folder they
# were built in, and every time stamp in the archives is the time of the
# last commit (SOURCE_DATE_EPOCH, when not set already). To prove it, the
# whole release is made a second time from a copy of the checkout in
# another folder, without ccache, under another umask and time zone, and
# every file must come out byte for byte the same (diffoscope, where it is
# installed, shows what differs). Publish the files of dist/ as they are.
# Every step is bounded in time; the timings are printed at the end.
set -euo pipefail
# The same start as every CI step: no standard input, the checkout as $root.
source "$(dirname "${BASH_SOURCE[0]}")/../.ci/prologue.sh"

echo "== dist: packages"
install_missing cmake make g++ file python3 g++-mingw-w64-x86-64-posix emscripten
step_done install

# Time stamps of the archives: the last commit's, unless given.
if [[ -z "${SOURCE_DATE_EPOCH:-}" ]]; then
  SOURCE_DATE_EPOCH="$(git -C "$root" log -1 --format=%ct)"
fi
export SOURCE_DATE_EPOCH

# packed COMMAND...: runs cpack's COMMAND so that nothing of the machine
# reaches the archives: the folders cpack makes for itself, and the .deb's
# own members, get their modes from the umask; a .zip stores local times,
# here those of UTC.
packed() {
  (umask 022 && TZ=UTC "$@")
}

# make_release SOURCE OUT: the page, the Linux and the Windows packages and
# the sample tables, built from the checkout at SOURCE in SOURCE/build/dist
# (the page in SOURCE/build/wasm), with every download left in OUT.
make_release() {
  local source="$1" out="$2"
  local page="$source/build/wasm/tallyweave.html"
  echo "== dist: the page"
  timeout 1200 cmake -S "$source" --preset wasm >/dev/null
  timeout 1200 cmake --build "$source/build/wasm" -j "$(nproc)" --target page

  # Programs only, each platform in a folder of its own; the page goes into
  # every package (cmake/packaging.cmake refuses to pack without it).
  echo "== dist: Linux (.deb, .tar.gz)"
  local linux="$source/build/dist/linux"
  timeout 1200 cmake -S "$source" --preset release -B "$linux" -DTW_WEB_PAGE="$page" >/dev/null
  timeout 1200 cmake --build "$linux" -j "$(nproc)"
  (cd "$linux" && rm -f ./*.deb ./*.tar.gz && packed timeout 600 cpack >/dev/null)

  echo "== dist: Windows (.zip)"
  local windows="$source/build/dist/windows"
  timeout 1200 cmake -S "$source" --preset windows -B "$windows" -DTW_BUILD_TESTS=OFF \
    -DTW_WEB_PAGE="$page" >/dev/null
  timeout 1200 cmake --build "$windows" -j "$(nproc)"
  (cd "$windows" && rm -f ./*.zip && packed timeout 600 cpack -G ZIP >/dev/null)

  rm -rf "$out"
  mkdir -p "$out"
  cp "$linux"/*.deb "$linux"/*.tar.gz "$windows"/*.zip "$out/"
  cp "$page" "$out/tallyweave.html"
  sample_tables_zip "$source/examples" "$out/tallyweave-examples.zip"
  (cd "$out" && sha256sum -- * >SHA256SUMS)
}

# sample_tables_zip EXAMPLES ZIP: the sample tables (never a report a trial
# run left beside them) in one folder, tallyweave-examples, for the page
# alone; stamped with SOURCE_DATE_EPOCH like the packages.
sample_tables_zip() {
  python3 - "$1" "$2" <<'EOF'
import os, sys, time, zipfile
from pathlib import Path
examples, target = Path(sys.argv[1]), sys.argv[2]
stamp = time.gmtime(int(os.environ["SOURCE_DATE_EPOCH"]))[:6]
with zipfile.ZipFile(target, "w", zipfile.ZIP_DEFLATED) as archive:
    for table in sorted(examples.glob("*.csv")):
        if not table.name.endswith(".TBL.csv"):
            member = zipfile.ZipInfo("tallyweave-examples/" + table.name, stamp)
            member.external_attr = 0o100644 << 16
            member.compress_type = zipfile.ZIP_DEFLATED
            archive.writestr(member, table.read_bytes())
EOF
}

make_release "$root" "$root/dist"
ls -l dist
step_done build

echo "== dist: each archive against what the README promises"
timeout 300 python3 tools/check_dist.py dist README.md
step_done check

# The second release: the checkout's files (as they are, committed or not)
# copied into a folder of another name and depth, built from nothing.
echo "== dist: the same release again, in another folder (reproducible)"
again="$root/build/dist-again"
rm -rf "$again"
mkdir -p "$again/tallyweave-copy"
git -C "$root" ls-files -z --cached --others --exclude-standard |
  tar -C "$root" --null --files-from=- --ignore-failed-read -cf - |
  tar -C "$again/tallyweave-copy" -xf -
(
  umask 077
  export TZ=Asia/Tokyo CCACHE_DISABLE=1
  unset CMAKE_CXX_COMPILER_LAUNCHER CMAKE_C_COMPILER_LAUNCHER
  make_release "$again/tallyweave-copy" "$again/dist"
) >"$again.log" 2>&1 || { cat "$again.log"; exit 1; }
differ=0
for file in dist/*; do
  if cmp "$file" "$again/dist/${file#dist/}"; then
    echo "same bytes: ${file#dist/}"
  else
    differ=1
    if command -v diffoscope >/dev/null; then
      timeout 300 diffoscope --max-report-size 200000 "$file" "$again/dist/${file#dist/}" || true
    fi
  fi
done
if ((differ)); then
  echo "== dist: two builds of one checkout differ; the release is not reproducible"
  exit 1
fi
step_done again

timings_done dist
