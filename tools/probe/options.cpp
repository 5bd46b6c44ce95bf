// The subcommand argument parser and the help texts made from the same
// tables (options.h).
#include "options.h"

#include <json/json.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>
#include <sstream>

namespace probe {
namespace {

bool Digits(const std::string& text, size_t from, size_t count, int* out) {
    int value = 0;
    for (size_t i = from; i < from + count; ++i) {
        if (i >= text.size() || text[i] < '0' || text[i] > '9') return false;
        value = value * 10 + (text[i] - '0');
    }
    *out = value;
    return true;
}

bool LeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month) {
    static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && LeapYear(year) ? 29 : kDays[month - 1];
}

// "%.15g": what people write for the numbers of a range.
std::string Number(double value) {
    char text[64];
    std::snprintf(text, sizeof(text), "%.15g", value);
    return text;
}

// A decimal number, or a fraction "A/B" when allowed; nothing else around it.
bool ParseDecimal(const std::string& text, bool fraction, double* out) {
    if (text.empty() || std::isspace(static_cast<unsigned char>(text[0]))) return false;
    const size_t slash = text.find('/');
    if (fraction && slash != std::string::npos) {
        double top = 0;
        double bottom = 0;
        if (!ParseDecimal(text.substr(0, slash), false, &top) || !ParseDecimal(text.substr(slash + 1), false, &bottom) ||
            bottom == 0) {
            return false;
        }
        *out = top / bottom;
        return true;
    }
    // Only digits, a sign, a point and an exponent: strtod would also read
    // "inf", "nan" and hexadecimal numbers.
    for (char c : text) {
        if (!std::isdigit(static_cast<unsigned char>(c)) && c != '-' && c != '+' && c != '.' && c != 'e' && c != 'E') {
            return false;
        }
    }
    errno = 0;
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    if (errno != 0 || end != text.c_str() + text.size() || !std::isfinite(value)) return false;
    *out = value;
    return true;
}

bool ParseInteger(const std::string& text, long long* out) {
    if (text.empty()) return false;
    for (size_t i = 0; i < text.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(text[i])) && !(i == 0 && text[i] == '-' && text.size() > 1)) {
            return false;
        }
    }
    errno = 0;
    char* end = nullptr;
    const long long value = std::strtoll(text.c_str(), &end, 10);
    if (errno != 0 || end != text.c_str() + text.size()) return false;
    *out = value;
    return true;
}

std::string JoinWords(const std::vector<std::string>& words, const char* last) {
    std::string text;
    for (size_t i = 0; i < words.size(); ++i) {
        if (i > 0) text += i + 1 == words.size() ? last : ", ";
        text += words[i];
    }
    return text;
}

std::string JoinWith(const std::vector<std::string>& words, const char* separator) {
    std::string text;
    for (size_t i = 0; i < words.size(); ++i) text += (i > 0 ? separator : "") + words[i];
    return text;
}

std::vector<std::string> SplitWords(const std::string& text) {
    std::vector<std::string> words;
    std::istringstream in(text);
    std::string word;
    while (in >> word) words.push_back(word);
    return words;
}

// The rows of ADDRESS PORT USER PASSWORD, the start of every form with a device.
const std::vector<ArgRow>& DeviceRows() {
    static const std::vector<ArgRow> kRows = {
        TextArg("ADDRESS", 1, 127, "the device's address (IPv4, or IPv6 with colons)"),
        IntegerArg("PORT", 1, 65535, "the device's port"),
        TextArg("USER", 0, 63, "the user name"),
        TextArg("PASSWORD", 0, 63,
                "the password; '-' takes it from the environment variable VEXIO_PASSWORD, or else reads it "
                "from the terminal without echo, so that it does not show in the process list"),
    };
    return kRows;
}

bool IsFlagText(const std::string& arg) { return arg.size() > 2 && arg.compare(0, 2, "--") == 0; }

