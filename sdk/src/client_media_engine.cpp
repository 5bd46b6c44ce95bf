// The stream threads and the media handles.
#include <algorithm>
#include <condition_variable>
#include <exception>
#include <map>
#include <queue>
#include <thread>
#include <tuple>
#include <vector>

#include "client_media.h"

namespace trsdk {
namespace media {
namespace {

// The stream being stepped on this thread, so that a stop from inside its
// own callback does not wait for itself.
thread_local Stream* t_current = nullptr;

// Streams started on this thread while an ArrivalBatch is open.
struct Started {
    std::shared_ptr<Stream> stream;
    Clock::time_point at;
};
thread_local std::vector<Started>* t_batch = nullptr;
thread_local size_t t_affinity = 0;  // the open batch's

// One planned step of a stream. The reversed comparison through std::greater puts the earliest
// entry on top of the priority queue; of two due at the same time, order 7 runs before order 8.
struct Due {
    Clock::time_point at;
    uint64_t order;  // first come first served among equal times
    std::shared_ptr<Stream> stream;
    bool operator>(const Due& other) const { return std::tie(at, order) > std::tie(other.at, other.order); }
};

class Worker {
public:
    Worker() : m_thread([this] { Run(); }) {}

    void Add(std::shared_ptr<Stream> stream, Clock::time_point at) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_queue.push(Due{at, m_order++, std::move(stream)});
        }
        // The new entry may be due before the one the thread is sleeping towards, so it has to
        // wake and look at the top again.
        m_wake.notify_one();
    }

    // Several at once, with one wake.
    void AddAll(std::vector<Started>* started) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            for (Started& s : *started) m_queue.push(Due{s.at, m_order++, std::move(s.stream)});
        }
        started->clear();
        m_wake.notify_one();
    }

    bool OwnThread() const { return m_thread.get_id() == std::this_thread::get_id(); }

    // Counts waiting streams only; one being stepped at this moment is not in the queue.
    size_t Load() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_queue.size();
    }

    // Ends the thread; the queued streams are dropped.
    void Quit() {
        // Declared outside the lock so that the streams are released after the mutex is, as a
        // stream's destructor may run here.
        std::priority_queue<Due, std::vector<Due>, std::greater<Due>> dropped;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_quit = true;
            dropped.swap(m_queue);
        }
        m_wake.notify_all();
        while (!dropped.empty()) {
            dropped.top().stream->stopped.store(true);
            dropped.pop();
        }
        // A thread cannot join itself. Run goes on using this object after the detach, so the
        // caller must keep the worker alive, as StopAll does.
        if (m_thread.get_id() == std::this_thread::get_id()) {
            m_thread.detach();  // ends when the running step returns
        } else if (m_thread.joinable()) {
            m_thread.join();
        }
    }

private:
    void Run() {
        std::unique_lock<std::mutex> lock(m_mutex);
        while (!m_quit) {
            if (m_queue.empty()) {
                m_wake.wait(lock);
                continue;
            }
            const Clock::time_point at = m_queue.top().at;
            // Each wake-up, spurious or not, returns to the top of the loop, where m_quit and the
            // earliest entry are read afresh.
            if (at > Clock::now()) {
                m_wake.wait_until(lock, at);
                continue;
            }
            std::shared_ptr<Stream> stream = m_queue.top().stream;
            m_queue.pop();
            // Released during the step so that callbacks can start streams, and other threads can
            // add to this queue, without waiting for the delivery.
            lock.unlock();
            Clock::time_point next = Clock::time_point::max();
            {
                // Needed even with one queue per thread: a packet arriving during a remote live
                // stream's step can schedule that stream on another worker. The flag is tested
                // under this lock, so a stop is either seen here or waits for the step.
                std::lock_guard<std::mutex> deliver(stream->deliverMutex);
                if (!stream->stopped.load()) {
                    t_current = stream.get();
                    try {
                        next = stream->Step(Clock::now());
                    } catch (const std::exception&) {
                        next = Clock::time_point::max();  // an application callback threw: the stream ends
                    }
                    t_current = nullptr;
                }
            }
            lock.lock();
            // A time of max means no further step is planned: the stream has ended, or waits for a
            // later StartStream. A repeated step gets a new order number and so goes behind others
            // due at the same time.
            if (next != Clock::time_point::max() && !stream->stopped.load() && !m_quit) {
                m_queue.push(Due{next, m_order++, std::move(stream)});
            }
        }
    }

    std::mutex m_mutex;  // guards the queue and m_quit
    std::condition_variable m_wake;
    std::priority_queue<Due, std::vector<Due>, std::greater<Due>> m_queue;
    uint64_t m_order = 0;
    bool m_quit = false;
    std::thread m_thread;  // last: starts after the rest is built
};

