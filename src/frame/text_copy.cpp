#include "frame/text_copy.h"

#include <algorithm>
#include <cstring>

#include "frame/platform.h"

namespace vexio {
namespace {

bool Continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0u) == 0x80u; }

// Bytes of the sequence that a lead byte starts (1 for any other byte).
size_t SequenceLength(char c) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (u >= 0xC0 && u <= 0xDF) return 2;
    if (u >= 0xE0 && u <= 0xEF) return 3;
    if (u >= 0xF0 && u <= 0xF7) return 4;
    return 1;
}

// UTF-8: a cut inside a character goes back to the character's first byte.
// A sequence is at most four bytes; continuation bytes that belong to no
// sequence count as bytes of their own.
size_t Utf8Prefix(const char* text, size_t bound) {
    size_t cut = bound;
    while (cut > 0 && bound - cut < 3 && Continuation(text[cut])) --cut;
    if (cut < bound && !Continuation(text[cut]) && cut + SequenceLength(text[cut]) > bound) return cut;
    return bound;
}

}  // namespace

size_t WholeCharacters(const char* text, size_t length, size_t bound, TextCode code) {
    if (text == nullptr) return 0;
    if (length <= bound) return length;
    if (code == TextCode::Utf8) return Utf8Prefix(text, bound);
    return platform::SystemCharacterPrefix(text, length, bound);
}

void CopyBoundedText(const std::string& text, char* field, size_t width, size_t bound, TextCode code) {
    std::memset(field, 0, width);
    const size_t limit = std::min(bound, width);
    const size_t n = WholeCharacters(text.data(), text.size(), limit, code);
    std::memcpy(field, text.data(), n);
}

}  // namespace vexio
