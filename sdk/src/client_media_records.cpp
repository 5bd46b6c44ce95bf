// Record search (TR_FindFile, TR_FindNextFile, TR_FindClose), snapshots,
// talk data, the player's port operations and the live stream counters of
// the control API.
#include <algorithm>
#include <cinttypes>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "client.h"
#include "client_calls.h"
#include "client_log.h"
#include "client_media.h"
#include "media_time.h"
#include "net_link.h"
#include "sim_fleet.h"
#include "trnetsdk.h"
#include "trplay.h"
#include "trsim.h"

namespace trsdk {
namespace media {
namespace {

// Serves record searches and snapshots through the client's link, and answers the talk and player
// port calls with errors. A search fetches its complete result at once and keeps it in this table
// under a new handle; each following call takes one record from the front until the handle is
// closed. The mutex guards the map and the queues in it. A snapshot keeps no state: the picture is
// fetched and copied to the caller's buffer in one call. The stream counters are read by device
// address, without a login.
struct SearchTable {
    std::mutex mutex;
    // Records not yet handed out, by search handle. An exhausted search stays as an empty queue
    // until it is closed, which is how the end of a search differs from an unknown handle.
    std::map<TR_HANDLE, std::deque<RecordFile>> searches;
};

// Never deleted, so a call running during process exit still finds a live table and mutex.
SearchTable& Searches() {
    static SearchTable* table = new SearchTable();
    return *table;
}

// Probes with handle 0 and looks only for TR_ERR_NOINIT; other errors still mean that the client
// is initialised.
bool Initialised() { return Client::Instance().LoginDevice(0, nullptr, nullptr) != TR_ERR_NOINIT; }

void FillRecord(const RecordFile& file, TR_RECORDFILE_INFO* out) {
    // Clearing the whole record first gives the fields not set below a zero value and leaves the
    // file name terminated.
    std::memset(out, 0, sizeof(*out));
    out->ch = static_cast<uint32_t>(file.channel);
    // At most the field's size less one is copied, so a longer name is cut and its last byte stays
    // zero.
    std::memcpy(out->filename, file.name.data(), std::min(file.name.size(), sizeof(out->filename) - 1));
    out->size = file.sizeKB;
    out->starttime = media_time::FromSeconds(file.start);
    out->endtime = media_time::FromSeconds(file.end);
    out->nRecordFileType = static_cast<uint8_t>(file.type);
}

}  // namespace

// Search handles given out earlier are unknown from here on, and using one yields
// TR_ERR_INVALID_HANDLE.
void ForgetSearches() {
    SearchTable& table = Searches();
    std::lock_guard<std::mutex> lock(table.mutex);
    table.searches.clear();
}

}  // namespace media
}  // namespace trsdk

using trsdk::Client;
using trsdk::Op;
namespace media = trsdk::media;
namespace media_time = trsdk::media_time;

TR_API TR_HANDLE TR_CALL TR_FindFile(TR_HANDLE lLoginID, int nChannelId, int nRecordFileType, char* cardid,
                                     const TR_TIME* time_start, const TR_TIME* time_end, TR_BOOL bTime,
                                     int waittime) {
    (void)cardid;
    (void)bTime;
    (void)waittime;
    if (!trsdk::EnterApiCall(Op::FindFile)) return 0;
    uint32_t error = Client::Instance().LoginDevice(lLoginID, nullptr, nullptr);
    if (error != TR_NOERROR) return media::Fail(error);
    int64_t start = 0;
    int64_t end = 0;
    // Start and end may be equal here, unlike in playback by time, which needs a span longer than
    // zero. Negative record types are refused before the link is asked.
    if (time_start == nullptr || time_end == nullptr || !media_time::ToSeconds(*time_start, &start) ||
        !media_time::ToSeconds(*time_end, &end) || end < start || nRecordFileType < 0) {
        return media::Fail(TR_ERR_PARAM);
    }
    std::vector<trsdk::RecordFile> files;
    error = Client::Instance().Link().FindRecords(static_cast<uint64_t>(lLoginID), nChannelId, nRecordFileType, start,
                                                  end, &files);
    if (error != TR_NOERROR) return media::Fail(error);
    const TR_HANDLE handle = media::NextHandle();
    {
        media::SearchTable& table = media::Searches();
        std::lock_guard<std::mutex> lock(table.mutex);
        // The list is a snapshot of this moment: later calls read it from memory and do not ask
        // the device again. A successful search that found nothing still gets a handle, and its
        // first TR_FindNextFile returns 0.
        table.searches[handle] = std::deque<trsdk::RecordFile>(files.begin(), files.end());
    }
    trsdk::SdkLog::Instance().Write("TR_FindFile %" PRId64 " channel %d type %d: %u files, handle %" PRId64, lLoginID,
                                    nChannelId, nRecordFileType, static_cast<unsigned>(files.size()), handle);
    return handle;
}

