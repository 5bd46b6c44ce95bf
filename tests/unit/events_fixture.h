// Shared pieces of the event manager tests on the core library: a host
// event callback that records every call, and a log capture that can wait
// for a line written by another thread.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "events/event_mgr.h"
#include "frame/device_object.h"
#include "login_fixture.h"

namespace events_test {

struct UnitEvent {
    VexioDevice dev;
    uint32_t code;
    int32_t channel;
    uint32_t type;
    std::string text;
    uint32_t source;
};

class UnitEventRecorder {
public:
    static void Callback(VexioDevice dev, uint32_t code, int32_t channel, void* record, void*, void* user) {
        auto* self = static_cast<UnitEventRecorder*>(user);
        const auto* r = static_cast<const VexioEventRecord*>(record);
        std::lock_guard<std::mutex> lock(self->m_mutex);
        self->m_events.push_back(UnitEvent{dev, code, channel, r->dwEventType,
                                           std::string(r->szEventText, strnlen(r->szEventText, sizeof(r->szEventText))),
                                           r->dwEventSource});
    }
    std::vector<UnitEvent> Take() {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::vector<UnitEvent> events;
        events.swap(m_events);
        return events;
    }

private:
    std::mutex m_mutex;
    std::vector<UnitEvent> m_events;
};

// Forwards every line to the login tests' capture (which can hold a thread
// at a line) and lets a test wait for a line from another thread.
class LineWaiter {
public:
    static LineWaiter*& Current() {
        static LineWaiter* current = nullptr;
        return current;
    }
    static int Callback(uint32_t level, const char* module, const char* line) {
        login_test::LogCapture::Callback(level, module, line);
        if (LineWaiter* self = Current()) {
            std::lock_guard<std::mutex> lock(self->m_mutex);
            self->m_cv.notify_all();
        }
        return 0;
    }
    // A hang guard only, never a timing check.
    bool WaitFor(login_test::LogCapture& log, const std::string& fragment, size_t count = 1) {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_cv.wait_for(lock, std::chrono::seconds(30), [&] { return log.Count(fragment) >= count; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
};

inline vexio::CToriaEventMgr* EventMgr() { return vexio::CToriaEventMgr::Instance(); }

}  // namespace events_test
