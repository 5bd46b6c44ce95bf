#include "sdk_codepage.h"

#include <cstdlib>
#include <vector>

#if defined(_WIN32)
#include <windows.h>
#else
#include <iconv.h>
#include <langinfo.h>

#include <cstring>
#endif

namespace trsdk {
namespace {

// The code page of a CodesetScope on this thread, if any.
thread_local const std::string* t_codeset = nullptr;

const std::string* ScopedCodeset() { return t_codeset != nullptr && !t_codeset->empty() ? t_codeset : nullptr; }

bool Ascii(const std::string& text) {
    for (unsigned char c : text) {
        if (c >= 0x80) return false;
    }
    return true;
}

#if defined(_WIN32)

std::string Convert(const std::string& text, UINT from, UINT to) {
    const int wideLen = ::MultiByteToWideChar(from, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    if (wideLen <= 0) return std::string(text.size(), '?');
    std::vector<wchar_t> wide(static_cast<size_t>(wideLen));
    ::MultiByteToWideChar(from, 0, text.data(), static_cast<int>(text.size()), wide.data(), wideLen);
    const int outLen = ::WideCharToMultiByte(to, 0, wide.data(), wideLen, nullptr, 0, nullptr, nullptr);
    if (outLen <= 0) return std::string(text.size(), '?');
    std::string out(static_cast<size_t>(outLen), '\0');
    ::WideCharToMultiByte(to, 0, wide.data(), wideLen, &out[0], outLen, nullptr, nullptr);
    return out;
}

// "UTF-8" or "CP<number>"; anything else is the system's own.
UINT CodePageOf(const std::string* codeset) {
    if (codeset == nullptr) return CP_ACP;
    if (*codeset == "UTF-8") return CP_UTF8;
    if (codeset->size() > 2 && codeset->compare(0, 2, "CP") == 0) {
        char* end = nullptr;
        const unsigned long number = std::strtoul(codeset->c_str() + 2, &end, 10);
        if (*end == '\0' && number > 0 && number < 65536 && ::IsValidCodePage(static_cast<UINT>(number))) {
            return static_cast<UINT>(number);
        }
    }
    return CP_ACP;
}

}  // namespace

std::string SystemFromUtf8(const std::string& utf8) {
    if (Ascii(utf8)) return utf8;
    return Convert(utf8, CP_UTF8, CodePageOf(ScopedCodeset()));
}

std::string Utf8FromSystem(const std::string& text) {
    if (Ascii(text)) return text;
    return Convert(text, CodePageOf(ScopedCodeset()), CP_UTF8);
}

std::string SystemCodeset() {
    const UINT system = ::GetACP();
    return system == CP_UTF8 ? "UTF-8" : "CP" + std::to_string(system);
}

#else

// The process locale's character set; the plain C locale means UTF-8 texts.
std::string Codeset() {
    const char* codeset = ::nl_langinfo(CODESET);
    if (codeset == nullptr || *codeset == '\0' || std::strcmp(codeset, "ANSI_X3.4-1968") == 0 ||
        std::strcmp(codeset, "ASCII") == 0 || std::strcmp(codeset, "US-ASCII") == 0) {
        return "UTF-8";
    }
    return codeset;
}

std::string Convert(const std::string& text, const std::string& from, const std::string& to) {
    if (from == to) return text;
    iconv_t cd = ::iconv_open(to.c_str(), from.c_str());
    if (cd == reinterpret_cast<iconv_t>(-1)) return text;
    std::string out;
    std::vector<char> chunk(text.size() * 4 + 16);
    char* in = const_cast<char*>(text.data());
    size_t inLeft = text.size();
    while (inLeft > 0) {
        char* at = chunk.data();
        size_t outLeft = chunk.size();
        if (::iconv(cd, &in, &inLeft, &at, &outLeft) == static_cast<size_t>(-1) && inLeft > 0) {
            out.append(chunk.data(), static_cast<size_t>(at - chunk.data()));
            out.push_back('?');
            ++in;
            --inLeft;
            ::iconv(cd, nullptr, nullptr, nullptr, nullptr);
            continue;
        }
        out.append(chunk.data(), static_cast<size_t>(at - chunk.data()));
    }
    ::iconv_close(cd);
    return out;
}

}  // namespace

std::string SystemFromUtf8(const std::string& utf8) {
    if (Ascii(utf8)) return utf8;
    const std::string* scoped = ScopedCodeset();
    return Convert(utf8, "UTF-8", scoped != nullptr ? *scoped : Codeset());
}

std::string Utf8FromSystem(const std::string& text) {
    if (Ascii(text)) return text;
    const std::string* scoped = ScopedCodeset();
    return Convert(text, scoped != nullptr ? *scoped : Codeset(), "UTF-8");
}

std::string SystemCodeset() { return Codeset(); }

#endif

CodesetScope::CodesetScope(const std::string& codeset) : m_previous(t_codeset) { t_codeset = &codeset; }
CodesetScope::~CodesetScope() { t_codeset = m_previous; }

}  // namespace trsdk