class Pool {
public:
    static Pool& Instance() {
        static Pool* pool = new Pool();  // never destroyed: stream threads may run at exit
        return *pool;
    }

    bool Start(const std::shared_ptr<Stream>& stream, Clock::time_point at) {
        std::lock_guard<std::mutex> lock(m_mutex);
        Worker* worker = WorkerOf(*stream);
        if (worker == nullptr) return false;
        worker->Add(stream, at);
        return true;
    }

    // Streams started during a batch: each thread woken once.
    void StartAll(std::vector<Started>* started, size_t affinity) {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (Started& s : *started) {
            if (WorkerOf(*s.stream, &affinity) == nullptr) break;  // no stream thread can be had
            m_byWorker.resize(m_workers.size());
            m_byWorker[static_cast<size_t>(s.stream->thread.load())].push_back(std::move(s));
        }
        started->clear();
        for (size_t i = 0; i < m_byWorker.size(); ++i) {
            if (!m_byWorker[i].empty()) m_workers[i]->AddAll(&m_byWorker[i]);
        }
    }

    void StopAll() {
        std::vector<std::unique_ptr<Worker>> workers;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // Taken out under the lock but ended outside it. Joining with the mutex held would
            // deadlock with a callback that is just starting a stream.
            workers.swap(m_workers);
        }
        for (auto& w : workers) {
            // Asked before Quit, because a detached std::thread no longer reports the id of its
            // thread.
            const bool own = w->OwnThread();
            w->Quit();
            // A worker left to finish on its own thread still needs its
            // object: it is let go instead of destroyed.
            if (own) static_cast<void>(w.release());
        }
    }

private:
    // The stream's thread, chosen when it first runs (the one `affinity`
    // names, else the least loaded); null when no stream thread can be had.
    // With m_mutex held.
    Worker* WorkerOf(Stream& stream, const size_t* affinity = nullptr) {
        try {
            if (m_workers.empty()) {
                const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
                const unsigned count = std::min(4u, cores);
                for (unsigned i = 0; i < count; ++i) m_workers.push_back(std::make_unique<Worker>());
            }
        } catch (const std::exception&) {
        }
        if (m_workers.empty()) return nullptr;
        const int known = stream.thread.load();
        if (known >= 0 && static_cast<size_t>(known) < m_workers.size()) return m_workers[static_cast<size_t>(known)].get();
        if (affinity != nullptr) {
            const size_t chosen = *affinity % m_workers.size();
            stream.thread.store(static_cast<int>(chosen));
            return m_workers[chosen].get();
        }
        size_t least = 0;
        size_t leastLoad = m_workers[0]->Load();
        for (size_t i = 1; i < m_workers.size(); ++i) {
            const size_t load = m_workers[i]->Load();
            if (load < leastLoad) {
                least = i;
                leastLoad = load;
            }
        }
        stream.thread.store(static_cast<int>(least));
        return m_workers[least].get();
    }

    std::mutex m_mutex;
    std::vector<std::unique_ptr<Worker>> m_workers;
    std::vector<std::vector<Started>> m_byWorker;  // StartAll's, kept for its storage
};

struct CounterTable {
    std::mutex mutex;
    std::map<std::tuple<std::string, int, int>, std::shared_ptr<LiveCounters>> counters;
};

