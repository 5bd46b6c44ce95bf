// Texts of the SDK's binary structures are in the system code page; the
// devices and the structured documents keep UTF-8.
#pragma once

#include <string>

namespace trsdk {

// A character the other side cannot hold becomes '?'; invalid input is
// passed through byte by byte the same way.
std::string SystemFromUtf8(const std::string& utf8);
std::string Utf8FromSystem(const std::string& text);

}  // namespace trsdk
