// Process-wide single instances: created on first use under a creation
// mutex of their own type, deleted when the library is unloaded (unless the
// plugin's threads may still use them, see g_threadsMayUseInstances).
#pragma once

#include <atomic>
#include <memory>
#include <mutex>

namespace vexio {

// True while threads of the plugin may still run and use the instances: from
// the start of the disconnect pool (DeviceObject_Init) until it was stopped
// (DeviceObject_Fini). A host that ends without DeviceObject_Fini leaves it
// set, and the instances then stay in place at unload: on Linux those
// threads still run while the process exits, and on Windows they are gone
// already, with whatever locks they held, so nothing at unload may wait for
// them, join them or take their locks. The process ends a moment later.
inline std::atomic<bool> g_threadsMayUseInstances{false};

template <typename T>
class singleton {
public:
    static T* Instance() {
        T* p = s_instance.load(std::memory_order_acquire);
        if (p != nullptr) return p;
        std::lock_guard<std::mutex> lock(CreationMutex());
        p = s_instance.load(std::memory_order_relaxed);
        if (p == nullptr) {
            p = new T();
            s_instance.store(p, std::memory_order_release);
            static Guard guard;  // deletes the instance at unload
            (void)guard;
        }
        return p;
    }

    // Delete the instance now (a later Instance() creates a fresh one).
    static void DestroyInstance() {
        std::lock_guard<std::mutex> lock(CreationMutex());
        T* p = s_instance.exchange(nullptr, std::memory_order_acq_rel);
        delete p;
    }

    static std::mutex& CreationMutex() {
        static std::mutex m;
        return m;
    }

protected:
    singleton() = default;
    virtual ~singleton() = default;

private:
    struct Guard {
        ~Guard() {
            if (g_threadsMayUseInstances.load()) return;
            delete s_instance.exchange(nullptr);
        }
    };
    static std::atomic<T*> s_instance;
};

template <typename T>
std::atomic<T*> singleton<T>::s_instance{nullptr};

}  // namespace vexio