// The row of a flag that takes a value ("--out DIR"), in any form of the
// command; null for a plain flag or an unknown name.
const ArgRow* ValuedFlag(const CommandSpec& spec, const std::string& name) {
    for (const Form& form : spec.forms) {
        for (const ArgRow& row : form.flags) {
            if (row.name == name && row.type != ArgType::Flag) return &row;
        }
    }
    return nullptr;
}

// The key of a KEY=VALUE argument: a lower-case letter, then letters,
// digits, '-' or '_'; "" when the text is not of that form.
std::string OptionKey(const std::string& arg) {
    const size_t eq = arg.find('=');
    if (eq == std::string::npos || eq == 0 || !std::islower(static_cast<unsigned char>(arg[0]))) return "";
    for (size_t i = 1; i < eq; ++i) {
        const unsigned char c = static_cast<unsigned char>(arg[i]);
        if (!std::isalnum(c) && c != '-' && c != '_') return "";
    }
    return arg.substr(0, eq);
}

const ArgRow* FindRow(const std::vector<ArgRow>& rows, const std::string& name) {
    for (const ArgRow& row : rows) {
        if (row.name == name) return &row;
    }
    return nullptr;
}

std::string Label(const CommandSpec& spec, const Form* form) {
    return form != nullptr && !form->action.empty() ? spec.name + " " + form->action : spec.name;
}

// Fewest and most positional arguments of a form, the target and the
// action words included (most: SIZE_MAX for no limit).
void Arity(const Form& form, size_t* fewest, size_t* most) {
    const size_t head = (form.device ? DeviceRows().size() : 0) + SplitWords(form.action).size();
    size_t low = 0;
    size_t high = 0;
    bool open = false;
    for (const ArgRow& row : form.positional) {
        if (row.rest) {
            if (!row.optional) ++low;
            if (row.most == 0) {
                open = true;
            } else {
                high += row.most;
            }
        } else {
            if (!row.optional) ++low;
            ++high;
        }
    }
    *fewest = head + low;
    *most = open ? SIZE_MAX : head + high;
}

std::string Expected(size_t fewest, size_t most) {
    if (most == SIZE_MAX) return "at least " + std::to_string(fewest);
    if (fewest == most) return std::to_string(fewest);
    return std::to_string(fewest) + " to " + std::to_string(most);
}

std::string UsageLine(const std::string& program, const CommandSpec& spec, const Form& form) {
    std::string line = program + " " + spec.name;
    if (form.device) line += " ADDRESS PORT USER PASSWORD";
    if (!form.action.empty()) line += " " + form.action;
    for (const ArgRow& row : form.positional) {
        std::string shown = row.type == ArgType::Word && row.words.size() <= 4 ? JoinWith(row.words, "|") : row.name;
        if (row.rest) shown += "...";
        line += " " + (row.optional ? "[" + shown + "]" : shown);
    }
    for (const ArgRow& row : form.options) line += " [" + row.name + "=" + row.shape + "]";
    for (const ArgRow& row : form.flags) {
        line += " [" + row.name + (row.type != ArgType::Flag ? " " + row.shape : "") + "]";
    }
    return line + " [--json]";
}

std::string ArityMessage(const std::string& program, const CommandSpec& spec, const std::vector<const Form*>& forms,
                         size_t given) {
    size_t fewest = SIZE_MAX;
    size_t most = 0;
    for (const Form* form : forms) {
        size_t low = 0;
        size_t high = 0;
        Arity(*form, &low, &high);
        fewest = std::min(fewest, low);
        most = std::max(most, high);
    }
    const std::string label = forms.size() == 1 ? Label(spec, forms.front()) : spec.name;
    std::string message = label + " takes " + Expected(fewest, most) + " argument" + (most == 1 ? "" : "s") + ", " +
                          std::to_string(given) + " given";
    for (const Form* form : forms) message += "\nusage: " + UsageLine(program, spec, *form);
    return message;
}

