// The probe's output. Data goes to standard output, everything else
// (progress, the calls made and their results, notes, the plugin's log
// lines) to standard error. A subcommand's data is one record, a JSON tree
// with the field names below, which one renderer prints either as human
// text or, with --json, as one JSON document; a stream of events prints one
// record per line.
//
// Field names used by every subcommand: "address" and "port" of the device,
// "channel" (from 1), "time", "start" and "end" (local times in ISO 8601,
// "2026-05-01T08:00:00"), "result" with "meaning" for a result code, and
// for a write "asked", "stored" and "differences".
#pragma once

#include <json/json.h>

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <string>

#include "options.h"

namespace probe {

// ---- result codes ------------------------------------------------------------------
// "0x81900017": every code as a 32-bit hexadecimal number, as it was
// returned. The plugin's results keep bit 31 set (0x819000xx); a last
// error holds the SDK's error number with bit 31 cleared, and prints so.
std::string Hex(uint32_t code);
// Short meaning of a result code or a last error ("" when unknown); a
// standard code with bit 31 cleared is known by its meaning as well.
std::string CodeMeaning(uint32_t code);
// "0x81900017 (invalid parameter)"
std::string DescribeCode(uint32_t code);
// {"result": "0x81900017", "meaning": "invalid parameter"}
Json::Value CodeRecord(uint32_t code);

// ---- texts ---------------------------------------------------------------------------
// A decimal number as people write it: at most 15 significant digits, no
// trailing zeros ("20.1", "-10", "0.0625").
std::string DecimalText(double value);
// ISO 8601 local time, "2026-05-01T08:00:00", with ".123" when
// milliseconds is not negative.
std::string IsoTime(int year, int month, int day, int hour, int minute, int second, int milliseconds = -1);
std::string IsoTime(const DateTime& t);
// The machine's local time at `at`.
std::tm LocalTime(std::time_t at);
// The machine's local time now, in ISO 8601 with milliseconds.
std::string LocalNow();
// The JSON text of a value: indented, or on one line. Decimals print as
// DecimalText does, a decimal without a fraction as an integer.
std::string JsonText(const Json::Value& value, bool indent);
// The value with every decimal that is a whole number made an integer (as
// JsonText prints it).
Json::Value Tidy(const Json::Value& value);
// A JSON text parsed; false with the reader's reason.
bool ParseJson(const std::string& text, Json::Value* out, std::string* error);

// ---- printing ------------------------------------------------------------------------
// A line on standard error, "vexio-probe: ...".
void Say(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;

enum class HumanForm {
    Text,  // labelled lines, nested records indented, lists of records as tables
    Json,  // the JSON document itself (records that are JSON to people too)
};
// The record on standard output: a JSON document with `json`, else in the
// human form.
void PrintRecord(const Json::Value& record, bool json, HumanForm form = HumanForm::Text);
// One record of a stream on one line of standard output (JSON Lines with
// `json`, else "label value" pairs); flushed at once.
void PrintLine(const Json::Value& record, bool json);
// The human form of a record (PrintRecord's text).
std::string HumanText(const Json::Value& record);

// ---- writes --------------------------------------------------------------------------
// The record of a write: what was asked, what the device holds when read
// back, and each asked member whose stored value differs, "cut" when the
// device kept only the first bytes of a text. Every difference is also said
// on standard error.
Json::Value WriteRecord(const Json::Value& asked, const Json::Value& stored);

// ---- files ---------------------------------------------------------------------------
// A file the probe saves: every write and the close are checked, and the
// first failure is kept with the system's reason. Write may be called from
// any thread.
class SavedFile {
public:
    SavedFile() = default;
    ~SavedFile();
    SavedFile(const SavedFile&) = delete;
    SavedFile& operator=(const SavedFile&) = delete;

    // Create or truncate the file; false with the reason in error().
    bool Open(const std::string& path);
    bool open() const { return m_file != nullptr; }
    // Appends; after a failure nothing more is written.
    void Write(const void* data, size_t size);
    // Close (also after a failure); true when every byte reached the file.
    bool Close();
    bool failed() const;
    // "cannot write PATH: No space left on device"
    std::string error() const;
    const std::string& path() const { return m_path; }
    uint64_t bytes() const;

private:
    mutable std::mutex m_mutex;
    FILE* m_file = nullptr;
    std::string m_path;
    std::string m_error;
    uint64_t m_bytes = 0;
};

// Flush standard output; false, with the system's reason said on standard
// error, when anything written to it did not arrive (a full disk, a closed
// pipe).
bool FinishStandardOutput();

}  // namespace probe
