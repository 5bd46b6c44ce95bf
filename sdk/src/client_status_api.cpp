// The TR_ functions of the status area: recording state, camera states and
// the LAN device search.
#include <algorithm>
#include <cstring>

#include "client.h"
#include "client_calls.h"
#include "client_log.h"
#include "trnetsdk.h"

namespace trsdk {

// Needs an initialised client but no login. The error is reported apart from the list, because an
// empty list is also the normal result when no device answers.
std::vector<LinkReply> Client::Broadcast(const LinkRequest& request, uint32_t* error) {
    {
        // The lock protects the flag and ends with this block; the broadcast, which can take as
        // long as the caller's wait, runs without it.
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_initialised) {
            *error = TR_ERR_NOINIT;
            return {};
        }
    }
    *error = TR_NOERROR;
    return m_link.Broadcast(request);
}

}  // namespace trsdk

namespace {

using trsdk::ApiResult;
using trsdk::Client;
using trsdk::LinkReply;
using trsdk::LinkRequest;
using trsdk::MakeRequest;
using trsdk::Op;

// Accepts an answer of any length and cuts it to the buffer: 32 bytes for a buffer of 16 copies
// 16, sets *returned to 16 and still succeeds. On an error *returned is not written.
uint32_t RecordState(TR_HANDLE login, char* buffer, int length, int* returned, int waittime) {
    // A negative length has to be refused before the casts below, which would turn it into a very
    // large size.
    if (buffer == nullptr || returned == nullptr || length < 0) return TR_ERR_PARAM;
    LinkRequest request = MakeRequest("TR_QueryRecordState", 0, waittime);
    request.answerSize = static_cast<uint32_t>(length);
    const LinkReply reply = Client::Instance().Call(login, request);
    if (reply.error != TR_NOERROR) return reply.error;
    const size_t bytes = std::min(reply.payload.size(), static_cast<size_t>(length));
    if (bytes > 0) std::memcpy(buffer, reply.payload.data(), bytes);
    *returned = static_cast<int>(bytes);
    return TR_NOERROR;
}

// The query structure is sent as it is, while the answer is a bare array of TR_CAMERA_STATE_INFO.
// The output structure never crosses the link: it only supplies the caller's array and its room,
// and receives the count.
uint32_t CameraStates(TR_HANDLE login, const void* in, void* out, int waittime) {
    if (in == nullptr || out == nullptr) return TR_ERR_PARAM;
    TR_IN_CAMERA_STATE query;
    std::memcpy(&query, in, sizeof(query));
    TR_OUT_CAMERA_STATE answer;
    // The output block is read first because the caller has already filled in dwSize,
    // pCameraStates and nMaxCount.
    std::memcpy(&answer, out, sizeof(answer));
    if (query.dwSize != sizeof(query) || answer.dwSize != sizeof(answer) || answer.pCameraStates == nullptr ||
        answer.nMaxCount < 0) {
        return TR_ERR_PARAM;
    }
    LinkRequest request = MakeRequest("TR_QueryDevInfo", NET_QUERY_GET_CAMERA_STATE, waittime);
    const uint8_t* bytes = static_cast<const uint8_t*>(in);
    request.payload.assign(bytes, bytes + sizeof(query));
    const LinkReply reply = Client::Instance().Call(login, request);
    if (reply.error != TR_NOERROR) return reply.error;
    // The count follows from the payload size, rounded down to whole entries, and is capped by the
    // room. With 16 entries received and nMaxCount 4, four are copied.
    const size_t entries =
        std::min(reply.payload.size() / sizeof(TR_CAMERA_STATE_INFO), static_cast<size_t>(answer.nMaxCount));
    if (entries > 0) std::memcpy(answer.pCameraStates, reply.payload.data(), entries * sizeof(TR_CAMERA_STATE_INFO));
    // Holds the entries actually copied, so the caller may read exactly this many from its array.
    answer.nRetCount = static_cast<int32_t>(entries);
    std::memcpy(out, &answer, sizeof(answer));
    return TR_NOERROR;
}

// Packs the answers of all devices one after the other into the buffer, each TR_SEARCH_ENTRY_SIZE
// bytes long, in the order the link returned them.
uint32_t Search(char* buffer, int length, int* returned, int waittime, const char* localIp) {
    if (buffer == nullptr || returned == nullptr || length < 0) return TR_ERR_PARAM;
    LinkRequest request = MakeRequest("TR_SearchDevices", 0, waittime);
    // The local address travels in the request's text argument; a null pointer leaves it empty.
    if (localIp != nullptr) request.name = localIp;
    uint32_t error = TR_NOERROR;
    const std::vector<LinkReply> replies = Client::Instance().Broadcast(request, &error);
    if (error != TR_NOERROR) return error;
    // Only whole entries count as room. A buffer shorter than one entry gives 0, and the search
    // then succeeds with *returned 0.
    const size_t room = static_cast<size_t>(length) / TR_SEARCH_ENTRY_SIZE;
    size_t written = 0;
    for (const LinkReply& reply : replies) {
        if (written == room) break;
        // A failed answer or one of the wrong size is skipped without using up a place, so the
        // entries in the buffer have no gaps.
        if (reply.error != TR_NOERROR || reply.payload.size() != TR_SEARCH_ENTRY_SIZE) continue;
        std::memcpy(buffer + written * TR_SEARCH_ENTRY_SIZE, reply.payload.data(), TR_SEARCH_ENTRY_SIZE);
        ++written;
    }
    *returned = static_cast<int>(written * TR_SEARCH_ENTRY_SIZE);
    trsdk::SdkLog::Instance().Write("TR_SearchDevices from %s: %d devices", localIp != nullptr ? localIp : "(any)",
                                    static_cast<int>(written));
    return TR_NOERROR;
}

}  // namespace

