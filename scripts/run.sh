#!/usr/bin/env bash
# Build vexio-plugin and run it on Debian 12.
#
#   bash scripts/run.sh demo [PROBE-OPTIONS]   build, then run `vexio-probe demo` on the sample fleet
#   bash scripts/run.sh test                   build, then run the whole test suite
#   bash scripts/run.sh test-asan              the same in build-asan, under AddressSanitizer and
#                                              UndefinedBehaviorSanitizer (CI)
#   bash scripts/run.sh test-tsan              build in build-tsan with ThreadSanitizer and run the
#                                              concurrency tests: SDK callbacks, event delivery, the
#                                              disconnect pool, the login registry (CI)
#   bash scripts/run.sh test-devsim            build, then run the host-door tests, the SDK tests and the
#                                              probe's demo against a vexio-devsim process over TCP
#                                              (TRSIM_DEVSIM; control port VEXIO_DEVSIM_CONTROL, default
#                                              127.0.0.1:39900)
#   bash scripts/run.sh faults                 build, then run the fault suite: the module against a
#                                              vexio-devsim that is killed, stopped, drops links and
#                                              has devices that never answer or answer garbage (CI)
#   bash scripts/run.sh video                  build with FFmpeg's libraries, then save live streams from
#                                              a vexio-devsim with vexio-probe (out=) and check with
#                                              ffprobe that they are H.264 of the expected picture size
#                                              and frame rate (CI)
#   bash scripts/run.sh chaos [SECONDS] [SEED] the chaos run (tests/chaos): many host threads calling every
#                                              export while devices and links fail, SECONDS (default 60)
#                                              under AddressSanitizer in build-asan, then as long under
#                                              ThreadSanitizer in build-tsan (the next seed); a failing
#                                              run leaves its seed and last calls in
#                                              build-*/chaos-failure.txt (CI, 30 s each)
#   bash scripts/run.sh soak [MINUTES]         build vexio-soak in build-soak (Release), then run a steady
#                                              site of 300 devices for MINUTES (default 30), with the
#                                              process's figures every minute
#   bash scripts/run.sh scale [ARGS]           build in build-bench (Release), then run the scale program:
#                                              1000 devices in one vexio-devsim, logins, events, live
#                                              streams and alarms through the plugin, with its figures
#   bash scripts/run.sh bench [ARGS]           build in build-bench (Release), then run the live data
#                                              path benchmark and the 256-stream load test
#   bash scripts/run.sh windows                cross-build the 64-bit Windows DLL with MinGW-w64 in
#                                              build-win and run the whole suite under wine
#   bash scripts/run.sh fuzz [SECONDS]         build the libFuzzer targets with clang in build-fuzz and
#                                              run each for SECONDS (default 20) from its corpus; 0 only
#                                              replays the corpora (CI)
#   bash scripts/run.sh docs                   render the diagrams of docs/ (PNG and SVG, in
#                                              docs/diagrams) and build the HTML reference of the
#                                              headers in include/vexio/ into build/docs/html;
#                                              any Doxygen warning fails (CI)
#
# Missing Debian packages are installed with apt-get when run as root;
# otherwise the script prints the apt-get line to run and stops.
# VEXIO_JOBS sets the number of parallel build jobs (default: all cores).
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
JOBS="${VEXIO_JOBS:-$(nproc 2>/dev/null || echo 2)}"

