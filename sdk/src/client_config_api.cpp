// The TR_ functions of configuration and of the device queries: each packs
// its arguments into a generic request and unpacks the answer.
#include <cstring>
#include <string>

#include "client.h"
#include "client_calls.h"
#include "sim_config.h"
#include "trnetsdk.h"

namespace {

using trsdk::ApiResult;
using trsdk::Client;
using trsdk::LinkReply;
using trsdk::LinkRequest;
using trsdk::MakeRequest;
using trsdk::Op;

// A query's answer into the caller's buffer; TR_ERR_PARAM when it does not
// fit. *returned (may be null) gets its length.
uint32_t CopyAnswer(const LinkReply& reply, void* buffer, int length, int* returned) {
    if (reply.error != TR_NOERROR) return reply.error;
    // The negative length must be ruled out before the cast, because -1 as size_t would be huge
    // and let an answer through. On this path neither the buffer nor *returned is changed, and a
    // null buffer fails even for an empty answer.
    if (buffer == nullptr || length < 0 || reply.payload.size() > static_cast<size_t>(length)) return TR_ERR_PARAM;
    if (!reply.payload.empty()) std::memcpy(buffer, reply.payload.data(), reply.payload.size());
    if (returned != nullptr) *returned = static_cast<int>(reply.payload.size());
    return TR_NOERROR;
}

// Shared path of the queries whose answer may be shorter than the buffer. The buffer is not
// checked until CopyAnswer runs, so a null or too small one still costs a request, and an error in
// the reply takes precedence over TR_ERR_PARAM.
uint32_t Query(TR_HANDLE handle, const char* operation, int type, int channel, char* buffer, int length,
               int* returned, int waittime) {
    if (returned == nullptr) return TR_ERR_PARAM;
    LinkRequest request = MakeRequest(operation, type, channel, waittime);
    // A negative length is sent as 0 rather than wrapping to a very large unsigned size;
    // CopyAnswer then rejects it.
    request.answerSize = length > 0 ? static_cast<uint32_t>(length) : 0;
    return CopyAnswer(Client::Instance().Call(handle, request), buffer, length, returned);
}

// Whether the caller's buffer carries the size words of the command's
// structures (one structure, or every channel's of an all-channels read).
// `family` names the interface: "DevConfig" or "Config".
bool StructureSizesHold(const char* family, unsigned int command, const void* buffer, unsigned int size) {
    const trsdk::sim::BinaryCommand* known = trsdk::sim::FindCommand(family, command);
    return known == nullptr || trsdk::sim::SizeWordsHold(known->sizeWords, buffer, size, known->size);
}

// The structure of a command into the caller's buffer; `operation` is the
// TR_ name of the call, `family` its interface.
uint32_t GetStructure(TR_HANDLE handle, const char* operation, const char* family, unsigned int command, int channel,
                      void* buffer, unsigned int size, int waittime) {
    if (buffer == nullptr || size == 0) return TR_ERR_PARAM;
    if (!StructureSizesHold(family, command, buffer, size)) return TR_ERR_PARAM;
    LinkRequest request = MakeRequest(operation, static_cast<int32_t>(command), channel, waittime);
    request.answerSize = size;
    const LinkReply reply = Client::Instance().Call(handle, request);
    if (reply.error != TR_NOERROR) return reply.error;
    if (reply.payload.size() != size) return TR_ERR_PARAM;
    std::memcpy(buffer, reply.payload.data(), size);
    return TR_NOERROR;
}

uint32_t SetStructure(TR_HANDLE handle, const char* operation, const char* family, unsigned int command, int channel,
                      const void* buffer, unsigned int size, int waittime) {
    if (buffer == nullptr || size == 0) return TR_ERR_PARAM;
    if (!StructureSizesHold(family, command, buffer, size)) return TR_ERR_PARAM;
    LinkRequest request = MakeRequest(operation, static_cast<int32_t>(command), channel, waittime);
    const uint8_t* bytes = static_cast<const uint8_t*>(buffer);
    request.payload.assign(bytes, bytes + size);
    return Client::Instance().Call(handle, request).error;
}

// The text of a caller's buffer: up to its first NUL, never past its size.
std::string BoundedText(const char* text, unsigned int size) { return std::string(text, strnlen(text, size)); }

}  // namespace

TR_API TR_BOOL TR_CALL TR_GetDevConfig(TR_HANDLE lLoginID, unsigned int dwCommand, int lChannel, void* lpOutBuffer,
                                       unsigned int dwOutBufferSize, unsigned int* lpBytesReturned, int waittime) {
    if (!trsdk::EnterApiCall(Op::GetDevConfig)) return 0;
    const uint32_t error = GetStructure(lLoginID, "TR_GetDevConfig", "DevConfig", dwCommand, lChannel, lpOutBuffer,
                                        dwOutBufferSize, waittime);
    if (error == TR_NOERROR) trsdk::ReportLength(Op::GetDevConfig, dwOutBufferSize, lpBytesReturned);
    return ApiResult(error);
}