TR_API TR_BOOL TR_CALL TR_QueryRecordState(TR_HANDLE lLoginID, char* pRSBuffer, int maxlen, int* nRSBufferlen,
                                           int waittime) {
    if (!trsdk::EnterApiCall(Op::QueryRecordState)) return 0;
    const uint32_t error = RecordState(lLoginID, pRSBuffer, maxlen, nRSBufferlen, waittime);
    if (error == TR_NOERROR) trsdk::ReportLength(Op::QueryRecordState, *nRSBufferlen, nRSBufferlen);
    return ApiResult(error);
}

TR_API TR_BOOL TR_CALL TR_QueryDevInfo(TR_HANDLE lLoginID, int nQueryType, void* pInBuf, void* pOutBuf,
                                       void* pReserved, int nWaitTime) {
    if (!trsdk::EnterApiCall(Op::QueryDevInfo)) return 0;
    if (pReserved != nullptr) return ApiResult(TR_ERR_PARAM);
    // GPS queries have their own structures and checks, so they branch off before the camera-state
    // code can read the buffers as its own types.
    if (nQueryType == TR_QUERY_GPS_INFO) return ApiResult(trsdk::QueryGpsInfo(lLoginID, pInBuf, pOutBuf, nWaitTime));
    if (nQueryType != NET_QUERY_GET_CAMERA_STATE) {
        // Only the login is checked for the types the devices do not know.
        LinkRequest request = MakeRequest("TR_QueryDevInfo", nQueryType, nWaitTime);
        return ApiResult(Client::Instance().Call(lLoginID, request).error);
    }
    return ApiResult(CameraStates(lLoginID, pInBuf, pOutBuf, nWaitTime));
}

TR_API TR_BOOL TR_CALL TR_SearchDevices(char* pBuf, int nBufLen, int* pRetLen, int waittime, const char* szLocalIp) {
    if (!trsdk::EnterApiCall(Op::SearchDevices)) return 0;
    const uint32_t error = Search(pBuf, nBufLen, pRetLen, waittime, szLocalIp);
    if (error == TR_NOERROR) trsdk::ReportLength(Op::SearchDevices, *pRetLen, pRetLen);
    return ApiResult(error);
}
