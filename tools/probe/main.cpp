// vexio-probe entry: common options, the subcommand table and the log
// callback that prints the plugin's lines.
#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "probe.h"

namespace probe {
namespace {

// Parses the command line, picks a subcommand from a static table and runs it against the loaded
// plugin module. main collects the common options and the subcommand's own arguments in one pass,
// then looks the name up before it loads anything, so a mistyped name costs no module load. The
// log threshold is stored before PrintLogLine is registered, and registration comes before the
// subcommand runs, so its log lines are filtered from the start. The subcommand's return value
// becomes the exit status.
struct Subcommand {
    const char* name;
    const char* arguments;  // shown in the help text
    const char* summary;
    // Gets the arguments after the subcommand name, without the common options, and returns the
    // process exit code.
    int (*run)(Probe& probe, const std::vector<std::string>& args);
};

// Later subcommands are added here.
const Subcommand kSubcommands[] = {
    {"demo", "[out=DIR]",
     "tour the plugin against the simulated fleet and print a summary (the default); saves a live stream and a "
     "playback as H.264 files into DIR (default: a new directory for temporary files)",
     RunDemo},
    {"info", "ADDRESS PORT USER PASSWORD",
     "log in to one device, print the result code and the device facts, log out", RunInfo},
    {"live", "ADDRESS PORT USER PASSWORD CHANNEL [seconds=N] [stream=N] [out=FILE] [raw=FILE]",
     "stream a channel with a progress line (packets, bytes, rate, lost packets); out= keeps the video "
     "payloads, raw= every block as delivered", RunLive},
    {"records", "ADDRESS PORT USER PASSWORD CHANNEL FROM TO [type=1|2|E]",
     "list a channel's recordings between two times (\"YYYY-MM-DD HH:MM:SS\")", RunRecords},
    {"playback", "ADDRESS PORT USER PASSWORD CHANNEL FROM TO [speed=X] [pause=SECONDS] [seek=TIME] [out=FILE] [raw=FILE]",
     "play a span back with progress, optionally paused, sought and sped up", RunPlayback},
    {"snapshot", "ADDRESS PORT USER PASSWORD CHANNEL FILE [quality=0..2] [size=0..2]",
     "save a channel's picture as a JPEG file", RunSnapshot},
    {"events", "ADDRESS PORT USER PASSWORD [SECONDS]",
     "subscribe to a device and print its events for SECONDS (default 10), with the connection state at the "
     "start and the end",
     RunEvents},
    {"alarm-out", "ADDRESS PORT USER PASSWORD OUTPUT [on|off]", "switch an alarm output (from 1) and read it back",
     RunAlarmOut},
    {"status", "ADDRESS PORT USER PASSWORD [--short]",
     "print the device's work-status report (full, or the short one) as indented XML", RunStatus},
    {"search", "[SECONDS]", "list the devices on the local network as they are found (default 5 seconds)",
     RunSearch},
    {"ptz", "ADDRESS PORT USER PASSWORD move CHANNEL DIRECTION SECONDS [SPEED]",
     "move a head (up, down, left, right, up-left, ..., zoom-in, zoom-out) for SECONDS, then print its position; "
     "also: preset set|go|clear CHANNEL N, route get|set CHANNEL ROUTE [PRESETS...], pos CHANNEL [PAN TILT ZOOM]",
     RunPtz},
    {"method", "ADDRESS PORT USER PASSWORD '<json>'",
     "call an extended method (TransMethod) and print its answer document", RunMethod},
    {"time", "ADDRESS PORT USER PASSWORD [get|set \"YYYY-MM-DD HH:MM:SS\"]",
     "read the device clock, or set it and read it back", RunTime},
    {"ntp", "ADDRESS PORT USER PASSWORD [get|set SERVER PORT INTERVAL]",
     "read the device's NTP client settings, or switch it on with a server and read them back", RunNtp},
    {"name", "ADDRESS PORT USER PASSWORD device|channel [N] TEXT",
     "rename the device, or its channel N (from 1)", RunName},
    {"config", "ADDRESS PORT USER PASSWORD get N [CHANNEL] | ... set N [CHANNEL] FIELD=VALUE... | list",
     "read a configuration record as JSON, or change fields of one by name (read, change, write); list shows the "
     "records",
     RunConfig},
    {"schedule", "ADDRESS PORT USER PASSWORD get|set CHANNEL EVENT-TYPE [JSON]",
     "read or write a detector's arming schedule (EVENT-TYPE loss, blind, motion or a number; JSON a document "
     "or its time-block list)",
     RunSchedule},
    {"record-schedule", "ADDRESS PORT USER PASSWORD get|set CHANNEL [DAY=HH:MM-HH:MM[/KIND],...] [off]",
     "read or write a channel's record schedule, printed as a week (DAY mon..sun; KIND 1 regular, 2 motion, "
     "4 alarm, 5 both; off clears)",
     RunRecordSchedule},
};

// The match is exact and case-sensitive. The returned pointer refers to the static table, so it
// stays valid for the whole run; nullptr means no such name.
const Subcommand* FindSubcommand(const std::string& name) {
    for (const Subcommand& s : kSubcommands) {
        if (name == s.name) return &s;
    }
    return nullptr;
}

// Atomic because main writes it while the log callback may read it on other threads. Relaxed order
// is enough, as no other data depends on the value.
std::atomic<uint32_t> g_logLevel{4};

// Runs on host and SDK threads alike; one fprintf per line keeps lines whole.
int PrintLogLine(uint32_t level, const char* module, const char* line) {
    // Higher levels are more severe, so with the default of 4 a level 3 line is dropped and a
    // level 5 line is printed.
    if (level < g_logLevel.load(std::memory_order_relaxed)) return 0;
    if (line == nullptr) line = "";
    size_t length = std::strlen(line);
    // Shortens the count rather than the text, which is const; the %.*s below then prints just
    // that many characters. Only one trailing break is removed.
    if (length > 0 && line[length - 1] == '\n') --length;  // a few lines carry their own line break
    std::fprintf(stderr, "  log %u %s %.*s\n", level, module != nullptr ? module : "-", static_cast<int>(length), line);
    return 0;
}

void PrintHelp(const char* program) {
    std::printf("Usage: %s [OPTIONS] [SUBCOMMAND [ARGUMENTS]]\n\n", program);
    std::printf("A small host for the vexio_plugin module: it loads the module by path, as a\n"
                "gateway does, and drives it through its exported functions.\n\n");
    std::printf("Subcommands:\n");
    for (const Subcommand& s : kSubcommands) {
        // The space is added only when there are arguments, so "demo" gets no trailing blank. The
        // %-32s below pads short heads but does not cut long ones; those push their summary to the
        // right.
        std::string head = std::string(s.name) + (*s.arguments != '\0' ? std::string(" ") + s.arguments : "");
        std::printf("  %-32s %s\n", head.c_str(), s.summary);
    }
    std::printf("\nOptions:\n"
                "  --module PATH      plugin module to load (default: %s beside this program)\n"
                "  --fleet PATH       fleet file for the simulated SDK (demo default: conf/sim-fleet.json;\n"
                "                     info loads a fleet only when this is given)\n"
                "  --log-level N      print the plugin's log lines of level N and above, 1 to 6\n"
                "                     (1 everything, 5 errors only, 6 nothing; default 4)\n"
                "  -h, --help         show this text\n"
                "  --                 end of options (for a password that starts with '-')\n\n"
                "A PASSWORD of '-' is read from the environment variable VEXIO_PASSWORD, or else\n"
                "from the terminal without echo, so that it need not show in the process list.\n\n"
                "Exit status: 0 success, 1 an operation failed or a check did not hold, 2 bad usage.\n",
                DefaultModuleName());
}

// Prints to stderr and returns the usage code, so that callers can report and leave main in one
// statement.
int UsageError(const char* program, const std::string& message) {
    std::fprintf(stderr, "%s: %s\n", program, message.c_str());
    std::fprintf(stderr, "Try '%s --help'.\n", program);
    return kExitUsage;
}

// Default fleet: the source tree's, else the one two levels above the program.
std::string DefaultFleetPath(const std::string& exeDir) {
    std::vector<std::string> candidates;
#ifdef VEXIO_SOURCE_DIR
    // Exists only when the build defines VEXIO_SOURCE_DIR, and is tried first because the loop
    // returns the first candidate that exists.
    candidates.push_back(std::string(VEXIO_SOURCE_DIR) + "/conf/sim-fleet.json");
#endif
    const char sep = PathSeparator();
    // For a program in /work/build/bin this gives /work/build/bin/../../conf/sim-fleet.json, which
    // is /work/conf/sim-fleet.json.
    candidates.push_back(exeDir + sep + ".." + sep + ".." + sep + "conf" + sep + "sim-fleet.json");
    for (const std::string& c : candidates) {
        if (FileExists(c)) return c;
    }
    // An empty result means that no candidate exists. It is not an error here, since --fleet may
    // still name a file or the subcommand may need none.
    return std::string();
}

}  // namespace
}  // namespace probe