TR_API TR_BOOL TR_CALL TR_SetDevConfig(TR_HANDLE lLoginID, unsigned int dwCommand, int lChannel, void* lpInBuffer,
                                       unsigned int dwInBufferSize, int waittime) {
    if (!trsdk::EnterApiCall(Op::SetDevConfig)) return 0;
    return ApiResult(SetStructure(lLoginID, "TR_SetDevConfig", "DevConfig", dwCommand, lChannel, lpInBuffer,
                                  dwInBufferSize, waittime));
}

TR_API TR_BOOL TR_CALL TR_GetConfig(TR_HANDLE lLoginID, int emCfgOpType, int nChannelID, void* szOutBuffer,
                                    unsigned int dwOutBufferSize, int waittime, void* reserved) {
    (void)reserved;
    if (!trsdk::EnterApiCall(Op::GetConfig)) return 0;
    return ApiResult(GetStructure(lLoginID, "TR_GetConfig", "Config", static_cast<unsigned int>(emCfgOpType),
                                  nChannelID, szOutBuffer, dwOutBufferSize, waittime));
}

TR_API TR_BOOL TR_CALL TR_SetConfig(TR_HANDLE lLoginID, int emCfgOpType, int nChannelID, void* szInBuffer,
                                    unsigned int dwInBufferSize, int waittime, int* restart, void* reserved) {
    (void)reserved;
    if (!trsdk::EnterApiCall(Op::SetConfig)) return 0;
    const uint32_t error = SetStructure(lLoginID, "TR_SetConfig", "Config", static_cast<unsigned int>(emCfgOpType),
                                        nChannelID, szInBuffer, dwInBufferSize, waittime);
    if (error == TR_NOERROR && restart != nullptr) *restart = 0;
    return ApiResult(error);
}

TR_API TR_BOOL TR_CALL TR_GetNewDevConfig(TR_HANDLE lLoginID, const char* szCommand, int nChannelID,
                                          char* szOutBuffer, unsigned int dwOutBufferSize, int* error, int waittime,
                                          void* reserved) {
    (void)reserved;
    if (!trsdk::EnterApiCall(Op::GetNewDevConfig)) return 0;
    if (szCommand == nullptr || szOutBuffer == nullptr || dwOutBufferSize == 0) return ApiResult(TR_ERR_PARAM);
    LinkRequest request = MakeRequest("TR_GetNewDevConfig", 0, nChannelID, waittime);
    // The configuration is selected by this name, so the numeric type stays 0.
    request.name = szCommand;
    request.answerSize = dwOutBufferSize;
    const LinkReply reply = Client::Instance().Call(lLoginID, request);
    // Written before the error check, so the caller gets the reply's detail for a failed request
    // too. Calls rejected earlier, by an injected failure or a bad argument, leave *error
    // untouched.
    if (error != nullptr) *error = reply.detail;
    if (reply.error != TR_NOERROR) return ApiResult(reply.error);
    // Equality is refused as well, because the terminator needs a byte: a buffer of 256 takes at
    // most 255 bytes of text.
    if (reply.payload.size() >= dwOutBufferSize) return ApiResult(TR_ERR_BUFFER_SMALL);
    std::memcpy(szOutBuffer, reply.payload.data(), reply.payload.size());
    // The payload is handled as bytes with a length, so the terminator is added here.
    szOutBuffer[reply.payload.size()] = '\0';
    return 1;
}

TR_API TR_BOOL TR_CALL TR_SetNewDevConfig(TR_HANDLE lLoginID, const char* szCommand, int nChannelID,
                                          const char* szInBuffer, unsigned int dwInBufferSize, int* error,
                                          int* restart, int waittime) {
    if (!trsdk::EnterApiCall(Op::SetNewDevConfig)) return 0;
    if (szCommand == nullptr || szInBuffer == nullptr || dwInBufferSize == 0) return ApiResult(TR_ERR_PARAM);
    LinkRequest request = MakeRequest("TR_SetNewDevConfig", 0, nChannelID, waittime);
    request.name = szCommand;
    // The size is an upper limit, not the text's length: a buffer of 10 bytes starting with "ab"
    // and a NUL sends 2 bytes. A buffer without a NUL is sent whole, and the terminator itself is
    // not part of the payload.
    const std::string text = BoundedText(szInBuffer, dwInBufferSize);
    request.payload.assign(text.begin(), text.end());
    const LinkReply reply = Client::Instance().Call(lLoginID, request);
    // The reply's detail has two meanings here. After a failure it is the error detail and goes to
    // *error; after a success it is the restart value and goes to *restart, while *error becomes
    // 0.
    if (error != nullptr) *error = reply.error == TR_NOERROR ? 0 : reply.detail;
    if (reply.error == TR_NOERROR && restart != nullptr) *restart = reply.detail;
    return ApiResult(reply.error);
}

