"""Waiting for a vexio-devsim that a Python program started: its exact ready
line, as scripts/devsim.sh and tools/devsim/devsim_launch.h wait for it
(other lines follow it, "pictures ready" among them)."""

import re
import time


def ready_line(control):
    """The pattern of devsim's ready line for its control port ADDRESS:PORT."""
    return re.compile(r"^vexio-devsim: control on " + re.escape(control) + r", \d+ device port\(s\); ready$", re.M)


def wait_ready(log, control, process, seconds):
    """Read the log file object `log` (devsim's output) until the ready line
    for `control` is there: True; False when `process` ended or the time ran
    out. The second value is what devsim said."""
    pattern = ready_line(control)
    deadline = time.monotonic() + seconds
    while True:
        log.seek(0)
        said = log.read()
        if pattern.search(said):
            return True, said
        if process.poll() is not None or time.monotonic() > deadline:
            return False, said
        time.sleep(0.1)
