// survey [DEVICES.json] --out DIR [--jobs N] [--no-snapshots] ...: the
// subcommand (cmd_survey.h): its table of options, the workers that survey
// the devices, their progress lines and the exit code.
#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "cmd_survey.h"
#include "options.h"

namespace probe {
namespace {

namespace fs = std::filesystem;
using namespace survey;

// Surveys a list of devices with a pool of worker threads and turns their results into a report
// and an exit code. RunSurvey settles the targets, passwords and output directory first, so bad
// input ends the run before the plugin starts. The workers then draw indexes from a shared
// counter, and each stores its device's JSON in a slot of its own, so only the progress line needs
// a lock. Judging, summary and writing happen on the calling thread after the workers are joined
// and the plugin is shut down.
constexpr long long kMostJobs = 256;

// The option table cannot say by itself that an option is mandatory here, so Spec() hangs this
// check on its form. *why is written only when the answer is false.
bool NeedsOut(const Arguments& args, std::string* why) {
    if (args.Has("--out")) return true;
    *why = "--out DIR is needed: the directory the report is written to";
    return false;
}

// Built on the first call and kept for the life of the program, so the reference stays valid and
// kSurveyCommand can use it during static initialisation.
const CommandSpec& Spec() {
    static const CommandSpec spec{
        "survey",
        "inspect every device of a site through the plugin and write a report: DIR/report.html (one page that "
        "opens from a file), DIR/report.json with DIR/report.schema.json, and the snapshots in DIR/snapshots",
        {Form{
            "",
            false,
            {TextArg("DEVICES.json", 1, 0,
                     "the devices: {\"devices\": [{\"address\": \"127.0.0.1\", \"port\": 39000, \"user\": \"admin\", "
                     "\"passwordEnv\": \"SITE_PW\"}, ...]}, \"ipv6\" in place of \"address\" for an IPv6 address, "
                     "\"password\" in place of \"passwordEnv\" only in a file that its owner alone may read; a "
                     "device with neither takes the password read once from the terminal. Without it, every device "
                     "of the fleet (--fleet, else the sample fleet) is surveyed as its first user")
                 .Optional()},
            {},
            {TextArg("--out", 1, 0, "the directory of the report (made when missing)").As("DIR"),
             IntegerArg("--jobs", 1, kMostJobs, "devices surveyed at once (default: the machine's cores)"),
             FlagArg("--no-snapshots", "take no snapshots"),
             DecimalArg("--sample-seconds", 0, 60,
                        "how long each channel's main and sub-stream are sampled for their frame rate, bit rate "
                        "and picture size (0: not sampled)")
                 .Default("1"),
             DecimalArg("--clock-tolerance", 0, 86400 * 366.0,
                        "seconds a device clock may be off the machine's before a device with NTP off is found "
                        "drifting")
                 .As("SECONDS")
                 .Default("60"),
             DecimalArg("--disk-free", 0, 100, "free space in percent below which a disk is found nearly full")
                 .As("PERCENT")
                 .Default("5"),
             FlagArg("--overwrite", "replace the report already in DIR (and its snapshots)")},
            "",
            &NeedsOut,
        }},
        "Each device is surveyed through a device object of its own: the login (its result code and meaning, "
        "the plugin's refusals of repeated failed logins included), device facts and model, names, versions, "
        "network settings (no secret shown), the clock against this machine's, NTP, the work status (disks, SD "
        "cards, recording, video loss, alarm inputs and outputs), per channel the record schedule's hours of the "
        "week, a live sample of the main and sub-stream, whether it has a PTZ head, and a snapshot. A progress "
        "line per device goes to standard error, the summary to standard output.\n"
        "Findings: errors for a device that does not answer or refuses the login, a disk in error, a channel "
        "with video loss or not recording although its schedule says it should now; warnings for an "
        "unformatted or nearly full disk, a channel without recording in its schedule, a clock off by more "
        "than --clock-tolerance with NTP off, devices of one model running different software versions, a "
        "failed snapshot; a note for a device still named as shipped.\n"
        "Exit status: 0 when every device answered and nothing of severity error was found, 1 otherwise, 2 "
        "for bad usage."};
    return spec;
}

// A name for the files of a device: address and port, nothing a path could mistake.
std::string FileStem(const Target& t) {
    std::string stem;
    // The cast matters: std::isalnum is undefined for a negative char, which a byte above 127 can
    // be. Host "cam-1" with port 39000 gives "cam_1-39000", and the colons of an IPv6 address
    // become underscores as well.
    for (char c : t.address) stem += std::isalnum(static_cast<unsigned char>(c)) || c == '.' ? c : '_';
    return stem + "-" + std::to_string(t.port);
}

// Local wall-clock time for the report's start and end. Durations are measured separately with the
// steady clock, which does not jump when the machine's time is set.
std::string LocalIsoNow() {
    const std::tm tm = LocalTime(std::time(nullptr));
    return IsoTime(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
}

// DIR made ready: created when missing; a report already there only with
// --overwrite (its old snapshots then go). False with the reason; *usage
// tells a refusal (exit 2) from a failure.
bool PrepareDirectory(const std::string& dir, bool overwrite, bool* usage, std::string* error) {
    std::error_code ec;
    const fs::path root(dir);
    const fs::path pictures = root / "snapshots";
    *usage = false;
    // A path that exists but is no directory is a mistake in the command, so it is reported as
    // usage. A missing path passes and is created further down.
    if (fs::exists(root, ec) && !fs::is_directory(root, ec)) {
        *usage = true;
        *error = dir + " is not a directory";
        return false;
    }
    // One of the three report files is enough to count as an earlier report. A directory that
    // holds only unrelated files is accepted without --overwrite.
    bool earlier = false;
    for (const char* name : {"report.json", "report.html", "report.schema.json"}) {
        earlier = earlier || fs::exists(root / name, ec);
    }
    if (earlier && !overwrite) {
        *usage = true;
        *error = dir + " already holds a report; give --overwrite to replace it";
        return false;
    }
    // Creates DIR and its parents along with the snapshots directory, and is no error when they
    // already exist. From here on a failure is the file system's, so *usage stays false.
    fs::create_directories(pictures, ec);
    if (ec) {
        *error = "cannot make " + pictures.string() + ": " + ec.message();
        return false;
    }
    // The names are collected first and removed afterwards, because it is unspecified whether an
    // iterator sees changes made to the directory it walks. Only regular .jpg files directly in
    // snapshots are taken; without this step, pictures of channels no longer surveyed would remain
    // beside the new ones.
    if (overwrite) {
        std::vector<fs::path> old;
        for (const fs::directory_entry& e : fs::directory_iterator(pictures, ec)) {
            if (e.is_regular_file(ec) && e.path().extension() == ".jpg") old.push_back(e.path());
        }
        for (const fs::path& p : old) fs::remove(p, ec);
    }
    return true;
}

// Reads the record that SurveyDevice returned, before it is judged. `done` must already include
// this device, so the first of five to finish prints [1/5].
std::string Progress(size_t done, size_t total, const Json::Value& d) {
    std::string text = "survey: [" + std::to_string(done) + "/" + std::to_string(total) + "] " +
                       d["address"].asString() + ":" + std::to_string(d["port"].asUInt()) + " ";
    if (d["answered"].asBool()) {
        text += "answered, " + std::to_string(d["channels"].size()) + " channel(s)";
        if (!d["reads"].empty()) text += ", " + std::to_string(d["reads"].size()) + " read(s) failed";
    } else {
        // Only a refused login is worded as a refusal; every other failure reads as no answer. A
        // login record without "refused" gives null, which jsoncpp converts to false.
        text += std::string(d["login"]["refused"].asBool() ? "refused the login: " : "did not answer: ") +
                d["login"]["result"].asString() + " (" + d["login"]["meaning"].asString() + ")";
    }
    char seconds[32];
    std::snprintf(seconds, sizeof(seconds), " in %.1f s", d["seconds"].asDouble());
    return text + seconds;
}

}  // namespace

namespace {

// The order of the stages carries the exit codes: problems with the input return kExitUsage, while
// failures of the fleet, the plugin or the writing return kExitFailed.
int RunSurvey(Probe& probe, const Arguments& args) {
    Settings settings;
    settings.outDir = args.Text("--out");
    settings.snapshots = !args.Flag("--no-snapshots");
    settings.sampleSeconds = args.Decimal("--sample-seconds");
    settings.thresholds.clockSeconds = args.Decimal("--clock-tolerance");
    settings.thresholds.diskFreePercent = args.Decimal("--disk-free");

    // The devices, their passwords and the report's directory, before anything else.
    std::vector<Target> targets;
    std::string error;
    const bool fromFile = args.Has("DEVICES.json");
    if (fromFile) {
        if (!ReadDevicesFile(args.Text("DEVICES.json"), &targets, &error)) {
            Say("%s", error.c_str());
            return kExitUsage;
        }
    } else {
        std::vector<FleetDevice> fleet;
        if (probe.FleetPath().empty()) {
            Say("survey: no DEVICES.json and no fleet to survey (give one, or --fleet FILE)");
            return kExitUsage;
        }
        // FleetTargets runs only when the file was read, so `error` holds the reason of whichever
        // step failed first.
        if (!ReadFleetFile(probe.FleetPath(), &fleet, &error) || !FleetTargets(fleet, &targets, &error)) {
            Say("%s", error.c_str());
            return kExitUsage;
        }
    }
    // May stop to read a line from the terminal, so it has to come before the workers start and
    // progress lines appear.
    if (!ResolvePasswords(&targets, &error)) {
        Say("%s", error.c_str());
        return kExitUsage;
    }
    bool usage = false;
    if (!PrepareDirectory(settings.outDir, args.Flag("--overwrite"), &usage, &error)) {
        Say("%s", error.c_str());
        return usage ? kExitUsage : kExitFailed;
    }
    // hardware_concurrency may return 0 when the number is unknown; the max keeps at least one
    // worker in that case.
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    // Never more workers than devices: 3 devices with --jobs 8 give 3. Without --jobs the core
    // count is used, itself capped at kMostJobs, so 512 cores and 1000 devices give 256.
    const size_t jobs = std::min<size_t>(targets.size(), args.Has("--jobs") ? static_cast<size_t>(args.Integer("--jobs"))
                                                                            : std::min<size_t>(cores, kMostJobs));

    // The simulated devices (only when a fleet was asked for, or is surveyed), then the plugin.
    // Against a devsim the fleet is loaded only when --fleet asks for it, as
    // for every subcommand; in process the devices surveyed must be loaded.
    const bool load = probe.options().fleetGiven || (!fromFile && DevsimAddress().empty());
    std::vector<FleetDevice> loaded;
    // The short circuit keeps AddFleetDevices from running on a fleet that could not be read, and
    // `error` then tells which of the two failed.
    if (load && (!ReadFleetFile(probe.FleetPath(), &loaded, &error) ||
                 !AddFleetDevices(probe.FleetPath(), loaded.size(), &error))) {
        Say("%s", error.c_str());
        return kExitFailed;
    }
    // Must follow the loading of the simulated devices and precede the first worker. Fini is
    // called even when Init fails.
    const uint32_t rc = probe.Init();
    if (rc != 0) {
        Say("the plugin did not start: %s", DescribeCode(rc).c_str());
        probe.Fini();
        return kExitFailed;
    }

    const std::string start = LocalIsoNow();
    const auto begin = std::chrono::steady_clock::now();
    // Sized once, before the threads exist, and not resized while they run. Each worker writes
    // only the element whose index it drew, so the slots need no lock.
    std::vector<Json::Value> results(targets.size());
    std::atomic<size_t> next{0};
    // Guards `done` and the writing to standard error, so that counts appear in rising order and
    // lines do not mix.
    std::mutex progressMutex;
    size_t done = 0;
    const fs::path pictures = fs::path(settings.outDir) / "snapshots";
    // Runs on the worker threads, possibly several at once, so it only reads what it captures and
    // keeps its file and name local. An empty return means failure, with the reason in *why.
    const SnapshotSink sink = [&](const Target& t, int channel, const std::vector<uint8_t>& jpeg, std::string* why) {
        char suffix[32];
        // Two digits at least: channel 3 becomes "-ch03.jpg" and channel 100 becomes "-ch100.jpg".
        std::snprintf(suffix, sizeof(suffix), "-ch%02d.jpg", channel);
        const std::string name = FileStem(t) + suffix;
        SavedFile file;
        if (!file.Open((pictures / name).string())) {
            *why = file.error();
            return std::string();
        }
        file.Write(jpeg.data(), jpeg.size());
        // Closing is checked as well as opening, so a picture is named in the report only after
        // its file was closed without an error.
        if (!file.Close()) {
            *why = file.error();
            return std::string();
        }
        // Relative to DIR and with a forward slash on every platform, so the report can be moved
        // together with its snapshots.
        return "snapshots/" + name;
    };
    auto work = [&] {
        // fetch_add hands out each index once, so no device is surveyed twice and a slow one holds
        // up only its own worker. Each worker stops at the first index past the end.
        for (size_t i = next.fetch_add(1); i < targets.size(); i = next.fetch_add(1)) {
            results[i] = SurveyDevice(probe.api(), targets[i], settings, sink);
            std::lock_guard<std::mutex> lock(progressMutex);
            std::fprintf(stderr, "%s\n", Progress(++done, targets.size(), results[i]).c_str());
            std::fflush(stderr);
        }
    };
    std::vector<std::thread> workers;
    for (size_t j = 0; j < jobs; ++j) workers.emplace_back(work);
    // All workers must have ended before Fini, since they call the plugin through probe.api(), and
    // before `results` is read.
    for (std::thread& t : workers) t.join();
    probe.Fini();

    Json::Value devices(Json::arrayValue);
    // Devices keep the order of the target list, whatever order they finished in. The values are
    // moved, which leaves `results` unusable afterwards.
    for (Json::Value& r : results) devices.append(std::move(r));
    // Needs the whole array, since some findings compare devices with each other, and must come
    // before Summary, which counts from the judged devices.
    JudgeDevices(&devices, settings.thresholds);
    Json::Value report(Json::objectValue);
    // A reference into `report`. It stays valid while "summary" and "devices" are added, because
    // jsoncpp keeps members in a map.
    Json::Value& survey = report["survey"];
    survey["start"] = start;
    survey["end"] = LocalIsoNow();
    survey["seconds"] =
        std::round(std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count() * 100) / 100.0;
    // The number of workers really started, after the caps, which can be lower than what --jobs
    // asked for.
    survey["jobs"] = static_cast<Json::UInt64>(jobs);
    survey["snapshots"] = settings.snapshots;
    survey["sampleSeconds"] = settings.sampleSeconds;
    survey["thresholds"]["clockSeconds"] = settings.thresholds.clockSeconds;
    survey["thresholds"]["diskFreePercent"] = settings.thresholds.diskFreePercent;
    report["summary"] = Summary(devices);
    report["devices"] = devices;
    if (!WriteReport(settings.outDir, report, &error)) {
        Say("%s", error.c_str());
        return kExitFailed;
    }

    const Json::Value& summary = report["summary"];
    Json::Value out(Json::objectValue);
    out["summary"] = summary;
    out["report"] = (fs::path(settings.outDir) / "report.html").string();
    out["seconds"] = survey["seconds"];
    PrintRecord(out, args.json);
    // Output that could not be delivered fails the command even though the report is already
    // written.
    if (!FinishStandardOutput()) return kExitFailed;
    // Warnings and notes do not change the exit code. Five devices with four answering fail, and
    // so do five answering with one that has errors.
    const bool clean = summary["answering"].asUInt() == summary["devices"].asUInt() &&
                       summary["withErrors"].asUInt() == 0;
    return clean ? kExitOk : kExitFailed;
}

}  // namespace

const Subcommand kSurveyCommand{Spec(), RunSurvey};

}  // namespace probe
