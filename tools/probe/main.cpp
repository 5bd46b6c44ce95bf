// vexio-probe entry: the common options, the list of subcommands, the help
// and the log callback that prints the plugin's lines. Every argument is
// checked against the subcommand's table before the module is loaded, so a
// usage error (exit 2) never reaches a device.
#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "probe.h"
#include "sdk_runtime.h"

#ifndef VEXIO_VERSION
#define VEXIO_VERSION "unknown"
#endif

namespace probe {
namespace {

const char* const kProgram = "vexio-probe";

// In the help's order.
const Subcommand* const kSubcommands[] = {
    &kDemoCommand,   &kInfoCommand,  &kLiveCommand,   &kRecordsCommand, &kPlaybackCommand,    &kSnapshotCommand,
    &kEventsCommand, &kAlarmOutCommand, &kStatusCommand, &kSearchCommand, &kPtzCommand,       &kMethodCommand,
    &kTimeCommand,   &kNtpCommand,   &kNameCommand,   &kConfigCommand,  &kScheduleCommand,    &kRecordScheduleCommand,
    &kSurveyCommand, &kSdkCheckCommand,
};

const Subcommand* FindSubcommand(const std::string& name) {
    for (const Subcommand* s : kSubcommands) {
        if (name == s->spec.name) return s;
    }
    return nullptr;
}

std::atomic<uint32_t> g_logLevel{4};

// Runs on host and SDK threads alike; one fprintf per line keeps lines whole.
int PrintLogLine(uint32_t level, const char* module, const char* line) {
    if (level < g_logLevel.load(std::memory_order_relaxed)) return 0;
    if (line == nullptr) line = "";
    size_t length = std::strlen(line);
    if (length > 0 && line[length - 1] == '\n') --length;  // a few lines carry their own line break
    std::fprintf(stderr, "  log %u %s %.*s\n", level, module != nullptr ? module : "-", static_cast<int>(length), line);
    return 0;
}

void PrintParagraph(const std::string& text, size_t indent = 0) {
    for (const std::string& line : Wrap(text, indent, indent)) std::printf("%s\n", line.c_str());
}

void PrintHelp() {
    std::printf("Usage: %s [OPTIONS] [SUBCOMMAND [ARGUMENTS]]\n", kProgram);
    std::printf("       %s SUBCOMMAND --help\n\n", kProgram);
    PrintParagraph("A small host for the vexio_plugin module: it loads the module by path, as a gateway does, and "
                   "drives it through its exported functions. Data goes to standard output, everything else "
                   "(progress, the calls made and their results, notes, the plugin's log lines) to standard error.");
    std::printf("\nSubcommands:\n");
    for (const Subcommand* s : kSubcommands) {
        std::string head = "  " + s->spec.name;
        head.resize(20, ' ');
        const std::vector<std::string> lines = Wrap(s->spec.summary, 20, 20);
        for (size_t i = 0; i < lines.size(); ++i) {
            std::printf("%s\n", i == 0 ? (head + lines[i].substr(20)).c_str() : lines[i].c_str());
        }
    }
    std::printf("\n");
    PrintParagraph("'vexio-probe SUBCOMMAND --help' shows a subcommand's arguments, options and flags with the "
                   "values each takes. A wrong argument is a usage error (exit 2) found before anything runs.");
    std::printf("\nOptions (before or after the subcommand):\n");
    const char* const rows[][2] = {
        {"--module PATH", "the plugin module to load (default: vexio_plugin beside this program)"},
        {"--fleet PATH",
         "add the devices of this fleet file to the simulated devices before the subcommand runs (a device at the "
         "address and port of a known one replaces it); without it no fleet is loaded, except that the demo tours "
         "the sample fleet conf/sim-fleet.json"},
        {"--log-level N", "print the plugin's log lines of level N and above, 1 to 6 (1 everything, 5 errors only, "
                          "6 nothing; default 4)"},
        {"--json", "print the data as one JSON document (events: one JSON object per line)"},
        {"--version", "print the version and end"},
        {"-h, --help", "show this text"},
        {"--", "end of options (for an argument that starts with '--')"},
    };
    for (const auto& row : rows) {
        std::string head = std::string("  ") + row[0];
        head.resize(20, ' ');
        const std::vector<std::string> lines = Wrap(row[1], 20, 20);
        for (size_t i = 0; i < lines.size(); ++i) {
            std::printf("%s\n", i == 0 ? (head + lines[i].substr(20)).c_str() : lines[i].c_str());
        }
    }
    std::printf("\n");
    PrintParagraph("The simulated devices: without TRSIM_DEVSIM the stand-in SDK keeps its devices in this process, "
                   "so whatever a run changes is gone when it ends, and the next run starts from the fleet file "
                   "again. For devices whose state lasts from one run to the next, and that several programs share, "
                   "start vexio-devsim and set TRSIM_DEVSIM=ADDRESS:PORT (its control port): the probe then uses the "
                   "devices devsim has, and loads a fleet into it only when --fleet is given.");
    std::printf("\n");
    PrintParagraph("Result codes print as 32-bit hexadecimal numbers with their meaning, as the plugin returned "
                   "them: standard codes keep bit 31 set (0x81900017, invalid parameter). A last error prints as the "
                   "plugin keeps it: the SDK's error number with bit 31 cleared (0x00000064 for the SDK's "
                   "0x80000064, wrong password) or the plugin's own number (0x00000FB5, not logged in).");
    std::printf("\n");
    PrintParagraph("A PASSWORD of '-' is taken from the environment variable VEXIO_PASSWORD, or else read from the "
                   "terminal without echo, so that it need not show in the process list.");
    std::printf("\n");
    PrintParagraph("Exit status: 0 success, 1 an operation failed or a check did not hold, 2 bad usage.");
}

int UsageError(const std::string& message, const std::string& subcommand = "") {
    const size_t end = message.find('\n');
    std::fprintf(stderr, "%s: %s\n", kProgram, message.substr(0, end).c_str());
    if (end != std::string::npos) std::fprintf(stderr, "%s\n", message.substr(end + 1).c_str());
    if (subcommand.empty()) {
        std::fprintf(stderr, "Try '%s --help'.\n", kProgram);
    } else {
        std::fprintf(stderr, "Try '%s %s --help'.\n", kProgram, subcommand.c_str());
    }
    return kExitUsage;
}

// Sample fleet: the source tree's, else the one two levels above the program.
std::string DefaultFleetPath(const std::string& exeDir) {
    std::vector<std::string> candidates;
    const char sep = PathSeparator();
    candidates.push_back(exeDir + sep + ".." + sep + ".." + sep + "conf" + sep + "sim-fleet.json");
    candidates.push_back(FleetBesideModule(exeDir));
    for (const std::string& c : candidates) {
        if (FileExists(c)) return c;
    }
    return std::string();
}

// The common options, anywhere before "--"; false with *message for a bad one.
bool TakeOption(const std::vector<std::string>& argv, size_t* i, Options* options, std::vector<std::string>* seen,
                bool* taken, std::string* message) {
    const std::string& arg = argv[*i];
    std::string name = arg;
    std::string value;
    bool hasValue = false;
    const size_t eq = arg.find('=');
    if (arg.compare(0, 2, "--") == 0 && eq != std::string::npos) {
        name = arg.substr(0, eq);
        value = arg.substr(eq + 1);
        hasValue = true;
    }
    *taken = name == "--module" || name == "--fleet" || name == "--log-level" || name == "--json";
    if (!*taken) return true;
    for (const std::string& s : *seen) {
        if (s == name) {
            *message = "the option " + name + " is given twice";
            return false;
        }
    }
    seen->push_back(name);
    if (name == "--json") {
        if (hasValue) {
            *message = "the option --json takes no value";
            return false;
        }
        options->json = true;
        return true;
    }
    if (!hasValue) {
        if (*i + 1 >= argv.size()) {
            *message = "the option " + name + " needs a value";
            return false;
        }
        value = argv[++*i];
    }
    if (name == "--module") {
        if (value.empty()) {
            *message = "--module takes a path";
            return false;
        }
        options->modulePath = value;
    } else if (name == "--fleet") {
        if (value.empty()) {
            *message = "--fleet takes a path";
            return false;
        }
        options->fleetPath = value;
        options->fleetGiven = true;
    } else {
        if (value.size() != 1 || value[0] < '1' || value[0] > '6') {
            *message = "--log-level takes a level from 1 to 6, not '" + value + "'";
            return false;
        }
        options->logLevel = static_cast<uint32_t>(value[0] - '0');
    }
    return true;
}

}  // namespace
}  // namespace probe

