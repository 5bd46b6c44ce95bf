// The TR_ functions of PTZ: head control, the PTZ queries, the month's
// recording calendar, and the PTZ control requests of trsim.h.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "client.h"
#include "client_calls.h"
#include "media_time.h"
#include "trnetsdk.h"
#include "trsim.h"

namespace {

using trsdk::ApiResult;
using trsdk::Client;
using trsdk::LinkReply;
using trsdk::LinkRequest;
using trsdk::MakeRequest;
using trsdk::Op;

// Serves the PTZ calls by packing their arguments into a LinkRequest, sending it through the
// Client and copying the reply into the caller's memory. Calls on a login go through Client::Call
// with the handle, while the TRSIM_ functions name a device by address and port and go through
// Client::Control. Replies are checked for an error and measured before they are copied. The TR_
// functions report through ApiResult, the TRSIM_ ones return -1 on failure. The recording calendar
// differs: it asks the link for the month's files and works out the days itself.
uint32_t Control(TR_HANDLE handle, const char* operation, unsigned int command, int channel, int32_t p1, int32_t p2,
                 int32_t p3, int stop) {
    LinkRequest request = MakeRequest(operation, static_cast<int32_t>(command), channel, 0);
    // The order is fixed: three parameters, then the stop flag, 16 bytes in the host's byte order.
    const int32_t words[4] = {p1, p2, p3, stop};
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(words);
    request.payload.assign(bytes, bytes + sizeof(words));
    return Client::Instance().Call(handle, request).error;
}

// The answer of a fixed-size block into the caller's block of that size.
uint32_t CopyBlock(const LinkReply& reply, void* out, size_t size) {
    if (reply.error != TR_NOERROR) return reply.error;
    // A reply of another size is refused whole, so the caller's block is never left half filled.
    if (reply.payload.size() != size) return TR_ERR_PARAM;
    std::memcpy(out, reply.payload.data(), size);
    return TR_NOERROR;
}

// buffer is both input and output: it holds the caller's list struct, whose nMaxPresetNum and
// pstuPresets say how many presets fit and where they go. The struct is worked on as a local copy
// and written back only at the end, so an error leaves the caller's copy as it was.
uint32_t PresetList(TR_HANDLE handle, int channel, char* buffer, int length, int* returned, int waittime) {
    TR_PTZ_PRESET_LIST list;
    if (length != static_cast<int>(sizeof(list))) return TR_ERR_PARAM;
    std::memcpy(&list, buffer, sizeof(list));
    if (list.dwSize != sizeof(list) || list.nMaxPresetNum < 0 ||
        (list.nMaxPresetNum > 0 && list.pstuPresets == nullptr)) {
        return TR_ERR_PARAM;
    }
    const LinkReply reply = Client::Instance().Call(
        handle, MakeRequest("TR_QueryRemotDevState", TR_DEVSTATE_PTZ_PRESET_LIST, channel, waittime));
    if (reply.error != TR_NOERROR) return reply.error;
    int32_t count = 0;
    // The payload is a four-byte count followed by TR_PTZ_PRESET entries; a payload too short for
    // the count holds nothing to read.
    if (reply.payload.size() < sizeof(count)) return TR_ERR_SYSTEM;
    std::memcpy(&count, reply.payload.data(), sizeof(count));
    // Entries are counted from the bytes that came, not from count, so a count that is too large
    // cannot make the copy read past the payload. Bytes of an incomplete last entry are left out.
    const size_t sent = (reply.payload.size() - sizeof(count)) / sizeof(TR_PTZ_PRESET);
    const size_t fits = std::min(sent, static_cast<size_t>(list.nMaxPresetNum));
    if (fits > 0) std::memcpy(list.pstuPresets, reply.payload.data() + sizeof(count), fits * sizeof(TR_PTZ_PRESET));
    // This is the device's count, not the number copied: with nMaxPresetNum 2 and five presets
    // sent under a count of 5, two are written and nRetPresetNum is 5.
    list.nRetPresetNum = count;
    std::memcpy(buffer, &list, sizeof(list));
    *returned = static_cast<int>(sizeof(list));
    return TR_NOERROR;
}

uint32_t ViewRange(TR_HANDLE handle, int channel, char* buffer, int length, int* returned, int waittime) {
    TR_PTZ_VIEW_RANGE range;
    if (length != static_cast<int>(sizeof(range))) return TR_ERR_PARAM;
    std::memcpy(&range, buffer, sizeof(range));
    if (range.dwSize != sizeof(range)) return TR_ERR_PARAM;
    const uint32_t error = CopyBlock(
        Client::Instance().Call(handle,
                                MakeRequest("TR_QueryRemotDevState", TR_DEVSTATE_PTZ_VIEW_RANGE, channel, waittime)),
        buffer, sizeof(range));
    if (error == TR_NOERROR) *returned = static_cast<int>(sizeof(range));
    return error;
}

// Must pass before ControlRequest, which takes the address as it is and narrows the port to 16
// bits: 65537 would turn into 1.
bool ValidDevice(const char* address, int port) { return address != nullptr && port > 0 && port <= 65535; }

LinkRequest ControlRequest(const char* operation, const char* address, int port, int32_t channel) {
    LinkRequest request = MakeRequest(operation, 0, channel, 0);
    request.address = address;
    request.port = static_cast<uint16_t>(port);
    return request;
}

}  // namespace