TR_API TR_BOOL TR_CALL TR_ParseData(const char* szCommand, const char* szInBuffer, void* lpOutBuffer,
                                    unsigned int dwOutBufferSize, unsigned int* pReturned) {
    if (!trsdk::EnterApiCall(Op::ParseData)) return 0;
    if (szCommand == nullptr || szInBuffer == nullptr) return ApiResult(TR_ERR_PARAM);
    const trsdk::sim::StructuredName* name = trsdk::sim::FindName(szCommand);
    if (name == nullptr) return ApiResult(TR_ERR_NOT_SUPPORTED);
    // The structure to fill names its sizes, as the caller prepared it.
    if (dwOutBufferSize == name->size &&
        !trsdk::sim::SizeWordsHold(name->sizeWords, lpOutBuffer, name->size, name->size)) {
        return ApiResult(TR_ERR_PARAM);
    }
    const uint32_t error = trsdk::sim::DocumentToStructure(*name, szInBuffer, static_cast<uint8_t*>(lpOutBuffer),
                                                           dwOutBufferSize);
    if (error == TR_NOERROR) trsdk::ReportLength(Op::ParseData, dwOutBufferSize, pReturned);
    return ApiResult(error);
}

TR_API TR_BOOL TR_CALL TR_PacketData(const char* szCommand, const void* lpInBuffer, unsigned int dwInBufferSize,
                                     char* szOutBuffer, unsigned int dwOutBufferSize) {
    if (!trsdk::EnterApiCall(Op::PacketData)) return 0;
    if (szCommand == nullptr || szOutBuffer == nullptr || dwOutBufferSize == 0) return ApiResult(TR_ERR_PARAM);
    const trsdk::sim::StructuredName* name = trsdk::sim::FindName(szCommand);
    if (name == nullptr) return ApiResult(TR_ERR_NOT_SUPPORTED);
    if (dwInBufferSize == name->size &&
        !trsdk::sim::SizeWordsHold(name->sizeWords, lpInBuffer, name->size, name->size)) {
        return ApiResult(TR_ERR_PARAM);
    }
    std::string text;
    const uint32_t error = trsdk::sim::StructureToDocument(*name, static_cast<const uint8_t*>(lpInBuffer),
                                                           dwInBufferSize, &text);
    if (error != TR_NOERROR) return ApiResult(error);
    if (text.size() >= dwOutBufferSize) return ApiResult(TR_ERR_BUFFER_SMALL);
    std::memcpy(szOutBuffer, text.c_str(), text.size() + 1);
    return 1;
}

TR_API TR_BOOL TR_CALL TR_QueryDevState(TR_HANDLE lLoginID, int nType, char* pBuf, int nBufLen, int* pRetLen,
                                        int waittime) {
    if (!trsdk::EnterApiCall(Op::QueryDevState)) return 0;
    if (pRetLen == nullptr) return ApiResult(TR_ERR_PARAM);
    // The PTZ location names its channel in the block's first word.
    int channel = -1;
    if (nType == TR_DEVSTATE_PTZ_LOCATION && pBuf != nullptr && nBufLen >= 4) std::memcpy(&channel, pBuf, 4);
    // A block with size words carries them on the way in.
    const trsdk::sim::StateBlock* block = trsdk::sim::FindState(nType);
    if (block != nullptr && nBufLen == static_cast<int>(block->size) &&
        !trsdk::sim::SizeWordsHold(block->sizeWords, pBuf, block->size, block->size)) {
        return ApiResult(TR_ERR_PARAM);
    }
    int length = 0;
    const uint32_t error = Query(lLoginID, "TR_QueryDevState", nType, channel, pBuf, nBufLen, &length, waittime);
    if (error == TR_NOERROR) trsdk::ReportLength(Op::QueryDevState, length, pRetLen);
    return ApiResult(error);
}

TR_API TR_BOOL TR_CALL TR_QuerySystemInfo(TR_HANDLE lLoginID, int nSystemType, char* pSysInfoBuffer, int maxlen,
                                          int* nSysInfolen, int waittime) {
    if (!trsdk::EnterApiCall(Op::QuerySystemInfo)) return 0;
    if (nSysInfolen == nullptr) return ApiResult(TR_ERR_PARAM);
    int length = 0;
    const uint32_t error =
        Query(lLoginID, "TR_QuerySystemInfo", nSystemType, -1, pSysInfoBuffer, maxlen, &length, waittime);
    if (error == TR_NOERROR) trsdk::ReportLength(Op::QuerySystemInfo, length, nSysInfolen);
    return ApiResult(error);
}

TR_API TR_BOOL TR_CALL TR_QueryChannelName(TR_HANDLE lLoginID, char* pChannelName, int maxlen, int* nChannelCount,
                                           int waittime) {
    if (!trsdk::EnterApiCall(Op::QueryChannelName)) return 0;
    if (pChannelName == nullptr || nChannelCount == nullptr || maxlen <= 0) return ApiResult(TR_ERR_PARAM);
    int length = 0;
    const uint32_t error = Query(lLoginID, "TR_QueryChannelName", 0, -1, pChannelName, maxlen, &length, waittime);
    if (error == TR_NOERROR) {
        trsdk::ReportLength(Op::QueryChannelName, length, &length);
        *nChannelCount = length / TR_CHANNEL_NAME_SLOT;
    }
    return ApiResult(error);
}
