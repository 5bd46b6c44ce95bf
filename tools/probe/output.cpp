// The probe's output helpers (output.h).
#include "output.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <ctime>
#include <cmath>
#include <cstdarg>
#include <cstring>
#include <memory>
#include <sstream>
#include <vector>

namespace probe {

std::string Hex(uint32_t code) {
    char text[16];
    std::snprintf(text, sizeof(text), "0x%08X", code);
    return text;
}

std::string CodeMeaning(uint32_t code) {
    struct Meaning {
        uint32_t code;
        const char* text;
    };
    // The plugin's results.
    static const Meaning kResults[] = {
        {0x00000000u, "success"},
        {0xFFFFFFFFu, "failed"},
        {0x81900014u, "JSON text could not be parsed"},
        {0x81900015u, "not supported"},
        {0x81900016u, "out of memory"},
        {0x81900017u, "invalid parameter"},
        {0x81900018u, "missing output, value, object or callback"},
        {0x8190002Du, "buffer too small"},
        {0x8190003Eu, "not logged in"},
        {0x8190003Fu, "login refused"},
        {0x81900044u, "timed out"},
        {0x81900045u, "device busy"},
        {0x8190004Au, "cannot connect to the device"},
        {0x8190004Du, "the SDK refused a parameter"},
        {0x81900053u, "required argument missing"},
        {0x8190005Cu, "general failure"},
        {0x819000AEu, "bad channel"},
    };
    // Last errors: the plugin's own numbers and the SDK's error numbers
    // with bit 31 cleared.
    static const Meaning kLastErrors[] = {
        {0x00000007u, "channel out of range"},
        {0x00000FA1u, "out of memory"},
        {0x00000FACu, "no device object or a required argument missing"},
        {0x00000FB1u, "buffer too small"},
        {0x00000FB4u, "command not supported"},
        {0x00000FB5u, "not logged in"},
        {0x00000FD2u, "PTZ command not supported"},
        {0x000014BBu, "value not supported"},
        {0x00000001u, "SDK error: not initialised"},
        {0x00000002u, "SDK error: parameter refused"},
        {0x00000003u, "SDK error: system resources"},
        {0x00000004u, "SDK error: invalid handle"},
        {0x00000005u, "SDK error: not supported"},
        {0x00000010u, "SDK error: buffer too small"},
        {0x00000064u, "SDK error: wrong password"},
        {0x00000065u, "SDK error: unknown user"},
        {0x00000068u, "SDK error: timed out"},
        {0x00000069u, "SDK error: bad channel"},
        {0x0000006Bu, "SDK error: cannot connect"},
        {0x0000006Cu, "SDK error: network failure"},
        {0x0000006Eu, "SDK error: device busy"},
    };
    for (const Meaning& m : kResults) {
        if (m.code == code) return m.text;
    }
    for (const Meaning& m : kLastErrors) {
        if (m.code == code) return m.text;
    }
    // A standard code as a last error or a log line keeps it: bit 31 cleared.
    if ((code & 0xFFFFFF00u) == 0x01900000u) {
        for (const Meaning& m : kResults) {
            if (m.code == (code | 0x80000000u)) return std::string(m.text) + ", bit 31 cleared";
        }
    }
    return "";
}

std::string DescribeCode(uint32_t code) {
    const std::string meaning = CodeMeaning(code);
    return meaning.empty() ? Hex(code) : Hex(code) + " (" + meaning + ")";
}

Json::Value CodeRecord(uint32_t code) {
    Json::Value record(Json::objectValue);
    record["result"] = Hex(code);
    record["meaning"] = CodeMeaning(code);
    return record;
}

std::string DecimalText(double value) {
    if (!std::isfinite(value)) return "null";
    char text[64];
    std::snprintf(text, sizeof(text), "%.15g", value);
    if (std::strcmp(text, "-0") == 0) return "0";
    return text;
}

std::string IsoTime(int year, int month, int day, int hour, int minute, int second, int milliseconds) {
    char text[48];
    if (milliseconds >= 0) {
        std::snprintf(text, sizeof(text), "%04d-%02d-%02dT%02d:%02d:%02d.%03d", year, month, day, hour, minute, second,
                      milliseconds);
    } else {
        std::snprintf(text, sizeof(text), "%04d-%02d-%02dT%02d:%02d:%02d", year, month, day, hour, minute, second);
    }
    return text;
}

std::string IsoTime(const DateTime& t) { return IsoTime(t.year, t.month, t.day, t.hour, t.minute, t.second); }

std::tm LocalTime(std::time_t at) {
    std::tm tm{};
#if defined(_WIN32)
    localtime_s(&tm, &at);
#else
    localtime_r(&at, &tm);
#endif
    return tm;
}

std::string LocalNow() {
    const auto now = std::chrono::system_clock::now();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    const std::tm tm = LocalTime(std::chrono::system_clock::to_time_t(now));
    return IsoTime(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec,
                   static_cast<int>(ms));
}

Json::Value Tidy(const Json::Value& value) {
    if (value.isObject()) {
        Json::Value out(Json::objectValue);
        for (const std::string& name : value.getMemberNames()) out[name] = Tidy(value[name]);
        return out;
    }
    if (value.isArray()) {
        Json::Value out(Json::arrayValue);
        for (const Json::Value& element : value) out.append(Tidy(element));
        return out;
    }
    if (value.isDouble() && !value.isIntegral()) return value;
    if (value.type() == Json::realValue) {
        const double d = value.asDouble();
        if (std::fabs(d) < 9.0e15) return Json::Value(static_cast<Json::Int64>(d));
    }
    return value;
}

std::string JsonText(const Json::Value& value, bool indent) {
    Json::StreamWriterBuilder builder;
    builder["indentation"] = indent ? "  " : "";
    builder["emitUTF8"] = true;
    builder["precision"] = 15;
    builder["precisionType"] = "significant";
    std::string text = Json::writeString(builder, Tidy(value));
    if (!indent) {
        // The compact writer still puts a space after a colon in some
        // versions; one line is what matters.
        text.erase(std::remove(text.begin(), text.end(), '\n'), text.end());
    }
    return text;
}

bool ParseJson(const std::string& text, Json::Value* out, std::string* error) {
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string errors;
    bool ok = false;
    try {
        ok = reader->parse(text.data(), text.data() + text.size(), out, &errors);
    } catch (const std::exception& e) {  // nesting deeper than the reader allows
        errors = e.what();
    }
    if (!ok && error != nullptr) *error = errors.substr(0, errors.find('\n'));
    return ok;
}

void Say(const char* format, ...) {
    char text[4096];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    std::fprintf(stderr, "vexio-probe: %s\n", text);
}

namespace {

// "alarmInputs" -> "alarm inputs"; other names as they are.
std::string LabelOf(const std::string& key) {
    bool camel = !key.empty() && std::islower(static_cast<unsigned char>(key[0]));
    for (char c : key) camel = camel && std::isalnum(static_cast<unsigned char>(c));
    if (!camel) return key;
    std::string label;
    for (size_t i = 0; i < key.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(key[i]);
        const bool nextLower = i + 1 < key.size() && std::islower(static_cast<unsigned char>(key[i + 1]));
        if (std::isupper(c) && (nextLower || (i > 0 && std::islower(static_cast<unsigned char>(key[i - 1]))))) {
            label += ' ';
            label += nextLower ? static_cast<char>(std::tolower(c)) : static_cast<char>(c);
        } else {
            label += static_cast<char>(c);
        }
    }
    return label;
}

// Members in a reading order: jsoncpp keeps an object's members sorted, so
// the fields that say what a record is about come first, then the rest
// alphabetically; in a block the single values come before nested records.
std::vector<std::string> MemberOrder(const Json::Value& object) {
    static const char* const kFirst[] = {"kind", "field", "address", "port", "channel", "output", "command", "record",
                                         "day", "point", "time", "start", "end"};
    std::vector<std::string> names = object.getMemberNames();
    auto rank = [](const std::string& name) {
        for (size_t i = 0; i < sizeof(kFirst) / sizeof(kFirst[0]); ++i) {
            if (name == kFirst[i]) return static_cast<int>(i);
        }
        return 100;
    };
    std::stable_sort(names.begin(), names.end(),
                     [&](const std::string& a, const std::string& b) { return rank(a) < rank(b); });
    return names;
}

bool Scalar(const Json::Value& v) { return !v.isObject() && !v.isArray(); }

std::string ScalarText(const Json::Value& v) {
    if (v.isNull()) return "-";
    if (v.isBool()) return v.asBool() ? "yes" : "no";
    if (v.isString()) return v.asString();
    if (v.isIntegral()) return v.isUInt64() ? std::to_string(v.asUInt64()) : std::to_string(v.asInt64());
    if (v.isDouble()) return DecimalText(v.asDouble());
    return "";
}

// A value inside one table cell or one line.
std::string InlineText(const Json::Value& v) {
    if (Scalar(v)) return ScalarText(v);
    std::string text;
    if (v.isArray()) {
        if (v.empty()) return "-";
        for (const Json::Value& element : v) {
            if (!text.empty()) text += ", ";
            if (element.isObject()) {
                std::string parts;
                for (const std::string& name : MemberOrder(element)) {
                    if (!parts.empty()) parts += " ";
                    parts += InlineText(element[name]);
                }
                text += parts;
            } else {
                text += InlineText(element);
            }
        }
        return text;
    }
    for (const std::string& name : v.getMemberNames()) {
        if (!text.empty()) text += ", ";
        text += LabelOf(name) + " " + InlineText(v[name]);
    }
    return text;
}

void Table(const Json::Value& list, const std::string& indent, std::ostringstream& out) {
    std::vector<std::string> columns;
    for (const Json::Value& row : list) {
        if (!row.isObject()) continue;
        for (const std::string& name : MemberOrder(row)) {
            if (std::find(columns.begin(), columns.end(), name) == columns.end()) columns.push_back(name);
        }
    }
    std::vector<std::vector<std::string>> cells;
    std::vector<size_t> widths;
    for (const std::string& c : columns) widths.push_back(LabelOf(c).size());
    for (const Json::Value& row : list) {
        std::vector<std::string> line;
        for (size_t i = 0; i < columns.size(); ++i) {
            const std::string text = row.isObject() && row.isMember(columns[i]) ? InlineText(row[columns[i]]) : "";
            widths[i] = std::max(widths[i], text.size());
            line.push_back(text);
        }
        cells.push_back(line);
    }
    auto print = [&](const std::vector<std::string>& line) {
        std::string text = indent;
        for (size_t i = 0; i < line.size(); ++i) {
            text += line[i];
            if (i + 1 < line.size()) text += std::string(widths[i] - line[i].size() + 2, ' ');
        }
        while (!text.empty() && text.back() == ' ') text.pop_back();
        out << text << "\n";
    };
    std::vector<std::string> header;
    for (const std::string& c : columns) header.push_back(LabelOf(c));
    print(header);
    for (const std::vector<std::string>& line : cells) print(line);
}

void Block(const Json::Value& record, const std::string& indent, std::ostringstream& out) {
    if (!record.isObject()) {
        out << indent << InlineText(record) << "\n";
        return;
    }
    size_t width = 0;
    const std::vector<std::string> names = MemberOrder(record);
    for (const std::string& name : names) {
        const Json::Value& v = record[name];
        if (Scalar(v) || (v.isArray() && (v.empty() || !v[0].isObject()))) width = std::max(width, LabelOf(name).size());
    }
    width = std::min<size_t>(width, 24);
    std::vector<std::string> ordered;
    for (int pass = 0; pass < 2; ++pass) {
        for (const std::string& name : names) {
            const Json::Value& v = record[name];
            const bool single = Scalar(v) || (v.isArray() && (v.empty() || !v[0].isObject()));
            if (single == (pass == 0)) ordered.push_back(name);
        }
    }
    for (const std::string& name : ordered) {
        const Json::Value& v = record[name];
        const std::string label = LabelOf(name);
        if (Scalar(v) || (v.isArray() && (v.empty() || !v[0].isObject()))) {
            std::string head = indent + label;
            if (label.size() < width) head += std::string(width - label.size(), ' ');
            out << head << "  " << InlineText(v) << "\n";
        } else if (v.isArray()) {
            out << indent << label << "\n";
            Table(v, indent + "  ", out);
        } else {
            out << indent << label << "\n";
            Block(v, indent + "  ", out);
        }
    }
}

}  // namespace

std::string HumanText(const Json::Value& record) {
    std::ostringstream out;
    if (record.isArray()) {
        Table(record, "", out);
    } else {
        Block(record, "", out);
    }
    return out.str();
}

void PrintRecord(const Json::Value& record, bool json, HumanForm form) {
    if (json || form == HumanForm::Json) {
        std::fprintf(stdout, "%s\n", JsonText(record, true).c_str());
    } else {
        std::fputs(HumanText(record).c_str(), stdout);
    }
}

void PrintLine(const Json::Value& record, bool json) {
    if (json) {
        std::fprintf(stdout, "%s\n", JsonText(record, false).c_str());
    } else {
        std::string line;
        for (const std::string& name : MemberOrder(record)) {
            if (!line.empty()) line += "  ";
            line += LabelOf(name) + " " + InlineText(record[name]);
        }
        std::fprintf(stdout, "%s\n", line.c_str());
    }
    std::fflush(stdout);
}

namespace {

bool SameValue(const Json::Value& a, const Json::Value& b) {
    if (a.isNumeric() && b.isNumeric()) return std::fabs(a.asDouble() - b.asDouble()) <= 1e-9 * std::max(1.0, std::fabs(a.asDouble()));
    if (a.isObject() && b.isObject()) {
        if (a.size() != b.size()) return false;
        for (const std::string& name : a.getMemberNames()) {
            if (!b.isMember(name) || !SameValue(a[name], b[name])) return false;
        }
        return true;
    }
    if (a.isArray() && b.isArray()) {
        if (a.size() != b.size()) return false;
        for (Json::ArrayIndex i = 0; i < a.size(); ++i) {
            if (!SameValue(a[i], b[i])) return false;
        }
        return true;
    }
    return a == b;
}

}  // namespace

Json::Value WriteRecord(const Json::Value& asked, const Json::Value& stored) {
    Json::Value record(Json::objectValue);
    record["asked"] = asked;
    record["stored"] = stored;
    Json::Value differences(Json::arrayValue);
    if (asked.isObject()) {
        for (const std::string& name : asked.getMemberNames()) {
            const Json::Value& want = asked[name];
            const Json::Value got = stored.isObject() && stored.isMember(name) ? stored[name] : Json::Value();
            if (SameValue(want, got)) continue;
            Json::Value d(Json::objectValue);
            d["field"] = name;
            d["asked"] = want;
            d["stored"] = got;
            const bool cut = want.isString() && got.isString() && got.asString().size() < want.asString().size() &&
                             want.asString().compare(0, got.asString().size(), got.asString()) == 0;
            d["cut"] = cut;
            if (cut) {
                Say("note: the device kept %u of the %u bytes of %s: \"%s\"",
                    static_cast<unsigned>(got.asString().size()), static_cast<unsigned>(want.asString().size()),
                    name.c_str(), got.asString().c_str());
            } else {
                Say("note: the device stored %s %s, not the %s asked", name.c_str(), JsonText(got, false).c_str(),
                    JsonText(want, false).c_str());
            }
            differences.append(d);
        }
    }
    record["differences"] = differences;
    return record;
}

SavedFile::~SavedFile() { Close(); }

bool SavedFile::Open(const std::string& path) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_path = path;
    m_error.clear();
    m_bytes = 0;
    errno = 0;
    m_file = std::fopen(path.c_str(), "wb");
    if (m_file == nullptr) {
        m_error = "cannot write " + path + ": " + std::strerror(errno != 0 ? errno : EIO);
        return false;
    }
    return true;
}