# Everything the build and the tests need, as Debian 12 packages.
PACKAGES=(
  cmake
  g++
  make
  libjsoncpp-dev
  libtinyxml2-dev
  libgtest-dev
  libbenchmark-dev
  libstb-dev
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

# The concurrency tests: each entry is a test program of <build>/bin and the
# gtest filter of its tests that run threads against each other.
TSAN_TESTS=(
  "vexio_unit_tests:DisconnectPool.*:EventManager.*:LoginRegistryTest.*:DeviceLoginTest.*:SearchWorker.*"
  "trnetsdk_tests:SdkTest.*:EventsSdkTest.*:StatusSdk.*:NetSdkTest.SwitchingOff*:DevsimLink.*"
  "vexio_host_tests:EventTranslation.*:ConnectionEvents.*:EventSubscription.*:Lifecycle.*:Devices.*:DeviceSearch.*:TimeNaming.Switching*:LoginChurn.*:Lifetime.*:ReopenDuringTeardown.*"
)

# run_tsan_tests DIR: every entry of TSAN_TESTS under ThreadSanitizer.
run_tsan_tests() {
  local dir="$ROOT/$1" entry program filter
  # Without address-space randomisation: ThreadSanitizer's fixed memory
  # layout clashes with the wide randomisation of some kernels.
  local norandom=()
  if command -v setarch >/dev/null 2>&1 && setarch "$(uname -m)" -R true 2>/dev/null; then
    norandom=(setarch "$(uname -m)" -R)
  fi
  export TSAN_OPTIONS="${TSAN_OPTIONS:-halt_on_error=1 second_deadlock_stack=1}"
  export VEXIO_SOURCE_DIR="$ROOT"
  for entry in "${TSAN_TESTS[@]}"; do
    program="${entry%%:*}"
    filter="${entry#*:}"
    say "ThreadSanitizer: $program --gtest_filter=$filter"
    "${norandom[@]}" "$dir/bin/$program" --gtest_filter="$filter"
  done
}

# start_devsim (DEVSIM_PID): scripts/devsim.sh
# shellcheck source=scripts/devsim.sh
source "$ROOT/scripts/devsim.sh"

# run_devsim_tests DIR: start DIR/bin/vexio-devsim on the sample fleet, point
# the SDK at it with TRSIM_DEVSIM and run the suites that reach devices.
run_devsim_tests() {
  local dir="$ROOT/$1" control="${VEXIO_DEVSIM_CONTROL:-127.0.0.1:39900}"
  local log="$dir/devsim.log" pid status=0
  say "starting vexio-devsim, control on $control (its output: $log)"
  start_devsim "$dir" "$ROOT/conf/sim-fleet.json" "$control" "$log" 'cannot listen' \
    "vexio-devsim cannot have its device ports (another devsim running?)" || return 1
  pid=$DEVSIM_PID
  export TRSIM_DEVSIM="$control"
  export VEXIO_SOURCE_DIR="$ROOT"
  for program in vexio_host_tests trnetsdk_tests; do
    say "against vexio-devsim: $program"
    "$dir/bin/$program" || status=1
  done
  say "against vexio-devsim: vexio-probe demo"
  "$dir/bin/vexio-probe" demo >"$dir/devsim-demo.log" 2>&1 || { status=1; tail -n 40 "$dir/devsim-demo.log" >&2; }
  unset TRSIM_DEVSIM
  kill -TERM "$pid"
  wait "$pid" || { say "vexio-devsim did not stop cleanly" >&2; status=1; }
  trap - EXIT
  if grep -q 'closed: ' "$log"; then
    say "faults vexio-devsim reported:"
    grep 'closed: ' "$log" | sed 's/^/  /' | head -n 20
  fi
  if ((status == 0)); then
    say "every suite passed against vexio-devsim"
  fi
  return "$status"
}

# FFmpeg's encoder for vexio-devsim's pictures and ffprobe to check them
# (the build finds the libraries when they are there; the video mode needs them).
VIDEO_PACKAGES=(
  pkg-config
  libavcodec-dev
  libavutil-dev
  ffmpeg
)

# run_video DIR: live streams of a devsim fleet of two devices (25 and 15
# frames per second) saved by vexio-probe, each checked with ffprobe for
# codec, picture size and frame rate.
run_video() {
  local dir="$ROOT/$1" control="${VEXIO_VIDEO_CONTROL:-127.0.0.1:39977}"
  local work="$dir/video" pid status=0 fleet log
  mkdir -p "$work"
  fleet="$work/fleet.json"
  log="$work/devsim.log"
  cat >"$fleet" <<'JSON'
{"devices": [
  {"address": "127.0.77.1", "port": 39077, "channels": 2, "fps": 25, "bitrateKbps": 1024, "serial": "VID-0001",
   "users": [{"name": "viewer", "password": "video-Pw1"}]},
  {"address": "127.0.77.2", "port": 39077, "channels": 1, "fps": 15, "bitrateKbps": 512, "serial": "VID-0002",
   "users": [{"name": "viewer", "password": "video-Pw1"}]}
]}
JSON
  start_devsim "$dir" "$fleet" "$control" "$log" 'cannot listen\|filler' \
    "vexio-devsim cannot serve pictures here" || return 1
  pid=$DEVSIM_PID
  # address channel stream expected-ffprobe-line
  local checks=(
    "127.0.77.1 2 0 h264,640,360,25/1"
    "127.0.77.1 1 1 h264,320,180,25/1"
    "127.0.77.2 1 0 h264,640,360,15/1"
  )
  local check address channel stream expected got file
  for check in "${checks[@]}"; do
    read -r address channel stream expected <<<"$check"
    file="$work/live-${address}-${channel}-${stream}.h264"
    rm -f "$file"
    if ! TRSIM_DEVSIM="$control" "$dir/bin/vexio-probe" live "$address" 39077 viewer video-Pw1 "$channel" \
        seconds=2 stream="$stream" out="$file" >"$work/probe.log" 2>&1; then
      tail -n 5 "$work/probe.log" >&2
      say "video: live $address channel $channel stream $stream failed" >&2
      status=1
      continue
    fi
    got="$(ffprobe -v error -select_streams v:0 -show_entries stream=codec_name,width,height,r_frame_rate \
      -of csv=p=0 "$file" 2>&1 | head -n 1)"
    if [[ "$got" == "$expected" ]] && ffmpeg -nostdin -v error -i "$file" -f null - 2>"$work/decode.log" &&
        [[ ! -s "$work/decode.log" ]]; then
      say "video: $address channel $channel stream $stream: $got, decodes without an error"
    elif [[ "$got" == "$expected" ]]; then
      head -n 5 "$work/decode.log" >&2
      say "video: $address channel $channel stream $stream: decoding reports errors" >&2
      status=1
    else
      say "video: $address channel $channel stream $stream: ffprobe says '$got', expected '$expected'" >&2
      status=1
    fi
  done
  kill -TERM "$pid"
  wait "$pid" || { say "vexio-devsim did not stop cleanly" >&2; status=1; }
  trap - EXIT
  return "$status"
}

# in_own_netns COMMAND...: run it in a network namespace of its own with
# loopback up and VEXIO_CHAOS_NETNS=1 (partitions by nftables need one),
# else as it is.
in_own_netns() {
  if unshare -n true 2>/dev/null && command -v ip >/dev/null 2>&1; then
    unshare -n sh -c 'ip link set lo up && VEXIO_CHAOS_NETNS=1 exec "$0" "$@"' "$@"
  else
    say "no network namespace can be made here: no partitions"
    "$@"
  fi
}

# run_chaos SECONDS [SEED]: vexio-chaos under AddressSanitizer (with leak
# checking), then under ThreadSanitizer with the next seed.
run_chaos() {
  local seconds="$1" seed="${2:-}" status=0
  if [[ -z "$seed" ]]; then
    seed=$(( $(date +%s) % 1000000 ))
  fi
  if ! command -v nft >/dev/null 2>&1; then
    say "nftables (nft) is not installed: the chaos run makes no partitions"
  fi
  local norandom=()
  if command -v setarch >/dev/null 2>&1 && setarch "$(uname -m)" -R true 2>/dev/null; then
    norandom=(setarch "$(uname -m)" -R)
  fi
  say "chaos under AddressSanitizer: ${seconds}s, seed $seed"
  ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}" \
  UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}" \
    in_own_netns "$ROOT/build-asan/bin/vexio-chaos" --seconds "$seconds" --seed "$seed" \
      --report "$ROOT/build-asan/chaos-failure.txt" || status=1
  say "chaos under ThreadSanitizer: ${seconds}s, seed $((seed + 1))"
  TSAN_OPTIONS="${TSAN_OPTIONS:-halt_on_error=1 second_deadlock_stack=1}" \
    in_own_netns "${norandom[@]}" "$ROOT/build-tsan/bin/vexio-chaos" --seconds "$seconds" --seed "$((seed + 1))" \
      --report "$ROOT/build-tsan/chaos-failure.txt" || status=1
  return "$status"
}

