#!/usr/bin/python3
"""vexio-probe survey as people run it: through the shell, its report read by
the tools they would read it with (a JSON Schema validator, an HTML parser).

    survey_test.py --probe PATH [--devsim PATH]

The fleet of survey_fleet.json (beside this file) is surveyed in process,
and, with --devsim, served by a vexio-devsim process over TCP. Each survey
must find exactly the expected findings. Needs Debian's python3-jsonschema
and python3-html5lib (run with /usr/bin/python3).
"""
import argparse
import base64
import json
import os
import pathlib
import subprocess
import sys
import tempfile
import time
import unittest

import html5lib
import jsonschema

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[2] / "scripts"))
import devsim_ready  # noqa: E402

HERE = pathlib.Path(__file__).resolve().parent
FLEET = HERE / "survey_fleet.json"
PORT = 39121
CONTROL = "127.0.0.1:39921"
PROBE = None
DEVSIM = None

PASSWORDS = {
    "SURVEY_PW_1": "survey-Lobby-1", "SURVEY_PW_3": "survey-Store-3", "SURVEY_PW_4": "survey-Yard-4",
    "SURVEY_PW_5": "survey-Office-5", "SURVEY_PW_WRONG": "not-the-password", "SURVEY_PW_8": "survey-Basement-8",
}

# address -> password source for the devices file
DEVICES = [
    ("127.0.21.1", {"passwordEnv": "SURVEY_PW_1"}),
    ("127.0.21.2", {"password": "survey-Stairs-2"}),
    ("127.0.21.3", {"passwordEnv": "SURVEY_PW_3"}),
    ("127.0.21.4", {"passwordEnv": "SURVEY_PW_4"}),
    ("127.0.21.5", {"passwordEnv": "SURVEY_PW_5"}),
    ("127.0.21.6", {"passwordEnv": "SURVEY_PW_WRONG"}),   # refuses the password
    ("127.0.21.7", {"passwordEnv": "SURVEY_PW_5"}),       # no such device: does not answer
    ("127.0.21.8", {"passwordEnv": "SURVEY_PW_8"}),
]

# (address, kind, channel or None): every finding the survey must make, and no other.
EXPECTED = {
    ("127.0.21.1", "mixed-versions", None), ("127.0.21.2", "mixed-versions", None),
    ("127.0.21.3", "disk-error", None), ("127.0.21.3", "disk-nearly-full", None),
    ("127.0.21.4", "video-loss", 2),
    ("127.0.21.5", "clock-drift", None),
    ("127.0.21.6", "login-refused", None),
    ("127.0.21.7", "no-answer", None),
    ("127.0.21.8", "disk-unformatted", None), ("127.0.21.8", "no-schedule", 1), ("127.0.21.8", "not-recording", 2),
    ("127.0.21.8", "shipped-name", None), ("127.0.21.8", "snapshot-failed", 1),
}
# Texts that tell which disk: the disk in error, the full disk and the nearly full SD card.
EXPECTED_DISK_TEXTS = {"disk 1 is in error", "disk 2 is nearly full", "SD card 1 is nearly full"}
SEVERITY = {"no-answer": "error", "login-refused": "error", "disk-error": "error", "video-loss": "error",
            "not-recording": "error", "disk-unformatted": "warning", "disk-nearly-full": "warning",
            "no-schedule": "warning", "clock-drift": "warning", "mixed-versions": "warning",
            "snapshot-failed": "warning", "shipped-name": "note"}


def write_devices(directory, entries, mode=0o600):
    path = pathlib.Path(directory) / "devices.json"
    path.write_text(json.dumps({"devices": entries}, indent=1))
    os.chmod(path, mode)
    return path


def devices_file(directory):
    return write_devices(directory, [dict({"address": a, "port": PORT, "user": "admin"}, **p) for a, p in DEVICES])