TR_API TR_BOOL TR_CALL TR_PTZControl(TR_HANDLE lLoginID, int nChannelID, unsigned int dwPTZCommand,
                                     unsigned char param1, unsigned char param2, unsigned char param3, int dwStop,
                                     void* param4) {
    (void)param4;
    if (!trsdk::EnterApiCall(Op::PTZControl)) return 0;
    // The byte parameters widen to 0 to 255; negative values need TR_PTZControlEx.
    return ApiResult(Control(lLoginID, "TR_PTZControl", dwPTZCommand, nChannelID, param1, param2, param3, dwStop));
}

TR_API TR_BOOL TR_CALL TR_PTZControlEx(TR_HANDLE lLoginID, int nChannelID, unsigned int dwPTZCommand, int lParam1,
                                       int lParam2, int lParam3, int dwStop) {
    if (!trsdk::EnterApiCall(Op::PTZControlEx)) return 0;
    return ApiResult(Control(lLoginID, "TR_PTZControlEx", dwPTZCommand, nChannelID, lParam1, lParam2, lParam3, dwStop));
}

TR_API TR_BOOL TR_CALL TR_QueryRemotDevState(TR_HANDLE lLoginID, int nType, int nChannelID, char* pBuf, int nBufLen,
                                             int* pRetLen, int waittime) {
    if (!trsdk::EnterApiCall(Op::QueryRemotDevState)) return 0;
    if (pBuf == nullptr || pRetLen == nullptr) return ApiResult(TR_ERR_PARAM);
    uint32_t error = TR_ERR_NOT_SUPPORTED;
    switch (nType) {
        case TR_DEVSTATE_PTZ_PRESET_LIST:
            error = PresetList(lLoginID, nChannelID, pBuf, nBufLen, pRetLen, waittime);
            break;
        case TR_DEVSTATE_PTZ_VIEW_RANGE:
            error = ViewRange(lLoginID, nChannelID, pBuf, nBufLen, pRetLen, waittime);
            break;
        default:
            break;
    }
    if (error == TR_NOERROR) trsdk::ReportLength(Op::QueryRemotDevState, *pRetLen, pRetLen);
    return ApiResult(error);
}

// TR_QueryDevInfo of type TR_QUERY_GPS_INFO (the entry point is with the
// other device-information types).
uint32_t trsdk::QueryGpsInfo(int64_t lLoginID, void* pInBuf, void* pOutBuf, int nWaitTime) {
    const int nQueryType = TR_QUERY_GPS_INFO;
    if (pInBuf == nullptr || pOutBuf == nullptr) return TR_ERR_PARAM;
    TR_IN_GPS_INFO in;
    std::memcpy(&in, pInBuf, sizeof(in));
    TR_OUT_GPS_INFO out;
    std::memcpy(&out, pOutBuf, sizeof(out));
    // Both blocks must come with their own size filled in, the output block too.
    if (in.dwSize != sizeof(in) || out.dwSize != sizeof(out)) return TR_ERR_PARAM;
    return CopyBlock(
        Client::Instance().Call(lLoginID, MakeRequest("TR_QueryDevInfo", nQueryType, in.nChannel, nWaitTime)),
        pOutBuf, sizeof(out));
}

TR_API TR_BOOL TR_CALL TR_QueryNewSystemInfo(TR_HANDLE lLoginID, const char* szCommand, int nChannelID,
                                             char* szOutBuffer, unsigned int dwOutBufferSize, int* error,
                                             int waittime) {
    if (!trsdk::EnterApiCall(Op::QueryNewSystemInfo)) return 0;
    if (szCommand == nullptr || szOutBuffer == nullptr || dwOutBufferSize == 0) return ApiResult(TR_ERR_PARAM);
    LinkRequest request = MakeRequest("TR_QueryNewSystemInfo", 0, nChannelID, waittime);
    request.name = szCommand;
    request.answerSize = dwOutBufferSize;
    const LinkReply reply = Client::Instance().Call(lLoginID, request);
    if (error != nullptr) *error = 0;
    if (reply.error != TR_NOERROR) return ApiResult(reply.error);
    // An answer exactly as long as the buffer is refused too, because the terminating zero needs a
    // byte: a buffer of 1024 holds at most 1023 bytes of text.
    if (reply.payload.size() >= dwOutBufferSize) return ApiResult(TR_ERR_BUFFER_SMALL);
    if (!reply.payload.empty()) std::memcpy(szOutBuffer, reply.payload.data(), reply.payload.size());
    szOutBuffer[reply.payload.size()] = '\0';
    return 1;
}

