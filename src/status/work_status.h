// The work-status report's pieces that do not need a device: reading the
// host's request, the version texts, the disk-state mappings of both
// reports, and the XML texts of a document and of the error document.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace tinyxml2 {
class XMLDocument;
}

namespace vexio {
namespace status {

// Report types of the request's WorkStatusType.
constexpr int32_t kShortReport = 1;

// The integer text of Params/WorkStatusType in the request (at most
// `length` bytes, ending earlier at a NUL), read as a decimal number after
// optional white space and sign, up to its first other character; -1 when
// the request is not XML, an element is missing, the text starts with no
// digit, or the number does not fit 32 bits.
int32_t ParseWorkStatusType(const char* text, size_t length);

// "V<major>.<minor> build <yy><mm><dd>" of a version word (major << 16 |
// minor) and a build-date word (year << 16 | month << 8 | day); at most 63
// characters.
std::string VersionText(uint32_t version, uint32_t buildDate);

// The Status of a HardDisk or SdCard from the low four bits of its state
// byte: full report 0 for state 2, else 1; short report 1 for state 0, 0
// for state 1, else 2.
int FullReportDiskStatus(uint8_t stateByte);
int ShortReportDiskStatus(uint8_t stateByte);

// A device's text as XML 1.0 can hold it: every byte that is not part of
// a valid UTF-8 character, and every character XML does not allow (control
// characters other than tab, line feed and carriage return, U+FFFE,
// U+FFFF), becomes '?'.
std::string XmlSafeText(const std::string& text);

// The document as text (element text escaped, empty elements written
// empty, no declaration).
std::string DocumentText(const tinyxml2::XMLDocument& document);

// The error document for a report of `needed` bytes that did not fit.
std::string BufferErrorText(size_t needed);

}  // namespace status
}  // namespace vexio
