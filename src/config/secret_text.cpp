#include "config/secret_text.h"

#include <algorithm>
#include <cctype>

#include "frame/redact.h"

namespace vexio {
namespace config {
namespace {

constexpr const char* kMasked = "***";

// Takes its own copy because it lowercases in place. A word counts anywhere in the name, so
// "PPPoEPassword" matches through "password".
bool SecretName(std::string name) {
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    static const char* const kWords[] = {"password", "passwd", "psw", "pwd", "pass", "secret", "token"};
    for (const char* word : kWords) {
        if (name.find(word) != std::string::npos) return true;
    }
    return false;
}

// The end of the quoted text starting after the opening quote at `from`:
// the index of its closing quote, or text.size().
size_t QuotedEnd(const std::string& text, size_t from) {
    for (size_t i = from; i < text.size(); ++i) {
        // The escaped character is skipped, so the quote in a\"b does not end the text.
        if (text[i] == '\\') {
            ++i;
            continue;
        }
        if (text[i] == '"') return i;
    }
    return text.size();
}

bool Space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

std::string MaskSecrets(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] != '"') {
            out += text[i++];
            continue;
        }
        // A quoted text: a member name when a ':' follows it.
        const size_t close = QuotedEnd(text, i + 1);
        out.append(text, i, std::min(close + 1, text.size()) - i);
        if (close >= text.size()) break;
        const std::string name = text.substr(i + 1, close - i - 1);
        i = close + 1;
        size_t j = i;
        while (j < text.size() && Space(text[j])) ++j;
        if (j >= text.size() || text[j] != ':' || !SecretName(name)) continue;
        ++j;
        while (j < text.size() && Space(text[j])) ++j;
        out.append(text, i, j - i);
        if (j < text.size() && text[j] == '"') {
            const size_t valueEnd = QuotedEnd(text, j + 1);
            out += '"';
            out += kMasked;
            // An unclosed value gets no closing quote, so the log still shows where the text broke
            // off.
            if (valueEnd < text.size()) out += '"';
            i = std::min(valueEnd + 1, text.size());
        } else {
            size_t valueEnd = j;
            while (valueEnd < text.size() && text[valueEnd] != ',' && text[valueEnd] != '}' && text[valueEnd] != ']' &&
                   text[valueEnd] != '\n') {
                ++valueEnd;
            }
            // An empty value, as in "pwd":, followed by a comma, gets no mask.
            if (valueEnd > j) out += kMasked;
            i = valueEnd;
        }
    }
    return out;
}

std::string LoggedDocument(const std::string& text) { return MaskSecrets(RedactUrl(text)); }

}  // namespace config
}  // namespace vexio