CounterTable& Counters() {
    static CounterTable* table = new CounterTable();
    return *table;
}

}  // namespace

bool StartStream(const std::shared_ptr<Stream>& stream, Clock::time_point firstDue) {
    if (t_batch != nullptr) {
        t_batch->push_back(Started{stream, firstDue});
        return true;
    }
    return Pool::Instance().Start(stream, firstDue);
}

ArrivalBatch::ArrivalBatch(size_t affinity) : m_outer(t_batch == nullptr) {
    if (!m_outer) return;
    // Each thread that opens batches keeps the storage of its own.
    thread_local std::vector<Started> started;
    t_batch = &started;
    t_affinity = affinity;
}

ArrivalBatch::~ArrivalBatch() {
    if (!m_outer) return;
    std::vector<Started>* started = t_batch;
    t_batch = nullptr;
    if (!started->empty()) Pool::Instance().StartAll(started, t_affinity);
}

bool Arrivals::Add(uint32_t dataType, const net::MediaBytes& bytes, size_t limit) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_packets.size() >= limit) return false;
    m_packets.push_back(Packet{dataType, bytes});
    return true;
}

void Arrivals::Take(std::vector<Packet>* out) {
    out->clear();
    std::lock_guard<std::mutex> lock(m_mutex);
    out->swap(m_packets);
}

void Arrivals::PutBack(std::vector<Packet>* packets, size_t limit) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const size_t room = limit > m_packets.size() ? limit - m_packets.size() : 0;
        const size_t kept = std::min(room, packets->size());
        m_packets.insert(m_packets.begin(), packets->begin(), packets->begin() + static_cast<std::ptrdiff_t>(kept));
    }
    packets->clear();
}

void StopStream(Stream& stream) {
    // Set before the delivery lock is taken, so that once the step in progress is over no later
    // one can deliver.
    stream.stopped.store(true);
    // This thread already holds deliverMutex in that case, and locking a std::mutex twice on one
    // thread is undefined.
    if (t_current == &stream) return;  // from inside its own callback
    // Wait for a step in progress.
    std::lock_guard<std::mutex> wait(stream.deliverMutex);
}

// The threads are ended before the tables are cleared, so the handles go once the joined workers
// can no longer deliver.
void StopAllStreams() {
    Pool::Instance().StopAll();
    ForgetLiveStreams();
    ForgetPlaybacks();
    ForgetSearches();
}

// The first handle is 2^40 + 1, or 1099511627777. The atomic increment gives concurrent callers
// different values.
TR_HANDLE NextHandle() {
    // Above the login handles' range, so that the two never meet.
    static std::atomic<int64_t> next{(int64_t{1} << 40) + 1};
    return next.fetch_add(1);
}

std::shared_ptr<LiveCounters> CountersFor(const std::string& address, int port, int channel) {
    CounterTable& table = Counters();
    std::lock_guard<std::mutex> lock(table.mutex);
    // The lookup inserts an empty pointer for a new channel, which is filled at once. Streams
    // opened later on the same channel share these counters and add to the same totals.
    std::shared_ptr<LiveCounters>& counters = table.counters[std::make_tuple(address, port, channel)];
    if (!counters) counters = std::make_shared<LiveCounters>();
    return counters;
}

void ReadCounters(const std::string& address, int port, int channel, unsigned long long* packets,
                  unsigned long long* bytes) {
    CounterTable& table = Counters();
    // A channel without an entry reads as zero, and either output pointer may be null.
    unsigned long long p = 0;
    unsigned long long b = 0;
    {
        std::lock_guard<std::mutex> lock(table.mutex);
        const auto it = table.counters.find(std::make_tuple(address, port, channel));
        if (it != table.counters.end()) {
            p = it->second->packets.load();
            b = it->second->bytes.load();
        }
    }
    if (packets != nullptr) *packets = p;
    if (bytes != nullptr) *bytes = b;
}

void ResetCounters() {
    CounterTable& table = Counters();
    std::lock_guard<std::mutex> lock(table.mutex);
    table.counters.clear();
}

}  // namespace media
}  // namespace trsdk