int main(int argc, char** argv) {
    using namespace probe;
    // Keep the summary (stdout) and the log lines (stderr) in order when both
    // go to one file.
#ifdef _WIN32
    std::setvbuf(stdout, nullptr, _IONBF, 0);
#else
    // Must come before the first output, because setvbuf may only be called on a stream that has
    // not been used yet.
    std::setvbuf(stdout, nullptr, _IOLBF, BUFSIZ);
#endif
    const char* program = "vexio-probe";
    Options options;
    const std::string exeDir = ExecutableDirectory(argc > 0 ? argv[0] : nullptr);
    // Set before the options are read, so that --module simply overwrites it.
    options.modulePath = exeDir + PathSeparator() + DefaultModuleName();

    std::string subcommand;
    std::vector<std::string> args;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // A lone "-" is shorter than two characters and so counts as an ordinary argument, which
        // lets it stand for a password to be asked for. After "--" everything lands here, even
        // text that starts with a dash.
        if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
            if (subcommand.empty()) {
                subcommand = arg;
            } else {
                args.push_back(arg);
            }
            continue;
        }
        // Only the first "--" is swallowed; a second one is passed on as an argument.
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        // Acts at once wherever it stands before "--", even after a subcommand, so earlier
        // arguments are then ignored.
        if (arg == "-h" || arg == "--help") {
            PrintHelp(program);
            return kExitOk;
        }
        // --name VALUE or --name=VALUE
        std::string name = arg;
        std::string value;
        bool hasValue = false;
        size_t eq = arg.find('=');
        // Splits at the first '=' only, so "--module=a=b" gives the value "a=b". Arguments with a
        // single dash are never split.
        if (arg.compare(0, 2, "--") == 0 && eq != std::string::npos) {
            name = arg.substr(0, eq);
            value = arg.substr(eq + 1);
            hasValue = true;
        }
        if (name != "--module" && name != "--fleet" && name != "--log-level") {
            // The common options are recognized after the subcommand too; anything else with a
            // dash is passed on whole. So "pos 1 -20 5 1" keeps its negative number and an option
            // such as "--x=5" keeps its value.
            if (!subcommand.empty()) {  // an option of the subcommand's own (status --short)
                args.push_back(arg);
                continue;
            }
            return UsageError(program, "unknown option " + name);
        }
        if (!hasValue) {
            if (i + 1 >= argc) return UsageError(program, "option " + name + " needs a value");
            // Takes the next argument as it is, even if it starts with a dash, and advances i so
            // that the loop does not read it again.
            value = argv[++i];
        }
        if (name == "--module") {
            if (value.empty()) return UsageError(program, "--module needs a path");
            options.modulePath = value;
        } else if (name == "--fleet") {
            if (value.empty()) return UsageError(program, "--fleet needs a path");
            options.fleetPath = value;
            options.fleetGiven = true;
        } else {
            // Exactly one digit is accepted, so "10", "05" and an empty value are refused, and the
            // subtraction below can only give 1 to 6.
            if (value.size() != 1 || value[0] < '1' || value[0] > '6') {
                return UsageError(program, "--log-level takes a level from 1 to 6, not '" + value + "'");
            }
            options.logLevel = static_cast<uint32_t>(value[0] - '0');
        }
    }
    if (subcommand.empty()) subcommand = "demo";
    // Handled before the lookup because "help" has no entry in the table.
    if (subcommand == "help") {
        PrintHelp(program);
        return kExitOk;
    }
    const Subcommand* command = FindSubcommand(subcommand);
    if (command == nullptr) return UsageError(program, "unknown subcommand '" + subcommand + "'");

    g_logLevel.store(options.logLevel, std::memory_order_relaxed);
    Probe probe(options, DefaultFleetPath(exeDir));
    std::string error;
    // A failed load ends with the failure code rather than the usage code, since the command line
    // itself was valid.
    if (!probe.LoadModule(&error)) {
        std::fprintf(stderr, "%s: %s\n", program, error.c_str());
        return kExitFailed;
    }
    // The pointer can be called without a check: a successful load has resolved every export in
    // the list.
    probe.api().DeviceObject_SetLogCB(PrintLogLine);
    int rc = command->run(probe, args);
    // Runs before the probe is destroyed at return, so the summary is written ahead of any log
    // lines from its shutdown.
    std::fflush(stdout);
    return rc;
}
