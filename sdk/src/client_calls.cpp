// Call counts and injected failures of the SDK's operations.
#include "client_calls.h"

#include <array>
#include <atomic>
#include <cstring>
#include <mutex>

namespace trsdk {
namespace {

// Keeps a call counter and a pending injected failure for each operation, indexed by the Op value.
// API functions go through EnterCall, which counts the call and uses up one injected failure if
// there is one. The counters are atomic and read without a lock, while the injections are guarded
// by a mutex.
constexpr size_t kOps = static_cast<size_t>(Op::kCount);

// Built from the same list as Op, so a position in this array is also the enum value; OpFromName
// relies on that.
const char* const kOpNames[kOps] = {
#define TRSDK_OP_NAME(name) "TR_" #name,
    TRSDK_OPERATIONS(TRSDK_OP_NAME)
#undef TRSDK_OP_NAME
};

struct Injection {
    uint32_t error = 0;
    int remaining = 0;
};

struct CallTable {
    std::array<std::atomic<int>, kOps> counts{};
    std::mutex injectionMutex;  // guards injections and lengths
    std::array<Injection, kOps> injections{};
    std::array<Injection, kOps> lengths{};  // error holds the length
};

// The operations with a returned-length output.
constexpr Op kLengthOps[] = {Op::GetDevConfig,     Op::GetPtzOptAttr,    Op::ParseData,
                             Op::QueryDevState,    Op::QuerySystemInfo,  Op::QueryChannelName,
                             Op::QueryRecordState, Op::QueryRemotDevState, Op::SearchDevices};

// The table is created on first use and never destroyed, so it stays usable by threads still
// running while the process exits.
CallTable& Table() {
    static CallTable* table = new CallTable();
    return *table;
}

}  // namespace

bool OpFromName(const char* name, Op* op) {
    if (name == nullptr) return false;
    for (size_t i = 0; i < kOps; ++i) {
        if (std::strcmp(kOpNames[i], name) == 0) {
            *op = static_cast<Op>(i);
            return true;
        }
    }
    return false;
}

bool EnterCall(Op op, uint32_t* injectedError) {
    CallTable& table = Table();
    const size_t i = static_cast<size_t>(op);
    // Counted before the injection is looked at, so calls that are made to fail count as well.
    table.counts[i].fetch_add(1, std::memory_order_relaxed);
    std::lock_guard<std::mutex> lock(table.injectionMutex);
    Injection& injection = table.injections[i];
    // After InjectFailures(op, 7, 2) the next two calls fail with 7 as remaining goes 2, 1, 0, and
    // the third proceeds normally.
    if (injection.remaining <= 0) return false;
    --injection.remaining;
    *injectedError = injection.error;
    return true;
}

int CallCount(Op op) { return Table().counts[static_cast<size_t>(op)].load(std::memory_order_relaxed); }

void InjectFailures(Op op, uint32_t sdkError, int times) {
    CallTable& table = Table();
    std::lock_guard<std::mutex> lock(table.injectionMutex);
    // Replaces what was pending instead of adding to it; a times of 0 or less cancels the
    // injection.
    table.injections[static_cast<size_t>(op)] = Injection{sdkError, times};
}

void ResetCalls() {
    CallTable& table = Table();
    std::lock_guard<std::mutex> lock(table.injectionMutex);
    for (size_t i = 0; i < kOps; ++i) {
        table.counts[i].store(0, std::memory_order_relaxed);
        table.injections[i] = Injection{};
        table.lengths[i] = Injection{};
    }
}

bool ReportsLength(Op op) {
    for (Op known : kLengthOps) {
        if (known == op) return true;
    }
    return false;
}

void InjectReturnedLengths(Op op, uint32_t length, int times) {
    CallTable& table = Table();
    std::lock_guard<std::mutex> lock(table.injectionMutex);
    table.lengths[static_cast<size_t>(op)] = Injection{length, times};
}

bool TakeReturnedLength(Op op, uint32_t* length) {
    CallTable& table = Table();
    std::lock_guard<std::mutex> lock(table.injectionMutex);
    Injection& injection = table.lengths[static_cast<size_t>(op)];
    if (injection.remaining <= 0) return false;
    --injection.remaining;
    *length = injection.error;
    return true;
}

}  // namespace trsdk
