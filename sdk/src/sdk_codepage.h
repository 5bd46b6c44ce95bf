// Texts of the SDK's binary structures are in the system code page; the
// devices and the structured documents keep UTF-8.
#pragma once

#include <string>

namespace trsdk {

// A character the other side cannot hold becomes '?'; invalid input is
// passed through byte by byte the same way.
std::string SystemFromUtf8(const std::string& utf8);
std::string Utf8FromSystem(const std::string& text);

// This process's system code page by its iconv name ("UTF-8", "CP1252",
// "ISO-8859-1", ...): what a client tells the devices it logs in to.
std::string SystemCodeset();

// While one lives, the two conversions above on this thread use the code
// page named (an iconv name; "UTF-8" or "CP<number>" on Windows) as the
// system's: a device serving a client of another system answers in the
// client's code page. An empty name leaves the system's own.
class CodesetScope {
public:
    explicit CodesetScope(const std::string& codeset);
    ~CodesetScope();
    CodesetScope(const CodesetScope&) = delete;
    CodesetScope& operator=(const CodesetScope&) = delete;

private:
    const std::string* m_previous;
};

}  // namespace trsdk
