// The arguments of a subcommand as tables. Each positional argument, each
// KEY=VALUE option and each --flag is a row (name, type, range, help); one
// parser reads a command line against the rows before anything runs, and
// writes every usage message and every help text from the same rows, so
// that a new subcommand only declares its table.
//
// A subcommand has one or more forms, chosen by the words that follow the
// device target (ADDRESS PORT USER PASSWORD) or, for a form without a
// device, the first words: `time ... set TIME`, `ptz ... route get CHANNEL
// ROUTE`, `config list`. Forms with the same words differ in their number
// of arguments (`ptz ... pos CHANNEL` and `pos CHANNEL PAN TILT ZOOM`).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace probe {

// A local date and time as people write it, "YYYY-MM-DD HH:MM:SS".
struct DateTime {
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
};
// "YYYY-MM-DD HH:MM:SS" or "YYYY-MM-DDTHH:MM:SS": every field in its range,
// the day one of its month, nothing before or after.
bool ParseDateTime(const std::string& text, DateTime* out);
// Negative, zero or positive as a is before, equal to or after b.
int CompareDateTime(const DateTime& a, const DateTime& b);
// A time of day "HH:MM" (withSeconds false) or "HH:MM:SS" into seconds since
// midnight, each part of one or two digits ("8:0:0" too): hours 0 to 23,
// minutes and seconds 0 to 59, and 24:00(:00) for the end of the day.
bool ParseClock(const std::string& text, bool withSeconds, int* secondsOfDay);

enum class ArgType : uint8_t {
    Integer,  // a decimal integer in [lo, hi]
    Decimal,  // a decimal number in [lo, hi], or one of `words` ("1/16" or "0.0625" alike)
    Text,     // lo to hi bytes (hi 0: no limit)
    Word,     // one of `words`
    Time,     // a DateTime
    Json,     // a JSON text
    Custom,   // whatever `check` accepts
    Flag,     // --name, no value
};

// One row of a subcommand's table.
struct ArgRow {
    std::string name;  // "CHANNEL" (positional), "seconds" (KEY=VALUE), "--short" (flag)
    ArgType type = ArgType::Text;
    double lo = 0;
    double hi = 0;
    std::vector<std::string> words;
    std::string shape;     // how a value looks in usage lines ("N", "FILE"); a default by type
    std::string takes;     // Custom: what a value may be, for messages and the help
    std::string help;
    std::string fallback;  // the value when the row is not given ("": none)
    bool optional = false; // a positional row that may be left out
    bool rest = false;     // a positional row that takes every remaining argument
    size_t most = 0;       // a rest row: at most this many values (0: any)
    // Custom: true when the value is acceptable, else false with the reason.
    bool (*check)(const std::string& value, std::string* why) = nullptr;

    // Modifiers, for tables written as one expression.
    ArgRow Optional(std::string value = "") const;  // may be left out; `value` stands in then
    ArgRow Default(std::string value) const;        // an option's value when not given
    ArgRow Many(size_t atMost = 0) const;           // takes every remaining argument (at least one)
    ArgRow As(std::string valueShape) const;
};

ArgRow IntegerArg(std::string name, long long lo, long long hi, std::string help);
ArgRow DecimalArg(std::string name, double lo, double hi, std::string help);
ArgRow DecimalOneOf(std::string name, std::vector<std::string> values, std::string help);
ArgRow TextArg(std::string name, size_t fewest, size_t most, std::string help);
ArgRow WordArg(std::string name, std::vector<std::string> words, std::string help);
ArgRow TimeArg(std::string name, std::string help);
ArgRow JsonArg(std::string name, std::string help);
ArgRow CustomArg(std::string name, std::string shape, bool (*check)(const std::string&, std::string*),
                 std::string help);
ArgRow FlagArg(std::string name, std::string help);

// What a row accepts, as a message and the help text say it: "a number from
// 1 to 256", "set, go or clear", "a time \"YYYY-MM-DD HH:MM:SS\"".
std::string Allowed(const ArgRow& row);

class Arguments;

struct Form {
    std::string action;  // the words that choose this form ("" none)
    bool device = true;  // begins with ADDRESS PORT USER PASSWORD
    std::vector<ArgRow> positional;
    std::vector<ArgRow> options;  // KEY=VALUE
    // --name (--json and --help are every form's); a row of a type other
    // than Flag takes a value, "--name VALUE" or "--name=VALUE".
    std::vector<ArgRow> flags;
    std::string help;
    // Checks across the arguments (a start before its end), run by the
    // parser after every row held: true, or false with the reason.
    bool (*check)(const Arguments& args, std::string* why) = nullptr;
};

struct CommandSpec {
    std::string name;
    std::string summary;  // one sentence or two, for the list of subcommands
    std::vector<Form> forms;
    std::string notes;  // further paragraphs of the subcommand's help ("" none)
};

// A command line read against a CommandSpec. Values are the texts as given
// (or the row's fallback); the typed readers convert them, which the parser
// has checked they can.
class Arguments {
public:
    const CommandSpec* command = nullptr;
    const Form* form = nullptr;
    bool json = false;  // --json
    bool help = false;  // --help or -h: nothing else was checked

    // The device target (forms with a device): the four texts as given.
    std::string address;
    uint16_t port = 0;
    std::string user;
    std::string password;

    // Given on the command line (a positional row, an option or a flag).
    bool Has(const std::string& name) const;
    // The value, or the row's fallback; "" when neither.
    std::string Text(const std::string& name) const;
    long long Integer(const std::string& name) const;
    double Decimal(const std::string& name) const;
    // The index of the value in the row's words.
    size_t WordIndex(const std::string& name) const;
    DateTime Time(const std::string& name) const;
    // Every value of a rest row, in order.
    std::vector<std::string> Values(const std::string& name) const;
    bool Flag(const std::string& name) const { return Has(name); }
    // The options given, in their order ("mon", "tue" ...).
    const std::vector<std::string>& OptionsGiven() const { return m_optionOrder; }

    // For the parser.
    void Set(const std::string& name, const std::string& value) { m_values[name].push_back(value); }
    void NoteOption(const std::string& name) { m_optionOrder.push_back(name); }

private:
    const ArgRow* Row(const std::string& name) const;
    std::map<std::string, std::vector<std::string>> m_values;
    std::vector<std::string> m_optionOrder;
};

// Read `args` (everything after the subcommand's name) against `spec`.
// True with *out filled (out->help set when help was asked for); false with
// the usage message in *message, which names the argument or option at
// fault and what it takes, or the number of arguments and the usage lines.
bool ParseArguments(const CommandSpec& spec, const std::vector<std::string>& args, Arguments* out,
                    std::string* message);

// The usage lines of every form, "vexio-probe NAME ...", each wrapped.
std::vector<std::string> UsageLines(const std::string& program, const CommandSpec& spec);
// The subcommand's whole help: usage, summary, every row with what it takes.
void PrintCommandHelp(FILE* out, const std::string& program, const CommandSpec& spec);
// `text` broken into lines of at most `width` columns at spaces, the first
// line after `first` columns of indentation, the others after `indent`.
std::vector<std::string> Wrap(const std::string& text, size_t first, size_t indent, size_t width = 80);

}  // namespace probe