# Debian's clang and its runtime (libFuzzer and the sanitizers) for the fuzz tree.
FUZZ_PACKAGES=(
  clang
  libclang-rt-dev
)

# run_fuzz DIR SECONDS: every target of DIR's manifest, SECONDS each, from a
# scratch corpus seeded with the checked-in one (which stays as it is).
# A crash, a leak, a time-out or a broken property fails the run; the input
# that did it is kept under DIR/fuzz-work/<target>/.
run_fuzz() {
  local dir="$ROOT/$1" seconds="$2" name corpus work log failed=()
  local limit=(-max_total_time="$seconds")
  if [[ "$seconds" == 0 ]]; then
    limit=(-runs=0)
  fi
  export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}"
  export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
  while read -r name corpus; do
    [[ -n "$name" ]] || continue
    work="$dir/fuzz-work/$name"
    log="$work/fuzz.log"
    rm -rf "$work/corpus"
    mkdir -p "$work/corpus" "$work/artifacts"
    say "fuzzing $name for ${seconds}s"
    if "$dir/bin/fuzz_$name" "${limit[@]}" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
        -artifact_prefix="$work/artifacts/" "$work/corpus" "$corpus" >"$log" 2>&1; then
      grep -E '^stat::number_of_executed_units' "$log" | sed "s/^/run.sh: $name: /" || true
    else
      failed+=("$name")
      tail -n 60 "$log" >&2
      say "$name failed; the input is in $work/artifacts/ (mend it, then add it to $corpus)" >&2
    fi
  done <"$dir/fuzz-targets.txt"
  if ((${#failed[@]} > 0)); then
    say "fuzz targets that failed: ${failed[*]}" >&2
    return 1
  fi
}

# Doxygen and Graphviz for the reference and the diagrams.
DOCS_PACKAGES=(
  doxygen
  graphviz
)

# build_docs: the diagrams of docs/*.dot into docs/diagrams, then the HTML
# reference into build/docs; a Doxygen warning fails the step.
build_docs() {
  local out="$ROOT/build/docs" source name log
  mkdir -p "$ROOT/docs/diagrams" "$out"
  for source in "$ROOT"/docs/*.dot; do
    name="$(basename "$source" .dot)"
    say "rendering $name"
    dot -Tsvg "$source" -o "$ROOT/docs/diagrams/$name.svg"
    dot -Tpng "$source" -o "$ROOT/docs/diagrams/$name.png"
  done
  log="$out/doxygen-warnings.log"
  say "building the reference in $out/html"
  rm -rf "$out/html"
  if ! (cd "$ROOT" && VEXIO_DOCS_OUT="$out" doxygen docs/Doxyfile) 2>"$log"; then
    cat "$log" >&2
    say "the reference has warnings (listed above)" >&2
    return 1
  fi
  if [[ -s "$log" ]]; then
    cat "$log" >&2
    say "the reference has warnings (listed above)" >&2
    return 1
  fi
  say "reference: $out/html/index.html"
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
  test-devsim)
    ensure_packages "${PACKAGES[@]}"
    build build -DVEXIO_SANITIZE=
    run_devsim_tests build
    ;;
  faults)
    ensure_packages "${PACKAGES[@]}"
    build build -DVEXIO_SANITIZE=
    export VEXIO_SOURCE_DIR="$ROOT"
    # The network faults (a partition, packet loss) drop packets with
    # nftables in a network namespace of the suite's own, where one can be
    # made; nftables is installed when missing and this runs as root.
    if ! command -v nft >/dev/null 2>&1; then
      if [[ "$(id -u)" -eq 0 ]]; then
        ensure_packages nftables
      else
        say "nftables (nft) is not installed: the partition and packet-loss faults are skipped"
      fi
    fi
    if unshare -n true 2>/dev/null && command -v ip >/dev/null 2>&1; then
      say "fault suite in a network namespace of its own"
      unshare -n sh -c 'ip link set lo up && VEXIO_FAULT_NETNS=1 exec "$0" "$@"' \
        "$ROOT/build/bin/vexio_fault_suite" "$@"
    else
      say "no network namespace can be made here: the partition and packet-loss faults are skipped"
      "$ROOT/build/bin/vexio_fault_suite" "$@"
    fi
    ;;
  video)
    ensure_packages "${PACKAGES[@]}" "${VIDEO_PACKAGES[@]}"
    build build -DVEXIO_SANITIZE=
    run_video build
    ;;
  windows)
    bash "$ROOT/scripts/windows.sh" "$@"
    ;;
  bench)
    # The live data path benchmark and the 256-stream load test (30 s);
    # extra arguments go to vexio_bench (e.g. --load-seconds=10).
    ensure_packages "${PACKAGES[@]}"
    build build-bench -DVEXIO_SANITIZE= -DCMAKE_BUILD_TYPE=Release -DVEXIO_BUILD_TESTS=OFF
    "$ROOT/build-bench/bin/vexio_bench" "$@"
    ;;
  chaos)
    ensure_packages "${PACKAGES[@]}"
    seconds="${1:-60}"
    if ! [[ "$seconds" =~ ^[0-9]+$ ]] || ((seconds < 1)); then
      say "chaos: SECONDS must be a whole number above 0, not '$seconds'" >&2
      exit 2
    fi
    if [[ $# -gt 1 ]] && ! [[ "$2" =~ ^[0-9]+$ ]]; then
      say "chaos: SEED must be a whole number, not '$2'" >&2
      exit 2
    fi
    # The trees of test-asan and test-tsan: only the chaos program is new in them.
    build build-asan -DVEXIO_SANITIZE=address,undefined
    build build-tsan -DVEXIO_SANITIZE=thread -DVEXIO_BUILD_BENCH=OFF
    run_chaos "$seconds" "${2:-}"
    ;;
  soak)
    ensure_packages "${PACKAGES[@]}"
    minutes="${1:-30}"
    if ! [[ "$minutes" =~ ^[0-9]+$ ]] || ((minutes < 1)); then
      say "soak: MINUTES must be a whole number above 0, not '$minutes'" >&2
      exit 2
    fi
    say "configuring $ROOT/build-soak"
    cmake -S "$ROOT" -B "$ROOT/build-soak" -DVEXIO_SANITIZE= -DCMAKE_BUILD_TYPE=Release -DVEXIO_BUILD_BENCH=OFF
    cmake --build "$ROOT/build-soak" -j"$JOBS" --target vexio-soak
    in_own_netns "$ROOT/build-soak/bin/vexio-soak" --minutes "$minutes"
    ;;
  scale)
    # Arguments go to vexio_scale (--devices=N --seconds=S --alarms-per-second=R --no-streams).
    ensure_packages "${PACKAGES[@]}"
    build build-bench -DVEXIO_SANITIZE= -DCMAKE_BUILD_TYPE=Release -DVEXIO_BUILD_TESTS=OFF
    "$ROOT/build-bench/bin/vexio_scale" "$@"
    ;;
  test-tsan)
    ensure_packages "${PACKAGES[@]}"
    build build-tsan -DVEXIO_SANITIZE=thread -DVEXIO_BUILD_BENCH=OFF
    run_tsan_tests build-tsan
    ;;
  fuzz)
    ensure_packages "${PACKAGES[@]}" "${FUZZ_PACKAGES[@]}"
    seconds="${1:-20}"
    if ! [[ "$seconds" =~ ^[0-9]+$ ]]; then
      say "fuzz: SECONDS must be a whole number, not '$seconds'" >&2
      exit 2
    fi
    build build-fuzz -DVEXIO_FUZZ=ON -DVEXIO_SANITIZE= -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
    run_fuzz build-fuzz "$seconds"
    ;;
  docs)
    ensure_packages "${DOCS_PACKAGES[@]}"
    build_docs
    ;;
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
