# Starting a vexio-devsim for a suite: sourced by run.sh and windows.sh,
# which define say().

# start_devsim DIR FLEET CONTROL LOG REFUSAL TEXT: start DIR/bin/vexio-devsim
# on FLEET with its control port at CONTROL and its output in LOG, and wait
# until it is ready; its process id is then in DEVSIM_PID (killed when the
# script ends, after which DEVSIM_ON_EXIT, if set, runs as well). A LOG line
# matching REFUSAL (grep pattern) stops it with TEXT.
DEVSIM_PID=
start_devsim() {
  local dir="$1" fleet="$2" control="$3" log="$4" refusal="$5" text="$6" waited=0
  # The log of an earlier run says "ready" too: gone before the wait reads it.
  rm -f "$log"
  "$dir/bin/vexio-devsim" --fleet "$fleet" --control "$control" >"$log" 2>&1 &
  DEVSIM_PID=$!
  # shellcheck disable=SC2064
  trap "kill $DEVSIM_PID 2>/dev/null || true; ${DEVSIM_ON_EXIT:-}" EXIT
  until grep -q 'ready$' "$log" 2>/dev/null; do
    if ! kill -0 "$DEVSIM_PID" 2>/dev/null || ((waited >= 100)); then
      cat "$log" >&2
      say "vexio-devsim did not come up" >&2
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
