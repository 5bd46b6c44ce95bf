#include "client_dispatcher.h"

#include <chrono>

namespace trsdk {

std::shared_ptr<Dispatcher> Dispatcher::Start() {
    std::shared_ptr<Dispatcher> dispatcher(new Dispatcher());
    std::lock_guard<std::mutex> lock(dispatcher->m_mutex);
    // The thread holds its own reference, so a thread left to finish after a
    // Stop from inside a task still has its dispatcher.
    dispatcher->m_thread = std::thread([self = dispatcher] { self->Run(); });
    dispatcher->m_threadId = dispatcher->m_thread.get_id();
    return dispatcher;
}

Dispatcher::~Dispatcher() {
    // The last reference goes either after Stop joined the thread, or on the
    // thread itself once it was left to finish.
    if (m_thread.joinable()) m_thread.detach();
}

bool Dispatcher::Post(Task task) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_stopping) return false;
        m_tasks.push_back(std::move(task));
        ++m_posted;
    }
    m_wake.notify_one();
    return true;
}

size_t Dispatcher::PostAll(std::vector<Task>* tasks) {
    size_t taken = 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_stopping) {
            for (Task& task : *tasks) m_tasks.push_back(std::move(task));
            taken = tasks->size();
            m_posted += taken;
        }
    }
    tasks->clear();
    if (taken > 0) m_wake.notify_one();
    return taken;
}

void Dispatcher::Stop() {
    std::deque<Task> dropped;
    std::thread thread;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
        dropped.swap(m_tasks);
        thread = std::move(m_thread);
    }
    m_wake.notify_all();
    m_progress.notify_all();
    if (!thread.joinable()) return;
    if (thread.get_id() == std::this_thread::get_id()) {
        thread.detach();
    } else {
        thread.join();
    }
    // The dropped tasks are destroyed here, outside the lock.
}

int Dispatcher::WaitIdle(int timeoutMs) {
    std::unique_lock<std::mutex> lock(m_mutex);
    const uint64_t target = m_posted;
    if (m_finished >= target) return 0;
    // A task waiting for itself would never see the dispatcher idle.
    if (std::this_thread::get_id() == m_threadId) return -1;
    const bool done = m_progress.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                          [&] { return m_finished >= target || m_stopping; });
    return done && m_finished >= target ? 0 : -1;
}

bool Dispatcher::OnOwnThread() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return std::this_thread::get_id() == m_threadId;
}

void Dispatcher::Run() {
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stopping || !m_tasks.empty(); });
        if (m_stopping) return;
        Task task = std::move(m_tasks.front());
        m_tasks.pop_front();
        lock.unlock();
        try {
            task();
        } catch (...) {
            // An application callback that throws must not end the thread.
        }
        task = nullptr;
        lock.lock();
        ++m_finished;
        m_progress.notify_all();
    }
}

}  // namespace trsdk
