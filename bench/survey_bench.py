#!/usr/bin/python3
"""The site survey of a large fleet in one vexio-devsim, with its figures.

    survey_bench.py --bin DIR [--devices N] [--channels N] [--jobs N] [--sample-seconds S] [--runs N]

Brings up N devices (default 1000) in one vexio-devsim, then runs
`vexio-probe survey` over all of them through the plugin, with snapshots and
without, each --runs times, and prints for each run the probe's wall time,
CPU time (user + system) and peak resident memory, devsim's CPU time over
the run, and the report's size.
"""
import argparse
import json
import os
import pathlib
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "scripts"))
import devsim_ready  # noqa: E402

CONTROL = "127.0.0.1:39931"
PORT = 39131
CLOCK_TICKS = os.sysconf("SC_CLK_TCK")


def address(i):
    return "127.0.%d.%d" % (40 + i // 250, 1 + i % 250)


def devsim_cpu(pid):
    fields = pathlib.Path("/proc/%d/stat" % pid).read_text().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / CLOCK_TICKS


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--bin", required=True, help="the build's bin directory (vexio-probe, vexio-devsim)")
    parser.add_argument("--devices", type=int, default=1000)
    parser.add_argument("--channels", type=int, default=2)
    parser.add_argument("--jobs", type=int, default=0, help="survey workers (default: the probe's, the cores)")
    parser.add_argument("--sample-seconds", default="1")
    parser.add_argument("--runs", type=int, default=1)
    args = parser.parse_args()
    binary = pathlib.Path(args.bin)
    work = pathlib.Path(tempfile.mkdtemp(prefix="survey-bench-"))
    fleet = {"devices": [{"address": address(i), "port": PORT, "model": "TR-NVR5208", "channels": args.channels,
                          "serial": "BENCH%05d" % i, "name": "Bench %d" % i, "disks": 1,
                          "users": [{"name": "admin", "password": "bench-Pw-1"}]} for i in range(args.devices)]}
    (work / "fleet.json").write_text(json.dumps(fleet))
    devices = {"devices": [{"address": address(i), "port": PORT, "user": "admin", "passwordEnv": "BENCH_PW"}
                           for i in range(args.devices)]}
    (work / "devices.json").write_text(json.dumps(devices))
    log = open(work / "devsim.log", "w+")
    devsim = subprocess.Popen([str(binary / "vexio-devsim"), "--fleet", str(work / "fleet.json"), "--control",
                               CONTROL], stdout=log, stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL)
    try:
        up, said = devsim_ready.wait_ready(log, CONTROL, devsim, 120)
        if not up:
            print(said[-2000:], file=sys.stderr)
            print("survey_bench: vexio-devsim did not come up", file=sys.stderr)
            return 1
        print("survey bench: %d devices of %d channels in one vexio-devsim, live samples of %s s per stream, "
              "%d run(s) each" % (args.devices, args.channels, args.sample_seconds, args.runs))
        print("%-16s %4s %9s %9s %10s %11s %10s %8s" % ("run", "#", "wall s", "CPU s", "peak MiB", "devsim CPU s",
                                                         "report MiB", "exit"))
        environment = dict(os.environ, BENCH_PW="bench-Pw-1", TRSIM_DEVSIM=CONTROL)
        reports = []
        for label, extra in (("with snapshots", []), ("without snapshots", ["--no-snapshots"])):
            for run in range(args.runs):
                out = work / ("report-%s-%d" % ("pictures" if not extra else "plain", run))
                reports.append(out)
                command = [str(binary / "vexio-probe"), "--log-level", "6", "survey", str(work / "devices.json"),
                           "--out", str(out), "--overwrite", "--sample-seconds", args.sample_seconds] + extra
                if args.jobs:
                    command += ["--jobs", str(args.jobs)]
                before = devsim_cpu(devsim.pid)
                started = time.monotonic()
                probe = subprocess.Popen(command, env=environment, stdin=subprocess.DEVNULL,
                                         stdout=subprocess.DEVNULL, stderr=open(work / "probe.log", "w"))
                _, status, usage = os.wait4(probe.pid, 0)
                wall = time.monotonic() - started
                size = sum(f.stat().st_size for f in out.rglob("*") if f.is_file())
                print("%-16s %4d %9.1f %9.1f %10.1f %11.1f %10.1f %8d" % (
                    label, run + 1, wall, usage.ru_utime + usage.ru_stime, usage.ru_maxrss / 1024.0,
                    devsim_cpu(devsim.pid) - before, size / 1048576.0, os.waitstatus_to_exitcode(status)))
                sys.stdout.flush()
        report = json.loads((reports[-1] / "report.json").read_text())
        print("figures: the vexio-probe process alone (wall time from its start to its end, CPU time and peak "
              "resident set from wait4); devsim CPU is vexio-devsim's over the same run; %d of %d devices "
              "answered in the last run, with %d jobs" % (report["summary"]["answering"],
                                                         report["summary"]["devices"], report["survey"]["jobs"]))
    finally:
        devsim.terminate()
        devsim.wait(timeout=60)
    # The largest page in a browser: loaded, every picture shown, sorted.
    page = reports[0] / "report.html"
    browser = pathlib.Path(__file__).resolve().parent.parent / "scripts" / "survey_browser.py"
    pictures = len(list((reports[0] / "snapshots").glob("*.jpg")))
    print("the report of %d devices with %d pictures (%.1f MiB) in headless Chromium:"
          % (args.devices, pictures, page.stat().st_size / 1048576.0))
    sys.stdout.flush()
    checked = subprocess.run([sys.executable, str(browser), str(page), "--devices", str(args.devices),
                              "--pictures", str(pictures)])
    if checked.returncode == 3:
        print("  (no Chromium here: the page was not opened)")
    print("reports kept in %s" % work)
    return 0 if checked.returncode in (0, 3) else 1


if __name__ == "__main__":
    sys.exit(main())
