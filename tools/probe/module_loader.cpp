// The probe's only platform-specific code: loading the plugin module,
// resolving its exports, and finding the probe's own directory.
#include <sys/stat.h>

#include <cstring>
#include <string>

#include "probe.h"
#include "sdk_runtime.h"

#include <iostream>

#ifdef _WIN32
#  include <io.h>
#  include <windows.h>
#else
#  include <dlfcn.h>
#  include <termios.h>
#  include <unistd.h>
#endif

namespace probe {
namespace {

#ifdef _WIN32
// Wraps the platform's library, path and terminal calls so that the rest of the probe sees one
// interface. Each platform branch supplies the same four helpers: open, look up, close and find
// the executable. LoadedModule builds on them and owns the handle: Load either resolves the full
// export list or leaves nothing loaded, and Unload clears the function table before it closes the
// library. ExecutableDirectory gives main the base for its default paths, and ReadHiddenLine
// switches terminal echo off around a single read.
void* OpenLibrary(const std::string& path, std::string* error) {
    HMODULE h = ::LoadLibraryA(path.c_str());
    if (h == nullptr) {
        *error = "LoadLibrary failed with error " + std::to_string(::GetLastError());
    }
    return reinterpret_cast<void*>(h);
}

void* Symbol(void* library, const char* name) {
    return reinterpret_cast<void*>(::GetProcAddress(static_cast<HMODULE>(library), name));
}

void CloseLibrary(void* library) { ::FreeLibrary(static_cast<HMODULE>(library)); }

std::string ExecutablePath(const char* argv0) {
    char buffer[MAX_PATH + 1] = {};
    DWORD n = ::GetModuleFileNameA(nullptr, buffer, MAX_PATH);
    // A result equal to the buffer size means that the path was cut, so argv0 is used rather than
    // a truncated path.
    if (n == 0 || n >= MAX_PATH) return argv0 != nullptr ? argv0 : "";
    return std::string(buffer, n);
}
#else
void* OpenLibrary(const std::string& path, std::string* error) {
    // RTLD_NOW makes an unresolved function fail here, with a reason, instead of at its first
    // call. RTLD_LOCAL keeps the module's symbols from resolving references in libraries loaded
    // later.
    void* h = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (h == nullptr) {
        const char* reason = ::dlerror();
        *error = reason != nullptr ? reason : "dlopen failed";
    }
    return h;
}

void* Symbol(void* library, const char* name) { return ::dlsym(library, name); }

void CloseLibrary(void* library) { ::dlclose(library); }

std::string ExecutablePath(const char* argv0) {
    char buffer[4096];
    // readlink writes no terminating zero, so the string is built from the returned length.
    ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
    if (n > 0) return std::string(buffer, static_cast<size_t>(n));
    return argv0 != nullptr ? argv0 : "";
}
#endif

}  // namespace

const char* DefaultModuleName() {
#ifdef _WIN32
    return "vexio_plugin.dll";
#else
    return "vexio_plugin.so";
#endif
}

char PathSeparator() {
#ifdef _WIN32
    return '\\';
#else
    return '/';
#endif
}

std::string ExecutableDirectory(const char* argv0) {
    std::string path = ExecutablePath(argv0);
    // Cuts at the last separator of either kind: "/opt/bin/probe" gives "/opt/bin", "/probe" gives
    // "/" and a bare "probe" gives ".".
    size_t cut = path.find_last_of("/\\");
    if (cut == std::string::npos) return ".";
    if (cut == 0) return path.substr(0, 1);
    return path.substr(0, cut);
}

bool FileExists(const std::string& path) {
    struct stat st;
    // stat follows symbolic links, so a link to a regular file counts, while a directory does not.
    return ::stat(path.c_str(), &st) == 0 && (st.st_mode & S_IFMT) == S_IFREG;
}

bool IsTerminal(FILE* stream) {
#ifdef _WIN32
    return ::_isatty(::_fileno(stream)) != 0;
#else
    return ::isatty(::fileno(stream)) != 0;
#endif
}

bool ReadHiddenLine(const char* prompt, std::string* line) {
    // Tested before the prompt, so piped input is neither prompted for nor consumed.
    if (!IsTerminal(stdin)) return false;
    std::fprintf(stderr, "%s", prompt);
    std::fflush(stderr);
    bool read = false;
#ifdef _WIN32
    HANDLE input = ::GetStdHandle(STD_INPUT_HANDLE);
    DWORD mode = 0;
    const bool console = ::GetConsoleMode(input, &mode) != 0;
    if (console) ::SetConsoleMode(input, mode & ~static_cast<DWORD>(ENABLE_ECHO_INPUT));
    read = static_cast<bool>(std::getline(std::cin, *line));
    if (console) ::SetConsoleMode(input, mode);
#else
    termios saved{};
    const bool terminal = ::tcgetattr(STDIN_FILENO, &saved) == 0;
    if (terminal) {
        termios quiet = saved;
        // Clears just the echo bit; line editing stays on. TCSAFLUSH also discards anything typed
        // before the prompt.
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
    read = static_cast<bool>(std::getline(std::cin, *line));
    // Reached after end of input as well as after a good read, so echo comes back in both cases.
    if (terminal) ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
#endif
    // The user's Enter was not echoed, so the line break is printed here.
    std::fprintf(stderr, "\n");
    if (read && !line->empty() && line->back() == '\r') line->pop_back();
    return read;
}

LoadedModule::~LoadedModule() { Unload(); }

bool LoadedModule::Load(const std::string& path, std::string* error) {
    Unload();
    std::string reason;
    void* handle = OpenLibrary(path, &reason);
    if (handle == nullptr) {
        *error = "cannot load the plugin module " + path + ": " + reason;
        return false;
    }
    PluginApi api;
    std::string missing;
#define VEXIO_PROBE_RESOLVE(name)                                              \
    {                                                                          \
        void* address = Symbol(handle, #name);                                 \
        if (address == nullptr) {                                              \
            missing += missing.empty() ? #name : ", " #name;                   \
        } else {                                                               \
            static_assert(sizeof(api.name) == sizeof(address), "code pointer"); \
            std::memcpy(&api.name, &address, sizeof(address));                 \
        }                                                                      \
    }
    VEXIO_PROBE_EXPORTS(VEXIO_PROBE_RESOLVE)
#undef VEXIO_PROBE_RESOLVE
    if (!missing.empty()) {
        CloseLibrary(handle);
        *error = "the module " + path + " lacks the export(s) " + missing;
        return false;
    }
    if (!BindSimControl(handle, error)) {
        CloseLibrary(handle);
        return false;
    }
    m_handle = handle;
    m_api = api;
    return true;
}

void LoadedModule::Unload() {
    if (m_handle == nullptr) return;
    UnbindSimControl();
    m_api = PluginApi();
    CloseLibrary(m_handle);
    m_handle = nullptr;
}

}  // namespace probe
