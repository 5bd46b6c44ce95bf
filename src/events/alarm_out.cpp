// Alarm outputs (relays) of a device: switching one and reading its state.
// Output numbers count from 1 and are checked against the alarm-output count
// that the device reported at login.
#include <climits>
#include <memory>
#include <new>

#include "frame/device_object.h"
#include "frame/error.h"
#include "frame/log.h"
#include "trnetsdk.h"

namespace {

// GetAlarmOut waits this long for each answer, whatever the query wait time.
constexpr int kAlarmOutWaitMs = 1000;

bool ValidOutput(uint32_t output, uint8_t outputCount) { return output >= 1 && output <= outputCount; }

}  // namespace

uint32_t CToriaDeviceObjectImplement::SetAlarmOut(uint32_t output, uint32_t value) {
    const int32_t chan = static_cast<int32_t>(output);
    if (!ValidOutput(output, DvrInfo().byAlarmOutPortNum)) {
        vexio::SetLastError(vexio::KOR_INVALID_PARAM);
        VX_LOGC(5, vexio::KOR_INVALID_PARAM, "[chan=%d]The Chan Num erro.", chan);
        return vexio::KOR_INVALID_PARAM;
    }
    if (value > 1) {
        vexio::SetLastError(vexio::KOR_INVALID_PARAM);
        VX_LOG(5, "[nContrlValue=%d]The ContrlValue erro", static_cast<int32_t>(value));
        return vexio::KOR_INVALID_PARAM;
    }
    TR_ALARM_CONTROL entry{};
    entry.index = static_cast<uint16_t>(output - 1);
    entry.state = static_cast<uint16_t>(value);
    if (TR_IOControl(m_hLoginHandle.load(), TR_IO_ALARM_OUT, &entry, sizeof(entry)) != 0) return 0;
    VX_RETURN_SDK_FAILURE("[trnetsdk.errorcode=%d]VexioPlugin: TrSdk IOControl failed, ", VX_SDKERR);
}

uint32_t CToriaDeviceObjectImplement::GetAlarmOut(uint32_t output, uint32_t* value) {
    if (!ValidOutput(output, DvrInfo().byAlarmOutPortNum)) {
        vexio::SetLastError(vexio::KOR_INVALID_PARAM);
        VX_LOGC(5, vexio::KOR_INVALID_PARAM, "[ChanNum=%d]The Chan Num erro.", static_cast<int32_t>(output));
        return vexio::KOR_INVALID_PARAM;
    }
    if (value == nullptr) {
        vexio::SetLastError(vexio::KOR_MISSING);
        VX_LOGC(5, vexio::KOR_MISSING, "The ContrlValue is NULL");
        return vexio::KOR_MISSING;
    }
    const int64_t handle = m_hLoginHandle.load();
    int count = 0;
    if (TR_QueryIOControlState(handle, TR_IO_ALARM_OUT, nullptr, 0, &count, kAlarmOutWaitMs) == 0) {
        VX_RETURN_SDK_FAILURE("[trnetsdk.errorcode=%d]VexioPlugin: TrSdk QueryIOControlState failed,", VX_SDKERR);
    }
    // A negative count leaves nothing to read; a count whose buffer size
    // would not fit the SDK's length argument cannot be allocated either.
    if (count < 0) return 0;
    std::unique_ptr<TR_ALARM_CONTROL[]> entries;
    if (static_cast<size_t>(count) <= static_cast<size_t>(INT_MAX) / sizeof(TR_ALARM_CONTROL)) {
        entries.reset(new (std::nothrow) TR_ALARM_CONTROL[static_cast<size_t>(count)]());
    }
    if (!entries) {
        vexio::SetLastError(vexio::LASTERR_NO_MEMORY);
        VX_LOGC(5, vexio::KOR_NO_MEMORY, " new memeroy fail.");
        return vexio::KOR_GENERAL;
    }
    const int length = count * static_cast<int>(sizeof(TR_ALARM_CONTROL));
    if (TR_QueryIOControlState(handle, TR_IO_ALARM_OUT, entries.get(), length, &count, kAlarmOutWaitMs) == 0) {
        VX_RETURN_SDK_FAILURE("[trnetsdk.errorcode=%d]VexioPlugin: TrSdk QueryIOControlState failed,", VX_SDKERR);
    }
    // The entry is chosen by its position in the answer, not by its index
    // field; the answer never holds more entries than were asked for.
    const int capacity = length / static_cast<int>(sizeof(TR_ALARM_CONTROL));
    for (int i = 0; i < count && i < capacity; ++i) {
        if (static_cast<uint32_t>(i) == output - 1) *value = entries[static_cast<size_t>(i)].state;
    }
    return 0;
}