std::string ShownValue(const std::string& value) {
    if (value.size() > 60) return "a text of " + std::to_string(value.size()) + " bytes";
    return "'" + value + "'";
}

// Whether `value` fits the row; else the reason (beyond Allowed) in *why.
bool CheckValue(const ArgRow& row, const std::string& value, std::string* why) {
    switch (row.type) {
        case ArgType::Integer: {
            long long number = 0;
            return ParseInteger(value, &number) && number >= row.lo && number <= row.hi;
        }
        case ArgType::Decimal: {
            double number = 0;
            if (!ParseDecimal(value, !row.words.empty(), &number)) return false;
            if (row.words.empty()) return number >= row.lo && number <= row.hi;
            for (const std::string& allowed : row.words) {
                double a = 0;
                if (ParseDecimal(allowed, true, &a) && a == number) return true;
            }
            return false;
        }
        case ArgType::Text:
            return value.size() >= row.lo && (row.hi == 0 || value.size() <= row.hi);
        case ArgType::Word:
            return std::find(row.words.begin(), row.words.end(), value) != row.words.end();
        case ArgType::Time: {
            DateTime t;
            return ParseDateTime(value, &t);
        }
        case ArgType::Json: {
            Json::CharReaderBuilder builder;
            std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
            Json::Value root;
            std::string errors;
            bool ok = false;
            try {
                ok = reader->parse(value.data(), value.data() + value.size(), &root, &errors);
            } catch (const std::exception& e) {
                errors = e.what();
            }
            if (!ok) {
                // "* Line 1, Column 2\n  Missing '}' ...": where, and what.
                std::istringstream lines(errors);
                std::string line;
                for (int n = 0; n < 2 && std::getline(lines, line); ++n) {
                    const size_t start = line.find_first_not_of(" *");
                    if (start == std::string::npos) continue;
                    *why += (why->empty() ? "" : ": ") + line.substr(start);
                }
            }
            return ok;
        }
        case ArgType::Custom:
            return row.check == nullptr || row.check(value, why);
        case ArgType::Flag:
            return true;
    }
    return false;
}

std::string ValueMessage(const std::string& label, const ArgRow& row, const std::string& value, bool option,
                         const std::string& why) {
    std::string message = label + ": ";
    if (option) {
        message += row.name + "=" + (value.size() > 60 ? "..." : value) + ": " + row.name + " takes " + Allowed(row);
    } else if (row.type == ArgType::Text) {
        message += row.name + " takes " + Allowed(row) + ", not " +
                   (value.size() > 60 || (row.hi > 0 && value.size() > row.hi) ? "one of " + std::to_string(value.size()) + " bytes"
                                                                : ShownValue(value));
    } else {
        message += row.name + " takes " + Allowed(row) + ", not " + ShownValue(value);
    }
    if (!why.empty()) message += " (" + why + ")";
    return message;
}

}  // namespace

bool ParseDateTime(const std::string& text, DateTime* out) {
    DateTime t;
    if (text.size() != 19 || text[4] != '-' || text[7] != '-' || (text[10] != ' ' && text[10] != 'T') ||
        text[13] != ':' || text[16] != ':') {
        return false;
    }
    if (!Digits(text, 0, 4, &t.year) || !Digits(text, 5, 2, &t.month) || !Digits(text, 8, 2, &t.day) ||
        !Digits(text, 11, 2, &t.hour) || !Digits(text, 14, 2, &t.minute) || !Digits(text, 17, 2, &t.second)) {
        return false;
    }
    if (t.year < 1970 || t.year > 2099 || t.month < 1 || t.month > 12 || t.day < 1 ||
        t.day > DaysInMonth(t.year, t.month) || t.hour > 23 || t.minute > 59 || t.second > 59) {
        return false;
    }
    *out = t;
    return true;
}