int main(int argc, char** argv) {
    using namespace probe;
    // Keep the data (stdout) and the log lines (stderr) in order when both
    // go to one file.
#ifdef _WIN32
    std::setvbuf(stdout, nullptr, _IONBF, 0);
#else
    std::setvbuf(stdout, nullptr, _IOLBF, BUFSIZ);
#endif
    Options options;
    const std::string exeDir = ExecutableDirectory(argc > 0 ? argv[0] : nullptr);
    options.modulePath = DefaultModulePath(exeDir);

    const std::vector<std::string> all(argv + (argc > 0 ? 1 : 0), argv + argc);
    std::string subcommand;
    std::vector<std::string> args;
    std::vector<std::string> seen;
    bool optionsEnded = false;
    for (size_t i = 0; i < all.size(); ++i) {
        const std::string& arg = all[i];
        if (optionsEnded) {
            if (subcommand.empty()) {
                subcommand = arg;
                args.push_back("--");  // nothing after "--" is an option, for the subcommand either
            } else {
                args.push_back(arg);
            }
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            if (!subcommand.empty()) args.push_back(arg);
            continue;
        }
        bool taken = false;
        std::string message;
        if (!TakeOption(all, &i, &options, &seen, &taken, &message)) return UsageError(message, subcommand);
        if (taken) continue;
        if (subcommand.empty()) {
            if (arg == "-h" || arg == "--help") {
                PrintHelp();
                return FinishStandardOutput() ? kExitOk : kExitFailed;
            }
            if (arg == "--version") {
                std::printf("%s %s\n", kProgram, VEXIO_VERSION);
                return FinishStandardOutput() ? kExitOk : kExitFailed;
            }
            if (arg.size() > 1 && arg[0] == '-') return UsageError("unknown option " + arg.substr(0, arg.find('=')));
            subcommand = arg;
            continue;
        }
        args.push_back(arg);
    }
    if (subcommand.empty()) subcommand = "demo";
    if (subcommand == "help") {
        if (args.empty()) {
            PrintHelp();
        } else if (const Subcommand* s = FindSubcommand(args.front()); s != nullptr && args.size() == 1) {
            PrintCommandHelp(stdout, kProgram, s->spec);
        } else {
            return UsageError("help takes at most one subcommand name, not '" + args.front() + "'");
        }
        return FinishStandardOutput() ? kExitOk : kExitFailed;
    }
    const Subcommand* command = FindSubcommand(subcommand);
    if (command == nullptr) return UsageError("unknown subcommand '" + subcommand + "'");

    Arguments parsed;
    std::string message;
    if (!ParseArguments(command->spec, args, &parsed, &message)) return UsageError(message, subcommand);
    if (parsed.help) {
        PrintCommandHelp(stdout, kProgram, command->spec);
        return FinishStandardOutput() ? kExitOk : kExitFailed;
    }
    parsed.json = parsed.json || options.json;
    options.json = parsed.json;
    if (parsed.form->device && !ResolveTarget(&parsed, &message)) {
        return UsageError(command->spec.name + ": " + message, subcommand);
    }

    g_logLevel.store(options.logLevel, std::memory_order_relaxed);
    int rc = kExitFailed;
    {
        Probe probe(options, DefaultFleetPath(exeDir));
        std::string error;
        if (command->loadsModule) {
            if (!probe.LoadModule(&error)) {
                Say("%s", error.c_str());
                return kExitFailed;
            }
            probe.api().DeviceObject_SetLogCB(PrintLogLine);
        }
        rc = command->run(probe, parsed);
    }
    if (!FinishStandardOutput() && rc == kExitOk) rc = kExitFailed;
    return rc;
}
