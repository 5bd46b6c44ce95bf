// The SDK's own log: written only while opened with a file path
// (TR_LogOpen with szLogPath set); otherwise every line is dropped.
// Lines never carry passwords.
#pragma once

#include <cstdio>
#include <mutex>
#include <string>

namespace trsdk {

class SdkLog {
public:
    static SdkLog& Instance();

    // Open (append to) the file at path; an empty path keeps the log in
    // memory only, that is nowhere. False when the file cannot be opened.
    bool Open(const std::string& path);
    void Close();

#if defined(__GNUC__)
    __attribute__((format(printf, 2, 3)))
#endif
    void Write(const char* fmt, ...);

private:
    SdkLog() = default;

    std::mutex m_mutex;  // guards m_file
    std::FILE* m_file = nullptr;
};

}  // namespace trsdk