int CompareDateTime(const DateTime& a, const DateTime& b) {
    const int ka[6] = {a.year, a.month, a.day, a.hour, a.minute, a.second};
    const int kb[6] = {b.year, b.month, b.day, b.hour, b.minute, b.second};
    for (int i = 0; i < 6; ++i) {
        if (ka[i] != kb[i]) return ka[i] < kb[i] ? -1 : 1;
    }
    return 0;
}

bool ParseClock(const std::string& text, bool withSeconds, int* secondsOfDay) {
    std::vector<int> parts;
    size_t from = 0;
    for (;;) {
        const size_t colon = text.find(':', from);
        const size_t end = colon == std::string::npos ? text.size() : colon;
        int value = 0;
        if (end == from || end - from > 2 || !Digits(text, from, end - from, &value)) return false;
        parts.push_back(value);
        if (colon == std::string::npos) break;
        from = colon + 1;
    }
    if (parts.size() != (withSeconds ? 3u : 2u)) return false;
    const int hour = parts[0];
    const int minute = parts[1];
    const int second = withSeconds ? parts[2] : 0;
    if (hour > 24 || minute > 59 || second > 59 || (hour == 24 && (minute != 0 || second != 0))) return false;
    *secondsOfDay = hour * 3600 + minute * 60 + second;
    return true;
}

ArgRow ArgRow::Optional(std::string value) const {
    ArgRow row = *this;
    row.optional = true;
    row.fallback = std::move(value);
    return row;
}

ArgRow ArgRow::Default(std::string value) const {
    ArgRow row = *this;
    row.fallback = std::move(value);
    return row;
}

ArgRow ArgRow::Many(size_t atMost) const {
    ArgRow row = *this;
    row.rest = true;
    row.most = atMost;
    return row;
}

ArgRow ArgRow::As(std::string valueShape) const {
    ArgRow row = *this;
    row.shape = std::move(valueShape);
    return row;
}

namespace {
ArgRow MakeRow(std::string name, ArgType type, std::string shape, std::string help) {
    ArgRow row;
    row.name = std::move(name);
    row.type = type;
    row.shape = std::move(shape);
    row.help = std::move(help);
    return row;
}
}  // namespace

ArgRow IntegerArg(std::string name, long long lo, long long hi, std::string help) {
    ArgRow row = MakeRow(std::move(name), ArgType::Integer, "N", std::move(help));
    row.lo = static_cast<double>(lo);
    row.hi = static_cast<double>(hi);
    return row;
}

ArgRow DecimalArg(std::string name, double lo, double hi, std::string help) {
    ArgRow row = MakeRow(std::move(name), ArgType::Decimal, "X", std::move(help));
    row.lo = lo;
    row.hi = hi;
    return row;
}

ArgRow DecimalOneOf(std::string name, std::vector<std::string> values, std::string help) {
    ArgRow row = MakeRow(std::move(name), ArgType::Decimal, "X", std::move(help));
    row.words = std::move(values);
    return row;
}

ArgRow TextArg(std::string name, size_t fewest, size_t most, std::string help) {
    ArgRow row = MakeRow(std::move(name), ArgType::Text, "TEXT", std::move(help));
    row.lo = static_cast<double>(fewest);
    row.hi = static_cast<double>(most);
    return row;
}

ArgRow WordArg(std::string name, std::vector<std::string> words, std::string help) {
    ArgRow row = MakeRow(std::move(name), ArgType::Word, JoinWith(words, "|"), std::move(help));
    row.words = std::move(words);
    return row;
}

ArgRow TimeArg(std::string name, std::string help) {
    return MakeRow(std::move(name), ArgType::Time, "TIME", std::move(help));
}

ArgRow JsonArg(std::string name, std::string help) {
    return MakeRow(std::move(name), ArgType::Json, "JSON", std::move(help));
}

ArgRow CustomArg(std::string name, std::string shape, bool (*check)(const std::string&, std::string*),
                 std::string help) {
    ArgRow row = MakeRow(std::move(name), ArgType::Custom, shape, std::move(help));
    row.takes = std::move(shape);
    row.check = check;
    return row;
}

