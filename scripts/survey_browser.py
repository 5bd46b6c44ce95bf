#!/usr/bin/python3
"""Open a survey report in headless Chromium as a person would, and check it.

    survey_browser.py REPORT.html [--devices N] [--pictures N] [--screenshot FILE]

Chromium (found on PATH, or CHROMIUM=path) is driven over its DevTools
protocol on a pipe, with a fresh profile and without network. The page is
loaded from its file; then the script counts the rows of the device table
and the snapshot pictures that loaded, sorts the table by a column and
filters it (timing both), checks that the page asked for nothing but its
own file and data: pictures, and saves a screenshot.

Exit status: 0 when every check held, 1 when one did not, 2 for bad usage,
3 when no Chromium can be run here (said plainly on standard error).
"""
import argparse
import base64
import json
import os
import pathlib
import shutil
import subprocess
import sys
import tempfile
import time


class Browser:
    """A headless Chromium with its DevTools protocol on fds 3 and 4."""

    def __init__(self, executable, profile):
        to_chrome_r, self._to_chrome = os.pipe()
        self._from_chrome, from_chrome_w = os.pipe()

        def plumbing():
            # Through descriptors above 4 first: either end may already be 3 or 4.
            a = os.dup(to_chrome_r) if to_chrome_r < 5 else to_chrome_r
            while a < 5:
                a = os.dup(a)
            b = os.dup(from_chrome_w)
            while b < 5:
                b = os.dup(b)
            os.dup2(a, 3)
            os.dup2(b, 4)

        flags = [
            "--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
            "--disable-background-networking", "--disable-component-update", "--disable-sync",
            "--disable-extensions", "--mute-audio", "--hide-scrollbars",
            "--user-data-dir=" + profile, "--remote-debugging-pipe", "about:blank",
        ]
        if hasattr(os, "geteuid") and os.geteuid() == 0:
            flags.insert(0, "--no-sandbox")  # Chromium refuses to start as root otherwise
        self._process = subprocess.Popen([executable] + flags, pass_fds=(3, 4, to_chrome_r, from_chrome_w),
                                         preexec_fn=plumbing, stdin=subprocess.DEVNULL,
                                         stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        os.close(to_chrome_r)
        os.close(from_chrome_w)
        self._buffer = b""
        self._next_id = 0
        self.events = []

    def _read_message(self, deadline):
        while b"\0" not in self._buffer:
            if time.monotonic() > deadline:
                raise TimeoutError("Chromium did not answer in time")
            chunk = os.read(self._from_chrome, 65536)
            if not chunk:
                self._process.wait(timeout=10)
                said = self._process.stderr.read().decode(errors="replace").strip().splitlines()[-3:]
                raise RuntimeError("Chromium ended (status %s): %s" % (self._process.returncode, " | ".join(said)))
            self._buffer += chunk
        message, self._buffer = self._buffer.split(b"\0", 1)
        return json.loads(message)

    def call(self, method, params=None, session=None, timeout=60):
        self._next_id += 1
        message = {"id": self._next_id, "method": method, "params": params or {}}
        if session:
            message["sessionId"] = session
        os.write(self._to_chrome, json.dumps(message).encode() + b"\0")
        deadline = time.monotonic() + timeout
        while True:
            answer = self._read_message(deadline)
            if answer.get("id") == self._next_id:
                if "error" in answer:
                    raise RuntimeError("%s: %s" % (method, answer["error"]))
                return answer.get("result", {})
            self.events.append(answer)

    def wait_event(self, method, timeout=60):
        deadline = time.monotonic() + timeout
        for i, event in enumerate(self.events):
            if event.get("method") == method:
                return self.events.pop(i)
        while True:
            event = self._read_message(deadline)
            if event.get("method") == method:
                return event
            self.events.append(event)

    def close(self):
        try:
            self.call("Browser.close", timeout=10)
        except Exception:
            pass
        try:
            self._process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self._process.kill()
            self._process.wait()
        os.close(self._to_chrome)
        os.close(self._from_chrome)


def find_chromium():
    named = os.environ.get("CHROMIUM")
    if named:
        return named if os.access(named, os.X_OK) else None
    for name in ("chromium", "chromium-browser", "google-chrome"):
        found = shutil.which(name)
        if found:
            return found
    return None


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("report", help="the report.html to open")
    parser.add_argument("--devices", type=int, help="device rows the table must have")
    parser.add_argument("--pictures", type=int, help="snapshot pictures that must load")
    parser.add_argument("--screenshot", help="PNG file for a screenshot of the page")
    parser.add_argument("--width", type=int, default=1280)
    parser.add_argument("--height", type=int, default=1600)
    args = parser.parse_args()
    report = pathlib.Path(args.report).resolve()
    if not report.is_file():
        print("survey_browser: no report at %s" % report, file=sys.stderr)
        return 2
    chromium = find_chromium()
    if chromium is None:
        print("survey_browser: no Chromium found (install Debian's chromium, or set CHROMIUM): "
              "the page was not checked in a browser", file=sys.stderr)
        return 3

    failures = []

    def check(ok, text):
        print("survey_browser: %s %s" % ("ok  " if ok else "FAIL", text))
        if not ok:
            failures.append(text)

    profile = tempfile.mkdtemp(prefix="survey-chromium-")
    browser = None
    try:
        browser = Browser(chromium, profile)
        target = browser.call("Target.createTarget", {"url": "about:blank"})["targetId"]
        session = browser.call("Target.attachToTarget", {"targetId": target, "flatten": True})["sessionId"]
        for domain in ("Page", "Network", "Runtime"):
            browser.call(domain + ".enable", session=session)
        browser.call("Emulation.setDeviceMetricsOverride",
                     {"width": args.width, "height": args.height, "deviceScaleFactor": 1, "mobile": False},
                     session=session)
        started = time.monotonic()
        browser.call("Page.navigate", {"url": report.as_uri()}, session=session)
        browser.wait_event("Page.loadEventFired", timeout=120)
        loaded = time.monotonic() - started

        def evaluate(expression):
            result = browser.call("Runtime.evaluate", {"expression": expression, "returnByValue": True,
                                                       "awaitPromise": True}, session=session)
            if "exceptionDetails" in result:
                raise RuntimeError("the page's script failed: %s" % result["exceptionDetails"])
            return result["result"].get("value")

        rows = evaluate("document.querySelectorAll('#devices tbody tr').length")
        sections = evaluate("document.querySelectorAll('article.device').length")
        pictures = evaluate("Array.from(document.querySelectorAll('figure img'))"
                            ".filter(i => i.complete && i.naturalWidth > 0).length")
        broken = evaluate("Array.from(document.querySelectorAll('figure img'))"
                          ".filter(i => !(i.complete && i.naturalWidth > 0)).length")
        print("survey_browser: loaded in %.2f s: %d device rows, %d device sections, %d pictures loaded, "
              "%d not" % (loaded, rows, sections, pictures, broken))
        if args.devices is not None:
            check(rows == args.devices and sections == args.devices,
                  "%d device rows and sections (expected %d)" % (rows, args.devices))
        if args.pictures is not None:
            check(pictures == args.pictures and broken == 0,
                  "%d snapshot pictures loaded (expected %d, %d did not)" % (pictures, args.pictures, broken))
        # Sort by the errors column, twice (both directions), then by the device.
        sort = evaluate("""(() => {
            const heads = Array.from(document.querySelectorAll('#devices thead th'));
            const errors = heads.findIndex(h => h.textContent === 'Errors');
            const t0 = performance.now();
            heads[errors].click();
            heads[errors].click();
            const t1 = performance.now();
            const values = Array.from(document.querySelectorAll('#devices tbody tr'))
                .map(r => parseFloat(r.cells[errors].textContent));
            const descending = values.every((v, i) => i === 0 || values[i - 1] >= v);
            const order = heads[errors].getAttribute('aria-sort');
            heads[0].click();
            return {ms: (t1 - t0) / 2, descending: descending, order: order};
        })()""")
        check(sort["descending"] and sort["order"] == "descending",
              "the table sorts by its errors column (%.1f ms a sort)" % sort["ms"])
        filtered = evaluate("""(() => {
            const box = document.getElementById('filter');
            const first = document.querySelector('#devices tbody tr td a').textContent;
            box.value = first;
            box.dispatchEvent(new Event('input'));
            return new Promise(done => setTimeout(() => {
                const shown = Array.from(document.querySelectorAll('#devices tbody tr'))
                    .filter(r => !r.classList.contains('hidden')).length;
                box.value = '';
                box.dispatchEvent(new Event('input'));
                setTimeout(() => done({shown: shown, first: first}), 200);
            }, 400));
        })()""")
        check(filtered["shown"] >= 1 and (rows <= 1 or filtered["shown"] < rows),
              "filtering by \"%s\" leaves %d of %d rows" % (filtered["first"], filtered["shown"], rows))
        requests = [e["params"]["request"]["url"] for e in browser.events
                    if e.get("method") == "Network.requestWillBeSent"]
        outside = [u for u in requests if not (u.startswith("file:") or u.startswith("data:"))]
        check(not outside, "the page asked for nothing outside its file%s"
              % ("" if not outside else ": " + ", ".join(outside[:5])))
        if args.screenshot:
            evaluate("window.scrollTo(0, 0)")
            shot = browser.call("Page.captureScreenshot", {"format": "png"}, session=session)
            pathlib.Path(args.screenshot).write_bytes(base64.b64decode(shot["data"]))
            print("survey_browser: screenshot in %s" % args.screenshot)
    except (RuntimeError, TimeoutError, OSError) as error:
        check(False, "Chromium: %s" % error)
    finally:
        if browser is not None:
            browser.close()
        shutil.rmtree(profile, ignore_errors=True)
    if failures:
        print("survey_browser: %d check(s) failed" % len(failures), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
