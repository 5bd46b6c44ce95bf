/*
 * Appends time-stamped lines to one log file shared by the whole process. A single mutex covers
 * replacing, closing and writing the file, so lines do not mix and no write meets a closed file.
 */
#include "client_log.h"

#include <chrono>
#include <cinttypes>
#include <cstdarg>

namespace trsdk {
namespace {

uint64_t MillisecondsSinceStart() {
    // Set on the first call, so the first line written is stamped about 0.
    static const auto start = std::chrono::steady_clock::now();
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
}

}  // namespace

SdkLog& SdkLog::Instance() {
    static SdkLog* log = new SdkLog();
    return *log;
}

bool SdkLog::Open(const std::string& path) {
    std::FILE* file = nullptr;
    if (!path.empty()) {
        // Opened before the old file is closed, so a failure leaves the current log running.
        file = std::fopen(path.c_str(), "a");
        if (file == nullptr) return false;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_file != nullptr) std::fclose(m_file);
    m_file = file;
    return true;
}

void SdkLog::Close() {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_file != nullptr) std::fclose(m_file);
    m_file = nullptr;
}

void SdkLog::Write(const char* fmt, ...) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_file == nullptr) return;
    char line[1024];
    va_list args;
    va_start(args, fmt);
    // Longer text is cut to 1023 characters.
    std::vsnprintf(line, sizeof(line), fmt, args);
    va_end(args);
    std::fprintf(m_file, "[%" PRIu64 "] trnetsdk: %s\n", MillisecondsSinceStart(), line);
    std::fflush(m_file);
}

}  // namespace trsdk
