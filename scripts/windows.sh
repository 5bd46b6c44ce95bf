#!/usr/bin/env bash
# Build the 64-bit Windows DLL (vexio_plugin.dll), the stand-in SDK
# (trnetsdk.dll), vexio-probe.exe and the test programs with MinGW-w64, and
# run the whole test suite under wine.
#
#   bash scripts/windows.sh            # install what is missing, build, test
#   bash scripts/windows.sh build      # build only
#
# jsoncpp and tinyxml2 come from Debian's source packages (apt-get source),
# GoogleTest from /usr/src/googletest; all three are built as static
# libraries with the same toolchain into a prefix that later runs reuse.
#
# The Windows build has no FFmpeg: the stand-in SDK embeds H.264 loops that
# trsim_video_loops of the Linux build (VEXIO_LINUX_BUILD) encodes on this
# machine first.
#
# The test run ends with the Windows DLL and the Windows stand-in SDK
# reaching a Linux vexio-devsim over loopback (TRSIM_DEVSIM): a login, a
# live stream checked by its sequence numbers, an alarm, a disconnect, a
# status report with texts in the Windows code page.
#
# Environment:
#   VEXIO_WIN_BUILD   build directory            (default: <repo>/build-win)
#   VEXIO_WIN_DEPS    dependency cache/prefix    (default: <repo>/.deps-win)
#   VEXIO_JOBS        parallel jobs              (default: nproc)
#   VEXIO_LINUX_BUILD the Linux build with vexio-devsim and trsim_video_loops (default: <repo>/build)
#   VEXIO_WIN_DEVSIM_CONTROL  devsim's control port (default: 127.0.0.1:39900)
set -euo pipefail

REPO=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD=${VEXIO_WIN_BUILD:-$REPO/build-win}
DEPS=${VEXIO_WIN_DEPS:-$REPO/.deps-win}
JOBS=${VEXIO_JOBS:-$(nproc)}
TOOLCHAIN=$REPO/cmake/mingw-w64-x86_64.cmake
PREFIX=$DEPS/prefix
MODE=${1:-test}

say() { printf '== %s\n' "$*"; }
die() { printf 'windows.sh: %s\n' "$*" >&2; exit 1; }

case "$MODE" in
  test|build) ;;
  *) die "unknown mode '$MODE' (test or build)" ;;
esac

# ---- packages ---------------------------------------------------------------
PACKAGES=(cmake make dpkg-dev g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
          wine wine64 googletest libstb-dev pkg-config libavcodec-dev libavutil-dev)
missing=()
for p in "${PACKAGES[@]}"; do
  if [ "$(dpkg-query -W -f='${db:Status-Status}' "$p" 2>/dev/null || true)" != installed ]; then
    missing+=("$p")
  fi
done
APT_UPDATED=0
apt_update() {
  if [ "$APT_UPDATED" = 0 ]; then
    apt-get update -qq
    APT_UPDATED=1
  fi
}
if [ "${#missing[@]}" -gt 0 ]; then
  if [ "$(id -u)" != 0 ]; then
    die "missing packages; install them with:
  sudo apt-get update && sudo apt-get install -y --no-install-recommends ${missing[*]}"
  fi
  say "installing ${missing[*]}"
  apt_update
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# ---- dependencies (static, for Windows) ---------------------------------------
# The stamp names what the prefix was built from; a matching stamp means the
# prefix is reused as it is.
gtest_version=$(dpkg-query -W -f='${Version}' googletest)
compiler_version=$(x86_64-w64-mingw32-g++-posix -dumpversion)
STAMP="toolchain=$(sha1sum "$TOOLCHAIN" | cut -c1-12) gcc=$compiler_version googletest=$gtest_version"

