#!/usr/bin/env bash
# vexio-probe as a script uses it, through the shell: usage errors, data a
# tool can read (xmllint, python3's JSON parser), checked file writes, and
# two runs against one vexio-devsim that keep each other's changes.
#
#   probe_cli.sh BIN-DIR SOURCE-DIR VERSION
#
# BIN-DIR holds vexio-probe, the module and vexio-devsim. The devsim runs on
# a fleet of its own (tests/probe/cli-fleet.json, 127.0.19.x) and is
# stopped at the end.
set -u

BIN="$1"
SRC="$2"
VERSION="$3"
PROBE="$BIN/vexio-probe"
FLEET="$SRC/tests/probe/cli-fleet.json"
CONTROL="${VEXIO_CLI_CONTROL:-127.0.19.1:39919}"
WORK="$(mktemp -d)"
NVR=(127.0.19.1 39019 admin cli-Nvr-4711)
CAM=(127.0.19.2 39019 admin cli-Cam-0815)
passed=0
failed=0
DEVSIM_PID=

finish() {
  if [[ -n "$DEVSIM_PID" ]]; then
    kill -TERM "$DEVSIM_PID" 2>/dev/null
    wait "$DEVSIM_PID" 2>/dev/null
  fi
  rm -rf "$WORK"
}
trap finish EXIT

ok() { passed=$((passed + 1)); }
fail() {
  failed=$((failed + 1))
  echo "FAIL: $*" >&2
  if [[ -s "$WORK/err" ]]; then sed 's/^/  stderr: /' "$WORK/err" | head -n 8 >&2; fi
}

# run ARGS...: the probe with its output in $WORK/out and $WORK/err; $rc its exit.
run() {
  "$PROBE" "$@" >"$WORK/out" 2>"$WORK/err"
  rc=$?
}

# json EXPRESSION: EXPRESSION over the document `d` of $WORK/out holds.
json() {
  /usr/bin/python3 -c '
import json, sys
d = json.load(open(sys.argv[1]))
sys.exit(0 if eval(sys.argv[2]) else 1)' "$WORK/out" "$1" 2>>"$WORK/err"
}

# ---- usage errors: exit 2, the argument named, nothing on stdout --------------
# The module path names nothing: a run that went past its arguments would
# load the module (exit 1, "cannot load"), so exit 2 shows that no login and
# no SDK call happened.
T="${NVR[*]}"
usage_cases=(
  "size=|snapshot $T 1 $WORK/x.jpg size=-1"
  "pause=|playback $T 1 2026-03-01T08:00:00 2026-03-01T09:00:00 pause=-1"
  "1/16, 1/8|playback $T 1 2026-03-01T08:00:00 2026-03-01T09:00:00 speed=3"
  "FROM must be before TO|playback $T 1 2026-03-01T09:00:00 2026-03-01T08:00:00"
  "FROM must not be after TO|records $T 1 2026-03-01T09:00:00 2026-03-01T08:00:00"
  "FROM takes a time|records $T 1 2026-03-01T25:00:00 2026-03-01T08:00:00"
  "FROM takes a time|records $T 1 2026-03-01T00:00:00xyz 2026-03-01T08:00:00"
  "type=|records $T 1 2026-03-01T08:00:00 2026-03-01T09:00:00 type=3"
  "KIND takes 1 (regular), 2 (motion), 4 (alarm) or 5|record-schedule $T set 1 mon=08:00-12:00/3"
  "mon=|record-schedule $T set 1 mon=25:00-26:00"
  "or off to clear the whole week|record-schedule $T set 1"
  "startTime and endTime|schedule $T set 1 motion [{\"dayOfWeek\":1,\"startTime\":\"25:00:00\",\"endTime\":\"26:00:00\"}]"
  "wBrightness takes a number from 0 to 250|config $T set 17 1 wBrightness=300"
  "has no field 'wNope'|config $T set 17 1 wNope=1"
  "seconds= is given twice|live $T 1 seconds=1 seconds=2"
  "unknown option 'colour=red'|live $T 1 colour=red"
  "stream=|live $T 1 stream=7"
  "DIRECTION takes up, down|ptz $T move 1 sideways 2"
  "ptz preset takes 8 arguments, 7 given|ptz $T preset set 1"
  "the action takes get or set, not 'bogus'|ptz $T route bogus 1 1"
  "ZOOM takes|ptz $T pos 1 10 20 -1"
  "TIME takes a time|time $T set 25:00"
  "info takes 4 arguments, 5 given|info $T extra"
  "PORT takes a number from 1 to 65535|info 127.0.19.1 0 admin x"
  "unknown option '--shorty'|status $T --shorty"
  "STATE takes on or off|alarm-out $T 1 maybe"
  "REQUEST takes a JSON text|method $T {not-json"
  "--log-level takes a level from 1 to 6|--log-level 9 info $T"
  "the option --fleet is given twice|--fleet a --fleet b info $T"
  "unknown subcommand 'bogus'|bogus"
)
for entry in "${usage_cases[@]}"; do
  want="${entry%%|*}"
  read -r -a argv <<<"${entry#*|}"
  TRSIM_DEVSIM=127.0.19.1:1 run --module "$WORK/no-such-module" "${argv[@]}"
  if [[ $rc -eq 2 && ! -s "$WORK/out" ]] && grep -qF -- "$want" "$WORK/err" && ! grep -q 'trsim\|cannot load' "$WORK/err"; then
    ok
  else
    fail "usage error: ${entry#*|}: exit $rc, expected 2 with '$want'"
  fi