ArgRow FlagArg(std::string name, std::string help) {
    return MakeRow(std::move(name), ArgType::Flag, "", std::move(help));
}

std::string Allowed(const ArgRow& row) {
    switch (row.type) {
        case ArgType::Integer:
        case ArgType::Decimal:
            if (!row.words.empty()) return JoinWords(row.words, " or ");
            return "a number from " + Number(row.lo) + " to " + Number(row.hi);
        case ArgType::Text:
            if (row.hi == 0) return row.lo > 0 ? "a text that is not empty" : "a text";
            if (row.lo > 0) return "a text of " + Number(row.lo) + " to " + Number(row.hi) + " bytes";
            return "a text of at most " + Number(row.hi) + " bytes";
        case ArgType::Word:
            return JoinWords(row.words, " or ");
        case ArgType::Time:
            return "a time \"YYYY-MM-DD HH:MM:SS\" (or with a T between date and time; years 1970 to 2099)";
        case ArgType::Json:
            return "a JSON text";
        case ArgType::Custom:
            return row.takes;
        case ArgType::Flag:
            return "no value";
    }
    return "";
}

const ArgRow* Arguments::Row(const std::string& name) const {
    if (form == nullptr) return nullptr;
    if (const ArgRow* row = FindRow(form->positional, name)) return row;
    if (const ArgRow* row = FindRow(form->options, name)) return row;
    if (const ArgRow* row = FindRow(form->flags, name)) return row;
    return form->device ? FindRow(DeviceRows(), name) : nullptr;
}

bool Arguments::Has(const std::string& name) const { return m_values.count(name) != 0; }

std::string Arguments::Text(const std::string& name) const {
    const auto it = m_values.find(name);
    if (it != m_values.end() && !it->second.empty()) return it->second.front();
    const ArgRow* row = Row(name);
    return row != nullptr ? row->fallback : std::string();
}

long long Arguments::Integer(const std::string& name) const {
    long long value = 0;
    ParseInteger(Text(name), &value);
    return value;
}

double Arguments::Decimal(const std::string& name) const {
    double value = 0;
    const ArgRow* row = Row(name);
    ParseDecimal(Text(name), row != nullptr && !row->words.empty(), &value);
    return value;
}

size_t Arguments::WordIndex(const std::string& name) const {
    const ArgRow* row = Row(name);
    if (row == nullptr) return 0;
    const std::string value = Text(name);
    const auto it = std::find(row->words.begin(), row->words.end(), value);
    return it == row->words.end() ? 0 : static_cast<size_t>(it - row->words.begin());
}

DateTime Arguments::Time(const std::string& name) const {
    DateTime t;
    ParseDateTime(Text(name), &t);
    return t;
}

std::vector<std::string> Arguments::Values(const std::string& name) const {
    const auto it = m_values.find(name);
    return it != m_values.end() ? it->second : std::vector<std::string>();
}

