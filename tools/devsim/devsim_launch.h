// Starting a vexio-devsim and knowing when it serves (Linux): the one way
// for every program that starts one (the test support, the scale program;
// scripts/devsim.sh does the same for the shell). devsim prints its ready
// line once it listens on its control port and its devices' ports; a
// program waits for exactly that line and otherwise stops with devsim's own
// words, so that a devsim that could not have its control port is never
// taken for one that serves.
//
// Also the descriptor limit every program raises for itself.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace devsim_launch {

// devsim's ready line for its control address: the last line of its start-up.
inline std::string ReadyLine(const std::string& control, size_t devicePorts) {
    return "vexio-devsim: control on " + control + ", " + std::to_string(devicePorts) + " device port(s); ready";
}

// Whether a line (without its line break) is devsim's ready line for control.
inline bool IsReadyLine(const std::string& line, const std::string& control) {
    const std::string head = "vexio-devsim: control on " + control + ", ";
    const std::string tail = " device port(s); ready";
    if (line.size() <= head.size() + tail.size() || line.compare(0, head.size(), head) != 0 ||
        line.compare(line.size() - tail.size(), tail.size(), tail) != 0) {
        return false;
    }
    for (size_t i = head.size(); i < line.size() - tail.size(); ++i) {
        if (line[i] < '0' || line[i] > '9') return false;
    }
    return true;
}

// The line devsim prints when its control port is taken.
inline bool ControlPortTaken(const std::string& output, const std::string& control) {
    return output.find("cannot listen for control on " + control + ": Address already in use") != std::string::npos;
}

// Raise the soft limit of open descriptors to the hard one; the limit in
// force afterwards (0 when it cannot be read).
inline size_t RaiseDescriptorLimit() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return 0;
    if (limit.rlim_cur < limit.rlim_max) {
        rlimit raised = limit;
        raised.rlim_cur = limit.rlim_max;
        if (setrlimit(RLIMIT_NOFILE, &raised) == 0) limit = raised;
    }
    return limit.rlim_cur == RLIM_INFINITY ? static_cast<size_t>(-1) : static_cast<size_t>(limit.rlim_cur);
}

enum class Started {
    kReady,      // it printed its ready line
    kPortTaken,  // its control port was taken: another port may do
    kFailed,     // it ended, or said nothing ready in time; *error has its words
};

// A devsim process and what it printed.
class Process {
public:
    Process() = default;
    ~Process() { Stop(SIGKILL); }
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    // Start `program` with `args`, devsim's output going to `logPath` (a file,
    // read back here) or, when it is empty, to a pipe read here; wait up to
    // timeoutMs for the ready line on `control`.
    Started Start(const std::string& program, const std::vector<std::string>& args, const std::string& control,
                  const std::string& logPath, int timeoutMs, std::string* error) {
        Stop(SIGKILL);
        // What an earlier run printed stays; this run's lines follow it.
        m_scanned = m_output.size();
        int pipeFds[2] = {-1, -1};
        if (logPath.empty() && pipe2(pipeFds, O_CLOEXEC) != 0) {
            *error = "no pipe for devsim's output";
            return Started::kFailed;
        }
        const pid_t pid = fork();
        if (pid < 0) {
            *error = "cannot start devsim";
            return Started::kFailed;
        }
        if (pid == 0) {
            int out = pipeFds[1];
            if (!logPath.empty()) out = open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (out < 0) _exit(127);
            dup2(out, 1);
            dup2(out, 2);
            std::vector<char*> argv;
            argv.push_back(const_cast<char*>(program.c_str()));
            for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
            argv.push_back(nullptr);
            execv(program.c_str(), argv.data());
            _exit(127);
        }
        m_pid = pid;
        if (logPath.empty()) {
            close(pipeFds[1]);
            m_fd = pipeFds[0];
            m_fromFile = false;
        } else {
            m_fromFile = true;
            m_fd = -1;
            m_logPath = logPath;
        }
        const size_t started = m_output.size();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            if (ReadyNow(control)) return Started::kReady;
            if (!Alive() || std::chrono::steady_clock::now() >= deadline) break;
            ReadSome(50);
        }
        const bool ended = !Alive();
        if (ended) {
            while (ReadSome(0)) {
            }
        }
        if (ReadyNow(control)) return Started::kReady;
        const bool taken = ControlPortTaken(m_output.substr(started), control);
        *error = m_output.substr(started);
        if (ended) {
            if (error->empty()) *error = "vexio-devsim ended without a word\n";
        } else {
            *error += "vexio-devsim did not say it was ready within " + std::to_string(timeoutMs) + " ms\n";
        }
        Stop(SIGKILL);
        return taken ? Started::kPortTaken : Started::kFailed;
    }

    // Read more output, waiting up to waitMs for some; false once there will
    // be none (the process ended and everything was read).
    bool ReadSome(int waitMs) {
        if (m_fromFile && m_fd < 0) m_fd = open(m_logPath.c_str(), O_RDONLY | O_CLOEXEC);
        if (m_fd < 0) {
            if (waitMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(waitMs));
            return Alive();
        }
        if (!m_fromFile) {
            pollfd p{m_fd, POLLIN, 0};
            if (poll(&p, 1, waitMs) <= 0) return true;
        }
        char buffer[4096];
        const ssize_t n = read(m_fd, buffer, sizeof buffer);
        if (n > 0) {
            m_output.append(buffer, static_cast<size_t>(n));
            return true;
        }
        // A file at its end, for now; a pipe whose writer ended.
        if (m_fromFile && Alive()) {
            if (waitMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(waitMs));
            return true;
        }
        return false;
    }

    // Send the process a signal (SIGSTOP, SIGCONT, ...), nothing more.
    void Signal(int signal) {
        if (m_pid > 0) kill(m_pid, signal);
    }

    // Signal the process and reap it; its exit status (-1 when it was killed
    // by a signal or not running).
    int Stop(int signal) {
        if (m_pid <= 0) return m_status;
        kill(m_pid, signal);
        return Reap();
    }

    // Wait for the process to end; its exit status (-1 when killed by a signal).
    int Reap() {
        if (m_pid <= 0) return m_status;
        int status = 0;
        waitpid(m_pid, &status, 0);
        m_pid = -1;
        m_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        while (ReadSome(0)) {
        }
        if (m_fd >= 0) close(m_fd);
        m_fd = -1;
        return m_status;
    }

    bool Alive() {
        if (m_pid <= 0) return false;
        int status = 0;
        if (waitpid(m_pid, &status, WNOHANG) != m_pid) return true;
        m_pid = -1;
        m_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return false;
    }

    pid_t Pid() const { return m_pid; }
    const std::string& Output() const { return m_output; }

private:
    // Whether a whole line read so far is the ready line.
    bool ReadyNow(const std::string& control) {
        for (;;) {
            const size_t end = m_output.find('\n', m_scanned);
            if (end == std::string::npos) return false;
            const std::string line = m_output.substr(m_scanned, end - m_scanned);
            m_scanned = end + 1;
            if (IsReadyLine(line, control)) return true;
        }
    }

    pid_t m_pid = -1;
    int m_status = -1;
    int m_fd = -1;
    bool m_fromFile = false;
    std::string m_logPath;
    std::string m_output;
    size_t m_scanned = 0;  // m_output up to here was looked at for the ready line
};

}  // namespace devsim_launch
