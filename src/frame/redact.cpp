#include "frame/redact.h"

#include <algorithm>
#include <cctype>
#include <utility>
#include <vector>

namespace vexio {
namespace {

constexpr const char* kRedacted = "***";

// Characters that end a word of the text.
bool WordBreak(char c) {
    switch (c) {
        case ' ':
        case '\t':
        case '\r':
        case '\n':
        case '\f':
        case '\v':
        case '"':
        case '\'':
        case '`':
        case '<':
        case '>':
        case '(':
        case ')':
        case '[':
        case ']':
        case '{':
        case '}':
            return true;
        default:
            return false;
    }
}

bool NameChar(char c) {
    const unsigned char u = static_cast<unsigned char>(c);
    return std::isalnum(u) != 0 || c == '_' || c == '-' || c == '.';
}

// Characters that end a parameter's value.
bool ValueEnd(char c) { return c == '&' || c == ';' || c == '#' || c == '?'; }

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

bool CredentialName(const std::string& name) {
    const std::string lower = Lower(name);
    // Names that are credentials only as they stand ...
    static const char* const kExact[] = {"user", "username", "usr", "uname", "login", "loginname",
                                         "name", "account", "uid", "key", "apikey", "api_key"};
    for (const char* word : kExact) {
        if (lower == word) return true;
    }
    // ... and words that make any name one (password, passwd, PPPoEPassword,
    // access_token, authorization, ...).
    static const char* const kWithin[] = {"pass", "pwd", "psw", "secret", "token", "auth", "credential"};
    for (const char* word : kWithin) {
        if (lower.find(word) != std::string::npos) return true;
    }
    return false;
}

using Range = std::pair<size_t, size_t>;  // [first, second)

// The parts of the word [begin, end) of text to replace.
void WordRanges(const std::string& text, size_t begin, size_t end, std::vector<Range>* ranges) {
    // User information: before an '@', back to the start of its part of the
    // word. Later '@' of the same part extend it.
    size_t partStart = begin;
    for (size_t i = begin; i < end; ++i) {
        const char c = text[i];
        if (c == '/' && i >= begin + 2 && text[i - 1] == '/' && text[i - 2] == ':') {
            partStart = i + 1;
        } else if (c == '?' || c == '#') {
            partStart = i + 1;
        } else if (c == '@' && i > partStart) {
            ranges->emplace_back(partStart, i);
        }
    }
    // Credential parameters: name=value, the value to its end.
    for (size_t i = begin; i < end; ++i) {
        if (text[i] != '=') continue;
        size_t nameStart = i;
        while (nameStart > begin && NameChar(text[nameStart - 1])) --nameStart;
        if (nameStart == i || !CredentialName(text.substr(nameStart, i - nameStart))) continue;
        size_t valueEnd = i + 1;
        while (valueEnd < end && !ValueEnd(text[valueEnd])) ++valueEnd;
        if (valueEnd > i + 1) ranges->emplace_back(i + 1, valueEnd);
    }
}

}  // namespace

std::string RedactUrl(const std::string& text) {
    std::vector<Range> ranges;
    size_t i = 0;
    while (i < text.size()) {
        if (WordBreak(text[i])) {
            ++i;
            continue;
        }
        size_t end = i;
        while (end < text.size() && !WordBreak(text[end])) ++end;
        WordRanges(text, i, end, &ranges);
        i = end;
    }
    if (ranges.empty()) return text;
    std::sort(ranges.begin(), ranges.end());
    std::string out;
    out.reserve(text.size());
    size_t at = 0;
    for (size_t r = 0; r < ranges.size();) {
        size_t first = ranges[r].first;
        size_t last = ranges[r].second;
        // Overlapping or touching parts go as one.
        for (++r; r < ranges.size() && ranges[r].first <= last; ++r) last = std::max(last, ranges[r].second);
        first = std::max(first, at);
        out.append(text, at, first - at);
        out += kRedacted;
        at = last;
    }
    out.append(text, at, std::string::npos);
    return out;
}

std::string RedactUrl(const char* text) { return text == nullptr ? std::string() : RedactUrl(std::string(text)); }

}  // namespace vexio
