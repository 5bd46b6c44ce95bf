// The TR_ functions of the alarm side: listening, device state, IO control.
#include "client.h"
#include "client_calls.h"
#include "trnetsdk.h"

namespace {

using trsdk::Client;
using trsdk::Op;

// Shared last step of the functions below, turning the client's error code into the TR_BOOL
// result.
TR_BOOL Answer(uint32_t error) { return trsdk::ApiResult(error); }

}  // namespace

// As in the other functions here, a refusal by EnterApiCall returns 0 before the client is
// touched.
TR_API TR_BOOL TR_CALL TR_StartListen(TR_HANDLE lLoginID) {
    if (!trsdk::EnterApiCall(Op::StartListen)) return 0;
    return Answer(Client::Instance().Listen(lLoginID, true, false));
}

TR_API TR_BOOL TR_CALL TR_StartListenEx(TR_HANDLE lLoginID) {
    if (!trsdk::EnterApiCall(Op::StartListenEx)) return 0;
    return Answer(Client::Instance().Listen(lLoginID, true, true));
}

// One stop serves both kinds of listening; the extended flag does not affect the logged name when
// stopping.
TR_API TR_BOOL TR_CALL TR_StopListen(TR_HANDLE lLoginID) {
    if (!trsdk::EnterApiCall(Op::StopListen)) return 0;
    return Answer(Client::Instance().Listen(lLoginID, false, false));
}

// nStateLen counts bytes, not entries.
TR_API TR_BOOL TR_CALL TR_IOControl(TR_HANDLE lLoginID, int emType, void* pState, int nStateLen) {
    if (!trsdk::EnterApiCall(Op::IOControl)) return 0;
    return Answer(Client::Instance().IOControl(lLoginID, emType, pState, nStateLen));
}

// waittime has no effect. A null pState asks for the count only.
TR_API TR_BOOL TR_CALL TR_QueryIOControlState(TR_HANDLE lLoginID, int emType, void* pState, int maxlen,
                                              int* nIOCount, int waittime) {
    (void)waittime;
    if (!trsdk::EnterApiCall(Op::QueryIOControlState)) return 0;
    return Answer(Client::Instance().QueryIOControlState(lLoginID, emType, pState, maxlen, nIOCount));
}