def run_probe(args, env=None, stdin=subprocess.DEVNULL):
    environment = dict(os.environ, **PASSWORDS)
    environment.pop("TRSIM_DEVSIM", None)
    environment.update(env or {})
    return subprocess.run([PROBE, "--log-level", "6"] + args, stdin=stdin, capture_output=True, text=True,
                          env=environment, timeout=120)


class Report:
    """A survey's output directory, read as a tool and a browser would."""

    def __init__(self, directory):
        self.dir = pathlib.Path(directory)
        self.json = json.loads((self.dir / "report.json").read_text())
        self.schema = json.loads((self.dir / "report.schema.json").read_text())
        with open(self.dir / "report.html", "rb") as page:
            self.html = html5lib.parse(page, namespaceHTMLElements=False)


class SurveyChecks:
    """The checks of one survey of the test fleet; a subclass runs it."""

    report = None
    result = None

    def test_exit_code_and_progress(self):
        self.assertEqual(self.result.returncode, 1, self.result.stderr[-2000:])
        lines = [l for l in self.result.stderr.splitlines() if l.startswith("survey: [")]
        self.assertEqual(len(lines), len(DEVICES), self.result.stderr[-2000:])
        summary = json.loads(self.result.stdout)["summary"]
        self.assertEqual((summary["devices"], summary["answering"]), (8, 6))

    def test_report_follows_its_schema(self):
        jsonschema.Draft202012Validator.check_schema(self.report.schema)
        jsonschema.Draft202012Validator(self.report.schema).validate(self.report.json)

    def test_every_expected_finding_and_no_other(self):
        found = set()
        for d in self.report.json["devices"]:
            for f in d["findings"]:
                found.add((d["address"], f["kind"], f.get("channel")))
                self.assertEqual(f["severity"], SEVERITY[f["kind"]], f)
        self.assertEqual(found, EXPECTED)
        disks = {f["text"] for d in self.report.json["devices"] for f in d["findings"] if f["kind"].startswith("disk-")}
        for text in EXPECTED_DISK_TEXTS:
            self.assertTrue(any(t.startswith(text) for t in disks), (text, disks))
        worst = {d["address"]: d["worst"] for d in self.report.json["devices"]}
        self.assertEqual(worst["127.0.21.1"], "warning")
        self.assertEqual(worst["127.0.21.8"], "error")

    def test_facts_read_through_the_plugin(self):
        devices = {d["address"]: d for d in self.report.json["devices"]}
        lobby = devices["127.0.21.1"]
        self.assertEqual(lobby["facts"]["model"], "TR-NVR5208")
        self.assertEqual(lobby["name"], "Lobby NVR")
        self.assertEqual(lobby["channels"][0]["name"], "Lobby")
        self.assertTrue(lobby["ntp"]["enabled"])
        self.assertTrue(560 <= lobby["clock"]["offsetSeconds"] <= 640, lobby["clock"])
        self.assertEqual(lobby["status"]["disks"][0]["state"], "idle")
        self.assertEqual(devices["127.0.21.2"]["versions"]["software"], "V6.2 build 261120")
        self.assertEqual(devices["127.0.21.3"]["status"]["disks"][0]["state"], "error")
        self.assertEqual(devices["127.0.21.6"]["login"]["result"], "0x8190003F")
        self.assertTrue(devices["127.0.21.6"]["login"]["refused"])
        self.assertEqual(devices["127.0.21.7"]["login"]["result"], "0x8190004A")
        main = lobby["channels"][0]["streams"]["main"]
        self.assertGreater(main["frameRate"], 10)
        self.assertGreater(main["bitRateKbps"], 100)
        text = json.dumps(self.report.json)
        for password in list(PASSWORDS.values()) + ["survey-Stairs-2"]:
            self.assertNotIn(password, text)
            self.assertNotIn(password, (self.report.dir / "report.html").read_text())

    def test_page_parses_and_holds_every_device(self):
        page = self.report.html
        rows = page.findall(".//table[@id='devices']/tbody/tr")
        self.assertEqual(len(rows), len(DEVICES))
        worst = {d["address"]: d["worst"] for d in self.report.json["devices"]}
        for row in rows:
            address = "".join(row.find("td/a").itertext()).split(":")[0]
            self.assertIn("sev-" + worst[address], row.get("class"))
        self.assertEqual(len(page.findall(".//article")), len(DEVICES))
        for tag in ("script", "link", "img", "iframe"):
            for element in page.iter(tag):
                for attribute in ("src", "href"):
                    value = element.get(attribute)
                    self.assertTrue(value is None or value.startswith("data:"), (tag, value))
        pictures = page.findall(".//figure//img")
        taken = [c for d in self.report.json["devices"] for c in d["channels"] if "file" in c.get("snapshot", {})]
        self.assertEqual(len(pictures), len(taken))
        self.assertEqual(len(taken), 7)  # every channel of the answering devices but the failing one
        for img in pictures:
            thumbnail = base64.b64decode(img.get("src").split(",", 1)[1])
            self.assertEqual(thumbnail[:2], b"\xff\xd8")
            self.assertLess(len(thumbnail), 30000)
        for c in taken:
            picture = (self.report.dir / c["snapshot"]["file"]).read_bytes()
            self.assertEqual(picture[:2], b"\xff\xd8")
            self.assertEqual(len(picture), c["snapshot"]["bytes"])


