#!/usr/bin/env bash
# Build vexio-plugin and run it on Debian 12.
#
#   bash scripts/run.sh demo [PROBE-OPTIONS]   build, then run `vexio-probe demo` on the sample fleet; it
#                                              saves a live stream and a playback as H.264 files in
#                                              build/demo-video (or out=DIR) and checks them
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
#   bash scripts/run.sh video                  build, then save the demo's live stream and playback and
#                                              live streams of vexio-probe (out=), in process and from a
#                                              vexio-devsim, and check each with ffprobe and ffmpeg: H.264
#                                              of the expected picture size and frame rate, decoding
#                                              without an error, a frame extracted as PNG (CI)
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
#                                              1000 devices (--devices=N) in as few vexio-devsims as the
#                                              descriptor limit allows (--devsims=N), logins, events, live
#                                              streams and alarms through the plugin, with the figures of
#                                              each phase
#   bash scripts/run.sh bench [ARGS]           build in build-bench (Release), then run the live data
#                                              path and alarm path benchmarks and the 256-stream load test, then the
#                                              site survey of 1000 devices in one vexio-devsim
#   bash scripts/run.sh survey-browser         build, survey the sample fleet and open the report in
#                                              headless Chromium (installed when missing): device rows,
#                                              pictures loaded, sorting, filtering, a screenshot (CI)
#   bash scripts/run.sh windows                cross-build the 64-bit Windows DLL with MinGW-w64 in
#                                              build-win and run the whole suite under wine
#   bash scripts/run.sh fuzz [SECONDS]         build the libFuzzer targets with clang in build-fuzz and
#                                              run each for SECONDS (default 20) from its corpus; 0 only
#                                              replays the corpora (CI)
#   bash scripts/run.sh docs                   render the diagrams of docs/ (PNG and SVG, in
#                                              docs/diagrams) and build the HTML reference of the
#                                              headers in include/vexio/ into build/docs/html;
#                                              any Doxygen warning fails; render README.md with
#                                              cmark and check that every heading and image comes
#                                              out (CI)
#   bash scripts/run.sh sdk-root               build, install the stand-in SDK as an SDK is delivered
#                                              (headers without trsim.h, the library) into
#                                              build/sdk-drop, build the plugin against it with
#                                              VEXIO_SDK_ROOT in build-sdkroot, run that tree's
#                                              tests, and the host-door suite and the probe's demo
#                                              on its module against the stand-in (CI)
#   bash scripts/run.sh package                build, then make the Debian packages (checked with
#                                              lintian) and the Windows zip into build/packages/,
#                                              unpack the packages into a scratch root and run the
#                                              installed probe, a host build against the installed
#                                              headers, and check what the zip holds (CI); with
#                                              VEXIO_SDK_ROOT=DIR the Linux packages are built in
#                                              build-sdkroot against that SDK and carry its libraries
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
  libxml2-utils
  python3
  python3-jsonschema
  python3-html5lib
  pkg-config
  libavcodec-dev
  libavutil-dev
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

# In CI (CI=true) the trees carry line tables only (-g1): file and line in
# every sanitizer report and backtrace, at little more than half the compile
# time of full debug information; the sanitizer trees are optimised at -O1,
# as the sanitizers advise. Elsewhere CMake's RelWithDebInfo stays as it is.
ci_flags() {  # CMAKE-OPTIONS...: the options to add for them
  [[ "${CI:-}" == true ]] || return 0
  local level=-O2 arg
  for arg in "$@"; do
    if [[ "$arg" == -DVEXIO_SANITIZE=?* ]]; then level=-O1; fi
  done
  printf '%s\n' "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=$level -g1 -DNDEBUG" "-DCMAKE_C_FLAGS_RELWITHDEBINFO=$level -g1 -DNDEBUG"
}

# build DIR [CMAKE-OPTIONS...]: configure and build everything in $ROOT/DIR.
build() {
  local dir="$ROOT/$1" flags=()
  shift
  mapfile -t flags < <(ci_flags "$@")
  say "configuring $dir"
  cmake -S "$ROOT" -B "$dir" "$@" "${flags[@]}"
  say "building with $JOBS jobs"
  cmake --build "$dir" -j"$JOBS"
}

run_tests() {
  ctest --test-dir "$ROOT/$1" --output-on-failure
}

