// Shared pieces of the media tests through the host's door: a device with
// media keys, stream requests and a recorder of the host's stream data
// callback.
#pragma once

#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "host/host_support.h"

namespace hosttest {

// Supplies what the media tests share: a simulated device with four recorded hours, builders for
// requests and times, and a recorder that turns callbacks into a list tests can wait on.
// MediaLibrary registers the device before each test body; a test then passes
// StreamRecorder::Callback with the recorder as user pointer, waits for a data type, and reads
// copies of the deliveries. Callbacks and test code share the recorder's list and flags under its
// mutex.
constexpr const char* kMediaAddress = "127.0.0.21";
constexpr int kMediaPort = 39000;

// The address and port in the text repeat kMediaAddress and kMediaPort and must change with them.
// User name and password are pasted in as they are, so a quote or backslash in them would break
// the JSON.
inline std::string MediaFleetJson() {
    return std::string(R"({"devices": [{"address": "127.0.0.21", "port": 39000, "channels": 4, "fps": 50,
        "bitrateKbps": 64, "users": [{"name": ")") + kUser + R"(", "password": ")" + kPassword + R"("}],
        "records": [
          {"channel": 3, "start": "2026-12-01 08:00:00", "end": "2026-12-01 09:00:00", "type": 0, "sizeKB": 4,
           "name": "first.rec"},
          {"channel": 3, "start": "2026-12-01 09:00:00", "end": "2026-12-01 10:00:00", "type": 1, "sizeKB": 5000000,
           "name": "alarm.rec"},
          {"channel": 3, "start": "2026-12-01 10:00:00", "end": "2026-12-01 11:00:00", "type": 7, "name": "other.rec"},
          {"channel": 3, "start": "2026-12-01 11:00:00", "end": "2026-12-01 12:00:00", "type": 2, "name": "motion.rec"}
        ]}]})";
}

// A stream request record and the texts it points to.
struct StreamRequest {
    explicit StreamRequest(int channel, int streamType = 0, const char* url = "rtsp://127.0.0.21/live") {
        std::memset(&record, 0, sizeof(record));
        record.pszDevAddr = kMediaAddress;
        record.wDevPort = kMediaPort;
        record.nChannel = channel;
        record.nStreamType = streamType;
        record.pszUserName = kUser;
        record.pszPassword = kPassword;
        // Only the pointer is kept, so a caller's url has to outlive the record.
        record.pszUrl = url;
    }
    VexioStreamRequest record;
};

// A local time of the media device's recording day.
inline VexioTime At(uint32_t h, uint32_t mi = 0, uint32_t s = 0, uint32_t d = 1) {
    return VexioTime{2026, 12, d, h, mi, s};
}

// A record search over the whole recording day.
inline VexioFindRecordPara Search(uint32_t channel, uint8_t type) {
    VexioFindRecordPara find;
    std::memset(&find, 0, sizeof(find));
    find.dwChannel = channel;
    find.byRecordType = type;
    find.stStartTime = At(0);
    find.stEndTime = At(23, 59, 59);
    return find;
}

// A playback request record and the records it points to.
struct PlayBack {
    PlayBack(int channel, VexioTime from, VexioTime to) : stream(channel), start(from), end(to) {
        // These pointers lead into this same object. A copy of a PlayBack would still point at the
        // original's members.
        request.pStream = &stream.record;
        request.pStartTime = &start;
        request.pEndTime = &end;
    }
    StreamRequest stream;
    VexioTime start;
    VexioTime end;
    VexioPlayBackRequest request{};
};

struct Delivery {
    uint32_t type;
    std::vector<uint8_t> data;
    uint32_t payloadType;
    uint32_t valid;
    uint32_t reserved;
    void* user;
    void* first;  // the callback's first argument
};

class StreamRecorder {
public:
    static void Callback(void* reserved, uint32_t dataType, void* descriptor, void* user) {
        auto* self = static_cast<StreamRecorder*>(user);
        const auto* d = static_cast<const VexioStreamData*>(descriptor);
        Delivery delivery{dataType, {}, d->dwPayloadType, d->dwValid, d->dwReserved, user, reserved};
        // The bytes are copied because tests read them after the callback has returned; a null
        // pData leaves the data empty.
        if (d->pData != nullptr) delivery.data.assign(d->pData, d->pData + d->dwLength);
        std::lock_guard<std::mutex> lock(self->m_mutex);
        if (self->m_stopped) self->m_late = true;
        self->m_deliveries.push_back(std::move(delivery));
        self->m_cv.notify_all();
    }

    // Counts every delivery since the recorder was made, so waiting for a second end needs count
    // 2. Gives up after 30 seconds and returns false.
    bool WaitFor(uint32_t type, size_t count) {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_cv.wait_for(lock, std::chrono::seconds(30), [&] {
            size_t n = 0;
            for (const Delivery& d : m_deliveries) n += d.type == type ? 1 : 0;
            return n >= count;
        });
    }
    void Stopped() {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopped = true;
    }
    bool Late() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_late;
    }
    std::vector<Delivery> All() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_deliveries;
    }
    std::vector<Delivery> OfType(uint32_t type) {
        std::vector<Delivery> out;
        // All() takes the lock and returns a copy. Holding m_mutex here as well would deadlock,
        // since std::mutex is not recursive.
        for (const Delivery& d : All()) {
            if (d.type == type) out.push_back(d);
        }
        return out;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::vector<Delivery> m_deliveries;
    bool m_stopped = false;
    bool m_late = false;
};

inline TRSIM_PACKET_HEADER PacketHeader(const Delivery& d) {
    TRSIM_PACKET_HEADER h;
    std::memset(&h, 0, sizeof(h));
    // Data shorter than a header leaves the result all zero.
    if (d.data.size() >= sizeof(h)) std::memcpy(&h, d.data.data(), sizeof(h));
    return h;
}

class MediaLibrary : public StartedLibrary {
protected:
    void SetUp() override {
        StartedLibrary::SetUp();
        // Runs after the base set-up; a failed assertion here keeps the test body from running.
        ASSERT_EQ(TRSIM_AddDevices(MediaFleetJson().c_str()), 0);
    }
    void TearDown() override {
        StartedLibrary::TearDown();
    }
};

}  // namespace hosttest