bool ParseArguments(const CommandSpec& spec, const std::vector<std::string>& args, Arguments* out,
                    std::string* message) {
    const std::string program = "vexio-probe";
    *out = Arguments();
    out->command = &spec;

    // Flags (--name) until "--"; a single '-' or a negative number is a value.
    std::vector<std::string> words;
    std::vector<std::string> flags;
    bool ended = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (!ended && arg == "--") {
            ended = true;
        } else if (!ended && (arg == "--help" || arg == "-h")) {
            out->help = true;
            return true;
        } else if (!ended && IsFlagText(arg)) {
            // A flag that takes a value: "--name VALUE" is read as "--name=VALUE".
            if (arg.find('=') == std::string::npos && ValuedFlag(spec, arg) != nullptr) {
                if (i + 1 >= args.size()) {
                    *message = spec.name + ": the option " + arg + " takes " + Allowed(*ValuedFlag(spec, arg));
                    return false;
                }
                flags.push_back(arg + "=" + args[++i]);
            } else {
                flags.push_back(arg);
            }
        } else {
            words.push_back(arg);
        }
    }

    // The forms whose action words are there, the longest action first.
    std::vector<const Form*> all;
    for (const Form& form : spec.forms) all.push_back(&form);
    size_t bestPrefix = 0;
    bool anyFull = false;
    size_t fullLength = 0;
    std::vector<const Form*> candidates;
    for (const Form& form : spec.forms) {
        const std::vector<std::string> action = SplitWords(form.action);
        const size_t start = form.device ? DeviceRows().size() : 0;
        size_t matched = 0;
        while (matched < action.size() && start + matched < words.size() && words[start + matched] == action[matched]) {
            ++matched;
        }
        if (matched == action.size()) {
            if (!anyFull || action.size() > fullLength) {
                candidates.clear();
                fullLength = action.size();
            }
            anyFull = true;
            if (action.size() == fullLength) candidates.push_back(&form);
        }
        bestPrefix = std::max(bestPrefix, matched);
    }
    // A word where an action belongs that no form has: name the actions.
    auto actionMessage = [&](size_t prefix) -> bool {
        std::vector<std::string> next;
        size_t position = 0;
        std::string head = spec.name;
        for (const Form& form : spec.forms) {
            const std::vector<std::string> action = SplitWords(form.action);
            const size_t start = form.device ? DeviceRows().size() : 0;
            if (action.size() <= prefix || !form.device) continue;
            bool same = true;
            for (size_t i = 0; i < prefix; ++i) same = same && start + i < words.size() && words[start + i] == action[i];
            if (!same) continue;
            if (std::find(next.begin(), next.end(), action[prefix]) == next.end()) next.push_back(action[prefix]);
            position = start + prefix;
            head = spec.name;
            for (size_t i = 0; i < prefix; ++i) head += " " + action[i];
        }
        if (next.empty() || position >= words.size()) return false;
        *message = head + ": the action takes " + JoinWords(next, " or ") + ", not " + ShownValue(words[position]);
        return true;
    };
    if (!anyFull) {
        if (!actionMessage(bestPrefix)) *message = ArityMessage(program, spec, all, words.size());
        return false;
    }

    // KEY=VALUE options after the target and the action words.
    const Form& first = *candidates.front();
    const size_t head = (first.device ? DeviceRows().size() : 0) + SplitWords(first.action).size();
    std::vector<std::string> positional(words.begin(), words.begin() + static_cast<long>(std::min(head, words.size())));
    std::vector<std::pair<std::string, std::string>> options;
    bool takesOptions = false;
    for (const Form* form : candidates) takesOptions = takesOptions || !form->options.empty();
    for (size_t i = head; i < words.size(); ++i) {
        const std::string key = takesOptions ? OptionKey(words[i]) : "";
        if (key.empty()) {
            positional.push_back(words[i]);
            continue;
        }
        bool known = false;
        for (const Form* form : candidates) known = known || FindRow(form->options, key) != nullptr;
        if (!known) {
            std::vector<std::string> names;
            for (const ArgRow& row : first.options) names.push_back(row.name + "=");
            *message = Label(spec, &first) + ": unknown option " + ShownValue(words[i]) + "; it takes " +
                       JoinWords(names, " and ");
            return false;
        }
        options.emplace_back(key, words[i].substr(key.size() + 1));
    }

    // The form whose number of arguments fits.
    const Form* form = nullptr;
    for (const Form* candidate : candidates) {
        size_t fewest = 0;
        size_t most = 0;
        Arity(*candidate, &fewest, &most);
        if (positional.size() >= fewest && positional.size() <= most) {
            form = candidate;
            break;
        }
    }
    if (form == nullptr) {
        // No action words chosen, and there is a word where they belong.
        if (fullLength == 0 && actionMessage(0)) return false;
        *message = ArityMessage(program, spec, candidates, positional.size());
        return false;
    }
    out->form = form;
    const std::string label = Label(spec, form);

    // The positional values, row by row: optional rows get a value only
    // when there are more values than the required rows need.
    std::vector<ArgRow> rows;
    if (form->device) rows = DeviceRows();
    size_t fewest = 0;
    size_t most = 0;
    Arity(*form, &fewest, &most);
    size_t extra = positional.size() - fewest;
    size_t next = (form->device ? DeviceRows().size() : 0);
    for (size_t i = 0; i < next; ++i) {
        std::string why;
        if (!CheckValue(rows[i], positional[i], &why)) {
            *message = ValueMessage(label, rows[i], positional[i], false, why);
            return false;
        }
        out->Set(rows[i].name, positional[i]);
    }
    if (form->device) {
        out->address = positional[0];
        out->port = static_cast<uint16_t>(std::strtoul(positional[1].c_str(), nullptr, 10));
        out->user = positional[2];
        out->password = positional[3];
    }
    next += SplitWords(form->action).size();
    for (const ArgRow& row : form->positional) {
        size_t take = 0;
        if (row.rest) {
            take = positional.size() - next;
        } else if (!row.optional) {
            take = 1;
        } else if (extra > 0) {
            take = 1;
            --extra;
        }
        for (size_t k = 0; k < take; ++k, ++next) {
            std::string why;
            if (!CheckValue(row, positional[next], &why)) {
                *message = ValueMessage(label, row, positional[next], false, why);
                return false;
            }
            out->Set(row.name, positional[next]);
        }
    }

    for (const auto& option : options) {
        const ArgRow* row = FindRow(form->options, option.first);
        if (out->Has(option.first)) {
            *message = label + ": the option " + option.first + "= is given twice";
            return false;
        }
        std::string why;
        if (!CheckValue(*row, option.second, &why)) {
            *message = ValueMessage(label, *row, option.second, true, why);
            return false;
        }
        out->Set(option.first, option.second);
        out->NoteOption(option.first);
    }

    for (const std::string& flag : flags) {
        const std::string name = flag.substr(0, flag.find('='));
        const ArgRow* row = FindRow(form->flags, name);
        if (row == nullptr && name != "--json") {
            std::vector<std::string> names;
            for (const ArgRow& r : form->flags) names.push_back(r.name);
            names.push_back("--json");
            *message = label + ": unknown option " + ShownValue(flag) + "; it takes " + JoinWords(names, " and ");
            return false;
        }
        const bool valued = row != nullptr && row->type != ArgType::Flag;
        if (name != flag && !valued) {
            *message = label + ": the option " + name + " takes no value";
            return false;
        }
        if (out->Has(name)) {
            *message = label + ": the option " + name + " is given twice";
            return false;
        }
        const std::string value = valued ? flag.substr(name.size() + 1) : std::string();
        std::string why;
        if (valued && !CheckValue(*row, value, &why)) {
            *message = label + ": " + name + " " + ShownValue(value) + ": " + name + " takes " + Allowed(*row) +
                       (why.empty() ? "" : " (" + why + ")");
            return false;
        }
        out->Set(name, value);
        if (name == "--json") out->json = true;
    }

    std::string why;
    if (form->check != nullptr && !form->check(*out, &why)) {
        *message = label + ": " + why;
        return false;
    }
    return true;
}