class InProcess(SurveyChecks, unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.TemporaryDirectory(prefix="survey-in-process-")
        out = pathlib.Path(cls.work.name) / "report"
        cls.result = run_probe(["--fleet", str(FLEET), "survey", str(devices_file(cls.work.name)), "--out", str(out),
                                "--jobs", "4", "--sample-seconds", "0.5", "--json"])
        cls.report = Report(out)

    @classmethod
    def tearDownClass(cls):
        cls.work.cleanup()


class AgainstDevsim(SurveyChecks, unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.TemporaryDirectory(prefix="survey-devsim-")
        log = open(pathlib.Path(cls.work.name) / "devsim.log", "w+")
        cls.devsim = subprocess.Popen([DEVSIM, "--fleet", str(FLEET), "--control", CONTROL], stdout=log,
                                      stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL)
        up, said = devsim_ready.wait_ready(log, CONTROL, cls.devsim, 20)
        if not up:
            cls.devsim.kill()
            raise RuntimeError("vexio-devsim did not come up:\n" + said)
        out = pathlib.Path(cls.work.name) / "report"
        cls.result = run_probe(["survey", str(devices_file(cls.work.name)), "--out", str(out), "--jobs", "3",
                                "--sample-seconds", "0.5", "--json"], env={"TRSIM_DEVSIM": CONTROL})
        cls.report = Report(out)
        log.seek(0)
        cls.devsim_log = log.read()

    def test_picture_sizes_of_h264_streams(self):
        if "filler" in self.devsim_log:
            self.skipTest("this vexio-devsim sends filler bytes, not H.264")
        lobby = next(d for d in self.report.json["devices"] if d["address"] == "127.0.21.1")
        streams = lobby["channels"][0]["streams"]
        self.assertEqual((streams["main"]["width"], streams["main"]["height"]), (640, 360))
        self.assertEqual((streams["sub"]["width"], streams["sub"]["height"]), (320, 180))

    @classmethod
    def tearDownClass(cls):
        cls.devsim.terminate()
        cls.devsim.wait(timeout=20)
        cls.work.cleanup()


class Usage(unittest.TestCase):
    """Refusals before anything runs: exit 2 and the reason on standard error."""

    def setUp(self):
        self.work = tempfile.TemporaryDirectory(prefix="survey-usage-")
        self.dir = pathlib.Path(self.work.name)

    def tearDown(self):
        self.work.cleanup()

    def refused(self, args, said, env=None):
        result = run_probe(args, env=env)
        self.assertEqual(result.returncode, 2, result.stderr)
        self.assertIn(said, result.stderr)
        self.assertEqual(result.stdout, "")

    def test_devices_files_refused(self):
        bare = {"address": "127.0.21.1", "port": PORT, "user": "admin"}
        one = dict(bare, passwordEnv="SURVEY_PW_1")
        cases = [
            ("malformed, with line and column", '{"devices": [\n  {"address": "127.0.21.1",\n  "port" 39121}]}',
             0o600, "devices.json:3:"),
            ("unknown key by name", json.dumps({"devices": [dict(one, pasword="x")]}), 0o600,
             'unknown key "pasword"'),
            ("password in a file others may read", json.dumps({"devices": [dict(bare, password="x")]}), 0o644,
             "mode 644"),
            ("both address and ipv6", json.dumps({"devices": [dict(one, ipv6="::1")]}), 0o600,
             'either "address" or "ipv6"'),
            ("port out of range", json.dumps({"devices": [dict(one, port=70000)]}), 0o600, '"port" must be'),
            ("a device twice", json.dumps({"devices": [one, one]}), 0o600, "listed twice"),
        ]
        for name, text, mode, said in cases:
            with self.subTest(name):
                path = self.dir / "devices.json"
                path.write_text(text)
                os.chmod(path, mode)
                self.refused(["survey", str(path), "--out", str(self.dir / "r")], said)
                self.assertFalse((self.dir / "r").exists())

    def test_arguments_refused(self):
        devices = str(devices_file(self.dir))
        out = str(self.dir / "r")
        cases = [
            ("no --out", ["survey", devices], "--out DIR is needed"),
            ("jobs out of range", ["survey", devices, "--out", out, "--jobs", "0"], "--jobs takes a number from 1"),
            ("a threshold that is no number", ["survey", devices, "--out", out, "--disk-free", "x"], "--disk-free"),
            ("an unknown option", ["survey", devices, "--out", out, "--snapshots"], "unknown option"),
        ]
        for name, args, said in cases:
            with self.subTest(name):
                self.refused(args, said)

    def test_passwords_that_cannot_be_had(self):
        one = {"address": "127.0.21.1", "port": PORT, "user": "admin"}
        path = write_devices(self.dir, [dict(one, passwordEnv="SURVEY_PW_UNSET")])
        self.refused(["survey", str(path), "--out", str(self.dir / "r")], "SURVEY_PW_UNSET is not set")
        path = write_devices(self.dir, [one])
        self.refused(["survey", str(path), "--out", str(self.dir / "r")], "no terminal")

    def test_an_earlier_report_is_kept_without_overwrite(self):
        one = [{"address": "127.0.21.1", "port": PORT, "user": "admin", "passwordEnv": "SURVEY_PW_1"}]
        path = str(write_devices(self.dir, one))
        out = self.dir / "r"
        first = run_probe(["--fleet", str(FLEET), "survey", path, "--out", str(out), "--sample-seconds", "0"])
        self.assertEqual(first.returncode, 0, first.stderr)  # alone, this device has nothing to find
        before = (out / "report.json").read_text()
        self.refused(["--fleet", str(FLEET), "survey", path, "--out", str(out)], "--overwrite")
        self.assertEqual((out / "report.json").read_text(), before)
        again = run_probe(["--fleet", str(FLEET), "survey", path, "--out", str(out), "--sample-seconds", "0",
                           "--no-snapshots", "--overwrite"])
        self.assertEqual(again.returncode, 0, again.stderr)
        self.assertEqual(list((out / "snapshots").iterdir()), [])


def main():
    global PROBE, DEVSIM
    parser = argparse.ArgumentParser()
    parser.add_argument("--probe", required=True)
    parser.add_argument("--devsim")
    args, rest = parser.parse_known_args()
    PROBE = args.probe
    DEVSIM = args.devsim
    if DEVSIM is None:
        AgainstDevsim.__unittest_skip__ = True
        AgainstDevsim.__unittest_skip_why__ = "no vexio-devsim given"
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()
