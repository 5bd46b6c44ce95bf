// Media on the SDK's client side: the stream threads that deliver live and
// playback packets, and the handles of streams, playbacks and searches.
//
// Streams do not get a thread each: a small pool of stream threads runs
// every open stream from a queue ordered by the time its next packet is due.
// A stream's packets are delivered one at a time, in order, with the
// stream's delivery lock held; stopping a stream takes that lock, so no
// callback of a stopped stream runs after the stop returned (unless the stop
// came from inside that very callback, which then is the last).
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "client_calls.h"
#include "net_link.h"
#include "trnetsdk.h"

namespace trsdk {
namespace media {

using Clock = std::chrono::steady_clock;

class Stream {
public:
    virtual ~Stream() = default;
    // Deliver what is due at `now`; runs on a stream thread with the
    // delivery lock held. Returns when the next step is due, or
    // Clock::time_point::max() when the stream has ended.
    virtual Clock::time_point Step(Clock::time_point now) = 0;

    std::mutex deliverMutex;  // held while a step delivers
    std::atomic<bool> stopped{false};
    // The stream thread that runs it (an index into the pool, -1 until it
    // first runs): a stream stays with its thread, so its steps keep their order.
    std::atomic<int> thread{-1};
};

// Start running the stream; its first step is due at `firstDue`. False when
// no stream thread could be had.
bool StartStream(const std::shared_ptr<Stream>& stream, Clock::time_point firstDue);

// For its life on the thread that made it, streams started on that thread
// (StartStream) wait for its end, and then go to their stream threads with
// one wake of each thread: the link hands a round of packets of many streams
// over in one batch.
class ArrivalBatch {
public:
    // A stream that first runs during the batch is given the stream thread
    // of index `affinity` (modulo their number): the link's I/O thread
    // number, so that each round of an I/O thread wakes one stream thread.
    explicit ArrivalBatch(size_t affinity);
    ~ArrivalBatch();
    ArrivalBatch(const ArrivalBatch&) = delete;
    ArrivalBatch& operator=(const ArrivalBatch&) = delete;

private:
    bool m_outer;  // the first of nested batches
};

// Packets of a device-side stream that arrived and wait for a stream thread
// to deliver them. Each refers to the link's receive buffer: nothing is
// copied.
class Arrivals {
public:
    struct Packet {
        uint32_t dataType;
        net::MediaBytes bytes;
    };
    // Keep a packet; false when `limit` packets wait already (it is dropped).
    bool Add(uint32_t dataType, const net::MediaBytes& bytes, size_t limit);
    // Everything waiting, into *out (emptied first); the two swap their
    // storage, so that a stream that takes again and again allocates nothing.
    void Take(std::vector<Packet>* out);
    // Packets taken and not delivered, back before those that came
    // meanwhile, up to the limit; *packets is emptied.
    void PutBack(std::vector<Packet>* packets, size_t limit);

private:
    std::mutex m_mutex;  // guards m_packets
    std::vector<Packet> m_packets;
};
// Stop it: see the file comment.
void StopStream(Stream& stream);
// TR_Cleanup: stop every stream and end the stream threads (a later stream
// starts them again). Not from a stream thread of its own waiting for itself:
// from there the stream threads are left to end on their own.
void StopAllStreams();

// TR_Cleanup: the handles of live streams, playbacks and searches are gone
// with the stream threads (StopAllStreams calls these).
void ForgetLiveStreams();
void ForgetPlaybacks();
void ForgetSearches();

// Handles of media objects, never reused within the process run, and
// distinct from login handles.
TR_HANDLE NextHandle();

// The open media objects of one kind by handle.
template <class T>
struct HandleTable {
    std::mutex mutex;
    std::map<TR_HANDLE, std::shared_ptr<T>> entries;  // guarded by mutex

    std::shared_ptr<T> Find(TR_HANDLE handle) {
        std::lock_guard<std::mutex> lock(mutex);
        const auto it = entries.find(handle);
        return it != entries.end() ? it->second : nullptr;
    }
};

// Hands a device-side stream's packets to its media object (T::Arrived)
// for as long as the object lives.
template <class T>
class ArrivalSink final : public net::MediaSink {
public:
    explicit ArrivalSink(const std::shared_ptr<T>& target) : m_target(target) {}
    void OnMedia(uint32_t dataType, const net::MediaBytes& packet) override {
        if (auto target = m_target.lock()) target->Arrived(target, dataType, packet);
    }

private:
    std::weak_ptr<T> m_target;
};

// A failed call: 0 with the thread's SDK error set.
inline TR_BOOL Fail(uint32_t error) {
    SetThreadLastError(error);
    return 0;
}

// Per-channel counts of live stream data handed to the application.
struct LiveCounters {
    std::atomic<unsigned long long> packets{0};
    std::atomic<unsigned long long> bytes{0};
};
std::shared_ptr<LiveCounters> CountersFor(const std::string& address, int port, int channel);
// What the streams of that channel counted since the last reset.
void ReadCounters(const std::string& address, int port, int channel, unsigned long long* packets,
                  unsigned long long* bytes);
void ResetCounters();

}  // namespace media
}  // namespace trsdk
