// The TR_ functions of the alarm-detection area that are not configuration
// commands: the PTZ protocol attributes.
#include <cstring>

#include "client.h"
#include "client_calls.h"
#include "trnetsdk.h"

TR_API TR_BOOL TR_CALL TR_GetPtzOptAttr(TR_HANDLE lLoginID, unsigned int dwProtocolIndex, void* lpOutBuffer,
                                        unsigned int dwBufLen, unsigned int* lpBytesReturned, int waittime) {
    if (!trsdk::EnterApiCall(trsdk::Op::GetPtzOptAttr)) return 0;
    if (lpOutBuffer == nullptr || dwBufLen < sizeof(TR_PTZ_OPT_ATTR)) return trsdk::ApiResult(TR_ERR_PARAM);
    trsdk::LinkRequest request;
    request.operation = "TR_GetPtzOptAttr";
    request.type = static_cast<int32_t>(dwProtocolIndex);
    request.channel = -1;
    request.waitMs = waittime;
    request.answerSize = sizeof(TR_PTZ_OPT_ATTR);
    const trsdk::LinkReply reply = trsdk::Client::Instance().Call(lLoginID, request);
    if (reply.error != TR_NOERROR) return trsdk::ApiResult(reply.error);
    if (reply.payload.size() != sizeof(TR_PTZ_OPT_ATTR)) return trsdk::ApiResult(TR_ERR_PARAM);
    std::memcpy(lpOutBuffer, reply.payload.data(), reply.payload.size());
    trsdk::ReportLength(trsdk::Op::GetPtzOptAttr, static_cast<unsigned int>(reply.payload.size()), lpBytesReturned);
    return 1;
}
