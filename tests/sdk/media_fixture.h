// Shared pieces of the SDK's media tests: a device with media keys and a
// recorder of stream packets.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "sdk_fixture.h"

namespace sdk_test {

// Supplies the media tests with a device, a logged-in fixture and a recorder for stream callbacks.
// The SDK calls the static functions of PacketRecorder with the recorder as user pointer; they
// store what arrives under one mutex and wake the test thread, which waits for a count and then
// inspects copies. A test declares its stream stopped with StopReturned, after which any callback
// is remembered as late. The recorder must outlive the stream that points to it.
constexpr const char* kMediaDevice = "127.0.0.5";
constexpr auto kHangGuard = std::chrono::seconds(30);  // only against a hang, never a timing check

// Address, port and password have to match kMediaDevice, kPort and kAdminPassword, with which
// SetUp logs in. Four channels make 0 to 3 valid for live streams, and 50 frames a second put
// packets 20 ms apart. The records are deliberately uneven: the 09:00 one precedes the 08:00 one,
// and some omit the size or the type.
inline const char* MediaFleet() {
    return R"({"devices": [
      {"address": "127.0.0.5", "port": 39000, "channels": 4, "fps": 50, "bitrateKbps": 64,
       "users": [{"name": "admin", "password": "rec-Adm1n"}],
       "records": [
         {"channel": 2, "start": "2026-12-01 09:00:00", "end": "2026-12-01 10:00:00", "type": 2, "sizeKB": 4,
          "name": "motion.rec"},
         {"channel": 2, "start": "2026-12-01 08:00:00", "end": "2026-12-01 09:00:00", "type": 0, "sizeKB": 2048,
          "name": "first.rec"},
         {"channel": 2, "start": "2026-12-01 10:00:00", "end": "2026-12-01 10:30:00", "type": 1, "name": "alarm.rec"},
         {"channel": 2, "start": "2026-12-02 00:00:00", "end": "2026-12-02 01:00:00", "type": 7, "name": "late.rec"},
         {"channel": 3, "start": "2026-12-01 08:00:00", "end": "2026-12-01 09:00:00", "name": "other.rec"}
       ]}
    ]})";
}

// A copy of the header and the facts of one callback; the payload itself is not kept. The length
// is that of the whole buffer, header included.
struct Packet {
    unsigned int type;
    TRSIM_PACKET_HEADER header;
    unsigned int length;
    std::thread::id thread;
};

// Records every packet of one stream; a test can wait for a number of them
// and run its own code inside the callback.
class PacketRecorder {
public:
    static void TR_CALL Live(TR_HANDLE handle, unsigned int type, unsigned char* buffer, unsigned int size, int64_t,
                             void* user) {
        static_cast<PacketRecorder*>(user)->Add(handle, type, buffer, size);
    }
    static int TR_CALL Data(TR_HANDLE handle, unsigned int type, unsigned char* buffer, unsigned int size,
                            void* user) {
        static_cast<PacketRecorder*>(user)->Add(handle, type, buffer, size);
        return 1;
    }
    // A downloaded value of -1 marks the end and is counted, so a test can tell one end from
    // several. Other values only wake the waiters.
    static void TR_CALL Position(TR_HANDLE, unsigned int, int downloaded, void* user) {
        auto* self = static_cast<PacketRecorder*>(user);
        std::lock_guard<std::mutex> lock(self->m_mutex);
        if (downloaded == -1) ++self->m_ends;
        if (self->m_stopReturned) self->m_lateCalls = true;
        self->m_cv.notify_all();
    }

    void Add(TR_HANDLE, unsigned int type, const unsigned char* buffer, unsigned int size) {
        Packet packet{type, {}, size, std::this_thread::get_id()};
        // A buffer shorter than the header leaves the header zeroed instead of reading past the
        // end.
        if (size >= sizeof(TRSIM_PACKET_HEADER)) std::memcpy(&packet.header, buffer, sizeof(packet.header));
        std::function<void(const Packet&)> hook;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_stopReturned) m_lateCalls = true;
            m_packets.push_back(packet);
            // The hook is copied under the lock but called after its release. It may therefore
            // call StopReturned or Packets, which take the same non-recursive mutex and would
            // otherwise deadlock.
            hook = m_hook;
        }
        // The packet is already stored at this point, so a waiting test can see it before the hook
        // has finished.
        if (hook) hook(packet);
        m_cv.notify_all();
    }

    // Counts TR_DATA_STREAM packets only. Returns false if the guard time runs out first.
    bool WaitForData(size_t count) {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_cv.wait_for(lock, kHangGuard, [&] { return DataCountLocked() >= count; });
    }
    bool WaitForEnd() {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_cv.wait_for(lock, kHangGuard, [&] { return m_ends > 0; });
    }
    // Applies from the next packet on; a callback that has already copied the old hook still runs
    // it. Set it before attaching the stream if the first packets matter.
    void OnPacket(std::function<void(const Packet&)> hook) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_hook = std::move(hook);
    }
    // From now on any callback is a late one.
    void StopReturned() {
        // Sharing the mutex with Add gives a clear order: a callback records its packet either
        // before this point or as a late one.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopReturned = true;
    }
    bool LateCalls() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_lateCalls;
    }
    int Ends() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_ends;
    }
    std::vector<Packet> Packets() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_packets;
    }
    std::vector<Packet> DataPackets() {
        std::vector<Packet> data;
        // Packets takes the lock and returns a copy, so this loop needs no lock of its own and
        // must not hold one.
        for (const Packet& p : Packets()) {
            if (p.type == TR_DATA_STREAM) data.push_back(p);
        }
        return data;
    }

private:
    // The caller must hold m_mutex, as the wait predicate does. Going through DataPackets there
    // would lock the mutex twice.
    size_t DataCountLocked() const {
        size_t n = 0;
        for (const Packet& p : m_packets) n += p.type == TR_DATA_STREAM ? 1 : 0;
        return n;
    }

    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::vector<Packet> m_packets;
    std::function<void(const Packet&)> m_hook;
    bool m_stopReturned = false;
    // Once set it stays set, so a single late callback is enough to fail a test.
    bool m_lateCalls = false;
    int m_ends = 0;
};

class MediaTest : public SdkTest {
protected:
    void SetUp() override {
        SdkTest::SetUp();
        // The login below needs this device, so the fleet has to be added first.
        ASSERT_EQ(TRSIM_AddDevices(MediaFleet()), 0);
        login = TR_Login(kMediaDevice, kPort, "admin", kAdminPassword, nullptr, nullptr);
        ASSERT_NE(login, 0);
    }

    TR_HANDLE login = 0;
};

inline TR_TIME Time(uint32_t y, uint32_t mo, uint32_t d, uint32_t h, uint32_t mi, uint32_t s) {
    return TR_TIME{y, mo, d, h, mi, s};
}

}  // namespace sdk_test