TR_API TR_BOOL TR_CALL TR_QueryRecordStatus(TR_HANDLE lLoginID, int nChannelId, int nRecordFileType,
                                            const TR_TIME* tmMonth, char* pchCardid,
                                            TR_RECORD_MONTH_STATUS* pRecordStatus, int waittime) {
    (void)pchCardid;
    (void)waittime;
    if (!trsdk::EnterApiCall(Op::QueryRecordStatus)) return 0;
    uint32_t error = Client::Instance().LoginDevice(lLoginID, nullptr, nullptr);
    if (error != TR_NOERROR) return ApiResult(error);
    if (tmMonth == nullptr || pRecordStatus == nullptr || nRecordFileType < 0) return ApiResult(TR_ERR_PARAM);
    TR_TIME first{tmMonth->dwYear, tmMonth->dwMonth, 1, 0, 0, 0};
    // The first day of the following month closes the range, so no month lengths are needed:
    // December 2024 ends at 1 January 2025.
    TR_TIME next{tmMonth->dwMonth == 12 ? tmMonth->dwYear + 1 : tmMonth->dwYear,
                 tmMonth->dwMonth == 12 ? 1 : tmMonth->dwMonth + 1, 1, 0, 0, 0};
    int64_t start = 0;
    int64_t end = 0;
    // A month that does not exist (or lies before the devices' clocks
    // start) has no recordings; the channel is checked all the same.
    const bool month = trsdk::media_time::ToSeconds(first, &start) && trsdk::media_time::ToSeconds(next, &end);
    // Both are reset because the first conversion may have succeeded before the second failed.
    if (!month) start = end = 0;
    std::vector<trsdk::RecordFile> files;
    error = Client::Instance().Link().FindRecords(static_cast<uint64_t>(lLoginID), nChannelId, nRecordFileType, start,
                                                  end, &files);
    if (error != TR_NOERROR) return ApiResult(error);
    if (!month) files.clear();
    TR_RECORD_MONTH_STATUS status{};
    for (const trsdk::RecordFile& file : files) {
        // Every day of the month that the file covers, at least its first.
        const int64_t from = std::max(file.start, start);
        // Reaching at least one second past the file's start lets an empty file still mark its
        // day, and the cut at end keeps a file that runs into the next month inside this one.
        const int64_t to = std::min(std::max(file.end, file.start + 1), end);
        // Taking 1 from to keeps a file that ends exactly at midnight off the next day. flag[0] is
        // the 1st, so a file from the 3rd at 23:00 to the 4th at 01:00 sets flag[2] and flag[3].
        for (int64_t day = (from - start) / 86400; day <= (to - 1 - start) / 86400 && day < 31; ++day) {
            status.flag[day] = 1;
        }
    }
    *pRecordStatus = status;
    return 1;
}

TR_API int TR_CALL TRSIM_PtzCalls(const char* address, int port, TRSIM_PTZ_CALL* calls, int max) {
    // A null calls with max 0 is allowed: nothing is copied and the reply's figure is still
    // returned.
    if (!ValidDevice(address, port) || max < 0 || (calls == nullptr && max > 0)) return -1;
    const LinkReply reply = Client::Instance().Control(ControlRequest("TRSIM_PtzCalls", address, port, -1));
    if (reply.error != TR_NOERROR) return -1;
    const size_t kept = reply.payload.size() / sizeof(TRSIM_PTZ_CALL);
    const size_t copied = std::min(kept, static_cast<size_t>(max));
    if (copied > 0) std::memcpy(calls, reply.payload.data(), copied * sizeof(TRSIM_PTZ_CALL));
    // This is the reply's own figure, not the number copied, so it can be larger than max.
    return reply.detail;
}

TR_API int TR_CALL TRSIM_PtzPosition(const char* address, int port, int channel, int* pan, int* tilt, int* zoom) {
    if (!ValidDevice(address, port) || pan == nullptr || tilt == nullptr || zoom == nullptr) return -1;
    const LinkReply reply = Client::Instance().Control(ControlRequest("TRSIM_PtzPosition", address, port, channel));
    int32_t words[3];
    // Pan, tilt and zoom are set together or not at all: anything but exactly 12 bytes is a
    // failure.
    if (reply.error != TR_NOERROR || reply.payload.size() != sizeof(words)) return -1;
    std::memcpy(words, reply.payload.data(), sizeof(words));
    *pan = words[0];
    *tilt = words[1];
    *zoom = words[2];
    return 0;
}