done
# The same arguments, right, go on to load the module.
run --module "$WORK/no-such-module" info "${NVR[@]}"
if [[ $rc -eq 1 ]] && grep -q 'cannot load the plugin module' "$WORK/err"; then ok; else fail "a right command reaches the module"; fi

# ---- help and version -----------------------------------------------------------
help_ok=1
for sub in "" demo info live records playback snapshot events alarm-out status search ptz method time ntp name \
    config schedule record-schedule; do
  if ! "$PROBE" $sub --help >"$WORK/out" 2>"$WORK/err" || [[ ! -s "$WORK/out" ]] ||
      awk 'length > 80 { bad = 1 } END { exit !bad }' "$WORK/out"; then
    help_ok=0
    fail "help of '${sub:-vexio-probe}' fits 80 columns"
  fi
done
((help_ok)) && ok
run playback --help
if grep -q '1/16, 1/8, 1/4, 1/2, 1, 2, 4, 8 or 16' "$WORK/out"; then ok; else fail "playback's help names the speeds"; fi
run --help
if grep -q 'gone when it ends' "$WORK/out" && grep -q 'bit 31' "$WORK/out"; then ok; else fail "the help says what an in-process run keeps and how codes print"; fi
run --version
if [[ $rc -eq 0 && "$(cat "$WORK/out")" == "vexio-probe $VERSION" ]]; then ok; else fail "--version prints $VERSION"; fi
if [[ "$("$BIN/vexio-devsim" --version)" == "vexio-devsim $VERSION" ]]; then ok; else fail "vexio-devsim --version"; fi

# ---- in process: no fleet unless asked ------------------------------------------------
run info "${NVR[@]}"
if [[ $rc -eq 1 ]] && grep -q 'no fleet was loaded' "$WORK/err"; then ok; else fail "in process without --fleet there is no device"; fi
run --fleet "$FLEET" --json info "${NVR[@]}"
if [[ $rc -eq 0 ]] && json 'd["facts"]["serial"] == "CLI-NVR-0001" and d["information"]["channels"][1]["name"] == "Yard"'; then
  ok
else
  fail "info --json with --fleet in process"
fi

# ---- a devsim of our own ------------------------------------------------------------
"$BIN/vexio-devsim" --fleet "$FLEET" --control "$CONTROL" >"$WORK/devsim.log" 2>&1 &
DEVSIM_PID=$!
for _ in $(seq 100); do
  grep -q 'ready$' "$WORK/devsim.log" && break
  sleep 0.1
