// The SDK's own callback thread: every callback into the application runs
// here, never on the application's calling thread, one at a time and in the
// order it was scheduled.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace trsdk {

class Dispatcher {
public:
    using Task = std::function<void()>;

    static std::shared_ptr<Dispatcher> Start();
    ~Dispatcher();

    Dispatcher(const Dispatcher&) = delete;
    Dispatcher& operator=(const Dispatcher&) = delete;

    // Schedule a task; false once the dispatcher is stopping.
    bool Post(Task task);
    // Schedule several in their order with one wake of the thread; how many
    // were taken (none once the dispatcher is stopping). The vector is left
    // empty.
    size_t PostAll(std::vector<Task>* tasks);

    // Drop the tasks not yet started and wait for the one running, so that no
    // task runs after Stop returns. Called from one of the dispatcher's own
    // tasks it cannot wait for itself: the thread then ends when that task
    // returns.
    void Stop();

    // Wait until every task scheduled before the call has run. 0, or -1 when
    // they did not all run within timeoutMs or were dropped by Stop.
    int WaitIdle(int timeoutMs);

    bool OnOwnThread() const;

private:
    Dispatcher() = default;
    void Run();

    mutable std::mutex m_mutex;  // guards everything below
    std::condition_variable m_wake;
    std::condition_variable m_progress;
    std::deque<Task> m_tasks;
    uint64_t m_posted = 0;    // tasks ever scheduled
    uint64_t m_finished = 0;  // tasks run to the end
    bool m_stopping = false;
    std::thread m_thread;
    std::thread::id m_threadId;
};

}  // namespace trsdk