// Returns 1 with a record, 0 when none is left and -1 on an error. Two files thus give 1, 1, 0,
// and 0 again on further calls. The "- 1" after Fail relies on Fail returning 0, as a plain 0
// would read as the end of the search.
TR_API int TR_CALL TR_FindNextFile(TR_HANDLE lFindHandle, TR_RECORDFILE_INFO* lpFindData) {
    if (!trsdk::EnterApiCall(Op::FindNextFile)) return -1;
    if (!media::Initialised()) return media::Fail(TR_ERR_NOINIT) - 1;
    if (lpFindData == nullptr) return media::Fail(TR_ERR_PARAM) - 1;
    media::SearchTable& table = media::Searches();
    // Held until the record is copied and removed, so two threads sharing a handle get different
    // records, and a close cannot free the queue in between.
    std::lock_guard<std::mutex> lock(table.mutex);
    const auto it = table.searches.find(lFindHandle);
    if (it == table.searches.end()) return media::Fail(TR_ERR_INVALID_HANDLE) - 1;
    if (it->second.empty()) return 0;
    media::FillRecord(it->second.front(), lpFindData);
    it->second.pop_front();
    return 1;
}

TR_API TR_BOOL TR_CALL TR_FindClose(TR_HANDLE lFindHandle) {
    if (!trsdk::EnterApiCall(Op::FindClose)) return 0;
    if (!media::Initialised()) return media::Fail(TR_ERR_NOINIT);
    media::SearchTable& table = media::Searches();
    std::lock_guard<std::mutex> lock(table.mutex);
    // Erasing also discards records not yet read. Closing the same handle twice fails the second
    // time.
    if (table.searches.erase(lFindHandle) == 0) return media::Fail(TR_ERR_INVALID_HANDLE);
    return 1;
}

TR_API TR_BOOL TR_CALL TR_SnapPictureToFile(TR_HANDLE lLoginID, const TR_SNAP_IN* pInParam, TR_SNAP_OUT* pOutParam,
                                            int nWaitTime) {
    (void)nWaitTime;
    if (!trsdk::EnterApiCall(Op::SnapPictureToFile)) return 0;
    uint32_t error = Client::Instance().LoginDevice(lLoginID, nullptr, nullptr);
    if (error != TR_NOERROR) return media::Fail(error);
    // The null tests come first, since the rest reads through both pointers. The caller must set
    // each dwSize to the exact size of its structure, and only mode 0 is accepted.
    if (pInParam == nullptr || pOutParam == nullptr || pInParam->dwSize != sizeof(TR_SNAP_IN) ||
        pOutParam->dwSize != sizeof(TR_SNAP_OUT) || pInParam->stuParam.mode != 0) {
        return media::Fail(TR_ERR_PARAM);
    }
    // The picture goes only to the caller's buffer; a request that names a file is refused before
    // the device is asked.
    if (pInParam->szFilePath[0] != '\0') return media::Fail(TR_ERR_NOT_SUPPORTED);
    if (pOutParam->szPicBuf == nullptr || pOutParam->dwPicBufLen == 0) return media::Fail(TR_ERR_PARAM);
    std::vector<uint8_t> jpeg;
    error = Client::Instance().Link().Snapshot(static_cast<uint64_t>(lLoginID),
                                               static_cast<int>(pInParam->stuParam.Channel),
                                               static_cast<int>(pInParam->stuParam.Quality),
                                               static_cast<int>(pInParam->stuParam.ImageSize), &jpeg);
    if (error != TR_NOERROR) return media::Fail(error);
    // The caller gets the whole picture or nothing: 60000 bytes do not go into a buffer of 50000,
    // while an exact fit does. On this error dwPicBufRetLen is left as it was, so it does not tell
    // the size needed.
    if (jpeg.size() > pOutParam->dwPicBufLen) return media::Fail(TR_ERR_BUFFER_SMALL);
    std::memcpy(pOutParam->szPicBuf, jpeg.data(), jpeg.size());
    pOutParam->dwPicBufRetLen = static_cast<uint32_t>(jpeg.size());
    trsdk::SdkLog::Instance().Write("TR_SnapPictureToFile %" PRId64 " channel %u: %u bytes", lLoginID,
                                    pInParam->stuParam.Channel, pOutParam->dwPicBufRetLen);
    return 1;
}