done
if ! grep -q 'ready$' "$WORK/devsim.log" || grep -q 'cannot listen' "$WORK/devsim.log"; then
  cat "$WORK/devsim.log" >&2
  echo "vexio-devsim did not come up on $CONTROL" >&2
  exit 1
fi
export TRSIM_DEVSIM="$CONTROL"

# Data a tool reads: XML and JSON straight from standard output.
run status "${NVR[@]}"
if [[ $rc -eq 0 ]] && xmllint --noout - <"$WORK/out" 2>>"$WORK/err"; then ok; else fail "status | xmllint"; fi
run status "${NVR[@]}" --short --json
if [[ $rc -eq 0 ]] && json 'd["address"] == "127.0.19.1" and d["WorkStatus"]["DeviceStatusInfo"]["Online"] == "1" and len(d["WorkStatus"]["CameraStatusInfo"]["Camera"]) == 4'; then
  ok
else
  fail "status --short --json"
fi
run search 2.5
if [[ $rc -eq 0 ]] && xmllint --noout - <"$WORK/out" 2>>"$WORK/err" && grep -q '127.0.19.2' "$WORK/out"; then
  ok
else
  fail "search | xmllint"
fi
run search 2.5 --json
if [[ $rc -eq 0 ]] && json 'sorted(x["address"] for x in d["devices"]) == ["127.0.19.1", "127.0.19.2"] and d["devices"][0]["port"] == 39019'; then
  ok
else
  fail "search --json"
fi
run method "${CAM[@]}" '{"method": "GetPtzPos", "channel": 1, "params": {}}'
if [[ $rc -eq 0 ]] && /usr/bin/python3 -m json.tool <"$WORK/out" >/dev/null; then ok; else fail "method | json.tool"; fi
run config "${NVR[@]}" get 18 2
if [[ $rc -eq 0 ]] && json 'd["szChannelName"] == "Yard"'; then ok; else fail "config get | JSON"; fi
run config list --json
if [[ $rc -eq 0 ]] && json 'any(r["command"] == 13 and r["kind"] == "write" for r in d)'; then ok; else fail "config list --json"; fi

# The --json forms: one document each (events: one object per line).
now="$(date '+%Y-%m-%d %H:%M:%S')"
hour_ago="$(date -d '-1 hour' '+%Y-%m-%d %H:00:00')"
span_end="$(date -d '-1 hour' '+%Y-%m-%d %H:00:02')"
json_cases=(
  'd["time"][4] == "-" and d["time"][10] == "T"|time NVR'
  'isinstance(d["ntp"]["enabled"], bool)|ntp NVR'
  'd["channel"] == 1 and len(d["files"]) >= 1 and d["files"][0]["start"][10] == "T"|records NVR 1 HOUR NOW'
  'd["output"] == 1 and d["state"] in ("on", "off")|alarm-out NVR 1'
  'd["position"]["zoomPos"] == 1|ptz CAM pos 1'
  'len(d["week"]) == 7 and d["week"][0]["day"] == "mon"|record-schedule NVR get 1'
  '"TimeBlockList" in d|schedule NVR get 1 motion'
  'd["packets"] > 0 and d["lost"] == 0|live NVR 2 seconds=1'
  'd["ended"] is True and d["speed"] == 4 and d["packets"] > 0|playback NVR 1 HOUR END speed=4'
  'd["bytes"] > 0|snapshot NVR 1 SNAP'
)
for entry in "${json_cases[@]}"; do
  check="${entry%%|*}"
  read -r -a words <<<"${entry#*|}"
  argv=()
  for w in "${words[@]}"; do
    case "$w" in
      NVR) argv+=("${NVR[@]}") ;;
      CAM) argv+=("${CAM[@]}") ;;
      HOUR) argv+=("$hour_ago") ;;
      END) argv+=("$span_end") ;;
      NOW) argv+=("$now") ;;
      SNAP) argv+=("$WORK/snap.jpg") ;;
      *) argv+=("$w") ;;
    esac
  done
  run --json "${argv[@]}"
  if [[ $rc -eq 0 ]] && json "$check"; then ok; else fail "--json ${entry#*|}: exit $rc"; fi