std::vector<std::string> Wrap(const std::string& text, size_t first, size_t indent, size_t width) {
    std::vector<std::string> lines;
    std::string line(first, ' ');
    bool empty = true;
    for (const std::string& word : SplitWords(text)) {
        if (!empty && line.size() + 1 + word.size() > width) {
            lines.push_back(line);
            line.assign(indent, ' ');
            empty = true;
        }
        if (!empty) line += ' ';
        line += word;
        empty = false;
    }
    if (!empty || lines.empty()) lines.push_back(line);
    return lines;
}

std::vector<std::string> UsageLines(const std::string& program, const CommandSpec& spec) {
    std::vector<std::string> lines;
    for (const Form& form : spec.forms) {
        for (const std::string& line : Wrap(UsageLine(program, spec, form), 2, 6)) lines.push_back(line);
    }
    return lines;
}

void PrintCommandHelp(FILE* out, const std::string& program, const CommandSpec& spec) {
    std::fprintf(out, "Usage:\n");
    for (const std::string& line : UsageLines(program, spec)) std::fprintf(out, "%s\n", line.c_str());
    std::fprintf(out, "\n");
    for (const std::string& line : Wrap(spec.summary, 0, 0)) std::fprintf(out, "%s\n", line.c_str());
    for (const Form& form : spec.forms) {
        if (form.help.empty()) continue;
        const std::string head = spec.name + (form.action.empty() ? "" : " " + form.action) + ": ";
        for (const std::string& line : Wrap(head + form.help, 2, 6)) std::fprintf(out, "%s\n", line.c_str());
    }

    auto printRow = [&](const std::string& name, const std::string& text) {
        const size_t column = 20;
        if (name.size() + 4 > column) {
            std::fprintf(out, "  %s\n", name.c_str());
            for (const std::string& line : Wrap(text, column, column)) std::fprintf(out, "%s\n", line.c_str());
            return;
        }
        std::string start = "  " + name;
        start.resize(column, ' ');
        const std::vector<std::string> lines = Wrap(text, column, column);
        for (size_t i = 0; i < lines.size(); ++i) {
            std::fprintf(out, "%s\n", i == 0 ? (start + lines[i].substr(column)).c_str() : lines[i].c_str());
        }
    };
    auto describe = [](const ArgRow& row) {
        std::string text = row.help;
        const std::string allowed = Allowed(row);
        if (row.type != ArgType::Flag && !allowed.empty()) text += (text.empty() ? "" : ": ") + allowed;
        if (!row.fallback.empty()) text += " (default " + row.fallback + ")";
        return text;
    };

    bool device = false;
    std::set<std::string> seen;
    std::vector<const ArgRow*> positional;
    std::vector<const ArgRow*> options;
    std::vector<const ArgRow*> flags;
    for (const Form& form : spec.forms) {
        device = device || form.device;
        for (const ArgRow& row : form.positional) {
            if (seen.insert(row.name).second) positional.push_back(&row);
        }
        for (const ArgRow& row : form.options) {
            if (seen.insert(row.name + "=").second) options.push_back(&row);
        }
        for (const ArgRow& row : form.flags) {
            if (seen.insert(row.name).second) flags.push_back(&row);
        }
    }
    if (device || !positional.empty()) std::fprintf(out, "\nArguments:\n");
    if (device) {
        printRow("ADDRESS PORT USER PASSWORD",
                 "the device: its address, port, a user name and the password; a PASSWORD of '-' is taken from "
                 "VEXIO_PASSWORD, or else read from the terminal without echo");
    }
    for (const ArgRow* row : positional) printRow(row->name, describe(*row));
    if (!options.empty()) std::fprintf(out, "\nOptions:\n");
    for (const ArgRow* row : options) printRow(row->name + "=" + row->shape, describe(*row));
    std::fprintf(out, "\nFlags:\n");
    for (const ArgRow* row : flags) {
        printRow(row->name + (row->type != ArgType::Flag ? " " + row->shape : ""), describe(*row));
    }
    printRow("--json", "print the result as one JSON document on standard output");
    if (!spec.notes.empty()) {
        std::fprintf(out, "\n");
        std::istringstream paragraphs(spec.notes);
        std::string paragraph;
        bool firstParagraph = true;
        while (std::getline(paragraphs, paragraph)) {
            if (!firstParagraph) std::fprintf(out, "\n");
            firstParagraph = false;
            for (const std::string& line : Wrap(paragraph, 0, 0)) std::fprintf(out, "%s\n", line.c_str());
        }
    }
}

}  // namespace probe