// No talk is ever opened (the talk-start operation is not offered), so no
// talk handle is known.
TR_API TR_BOOL TR_CALL TR_TalkSendData(TR_HANDLE lTalkHandle, const char* pSendBuf, unsigned int dwBufSize) {
    if (!trsdk::EnterApiCall(Op::TalkSendData)) return 0;
    if (!media::Initialised()) return media::Fail(TR_ERR_NOINIT);
    // Bad arguments are reported ahead of the unknown handle, so a null or empty buffer gives
    // TR_ERR_PARAM.
    if (pSendBuf == nullptr || dwBufSize == 0) return media::Fail(TR_ERR_PARAM);
    trsdk::SdkLog::Instance().Write("TR_TalkSendData %" PRId64 ": unknown talk", lTalkHandle);
    return media::Fail(TR_ERR_INVALID_HANDLE);
}

TR_API TR_BOOL TR_CALL TR_StopTalkEx(TR_HANDLE lTalkHandle) {
    if (!trsdk::EnterApiCall(Op::StopTalkEx)) return 0;
    if (!media::Initialised()) return media::Fail(TR_ERR_NOINIT);
    trsdk::SdkLog::Instance().Write("TR_StopTalkEx %" PRId64 ": unknown talk", lTalkHandle);
    return media::Fail(TR_ERR_INVALID_HANDLE);
}

// Player ports: none is ever allocated.
namespace {
constexpr int kPlayerPorts = 500;
// Always fails, and the error tells why: ports 0 to 499 are in range but not open, giving
// TR_ERR_INVALID_HANDLE, while -1 or 500 gives TR_ERR_PARAM.
TR_BOOL PortOperation(const char* name, int port) {
    trsdk::SdkLog::Instance().Write("%s port %d: not open", name, port);
    return media::Fail(port < 0 || port >= kPlayerPorts ? TR_ERR_PARAM : TR_ERR_INVALID_HANDLE);
}
}  // namespace

TR_API TR_BOOL TR_CALL TRPLAY_Stop(int nPort) { return PortOperation("TRPLAY_Stop", nPort); }
TR_API TR_BOOL TR_CALL TRPLAY_CloseStream(int nPort) { return PortOperation("TRPLAY_CloseStream", nPort); }
TR_API TR_BOOL TR_CALL TRPLAY_FreePort(int nPort) { return PortOperation("TRPLAY_FreePort", nPort); }

// Returns 0 on success and -1 on failure, unlike the TR_BOOL calls above. It does not go through
// EnterApiCall or Fail, and on -1 the two outputs are not written.
TR_API int TR_CALL TRSIM_StreamStats(const char* address, int port, int channel, unsigned long long* packetsSent,
                                     unsigned long long* bytesSent) {
    if (address == nullptr || packetsSent == nullptr || bytesSent == nullptr) return -1;
    // Asked first so that an unknown device gives -1 rather than counter values.
    if (!trsdk::net::HasDevice(address, port)) return -1;
    media::ReadCounters(address, port, channel, packetsSent, bytesSent);
    return 0;
}
