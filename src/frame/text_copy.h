// Bounded copies of texts into fixed fields that never split a character:
// a text cut at its bound ends with the last whole character that fits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace vexio {

// The code page a text is in: UTF-8 (the host's texts) or the system code
// page (the texts of the SDK's binary structures).
enum class TextCode : uint8_t { Utf8, System };

// The bytes of the longest start of text (length bytes) that holds at most
// `bound` bytes and ends with a whole character. Bytes that are no
// character of the code page count as one byte each; a text of at most
// `bound` bytes is whole.
size_t WholeCharacters(const char* text, size_t length, size_t bound, TextCode code);

// Copy text into a field of `width` bytes: at most `bound` bytes of it, cut
// after the last whole character that fits; the rest of the field is
// cleared, so a text shorter than the field is terminated.
void CopyBoundedText(const std::string& text, char* field, size_t width, size_t bound, TextCode code);

}  // namespace vexio
