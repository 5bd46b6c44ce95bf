// The TR_ functions of user accounts, the device clock and device control:
// each packs its arguments into a generic request and unpacks the answer.
#include <cstring>

#include "client.h"
#include "client_calls.h"
#include "trnetsdk.h"

namespace {

using trsdk::ApiResult;
using trsdk::Client;
using trsdk::LinkReply;
using trsdk::LinkRequest;
using trsdk::MakeRequest;
using trsdk::Op;

// Appends the structure's bytes exactly as they lie in memory, padding included, so T must be a
// flat structure: a pointer member would cross as a bare address. Repeated calls add records
// without a separator, and the reader can only tell them apart by their fixed sizes.
template <typename T>
void Append(std::vector<uint8_t>* payload, const T* block) {
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(block);
    payload->insert(payload->end(), bytes, bytes + sizeof(T));
}

// A fixed-size answer into the caller's structure.
template <typename T>
uint32_t CopyReply(const LinkReply& reply, T* out) {
    // The error goes first: on a failed call the caller's structure stays untouched.
    if (reply.error != TR_NOERROR) return reply.error;
    // The size must match exactly. A shorter payload would make the memcpy below read past its
    // end, and a longer one would be cut without notice.
    if (reply.payload.size() != sizeof(T)) return TR_ERR_PARAM;
    std::memcpy(out, reply.payload.data(), sizeof(T));
    return TR_NOERROR;
}

// Compares against the two ends of a range, so each number between them counts as a user operation
// and takes TR_USER_INFO records.
bool UserOperation(int type) { return type >= TR_USER_OP_ADD_USER && type <= TR_USER_OP_MODIFY_PSW; }
bool GroupOperation(int type) { return type >= TR_USER_OP_ADD_GROUP && type <= TR_USER_OP_MODIFY_GROUP; }
// Operations that take a second record.
bool TakesSubParam(int type) {
    // The password change belongs to the user range, so its second record is a TR_USER_INFO as
    // well.
    return type == TR_USER_OP_MODIFY_GROUP || type == TR_USER_OP_MODIFY_USER || type == TR_USER_OP_MODIFY_PSW;
}

}  // namespace

TR_API TR_BOOL TR_CALL TR_QueryUserInfoEx(TR_HANDLE lLoginID, TR_USER_MANAGE_INFO* info, int waittime) {
    if (!trsdk::EnterApiCall(Op::QueryUserInfoEx)) return 0;
    if (info == nullptr) return ApiResult(TR_ERR_PARAM);
    LinkRequest request = MakeRequest("TR_QueryUserInfoEx", 0, waittime);
    // Announces the room for the answer; CopyReply still accepts nothing but exactly this size.
    request.answerSize = sizeof(TR_USER_MANAGE_INFO);
    return ApiResult(CopyReply(Client::Instance().Call(lLoginID, request), info));
}

TR_API TR_BOOL TR_CALL TR_OperateUserInfoEx(TR_HANDLE lLoginID, int nOperateType, void* opParam, void* subParam,
                                            int waittime) {
    if (!trsdk::EnterApiCall(Op::OperateUserInfoEx)) return 0;
    // The type is checked ahead of the pointers because it decides the record type and whether
    // subParam is needed. An unknown type with a null opParam therefore reports
    // TR_ERR_NOT_SUPPORTED.
    if (!UserOperation(nOperateType) && !GroupOperation(nOperateType)) return ApiResult(TR_ERR_NOT_SUPPORTED);
    if (opParam == nullptr || (TakesSubParam(nOperateType) && subParam == nullptr)) return ApiResult(TR_ERR_PARAM);
    LinkRequest request = MakeRequest("TR_OperateUserInfoEx", nOperateType, waittime);
    // The records one after the other: op, then sub where the operation has one.
    if (UserOperation(nOperateType)) {
        Append(&request.payload, static_cast<const TR_USER_INFO*>(opParam));
        // For the other user operations subParam is ignored and may be null; the payload is then
        // one record long.
        if (TakesSubParam(nOperateType)) Append(&request.payload, static_cast<const TR_USER_INFO*>(subParam));
    } else {
        Append(&request.payload, static_cast<const TR_USER_GROUP_INFO*>(opParam));
        if (TakesSubParam(nOperateType)) Append(&request.payload, static_cast<const TR_USER_GROUP_INFO*>(subParam));
    }
    return ApiResult(Client::Instance().Call(lLoginID, request).error);
}

TR_API TR_BOOL TR_CALL TR_QueryDeviceTime(TR_HANDLE lLoginID, TR_TIME* pDeviceTime, int waittime) {
    if (!trsdk::EnterApiCall(Op::QueryDeviceTime)) return 0;
    if (pDeviceTime == nullptr) return ApiResult(TR_ERR_PARAM);
    LinkRequest request = MakeRequest("TR_QueryDeviceTime", 0, waittime);
    request.answerSize = sizeof(TR_TIME);
    return ApiResult(CopyReply(Client::Instance().Call(lLoginID, request), pDeviceTime));
}

TR_API TR_BOOL TR_CALL TR_SetupDeviceTime(TR_HANDLE lLoginID, const TR_TIME* pDeviceTime) {
    if (!trsdk::EnterApiCall(Op::SetupDeviceTime)) return 0;
    if (pDeviceTime == nullptr) return ApiResult(TR_ERR_PARAM);
    // The function has no time-out parameter, so the request carries a wait of 0.
    LinkRequest request = MakeRequest("TR_SetupDeviceTime", 0, 0);
    Append(&request.payload, pDeviceTime);
    return ApiResult(Client::Instance().Call(lLoginID, request).error);
}

TR_API TR_BOOL TR_CALL TR_ControlDevice(TR_HANDLE lLoginID, int type, void* pInBuf, int waittime) {
    (void)pInBuf;
    if (!trsdk::EnterApiCall(Op::ControlDevice)) return 0;
    // The control code travels as the request's type. The payload stays empty and the channel is
    // -1, and only the error of the answer is used.
    return ApiResult(Client::Instance().Call(lLoginID, MakeRequest("TR_ControlDevice", type, waittime)).error);
}