done
run events "${NVR[@]}" 1 --json
if [[ $rc -eq 0 ]] && /usr/bin/python3 -c '
import json, sys
lines = [json.loads(l) for l in open(sys.argv[1])]
kinds = [l["kind"] for l in lines]
sys.exit(0 if kinds.count("connection") == 2 and all(l["time"][10] == "T" for l in lines) else 1)' "$WORK/out"; then
  ok
else
  fail "events --json: one object per line"
fi

# Decimals as people write them, result codes in one form.
run --json -- ptz "${CAM[@]}" pos 1 20.1 -10 4
if [[ $rc -eq 0 ]] && grep -q '"panPos" : 20.1,' "$WORK/out" && grep -q '"tiltPos" : -10,' "$WORK/out"; then
  ok
else
  fail "ptz pos prints 20.1 and -10"
fi
if grep -q 'SetPtzPos pan 20.1 tilt -10 zoom 4 -> 0x00000000 (success)' "$WORK/err"; then ok; else fail "a result code in hexadecimal with its meaning"; fi

# Every file write and close is checked.
for cmd in "live ${NVR[*]} 1 seconds=1 out=/dev/full" "snapshot ${NVR[*]} 1 /dev/full" \
    "playback ${NVR[*]} 1 X speed=4 raw=/dev/full"; do
  read -r -a argv <<<"$cmd"
  if [[ "${argv[0]}" == playback ]]; then argv=("${argv[@]:0:6}" "$hour_ago" "$span_end" "${argv[@]:7}"); fi
  run "${argv[@]}"
  if [[ $rc -eq 1 ]] && grep -q 'cannot write /dev/full: No space left on device' "$WORK/err"; then
    ok
  else
    fail "${argv[0]} to /dev/full: exit $rc"
  fi
done
"$PROBE" status "${NVR[@]}" >/dev/full 2>"$WORK/err"
if [[ $? -eq 1 ]] && grep -q 'cannot write standard output' "$WORK/err"; then ok; else fail "status >/dev/full exits 1"; fi

# A write reads back what the device stored and says when it was cut.
run --json name "${NVR[@]}" device "Probe recorder of the yard"
if [[ $rc -eq 0 ]] && json 'd["stored"]["name"] == "Probe recorder " and d["differences"][0]["cut"] is True' &&
    grep -q 'kept 15 of the 26 bytes' "$WORK/err"; then
  ok
else
  fail "name: a name cut to its field is said so"
fi
run --json config "${CAM[@]}" set 17 1 wBrightness=200
if [[ $rc -eq 0 ]] && json 'd["asked"]["wBrightness"] == 200 and "wBrightness" in d["stored"] and d["channel"] == 1'; then
  ok
else
  fail "config set prints the record read back"
fi

# Two probe runs against one devsim keep each other's changes, and no run
# loaded a fleet into it.
run name "${NVR[@]}" channel 3 "Loading bay"
run config "${NVR[@]}" get 18 3
if [[ $rc -eq 0 ]] && json 'd["szChannelName"] == "Loading bay"'; then ok; else fail "a later run reads the earlier run's name"; fi
run alarm-out "${NVR[@]}" 2 on
run --json alarm-out "${NVR[@]}" 2
if [[ $rc -eq 0 ]] && json 'd["state"] == "on"'; then ok; else fail "a later run reads the earlier run's alarm output"; fi
if ! grep -q 'through the control port' "$WORK/devsim.log"; then ok; else fail "no run without --fleet touched devsim's fleet"; fi
# --fleet adds the devices and devsim says so.
run --fleet "$FLEET" info "${CAM[@]}"
sleep 0.2
if [[ $rc -eq 0 ]] && grep -q 'fleet: 2 device(s) added through the control port, 2 of them replacing' "$WORK/devsim.log"; then
  ok
else
  fail "--fleet against devsim is reported by devsim"
fi

echo "probe_cli: $passed passed, $failed failed"
((failed == 0))
