// The client's alarm side: listening, device state queries, alarm outputs,
// and alarm messages from the devices handed to the application's message
// callback on the SDK's callback thread.
#include <algorithm>
#include <cinttypes>
#include <cstring>
#include <memory>

#include "client.h"
#include "client_log.h"

namespace trsdk {

// Reads m_initialised and the login state, so the callers here hold m_mutex while calling it.
// Initialisation is tested first: before it, even a bad handle gives TR_ERR_NOINIT.
uint32_t Client::CheckLogin(TR_HANDLE handle, const char* operation) const {
    if (!m_initialised) return TR_ERR_NOINIT;
    return ValidHandle(handle, operation) ? TR_NOERROR : TR_ERR_INVALID_HANDLE;
}

uint32_t Client::Listen(TR_HANDLE handle, bool start, bool extended) {
    const char* name = !start ? "TR_StopListen" : extended ? "TR_StartListenEx" : "TR_StartListen";
    {
        // The lock covers the check alone and is released before the link is called. OnAlarm takes
        // the same mutex, so a link that delivered an alarm from within the call would block if it
        // were still held.
        std::lock_guard<std::mutex> lock(m_mutex);
        const uint32_t error = CheckLogin(handle, name);
        if (error != TR_NOERROR) return error;
    }
    const uint32_t error = m_link.Listen(static_cast<uint64_t>(handle), start, extended);
    SdkLog::Instance().Write("%s %" PRId64 ": 0x%08x", name, handle, error);
    return error;
}

uint32_t Client::IOControl(TR_HANDLE handle, int type, const void* state, int length) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const uint32_t error = CheckLogin(handle, "TR_IOControl");
        if (error != TR_NOERROR) return error;
    }
    if (type != TR_IO_ALARM_OUT) return TR_ERR_NOT_SUPPORTED;
    // The length is in bytes and must make up whole entries: three times the entry size gives
    // three outputs, while zero or a partial last entry is refused before anything reaches the
    // device.
    if (state == nullptr || length <= 0 || length % static_cast<int>(sizeof(TR_ALARM_CONTROL)) != 0) {
        return TR_ERR_PARAM;
    }
    std::vector<AlarmOutput> outputs(static_cast<size_t>(length) / sizeof(TR_ALARM_CONTROL));
    for (size_t i = 0; i < outputs.size(); ++i) {
        TR_ALARM_CONTROL entry;
        // Copied bytewise because the application's untyped buffer need not be aligned for the
        // structure.
        std::memcpy(&entry, static_cast<const uint8_t*>(state) + i * sizeof(entry), sizeof(entry));
        outputs[i].index = entry.index;
        outputs[i].state = entry.state;
    }
    const uint32_t error = m_link.SetAlarmOutputs(static_cast<uint64_t>(handle), outputs);
    SdkLog::Instance().Write("TR_IOControl %" PRId64 ": %u output(s), 0x%08x", handle,
                             static_cast<unsigned>(outputs.size()), error);
    return error;
}

uint32_t Client::QueryIOControlState(TR_HANDLE handle, int type, void* state, int maxLength, int* count) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const uint32_t error = CheckLogin(handle, "TR_QueryIOControlState");
        if (error != TR_NOERROR) return error;
    }
    if (type != TR_IO_ALARM_OUT) return TR_ERR_NOT_SUPPORTED;
    if (count == nullptr || (state != nullptr && maxLength < 0)) return TR_ERR_PARAM;
    std::vector<uint16_t> states;
    const uint32_t error = m_link.GetAlarmOutputs(static_cast<uint64_t>(handle), &states);
    if (error != TR_NOERROR) return error;
    // A null buffer asks only for the number of outputs, so a caller can size its buffer before a
    // second call.
    if (state == nullptr) {
        *count = static_cast<int>(states.size());
        return TR_NOERROR;
    }
    // Room is counted in whole entries: with 8 outputs and space for five and a half, 5 are
    // written and count is 5, still with success. A negative maxLength was refused above, so the
    // cast cannot wrap.
    const size_t fits = std::min(states.size(), static_cast<size_t>(maxLength) / sizeof(TR_ALARM_CONTROL));
    for (size_t i = 0; i < fits; ++i) {
        TR_ALARM_CONTROL entry;
        entry.index = static_cast<uint16_t>(i);
        entry.state = states[i];
        std::memcpy(static_cast<uint8_t*>(state) + i * sizeof(entry), &entry, sizeof(entry));
    }
    *count = static_cast<int>(fits);
    return TR_NOERROR;
}

int Client::OnAlarm(const std::vector<uint64_t>& sessions, const std::string& address, int port, uint32_t command,
                    const std::vector<uint8_t>& buffer) {
    return OnAlarms({AlarmReach{&sessions, &address, port, command, &buffer}});
}

int Client::OnAlarms(const std::vector<AlarmReach>& alarms) {
    std::vector<Dispatcher::Task> tasks;
    std::shared_ptr<Dispatcher> dispatcher;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_dispatcher) return 0;
        dispatcher = m_dispatcher;
        for (const AlarmReach& alarm : alarms) {
            std::shared_ptr<const std::vector<uint8_t>> message;
            for (uint64_t session : *alarm.sessions) {
                const TR_HANDLE handle = static_cast<TR_HANDLE>(session);
                const auto it = m_logins.find(handle);
                if (it == m_logins.end() || !it->second.established) continue;
                if (!message) message = std::make_shared<const std::vector<uint8_t>>(*alarm.buffer);
                tasks.push_back([this, handle, address = *alarm.address, port = alarm.port,
                                 command = alarm.command, message] {
                    fMessCallBack cb = nullptr;
                    void* user = nullptr;
                    {
                        std::lock_guard<std::mutex> inner(m_mutex);
                        // A login ended before its turn gets no more messages.
                        if (m_logins.count(handle) == 0) return;
                        cb = m_messageCb;
                        user = m_messageUser;
                    }
                    if (cb == nullptr) return;
                    // Each delivery has a copy of its own, which the application may
                    // write into; an empty message still comes with a buffer.
                    std::vector<char> copy(message->begin(), message->end());
                    copy.push_back('\0');
                    cb(command, handle, copy.data(), static_cast<unsigned int>(message->size()), address.c_str(),
                       port, user);
                });
            }
        }
    }
    // One wake of the callback thread for the whole batch.
    return static_cast<int>(dispatcher->PostAll(&tasks));
}

}  // namespace trsdk
