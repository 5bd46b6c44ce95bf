// The simulated devices' alarm side: listening logins, the facts a state
// query answers, alarm outputs, alarm messages pushed by tests and the
// scenarios that fleet devices send on their own.
#include <algorithm>
#include <map>
#include <thread>

#include "sim_alarm_batch.h"
#include "sim_fleet.h"
#include "trnetsdk.h"

namespace trsdk {
namespace sim {

namespace {

// Devices from this software version on take the extended listen call.
constexpr int32_t kListenExVersion = 5;

}  // namespace

// Counts the listen calls of one session. Only the first start and the last stop change the list
// of listeners, so after two starts and one stop the session still receives alarms.
uint32_t Fleet::Listen(uint64_t session, bool start, bool extended) {
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = m_sessions.find(session);
    if (it == m_sessions.end()) return TR_ERR_INVALID_HANDLE;
    const auto device = m_devices.find(it->second.device);
    if (device == m_devices.end()) return TR_ERR_INVALID_HANDLE;
    // Checked only on a start, so a stop is never refused for the version. Version 4 fails an
    // extended start and version 5 passes.
    if (start && extended && device->second.facts.softwareVersion < kListenExVersion) return TR_ERR_NOT_SUPPORTED;
    int& listens = it->second.listens;
    if (start) {
        if (++listens == 1) SetListening(session, it->second.device, true);
    } else if (listens > 0) {
        // A stop without a matching start falls through and still succeeds; the count does not go
        // below 0.
        if (--listens == 0) SetListening(session, it->second.device, false);
    }
    return TR_NOERROR;
}

uint32_t Fleet::SetAlarmOutputs(uint64_t session, const std::vector<AlarmOutput>& outputs) {
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = m_sessions.find(session);
    if (it == m_sessions.end()) return TR_ERR_INVALID_HANDLE;
    const auto device = m_devices.find(it->second.device);
    if (device == m_devices.end()) return TR_ERR_INVALID_HANDLE;
    std::vector<uint16_t>& states = device->second.events.alarmOutputs;
    // Fits the list to the device's number of outputs. Added entries start at 0 and existing ones
    // keep their state.
    states.resize(device->second.facts.alarmOutputs, 0);
    // All outputs are checked before the first is changed, so one bad entry leaves every state as
    // it was. With four outputs the indexes 0 to 3 are valid.
    for (const AlarmOutput& output : outputs) {
        if (output.index >= states.size() || output.state > 1) return TR_ERR_PARAM;
    }
    // If an output appears twice, the later entry wins.
    for (const AlarmOutput& output : outputs) states[output.index] = output.state;
    return TR_NOERROR;
}

uint32_t Fleet::GetAlarmOutputs(uint64_t session, std::vector<uint16_t>* states) {
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = m_sessions.find(session);
    if (it == m_sessions.end()) return TR_ERR_INVALID_HANDLE;
    const auto device = m_devices.find(it->second.device);
    if (device == m_devices.end()) return TR_ERR_INVALID_HANDLE;
    // The same resize as in SetAlarmOutputs, so a device whose outputs were never set still
    // answers with one 0 for each.
    device->second.events.alarmOutputs.resize(device->second.facts.alarmOutputs, 0);
    *states = device->second.events.alarmOutputs;
    return TR_NOERROR;
}

int Fleet::PushAlarm(const std::string& address, int port, uint32_t command, const std::vector<uint8_t>& buffer) {
    // No device listens on a port outside 1..65535.
    if (port <= 0 || port > 65535) return 0;
    return PushAlarms({AlarmPush{address, static_cast<uint16_t>(port), command, buffer}});
}

int Fleet::PushAlarms(const std::vector<AlarmPush>& alarms) {
    if (alarms.empty()) return 0;
    // Runs parallel to the alarms: entry i holds the listeners of alarm i and stays empty when
    // nobody listens.
    std::vector<Listening> reaches(alarms.size());
    LinkEvents* events = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (size_t i = 0; i < alarms.size(); ++i) {
            const DeviceKey key(alarms[i].address, alarms[i].port);
            // The device's input state is updated before the listeners are looked up and does not
            // depend on them, so it changes even when no session listens.
            if (RaisesAlarmInputs(alarms[i].command)) {
                const auto device = m_devices.find(key);
                if (device != m_devices.end()) NoteAlarmInputs(&device->second, alarms[i].command, alarms[i].buffer);
            }
            const auto sessions = m_listening.find(key);
            if (sessions != m_listening.end()) reaches[i] = sessions->second;
        }
        events = m_events;
    }
    // Reported without the fleet's lock, as disconnects are, and as one batch.
    if (events == nullptr) return 0;
    std::vector<AlarmReach> batch;
    batch.reserve(alarms.size());
    for (size_t i = 0; i < alarms.size(); ++i) {
        if (!reaches[i]) continue;
        // The batch only points into the alarms and reaches, which both outlive the call below.
        batch.push_back(AlarmReach{reaches[i].get(), &alarms[i].address, alarms[i].port, alarms[i].command,
                                   &alarms[i].buffer});
    }
    return batch.empty() ? 0 : events->OnAlarms(batch);
}

// Takes no lock although it walks m_devices, which RunScenarios reads under m_mutex, so the caller
// must hold that mutex.
void Fleet::ArmScenarios() {
    const auto now = std::chrono::steady_clock::now();
    bool any = false;
    for (auto& device : m_devices) {
        for (SimAlarmStep& step : device.second.events.scenario) {
            // A default time point marks a step that has not been armed. It first fires one full
            // period from now; steps already running keep their rhythm.
            if (step.due == std::chrono::steady_clock::time_point{}) {
                step.due = now + std::chrono::milliseconds(step.periodMs);
            }
            any = true;
        }
    }
    if (!any) return;
    if (!m_scenarioThread) {
        // Runs for the rest of the process, as the fleet lives.
        std::thread(&Fleet::RunScenarios, this).detach();
        m_scenarioThread = true;
    }
    // The thread may be asleep until an older, later time or without any limit, so it has to look
    // at the steps again.
    m_scenarioWake.notify_all();
}

void Fleet::RunScenarios() {
    struct Sending {
        std::string address;
        int port;
        uint32_t command;
        std::vector<uint8_t> buffer;
    };
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        const auto now = std::chrono::steady_clock::now();
        // The maximum stands for "nothing planned" and is lowered to the earliest due time of any
        // step.
        auto next = std::chrono::steady_clock::time_point::max();
        std::vector<Sending> due;
        for (auto& device : m_devices) {
            for (SimAlarmStep& step : device.second.events.scenario) {
                if (step.due <= now) {
                    // Address and buffer are copied, since the devices may change once the lock is
                    // released for sending.
                    due.push_back(Sending{device.first.first, device.first.second, step.command, step.buffer});
                    const auto period = std::chrono::milliseconds(step.periodMs);
                    step.due += period;
                    // After a stall the scenario goes on from now, without a burst.
                    if (step.due <= now) step.due = now + period;
                }
                next = std::min(next, step.due);
            }
        }
        if (!due.empty()) {
            // PushAlarm locks m_mutex itself, so sending with the lock held would block this
            // thread for good.
            lock.unlock();
            for (const Sending& s : due) PushAlarm(s.address, s.port, s.command, s.buffer);
            lock.lock();
            // Sending took time and the devices may have changed, so the due times are worked out
            // afresh before any sleep.
            continue;
        }
        if (next == std::chrono::steady_clock::time_point::max()) {
            // No device has a scenario step, so only a notification from ArmScenarios gives work.
            // An early wake-up in either wait does no harm, as the loop checks the times again.
            m_scenarioWake.wait(lock);
        } else {
            m_scenarioWake.wait_until(lock, next);
        }
    }
}

}  // namespace sim
}  // namespace trsdk
