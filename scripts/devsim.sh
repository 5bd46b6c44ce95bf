# Starting a vexio-devsim for a suite: sourced by run.sh and windows.sh,
# which define say().

# start_devsim DIR FLEET CONTROL LOG REFUSAL TEXT: start DIR/bin/vexio-devsim
# on FLEET with its control port at CONTROL and its output in LOG, and wait
# for its ready line on CONTROL (exactly that line: a devsim that could not
# have its control port says so and ends, and its words are shown); its
# process id is then in DEVSIM_PID (killed when the script ends, after which
# DEVSIM_ON_EXIT, if set, runs as well). A LOG line matching REFUSAL (grep
# pattern) stops it with TEXT.
DEVSIM_PID=
start_devsim() {
  local dir="$1" fleet="$2" control="$3" log="$4" refusal="$5" text="$6" waited=0
  # The log of an earlier run says "ready" too: gone before the wait reads it.
  rm -f "$log"
  local ready="^vexio-devsim: control on ${control//./\\.}, [0-9]+ device port\\(s\\); ready\$"
  "$dir/bin/vexio-devsim" --fleet "$fleet" --control "$control" >"$log" 2>&1 &
  DEVSIM_PID=$!
  # shellcheck disable=SC2064
  trap "kill $DEVSIM_PID 2>/dev/null || true; ${DEVSIM_ON_EXIT:-}" EXIT
  until grep -Eq "$ready" "$log" 2>/dev/null; do
    if ! kill -0 "$DEVSIM_PID" 2>/dev/null; then
      cat "$log" >&2
      say "vexio-devsim ended before it was ready on $control (its words above)" >&2
      return 1
    fi
    if ((waited >= 100)); then
      kill "$DEVSIM_PID" 2>/dev/null || true
      cat "$log" >&2
      say "vexio-devsim did not say it was ready on $control within 10 s" >&2
      return 1
    fi
    sleep 0.1
    waited=$((waited + 1))
  done
  if grep -q "$refusal" "$log"; then
    cat "$log" >&2
    kill "$DEVSIM_PID" 2>/dev/null || true
    say "$text" >&2
    return 1
  fi
}
