// Record file search members of the device object: FindRecordFiles,
// FindNextRecordFile and CloseFindRecord.
#include <algorithm>
#include <cstring>

#include "frame/channel.h"
#include "frame/error.h"
#include "frame/log.h"
#include "media/media_common.h"

namespace {

constexpr uint32_t kFileFound = 1000;
constexpr uint32_t kNoFile = 1001;
constexpr uint32_t kNoFurtherFile = 1003;
constexpr int kFindWaitMs = 20000;

// The SDK file type a record type character selects; false for a character
// the devices do not know.
bool SearchType(uint8_t character, int* type) {
    switch (character) {
        case '1':
        case 0xFF:
            *type = TR_RECORD_ALL;
            return true;
        case '2':
            *type = TR_RECORD_MOTION;
            return true;
        case 'E':
            *type = TR_RECORD_ANY_ALARM;
            return true;
        default:
            return false;
    }
}

// The type character of a file of that SDK type.
uint8_t TypeCharacter(uint8_t sdkType) {
    switch (sdkType) {
        case TR_RECORD_ALARM:
            return 'E';
        case TR_RECORD_MOTION:
            return '2';
        default:
            return '1';
    }
}

}  // namespace

uint32_t CToriaDeviceObjectImplement::FindRecordFiles(void* condition) {
    using namespace vexio;
    if (condition == nullptr) {
        SetLastError(LASTERR_NULL_ARGUMENT);
        VX_LOGC(5, KOR_INVALID_PARAM, "[pstFindRecordPara=NULL]VexioPlugin: FindRecordFiles Fail");
        return KOR_INVALID_PARAM;
    }
    const auto* find = static_cast<const VexioFindRecordPara*>(condition);
    int type = 0;
    if (!SearchType(find->byRecordType, &type)) {
        VX_LOGC(5, KOR_NOT_SUPPORTED, "[FindRecordFiles type=%c]VexioPlugin:FindRecordFiles",
                static_cast<char>(find->byRecordType));
        SetLastError(LASTERR_NOT_SUPPORTED, "toria not support");
        return KOR_NOT_SUPPORTED;
    }
    int32_t sdkChannel = 0;
    if (!SdkChannelOf(find->dwChannel, &sdkChannel)) return VX_REFUSE_CHANNEL(find->dwChannel);
    const int32_t channel = sdkChannel + 1;
    const VexioTime& s = find->stStartTime;
    const VexioTime& e = find->stEndTime;
    VX_LOG(3, "[DevIP=%s,type=%d,chan=%d]Record.Search", DevAddr().c_str(), find->byRecordType, channel);
    VX_LOG(2,
           "VexioPlugin:FindRecordFiles start time:%4d-%02d-%02d %02d:%02d:%02d, end time:%4d-%02d-%02d "
           "%02d:%02d:%02d.",
           static_cast<int>(s.dwYear), static_cast<int>(s.dwMonth), static_cast<int>(s.dwDay),
           static_cast<int>(s.dwHour), static_cast<int>(s.dwMinute), static_cast<int>(s.dwSecond),
           static_cast<int>(e.dwYear), static_cast<int>(e.dwMonth), static_cast<int>(e.dwDay),
           static_cast<int>(e.dwHour), static_cast<int>(e.dwMinute), static_cast<int>(e.dwSecond));
    VX_LOG(2, "[chan=%d,recType=%d,loginHandle=" VX_PRId64 "]", sdkChannel, type, m_hLoginHandle.load());

    const TR_TIME start = media::ToSdkTime(s);
    const TR_TIME end = media::ToSdkTime(e);
    m_hFindHandle = TR_FindFile(m_hLoginHandle.load(), sdkChannel, type, nullptr, &start, &end, 0, kFindWaitMs);
    if (m_hFindHandle == 0) {
        // The search result shows in the last error and in the next
        // FindNextRecordFile, which finds no search.
        uint32_t code = 0;
        VX_SDK_FAILURE(code, "[trnetsdk.errorcode=%d]VexioPlugin: toriasdk TR_FindFile fail!", VX_SDKERR);
        (void)code;
    }
    return 0;
}

uint32_t CToriaDeviceObjectImplement::FindNextRecordFile(void* file) {
    using namespace vexio;
    if (file == nullptr) {
        SetLastError(LASTERR_NULL_ARGUMENT);
        VX_LOGC(5, KOR_INVALID_PARAM, "VexioPlugin: FindNextRecordFile Fail, pstRecordFileInfo == NULL!");
        return kNoFile;
    }
    const int64_t login = m_hLoginHandle.load();
    if (login == 0 || m_hFindHandle == 0) {
        SetLastError(LASTERR_NOT_LOGGED_IN);
        VX_LOGC(5, kNoFile, "[m_hLoginHandle=" VX_PRId64 ",fileHandle=" VX_PRId64 "]VexioPlugin: FindNextRecordFile Fail,",
                login, m_hFindHandle);
        return kNoFile;
    }
    TR_RECORDFILE_INFO sdk;
    std::memset(&sdk, 0, sizeof(sdk));
    if (TR_FindNextFile(m_hFindHandle, &sdk) != 1) return kNoFurtherFile;

    auto* out = static_cast<VexioRecordFileInfo*>(file);
    std::memset(out->szFileName, 0, sizeof(out->szFileName));
    static_assert(sizeof(sdk.filename) <= sizeof(out->szFileName), "the SDK's file name fits");
    std::memcpy(out->szFileName, sdk.filename, strnlen(sdk.filename, sizeof(sdk.filename)));
    // Kilobytes to bytes, kept to 32 bits.
    out->dwFileSize = static_cast<uint32_t>(static_cast<uint64_t>(sdk.size) * 1024u);
    out->dwReserved4 = 0;
    out->stStartTime = media::FromSdkTime(sdk.starttime);
    out->stEndTime = media::FromSdkTime(sdk.endtime);
    out->byRecordType = TypeCharacter(sdk.nRecordFileType);
    return kFileFound;
}

uint32_t CToriaDeviceObjectImplement::CloseFindRecord() {
    using namespace vexio;
    const int64_t login = m_hLoginHandle.load();
    if (login == 0 || m_hFindHandle == 0) {
        SetLastError(LASTERR_NOT_LOGGED_IN);
        VX_LOGC(5, KOR_NOT_LOGGED_IN, "[m_hLoginHandle=" VX_PRId64 ",fileHandle=" VX_PRId64 "]VexioPlugin: CloseFindRecord Fail",
                login, m_hFindHandle);
        return KOR_NOT_LOGGED_IN;
    }
    if (TR_FindClose(m_hFindHandle) != 0) {
        m_hFindHandle = 0;
        return 0;
    }
    VX_RETURN_SDK_FAILURE("[trnetsdk.errorcode=%d]VexioPlugin: toriasdk TR_FindClose fail!", VX_SDKERR);
}