void SavedFile::Write(const void* data, size_t size) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_file == nullptr || !m_error.empty() || size == 0) return;
    errno = 0;
    if (std::fwrite(data, 1, size, m_file) != size) {
        m_error = "cannot write " + m_path + ": " + std::strerror(errno != 0 ? errno : EIO);
        return;
    }
    m_bytes += size;
}

bool SavedFile::Close() {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_file == nullptr) return m_error.empty();
    errno = 0;
    const bool flushed = std::fflush(m_file) == 0;
    const int flushError = errno;
    errno = 0;
    const bool closed = std::fclose(m_file) == 0;
    const int closeError = errno;
    m_file = nullptr;
    if (m_error.empty() && (!flushed || !closed)) {
        const int reason = !flushed ? flushError : closeError;
        m_error = "cannot write " + m_path + ": " + std::strerror(reason != 0 ? reason : EIO);
    }
    return m_error.empty();
}

bool SavedFile::failed() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return !m_error.empty();
}

std::string SavedFile::error() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_error;
}

uint64_t SavedFile::bytes() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_bytes;
}

bool FinishStandardOutput() {
    errno = 0;
    const bool flushed = std::fflush(stdout) == 0;
    const int reason = errno;
    if (flushed && !std::ferror(stdout)) return true;
    Say("cannot write standard output: %s", std::strerror(reason != 0 ? reason : EIO));
    return false;
}

}  // namespace probe
