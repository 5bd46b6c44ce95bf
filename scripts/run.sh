#!/usr/bin/env bash
# Build vexio-plugin and run it on Debian 12.
#
#   bash scripts/run.sh demo [PROBE-OPTIONS]   build, then run `vexio-probe demo` on the sample fleet
#   bash scripts/run.sh test                   build, then run the whole test suite
#   bash scripts/run.sh test-asan              the same in build-asan, under AddressSanitizer and
#                                              UndefinedBehaviorSanitizer (CI)
#   bash scripts/run.sh windows                cross-build the 64-bit Windows DLL with MinGW-w64 in
#                                              build-win and run the whole suite under wine
#
# Missing Debian packages are installed with apt-get when run as root;
# otherwise the script prints the apt-get line to run and stops.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
JOBS="$(nproc 2>/dev/null || echo 2)"

# Everything the build and the tests need, as Debian 12 packages.
PACKAGES=(
  cmake
  g++
  make
  libjsoncpp-dev
  libtinyxml2-dev
  libgtest-dev
  libbenchmark-dev
)

say() { printf 'run.sh: %s\n' "$*"; }

# The comment block at the top of this file is the usage text.
usage() {
  awk 'NR == 1 { next } /^#/ { sub(/^# ?/, ""); print; next } { exit }' "${BASH_SOURCE[0]}"
}

# ensure_packages PACKAGE...: install what dpkg does not list as installed.
ensure_packages() {
  local missing=() p
  for p in "$@"; do
    if [[ "$(dpkg-query -W -f='${db:Status-Status}' "$p" 2>/dev/null || true)" != installed ]]; then
      missing+=("$p")
    fi
  done
  if ((${#missing[@]} == 0)); then
    return 0
  fi
  if [[ "$(id -u)" -eq 0 ]]; then
    say "installing missing packages: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update
    apt-get install -y --no-install-recommends "${missing[@]}"
  else
    say "missing Debian packages: ${missing[*]}" >&2
    say "install them as root, then run this again:" >&2
    printf '  apt-get update && apt-get install -y --no-install-recommends %s\n' "${missing[*]}" >&2
    exit 1
  fi
}

# build DIR [CMAKE-OPTIONS...]: configure and build everything in $ROOT/DIR.
build() {
  local dir="$ROOT/$1"
  shift
  say "configuring $dir"
  cmake -S "$ROOT" -B "$dir" "$@"
  say "building with $JOBS jobs"
  cmake --build "$dir" -j"$JOBS"
}

run_tests() {
  ctest --test-dir "$ROOT/$1" --output-on-failure
}

mode="${1:-}"
if [[ $# -gt 0 ]]; then
  shift
fi

case "$mode" in
  demo)
    ensure_packages "${PACKAGES[@]}"
    build build -DVEXIO_SANITIZE=
    "$ROOT/build/bin/vexio-probe" demo "$@"
    ;;
  test)
    ensure_packages "${PACKAGES[@]}"
    build build -DVEXIO_SANITIZE=
    run_tests build
    ;;
  test-asan)
    ensure_packages "${PACKAGES[@]}"
    build build-asan -DVEXIO_SANITIZE=address,undefined
    ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}" \
    UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}" \
      run_tests build-asan
    ;;
  windows)
    bash "$ROOT/scripts/windows.sh" "$@"
    ;;
  # Further modes (the ThreadSanitizer run) go here.
  -h | --help | help)
    usage
    ;;
  *)
    if [[ -n "$mode" ]]; then
      say "unknown mode '$mode'" >&2
    fi
    usage >&2
    exit 2
    ;;
esac