# Adds a deb-src entry for the machine's own release when apt has none.
ensure_deb_src() {
  local codename uris file=/etc/apt/sources.list.d/vexio-deb-src.sources
  codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
  [ -n "$codename" ] || die "no VERSION_CODENAME in /etc/os-release"
  [ -f "$file" ] && return 0
  # One-line entries, and deb822 stanzas whose Types and Suites name both.
  if grep -Eqs "^deb-src[[:space:]]+(\[[^]]*\][[:space:]]+)?[^[:space:]]+[[:space:]]+$codename([[:space:]]|$)" \
       /etc/apt/sources.list /etc/apt/sources.list.d/*.list; then
    return 0
  fi
  if awk -v c="$codename" '
      /^Types:/ { for (i = 2; i <= NF; i++) if ($i == "deb-src") t = 1 }
      /^Suites:/ { for (i = 2; i <= NF; i++) if ($i == c) s = 1 }
      /^[[:space:]]*$/ { if (t && s) ok = 1; t = 0; s = 0 }
      END { if (t && s) ok = 1; exit ok ? 0 : 1 }' /etc/apt/sources.list.d/*.sources 2>/dev/null; then
    return 0
  fi
  [ "$(id -u)" = 0 ] || die "apt has no deb-src entry for $codename; as root, add one, e.g.:
  printf 'Types: deb-src\nURIs: http://deb.debian.org/debian\nSuites: $codename $codename-updates\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' > $file && apt-get update"
  # The same mirror as the machine's own binary entry for the release.
  uris=$(awk -v c="$codename" '
      /^URIs:/ { u = $2 } /^Suites:/ { for (i = 2; i <= NF; i++) if ($i == c) s = 1 }
      /^[[:space:]]*$/ { if (s && u != "" && found == "") found = u; u = ""; s = 0 }
      END { if (s && u != "" && found == "") found = u; print found }' \
      /etc/apt/sources.list.d/*.sources 2>/dev/null || true)
  if [ -z "$uris" ]; then
    uris=$(awk -v c="$codename" '$1 == "deb" && $3 == c { print $2; exit }' /etc/apt/sources.list 2>/dev/null || true)
  fi
  uris=${uris:-http://deb.debian.org/debian}
  say "adding deb-src entry for $codename ($uris)"
  printf 'Types: deb-src\nURIs: %s\nSuites: %s %s-updates\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' \
    "$uris" "$codename" "$codename" > "$file"
  APT_UPDATED=0
}

# True when apt knows both source packages.
sources_known() {
  apt-cache showsrc libjsoncpp 2>/dev/null | grep '^Package: libjsoncpp$' >/dev/null &&
    apt-cache showsrc tinyxml2 2>/dev/null | grep '^Package: tinyxml2$' >/dev/null
}

# Unpacked source directory of a Debian source package in $DEPS/src.
source_dir() {
  find "$DEPS/src" -mindepth 1 -maxdepth 1 -type d -name "$1-*" | sort | tail -n 1
}

fetch_sources() {
  mkdir -p "$DEPS/src"
  local need=0 pkg
  for pkg in libjsoncpp tinyxml2; do
    [ -n "$(source_dir "$pkg")" ] || need=1
  done
  [ "$need" = 1 ] || return 0
  if ! sources_known; then
    ensure_deb_src
    [ "$(id -u)" != 0 ] || apt_update
    sources_known || die "apt knows no source package libjsoncpp or tinyxml2 (deb-src entry and apt-get update)"
  fi
  say "apt-get source libjsoncpp tinyxml2"
  (cd "$DEPS/src" && apt-get source -qq libjsoncpp tinyxml2 >/dev/null 2>"$DEPS/src/apt-source.log") \
    || { cat "$DEPS/src/apt-source.log" >&2; die "apt-get source failed"; }
}

cmake_dep() {  # name source-dir extra cmake args...
  local name=$1 src=$2; shift 2
  say "building $name for Windows"
  rm -rf "$DEPS/build/$name"
  cmake -S "$src" -B "$DEPS/build/$name" -Wno-dev --log-level=WARNING \
    -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$PREFIX" -DBUILD_SHARED_LIBS=OFF "$@" >/dev/null
  cmake --build "$DEPS/build/$name" -j "$JOBS" >/dev/null
  cmake --install "$DEPS/build/$name" >/dev/null
}

build_deps() {
  if [ -f "$PREFIX/.stamp" ] && [ "$(cat "$PREFIX/.stamp")" = "$STAMP" ]; then
    say "reusing Windows dependencies in $PREFIX"
    return 0
  fi
  fetch_sources
  rm -rf "$PREFIX" "$DEPS/build"
  cmake_dep jsoncpp "$(source_dir libjsoncpp)" \
    -DJSONCPP_WITH_TESTS=OFF -DJSONCPP_WITH_POST_BUILD_UNITTEST=OFF \
    -DJSONCPP_WITH_PKGCONFIG_SUPPORT=OFF -DJSONCPP_WITH_CMAKE_PACKAGE=ON \
    -DBUILD_STATIC_LIBS=ON -DBUILD_OBJECT_LIBS=OFF
  cmake_dep tinyxml2 "$(source_dir tinyxml2)" -Dtinyxml2_BUILD_TESTING=OFF -DBUILD_TESTING=OFF
  cmake_dep googletest /usr/src/googletest -DINSTALL_GTEST=ON -DBUILD_GMOCK=ON
  rm -rf "$DEPS/build"
  printf '%s' "$STAMP" > "$PREFIX/.stamp"
}

build_deps

# ---- the video loops, encoded on this machine ----------------------------------
LINUX_BUILD=${VEXIO_LINUX_BUILD:-$REPO/build}
if [ ! -f "$LINUX_BUILD/CMakeCache.txt" ]; then
  say "configuring the Linux build $LINUX_BUILD for vexio-devsim and trsim_video_loops"
  cmake -S "$REPO" -B "$LINUX_BUILD" -DCMAKE_BUILD_TYPE=Debug --log-level=WARNING >/dev/null
fi
say "building trsim_video_loops in $LINUX_BUILD"
cmake --build "$LINUX_BUILD" --target trsim_video_loops -j "$JOBS" >/dev/null
mkdir -p "$BUILD"
# Rewritten only when the loops change, so that an unchanged loop rebuilds nothing.
"$LINUX_BUILD/bin/trsim_video_loops" "$BUILD/video-loops.bin"

# ---- the project --------------------------------------------------------------
# In CI, line tables only (as scripts/run.sh builds its trees there).
CI_FLAGS=()
if [ "${CI:-}" = true ]; then
  CI_FLAGS=("-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG" "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG")
fi
say "configuring $BUILD"
cmake -S "$REPO" -B "$BUILD" --log-level=WARNING \
  -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" -DCMAKE_PREFIX_PATH="$PREFIX" \
  -DVEXIO_VIDEO_LOOPS="$BUILD/video-loops.bin" -DVEXIO_BUILD_BENCH=OFF "${CI_FLAGS[@]}" >/dev/null
say "building"
cmake --build "$BUILD" -j "$JOBS"

[ "$MODE" = test ] || exit 0

# ---- tests under wine -------------------------------------------------------------
# A prefix of our own inside the build directory, no display, no Mono/Gecko
# installers, no debug chatter.
export WINEPREFIX=$BUILD/wineprefix WINEARCH=win64 WINEDEBUG=-all DISPLAY=
export WINEDLLOVERRIDES="mscoree=;mshtml=;winemenubuilder.exe="
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  say "creating wine prefix $WINEPREFIX"
  wineboot -i </dev/null >/dev/null 2>&1 || true
fi
# One wine server for the whole run, ended when the script ends. wine's own
# background services start here, away from the pipes through which ctest
# reads the tests' output (ctest would wait for them to close).
wineserver -w
wineserver -p
STOP_WINE='wineserver -k 2>/dev/null || true'
trap "$STOP_WINE" EXIT
wineboot </dev/null >/dev/null 2>&1 || true

# A first program run, so that the prefix is fully up before tests start
# side by side.
wine "$BUILD/bin/trnetsdk_tests.exe" --gtest_list_tests </dev/null >/dev/null 2>&1 || true

say "testing under wine"
# A program that wine fails to start at all (no output, exit at once) is
# tried once more; a test that fails again fails the run.
if ! ctest --test-dir "$BUILD" --output-on-failure -j "$JOBS"; then
  say "re-running the failed tests once"
  ctest --test-dir "$BUILD" --output-on-failure --rerun-failed
fi

# ---- the Windows SDK against a Linux vexio-devsim ---------------------------------
# The host-door tests of a login, a live stream (sequence numbers), an alarm
# and a disconnect, in the Windows build, against devsim's sample fleet; and
# a status report whose camera names reach the Windows code page.
DEVSIM_TESTS='Devices.OpenAndCloseThroughTheDoor'
DEVSIM_TESTS+=':MediaLibrary.FirstStreamOfAnObjectGetsBothDescriptionBlocksThenThePackets'
DEVSIM_TESTS+=':EventTranslation.RecordCarriesTimeAndConstantsAndRepeatsPersistingAlarms'
DEVSIM_TESTS+=':ConnectionEvents.ADisconnectedDeviceIsReportedOfflineByReadThirtyFive'
DEVSIM_TESTS+=':Devices.DisconnectReportsAreQueuedAndHandledByTheWorkers'
DEVSIM_TESTS+=':StatusReport.FullReportOfAnOnlineDevice'
# The same stream's pictures, made by devsim.
DEVSIM_TESTS+=':MediaLibrary.LiveStreamsAndPlaybacksCarryTheChannelsPictureAsH264'
DEVSIM_CONTROL=${VEXIO_WIN_DEVSIM_CONTROL:-127.0.0.1:39900}

# shellcheck source=scripts/devsim.sh
source "$REPO/scripts/devsim.sh"
DEVSIM_ON_EXIT=$STOP_WINE

say "building vexio-devsim in $LINUX_BUILD"
cmake --build "$LINUX_BUILD" --target vexio-devsim -j "$JOBS" >/dev/null

devsim_log=$BUILD/devsim.log
say "the Windows SDK against vexio-devsim (Linux), control on $DEVSIM_CONTROL (its output: $devsim_log)"
start_devsim "$LINUX_BUILD" "$REPO/conf/sim-fleet.json" "$DEVSIM_CONTROL" "$devsim_log" 'cannot listen' \
  "vexio-devsim cannot have its device ports (another devsim running?)"
status=0
TRSIM_DEVSIM=$DEVSIM_CONTROL VEXIO_SOURCE_DIR=$REPO \
  wine "$BUILD/bin/vexio_host_tests.exe" --gtest_filter="$DEVSIM_TESTS" </dev/null || status=1
kill -TERM "$DEVSIM_PID"
wait "$DEVSIM_PID" || { say "vexio-devsim did not stop cleanly" >&2; status=1; }
trap "$STOP_WINE" EXIT
if [ "$status" != 0 ]; then
  tail -n 20 "$devsim_log" >&2
  die "the Windows SDK failed against vexio-devsim"
fi
say "the Windows SDK passed against vexio-devsim"
