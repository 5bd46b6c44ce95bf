#include "sdk_codepage.h"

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

}  // namespace

std::string SystemFromUtf8(const std::string& utf8) { return Ascii(utf8) ? utf8 : Convert(utf8, CP_UTF8, CP_ACP); }
std::string Utf8FromSystem(const std::string& text) { return Ascii(text) ? text : Convert(text, CP_ACP, CP_UTF8); }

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

std::string SystemFromUtf8(const std::string& utf8) { return Ascii(utf8) ? utf8 : Convert(utf8, "UTF-8", Codeset()); }
std::string Utf8FromSystem(const std::string& text) { return Ascii(text) ? text : Convert(text, Codeset(), "UTF-8"); }

#endif

}  // namespace trsdk