# The concurrency tests: each entry is a test program of <build>/bin and the
# gtest filter of its tests that run threads against each other.
TSAN_TESTS=(
  "vexio_unit_tests:DisconnectPool.*:EventManager.*:Subscribers.*:LoginRegistryTest.*:DeviceLoginTest.*:SearchWorker.*"
  "trnetsdk_tests:SdkTest.*:EventsSdkTest.*:StatusSdk.*:NetSdkTest.SwitchingOff*:DevsimLink.*:DevsimSite.*:DevsimOutput.*:VideoLoops.*"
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
  # The suites before it reset devsim's fleet: the demo loads the sample
  # fleet again, as asked with --fleet (without it, it tours what devsim has).
  say "against vexio-devsim: vexio-probe --fleet conf/sim-fleet.json demo"
  "$dir/bin/vexio-probe" --fleet "$ROOT/conf/sim-fleet.json" demo out="$dir/devsim-demo-video" >"$dir/devsim-demo.log" 2>&1 ||
    { status=1; tail -n 40 "$dir/devsim-demo.log" >&2; }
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

# ffprobe and ffmpeg to check saved video (the build's own FFmpeg libraries
# are in PACKAGES).
VIDEO_PACKAGES=(
  ffmpeg
)

# check_video FILE EXPECTED: FILE as ffprobe and ffmpeg see it: EXPECTED is
# ffprobe's "codec,width,height,frame-rate"; the whole file decodes without an
# error, and its second frame extracted as FILE.png has the picture size.
check_video() {
  local file="$1" expected="$2" got size log="$1.decode.log"
  got="$(ffprobe -v error -select_streams v:0 -show_entries stream=codec_name,width,height,r_frame_rate \
    -of csv=p=0 "$file" 2>&1 | head -n 1)"
  if [[ "$got" != "$expected" ]]; then
    say "video: $file: ffprobe says '$got', expected '$expected'" >&2
    return 1
  fi
  if ! ffmpeg -nostdin -v error -i "$file" -f null - 2>"$log" || [[ -s "$log" ]]; then
    head -n 5 "$log" >&2
    say "video: $file: decoding reports errors" >&2
    return 1
  fi
  rm -f "$file.png"
  if ! ffmpeg -nostdin -v error -i "$file" -vf 'select=eq(n\,1)' -frames:v 1 "$file.png" 2>"$log"; then
    head -n 5 "$log" >&2
    say "video: $file: no frame could be extracted" >&2
    return 1
  fi
  size="$(ffprobe -v error -show_entries stream=width,height -of csv=p=0 "$file.png")"
  if [[ "$size" != "$(cut -d, -f2,3 <<<"$expected")" ]]; then
    say "video: $file.png is $size, not the stream's picture size" >&2
    return 1
  fi
  say "video: $(basename "$file"): $got, decodes without an error, a frame in $(basename "$file").png"
}

# run_video DIR: H.264 as a player sees it. In process: the demo's saved live
# stream and playback (which the demo checked itself with libavcodec) and a
# sub-stream saved by vexio-probe live; then live streams of a devsim fleet
# of two devices (25 and 15 frames per second) saved by vexio-probe.
run_video() {
  local dir="$ROOT/$1" control="${VEXIO_VIDEO_CONTROL:-127.0.0.1:39977}"
  local work="$dir/video" pid status=0 fleet log
  rm -rf "$work"
  mkdir -p "$work"
  say "video: the demo in process, its video in $work/demo"
  if ! "$dir/bin/vexio-probe" demo out="$work/demo" >"$work/demo.log" 2>&1; then
    tail -n 40 "$work/demo.log" >&2
    say "video: the demo failed" >&2
    status=1
  fi
  check_video "$work/demo/live-channel1.h264" "h264,640,360,25/1" || status=1
  check_video "$work/demo/playback-channel1.h264" "h264,640,360,25/1" || status=1
  if "$dir/bin/vexio-probe" --fleet "$ROOT/conf/sim-fleet.json" live 127.0.0.3 39000 admin demo-Nvr16-5528 14 seconds=2 stream=1 \
      out="$work/inprocess-sub-14.h264" >"$work/probe.log" 2>&1; then
    check_video "$work/inprocess-sub-14.h264" "h264,320,180,25/1" || status=1
  else
    tail -n 5 "$work/probe.log" >&2
    say "video: in-process live stream of channel 14 failed" >&2
    status=1
  fi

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
  local check address channel stream expected file
  for check in "${checks[@]}"; do
    read -r address channel stream expected <<<"$check"
    file="$work/devsim-${address}-${channel}-${stream}.h264"
    if ! TRSIM_DEVSIM="$control" "$dir/bin/vexio-probe" live "$address" 39077 viewer video-Pw1 "$channel" \
        seconds=2 stream="$stream" out="$file" >"$work/probe.log" 2>&1; then
      tail -n 5 "$work/probe.log" >&2
      say "video: devsim live $address channel $channel stream $stream failed" >&2
      status=1
      continue
    fi
    check_video "$file" "$expected" || status=1
  done
  kill -TERM "$pid"
  wait "$pid" || { say "vexio-devsim did not stop cleanly" >&2; status=1; }
  trap - EXIT
  if ((status == 0)); then
    say "video: every saved stream is H.264 that ffmpeg decodes; frames as PNG beside them in $work"
  fi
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

# run_survey_browser DIR: vexio-probe survey of the sample fleet into
# DIR/survey-browser, then the report opened in headless Chromium
# (scripts/survey_browser.py): every device row and snapshot picture, the
# table sorted and filtered, nothing fetched, a screenshot. Chromium is
# installed when missing (as root); where it cannot be had, this says so
# and the check is skipped.
run_survey_browser() {
  local dir="$ROOT/$1" work="$ROOT/$1/survey-browser" status=0
  if ! command -v chromium >/dev/null 2>&1 && [[ -z "${CHROMIUM:-}" ]]; then
    if [[ "$(id -u)" -eq 0 ]] && apt-get install -y --no-install-recommends chromium >/dev/null 2>&1; then
      say "installed Debian's chromium"
    elif [[ "$(id -u)" -eq 0 ]] && apt-get update >/dev/null 2>&1 &&
        apt-get install -y --no-install-recommends chromium >/dev/null 2>&1; then
      say "installed Debian's chromium"
    else
      say "survey-browser: Chromium is not installed and cannot be installed here: the report was NOT checked in a browser"
      return 0
    fi
  fi
  rm -rf "$work"
  mkdir -p "$work"
  say "survey of the sample fleet into $work"
  "$dir/bin/vexio-probe" --log-level 6 survey --out "$work/report" --sample-seconds 0.5 \
    >"$work/survey.log" 2>&1 || status=$?
  if ((status > 1)); then
    cat "$work/survey.log" >&2
    say "survey-browser: the survey failed" >&2
    return 1
  fi
  local devices pictures
  devices="$(/usr/bin/python3 -c 'import json,sys; print(len(json.load(open(sys.argv[1]))["devices"]))' \
    "$work/report/report.json")"
  pictures="$(find "$work/report/snapshots" -name '*.jpg' | wc -l)"
  say "opening the report in headless Chromium: $devices devices, $pictures pictures"
  status=0
  /usr/bin/python3 "$ROOT/scripts/survey_browser.py" "$work/report/report.html" --devices "$devices" \
    --pictures "$pictures" --screenshot "$work/report.png" || status=$?
  if ((status == 3)); then
    say "survey-browser: Chromium could not be run here: the report was NOT checked in a browser"
    return 0
  fi
  return "$status"
}

# Doxygen and Graphviz for the reference and the diagrams, cmark for the
# README's check.
DOCS_PACKAGES=(
  doxygen
  graphviz
  cmark
)

# The version set in the top CMakeLists.txt.
project_version() {
  sed -n 's/^project(vexio_plugin VERSION \([0-9.]*\).*/\1/p' "$ROOT/CMakeLists.txt"
}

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
  if ! (cd "$ROOT" && VEXIO_DOCS_OUT="$out" VEXIO_VERSION="$(project_version)" doxygen docs/Doxyfile) 2>"$log"; then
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

# check_readme: README.md rendered by a CommonMark renderer (cmark) holds
# every heading of its source, in order, and every image: an unclosed code
# fence or a broken block swallows what follows it. The source's headings
# are read without a Markdown parser (so that a stray fence cannot hide them
# from this side too): a line "# ..." to "###### ..." between blank lines.
check_readme() {
  local source="$ROOT/README.md" html want got
  html="$(cmark "$source")"
  want="$(awk 'NR > 1 && prev ~ /^#+ / && $0 == "" && before == "" { print prev }
               { before = prev; prev = $0 }
               END { if (prev ~ /^#+ / && before == "") print prev }' before= "$source" |
    sed -E 's/^(#+) +/\1 /; s/[`*]//g')"
  got="$(printf '%s\n' "$html" | sed -nE 's|^<h([1-6])>(.*)</h[1-6]>$|\1 \2|p' |
    awk '{ n = $1; $1 = ""; sub(/^ /, ""); printf "%s %s\n", substr("######", 1, n), $0 }' |
    sed -E 's/<[^>]+>//g; s/&amp;/\&/g; s/&lt;/</g; s/&gt;/>/g; s/&quot;/"/g')"
  if [[ -z "$want" || "$want" != "$got" ]]; then
    say "README.md does not render whole: headings of the source (<) and of cmark's HTML (>) differ:" >&2
    diff <(printf '%s\n' "$want") <(printf '%s\n' "$got") >&2 || true
    return 1
  fi
  local headings
  headings="$(printf '%s\n' "$want" | wc -l)"
  want="$(grep -oE '!\[[^]]*\]\([^) ]+' "$source" | sed -E 's/.*\(//' | sort || true)"
  got="$(printf '%s\n' "$html" | grep -oE '<img src="[^"]+"' | sed -E 's/<img src="//; s/"$//' | sort || true)"
  if [[ -z "$want" || "$want" != "$got" ]]; then
    say "README.md: the images of the source (${want//$'\n'/, }) and of cmark's HTML (${got//$'\n'/, }) differ" >&2
    return 1
  fi
  say "README.md renders whole: its $headings headings and $(printf '%s\n' "$want" | wc -l) images"
}

# What the package and SDK-root steps need: dpkg-shlibdeps, lintian, unzip.
PACKAGE_PACKAGES=(
  dpkg-dev
  lintian
  unzip
)

# run_sdk_root: the stand-in SDK of build/ installed as an SDK is delivered
# into build/sdk-drop, the plugin built against it in build-sdkroot; that
# tree's tests, then the host-door suite of build/ (which brings the control
# API through its own link to the stand-in) and the probe's demo on the new
# module.
run_sdk_root() {
  local drop="$ROOT/build/sdk-drop" tree="$ROOT/build-sdkroot" status=0
  rm -rf "$drop"
  say "installing the stand-in SDK as a delivered one into $drop"
  cmake --install "$ROOT/build" --component sdk-drop --prefix "$drop" >/dev/null
  if [[ -e "$drop/include/trsim.h" ]] || [[ ! -e "$drop/include/trnetsdk.h" ]] || find "$drop" -name '*.cpp' | grep -q .; then
    say "the SDK drop is not what an SDK delivers (trsim.h or sources in it, or no trnetsdk.h)" >&2
    return 1
  fi
  build build-sdkroot -DVEXIO_SDK_ROOT="$drop" -DVEXIO_SANITIZE= -DVEXIO_BUILD_BENCH=OFF \
    -DVEXIO_REFERENCE_DIR="$ROOT/build/docs/html"
  if [[ -d "$tree/sdk" ]] || [[ -e "$tree/bin/vexio-devsim" ]]; then
    say "build-sdkroot built the stand-in SDK or devsim" >&2
    return 1
  fi
  run_tests build-sdkroot || status=1
  say "the host-door suite of build/ on the module of build-sdkroot"
  VEXIO_MODULE="$tree/bin/vexio_plugin.so" VEXIO_SOURCE_DIR="$ROOT" "$ROOT/build/bin/vexio_host_tests" \
    --gtest_brief=1 || status=1
  say "the probe of build-sdkroot: its demo, the control API found at run time"
  "$tree/bin/vexio-probe" demo >"$tree/demo.log" 2>&1 || { status=1; tail -n 40 "$tree/demo.log" >&2; }
  "$tree/bin/vexio-probe" sdk-check "$drop/lib/libtrnetsdk.so" >"$tree/sdk-check.log" || {
    status=1
    cat "$tree/sdk-check.log" >&2
  }
  if ((status == 0)); then
    say "the plugin built against the delivered SDK passed: $(tail -n 1 "$tree/demo.log")"
  fi
  return "$status"
}

# make_packages TREE: the Debian packages of TREE and the Windows zip of
# build-win into build/packages/, the Debian ones checked with lintian.
make_packages() {
  local tree="$ROOT/$1" out="$ROOT/build/packages"
  rm -rf "$out" "$tree/packages"
  mkdir -p "$out"
  say "Debian packages of $tree"
  (cd "$tree" && cpack -G DEB >"$tree/cpack.log" 2>&1) || { tail -n 40 "$tree/cpack.log" >&2; return 1; }
  if [[ "$tree/packages" != "$out" ]]; then
    mv "$tree"/packages/*.deb "$out/"
  fi
  say "lintian"
  local lint=0
  lintian --fail-on error --suppress-tags no-manual-page "$out"/*.deb >"$tree/lintian.log" 2>&1 || lint=1
  grep -v 'root privileges' "$tree/lintian.log" | sed 's/^/  /' || true
  if ((lint != 0)); then
    say "lintian reports errors on the packages" >&2
    return 1
  fi
  say "the Windows zip"
  VEXIO_WIN_BUILD="$ROOT/build-win" bash "$ROOT/scripts/windows.sh" build >"$ROOT/build/windows-build.log" 2>&1 || {
    tail -n 40 "$ROOT/build/windows-build.log" >&2
    return 1
  }
  cmake "$ROOT/build-win" -DVEXIO_REFERENCE_DIR="$ROOT/build/docs/html" >/dev/null
  (cd "$ROOT/build-win" && rm -rf packages && cpack -G ZIP >"$ROOT/build-win/cpack.log" 2>&1) || {
    tail -n 40 "$ROOT/build-win/cpack.log" >&2
    return 1
  }
  mv "$ROOT"/build-win/packages/*.zip "$out/"
  say "packages in $out:"
  (cd "$out" && ls -1 | sed 's/^/  /')
}

# check_packages: the Debian packages unpacked into a scratch root, the
# installed probe's demo and sdk-check on the installed module, no build path
# and no run path but $ORIGIN in an installed file, the debug files apart,
# a host's build against the installed headers (CMake package config and
# pkg-config), and the zip against the list of what it holds.
check_packages() {
  local out="$ROOT/build/packages" scratch="$ROOT/build/packages-check" root file status=0
  root="$scratch/root"
  rm -rf "$scratch"
  mkdir -p "$root"
  for file in "$out"/*.deb; do dpkg -x "$file" "$root"; done
  local plugin_dir="$root/usr/lib/vexio/plugins/toria"
  say "the installed probe's demo against the installed module"
  "$root/usr/bin/vexio-probe" demo >"$scratch/demo.log" 2>&1 || { status=1; tail -n 40 "$scratch/demo.log" >&2; }
  grep -q "module  $root/usr/bin/../lib/vexio/plugins/toria/vexio_plugin.so" "$scratch/demo.log" || {
    say "the installed probe did not load the installed module" >&2
    status=1
  }
  "$root/usr/bin/vexio-probe" sdk-check "$plugin_dir/libtrnetsdk.so" >"$scratch/sdk-check.log" || {
    status=1
    cat "$scratch/sdk-check.log" >&2
  }
  if grep -rlF "$ROOT" "$root" >"$scratch/paths.log"; then
    say "build paths in installed files:" >&2
    sed 's/^/  /' "$scratch/paths.log" >&2
    status=1
  fi
  while IFS= read -r file; do
    if readelf -d "$file" 2>/dev/null | grep -E 'R(UN)?PATH' | grep -vq '\[\$ORIGIN\]'; then
      say "$file has a run path other than \$ORIGIN" >&2
      status=1
    fi
  done < <(find "$root/usr/bin" "$root/usr/lib/vexio" -type f)
  if readelf -S "$plugin_dir/vexio_plugin.so" | grep -q '\.debug_info' ||
      ! readelf -S "$plugin_dir/vexio_plugin.so" | grep -q '\.gnu_debuglink'; then
    say "the installed module is not stripped into a debug file" >&2
    status=1
  fi
  local id
  id="$(readelf -n "$plugin_dir/vexio_plugin.so" | sed -n 's/.*Build ID: \([0-9a-f]*\).*/\1/p')"
  if [[ ! -f "$root/usr/lib/debug/.build-id/${id:0:2}/${id:2}.debug" ]]; then
    say "no debug file for the installed module (build id $id)" >&2
    status=1
  fi
  say "a host's build against the installed headers"
  cmake -S "$ROOT/tests/install/consumer" -B "$scratch/consumer" -DCMAKE_PREFIX_PATH="$root/usr" \
    -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF >"$scratch/consumer.log" 2>&1 &&
    cmake --build "$scratch/consumer" >>"$scratch/consumer.log" 2>&1 &&
    "$scratch/consumer/vexio_consumer" || { status=1; tail -n 20 "$scratch/consumer.log" >&2; }
  # pkg-config: the headers' directory, relative to the .pc file.
  local cflags
  cflags="$(PKG_CONFIG_PATH="$root/usr/share/pkgconfig" PKG_CONFIG_LIBDIR= pkg-config --cflags vexio)" &&
    cc $cflags -fsyntax-only -x c "$ROOT/tests/install/consumer/consumer.c" \
      -DVEXIO_PLUGIN_DIR='""' -DVEXIO_EXPECTED_VERSION='""' || {
    say "pkg-config does not give the installed headers ($cflags)" >&2
    status=1
  }
  say "the Windows zip against what it must hold"
  local zip list missing extra
  zip="$(ls "$out"/*.zip)"
  list="$(unzip -Z1 "$zip" | sed 's|^[^/]*/||' | grep -v '/$' | sort)"
  missing="$(grep -v '^#' "$ROOT/tests/install/windows-zip.txt" | sort | comm -23 - <(printf '%s\n' "$list"))"
  extra="$(printf '%s\n' "$list" | grep -Ev '^doc/html/' | comm -13 <(grep -v '^#' "$ROOT/tests/install/windows-zip.txt" | sort) -)"
  if [[ -n "$missing" || -n "$extra" ]]; then
    say "$(basename "$zip"): missing: ${missing:-none}; not expected: ${extra:-none}" >&2
    status=1
  fi
  if ((status == 0)); then
    say "the packages install and run: $(tail -n 1 "$scratch/demo.log")"
  fi
  return "$status"
}

mode="${1:-}"
if [[ $# -gt 0 ]]; then
  shift
fi

case "$mode" in
  demo)
    ensure_packages "${PACKAGES[@]}"
    build build -DVEXIO_SANITIZE= -DVEXIO_SDK_ROOT=
    # The demo's video goes to build/demo-video unless out=DIR is given.
    video_out=("out=$ROOT/build/demo-video")
    for arg in "$@"; do
      if [[ "$arg" == out=* ]]; then
        video_out=()
      fi
    done
    "$ROOT/build/bin/vexio-probe" demo "${video_out[@]}" "$@"
    ;;
  test)
    ensure_packages "${PACKAGES[@]}"
    build build -DVEXIO_SANITIZE= -DVEXIO_SDK_ROOT=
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
    build build -DVEXIO_SANITIZE= -DVEXIO_SDK_ROOT=
    run_devsim_tests build
    ;;
  faults)
    ensure_packages "${PACKAGES[@]}"
    build build -DVEXIO_SANITIZE= -DVEXIO_SDK_ROOT=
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
    build build -DVEXIO_SANITIZE= -DVEXIO_SDK_ROOT=
    run_video build
    ;;
  survey-browser)
    ensure_packages "${PACKAGES[@]}"
    build build -DVEXIO_SANITIZE= -DVEXIO_SDK_ROOT=
    run_survey_browser build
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
    # The site survey of 1000 devices in one vexio-devsim, with and without
    # snapshots (VEXIO_SURVEY_BENCH_ARGS: e.g. "--devices=200 --runs=3").
    # shellcheck disable=SC2086
    /usr/bin/python3 "$ROOT/bench/survey_bench.py" --bin "$ROOT/build-bench/bin" ${VEXIO_SURVEY_BENCH_ARGS:-}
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
    # Arguments go to vexio_scale (--devices=N --seconds=S --alarms-per-second=R --devsims=N --no-streams).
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
    check_readme
    ;;
  sdk-root)
    ensure_packages "${PACKAGES[@]}"
    build build -DVEXIO_SANITIZE= -DVEXIO_SDK_ROOT=
    run_sdk_root
    ;;
  package)
    ensure_packages "${PACKAGES[@]}" "${PACKAGE_PACKAGES[@]}" "${DOCS_PACKAGES[@]}"
    build_docs
    if [[ -n "${VEXIO_SDK_ROOT:-}" ]]; then
      build build-sdkroot -DVEXIO_SDK_ROOT="$VEXIO_SDK_ROOT" -DVEXIO_SANITIZE= -DVEXIO_BUILD_BENCH=OFF \
        -DVEXIO_REFERENCE_DIR="$ROOT/build/docs/html"
      make_packages build-sdkroot
      # The plugin's package carries every library of the delivery.
      contents="$(dpkg-deb -c "$ROOT"/build/packages/vexio-plugin_*.deb)"
      for library in "$VEXIO_SDK_ROOT"/lib/*.so*; do
        grep -q "/plugins/toria/$(basename "$library")\( \|$\)" <<<"$contents" || {
          say "the plugin package lacks $(basename "$library") of the delivered SDK" >&2
          exit 1
        }
      done
    else
      build build -DVEXIO_SANITIZE= -DVEXIO_SDK_ROOT=
      make_packages build
      check_packages
    fi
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
