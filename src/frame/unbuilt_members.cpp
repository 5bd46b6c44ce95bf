// Device-object operations that this build does not offer yet. Each answers
// as an unsupported operation: last error -1 with "toria not support", a
// warning line, and 0x81900015.
#include "frame/device_object.h"
#include "frame/error.h"
#include "frame/log.h"

#define VX_NOT_OFFERED()                                                              \
    do {                                                                              \
        ::vexio::SetLastError(::vexio::LASTERR_NOT_SUPPORTED, "toria not support");   \
        VX_LOGC(4, ::vexio::KOR_NOT_SUPPORTED, "VexioPlugin: toria not support");      \
        return ::vexio::KOR_NOT_SUPPORTED;                                            \
    } while (0)

// ---- configuration outside the command dispatch ----
uint32_t CToriaDeviceObjectImplement::GetVideoParam(uint32_t*, uint32_t*, uint32_t*, uint32_t*) { VX_NOT_OFFERED(); }
uint32_t CToriaDeviceObjectImplement::SetVideoParam(uint32_t, uint32_t, uint32_t, uint32_t) { VX_NOT_OFFERED(); }
uint32_t CToriaDeviceObjectImplement::GetRecordConfig(void*, void*) { VX_NOT_OFFERED(); }
uint32_t CToriaDeviceObjectImplement::SetRecordConfig(void*, void*) { VX_NOT_OFFERED(); }
uint32_t CToriaDeviceObjectImplement::GetRecordConfigEx(void*, void*) { VX_NOT_OFFERED(); }
uint32_t CToriaDeviceObjectImplement::SetRecordConfigEx(void*, void*, uint32_t) { VX_NOT_OFFERED(); }
uint32_t CToriaDeviceObjectImplement::GetArmingSchedule(int32_t, char*, uint32_t*) { VX_NOT_OFFERED(); }
uint32_t CToriaDeviceObjectImplement::SetArmingSchedule(int32_t, const char*, uint32_t) { VX_NOT_OFFERED(); }

