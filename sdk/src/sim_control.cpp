// The TRSIM_ control functions for tests and tools. They work whether or
// not the SDK is initialised.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "client.h"
#include "client_calls.h"
#include "client_media.h"
#include "net_link.h"
#include "sim_fleet.h"
#include "trsim.h"

namespace {

// How long TRSIM_Disconnect waits for devsim's drop to reach the client.
constexpr int kDropSeenMs = 2000;

// A control request to devsim when it is the link: true with *result set
// (-1 when devsim refused it or could not be reached).
bool Forwarded(const trsdk::LinkRequest& request, int* result, int32_t* detail = nullptr) {
    // The return value tells who handles the request and *result how it went. On false neither
    // output is touched, and the caller does the work in this process.
    trsdk::LinkReply reply;
    if (!trsdk::net::ForwardControl(request, &reply)) return false;
    *result = reply.error == TR_NOERROR ? 0 : -1;
    if (reply.error == TR_ERR_NETWORK) {
        std::fprintf(stderr, "trsim: %s: devsim cannot be reached\n", request.operation.c_str());
    }
    // Copied whatever the outcome, so a caller has to look at *result before it uses the detail.
    if (detail != nullptr) *detail = reply.detail;
    return true;
}

int AddFleet(const std::string& text, const char* source) {
    trsdk::LinkRequest forward;
    forward.operation = "TRSIM_AddDevices";
    // The raw text is sent on and not parsed here; when devsim is the link, it judges the
    // document.
    forward.payload.assign(text.begin(), text.end());
    int result = 0;
    if (Forwarded(forward, &result)) {
        // devsim says why on its own output.
        if (result != 0) std::fprintf(stderr, "trsim: the fleet document (%s) was not taken\n", source);
        return result;
    }
    std::vector<trsdk::sim::SimDevice> devices;
    std::string reason;
    // The whole document is parsed before anything is added, so a malformed one leaves the fleet
    // unchanged. The source appears only in the messages.
    if (!trsdk::sim::ParseFleetDocument(text, &devices, &reason)) {
        std::fprintf(stderr, "trsim: malformed fleet document (%s): %s\n", source, reason.c_str());
        return -1;
    }
    trsdk::sim::Fleet::Instance().Add(devices);
    return 0;
}

// Expects arguments already checked: a null address cannot become a string, and a port outside the
// range would wrap in the 16-bit cast, 65537 becoming 1.
trsdk::LinkRequest ControlRequest(const char* operation, const char* address, int port, int32_t type,
                                  int32_t channel) {
    trsdk::LinkRequest request;
    request.operation = operation;
    request.address = address;
    request.port = static_cast<uint16_t>(port);
    request.type = type;
    request.channel = channel;
    return request;
}

bool ValidDevice(const char* address, int port) { return address != nullptr && port > 0 && port <= 65535; }

int ControlResult(const trsdk::LinkReply& reply) { return reply.error == TR_NOERROR ? 0 : -1; }

}  // namespace

TR_API int TR_CALL TRSIM_Reset(void) {
    trsdk::LinkRequest forward;
    forward.operation = "TRSIM_Reset";
    int result = 0;
    // Resets the fleet where it lives, in devsim or here. The call records and media counters are
    // reset in this process either way.
    if (!Forwarded(forward, &result)) trsdk::sim::Fleet::Instance().Reset();
    trsdk::ResetCalls();
    trsdk::media::ResetCounters();
    return 0;
}

TR_API int TR_CALL TRSIM_AddDevices(const char* fleetJson) {
    if (fleetJson == nullptr) return -1;
    return AddFleet(fleetJson, "text");
}

TR_API int TR_CALL TRSIM_LoadFleetFile(const char* path) {
    if (path == nullptr) return -1;
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    // Streaming an empty file inserts no characters, which sets the fail bit, so an empty file is
    // reported as unreadable just like a missing one.
    if (!file || !(text << file.rdbuf())) {
        std::fprintf(stderr, "trsim: cannot read fleet file %s\n", path);
        return -1;
    }
    return AddFleet(text.str(), path);
}

// Acts on this process alone and is not forwarded. An unknown operation name or a negative count
// is refused before anything is injected; a count of 0 is accepted.
TR_API int TR_CALL TRSIM_FailNext(const char* operation, unsigned int sdkError, int times) {
    trsdk::Op op;
    if (!trsdk::OpFromName(operation, &op) || times < 0) return -1;
    trsdk::InjectFailures(op, sdkError, times);
    return 0;
}

TR_API int TR_CALL TRSIM_ReturnLengthNext(const char* operation, unsigned int length, int times) {
    trsdk::Op op;
    // Besides the checks of TRSIM_FailNext, the operation must be one that reports a length, as
    // there is nothing to replace in the others.
    if (!trsdk::OpFromName(operation, &op) || !trsdk::ReportsLength(op) || times < 0) return -1;
    trsdk::InjectReturnedLengths(op, length, times);
    return 0;
}

TR_API int TR_CALL TRSIM_CallCount(const char* operation) {
    trsdk::Op op;
    // An unknown name gives -1, which keeps a misspelt operation apart from a known one that was
    // called 0 times.
    if (!trsdk::OpFromName(operation, &op)) return -1;
    return trsdk::CallCount(op);
}

TR_API int TR_CALL TRSIM_Disconnect(const char* address, int port) {
    if (address == nullptr) return -1;
    int result = 0;
    int32_t dropped = 0;
    // The logins are noted before the drop is requested. Afterwards they may already have gone,
    // and WaitGone would not know which handles to wait for.
    const std::vector<TR_HANDLE> held = trsdk::Client::Instance().LoginsAt(address, port);
    // The range is tested before ControlRequest narrows the port. A port outside it, such as 0 or
    // 70000, is not forwarded and goes to the fleet of this process below.
    if (port > 0 && port <= 65535 &&
        Forwarded(ControlRequest("TRSIM_Disconnect", address, port, 0, -1), &result, &dropped)) {
        if (result != 0) return -1;
        // devsim has closed the sessions; returns once this client has seen
        // it, as in process.
        if (dropped > 0 && !trsdk::Client::Instance().WaitGone(held, kDropSeenMs)) {
            std::fprintf(stderr, "trsim: TRSIM_Disconnect: the drop of %s:%d was not seen in %d ms\n", address,
                         port, kDropSeenMs);
        }
        return dropped;
    }
    return trsdk::sim::Fleet::Instance().Disconnect(address, port);
}

TR_API int TR_CALL TRSIM_LoginStats(TRSIM_LOGIN_STATS* stats) {
    if (stats == nullptr) return -1;
    const trsdk::Client::LoginCounts counts = trsdk::Client::Instance().Counts();
    // Clears the caller's structure first, so whatever the assignments below do not set reads as
    // zero.
    std::memset(stats, 0, sizeof *stats);
    stats->qwLogins = counts.logins;
    stats->qwLogouts = counts.logouts;
    stats->dwHeld = counts.held;
    stats->dwReconnecting = counts.reconnecting;
    return 0;
}

TR_API int TR_CALL TRSIM_SessionCount(void) {
    trsdk::LinkRequest forward;
    forward.operation = "TRSIM_SessionCount";
    int result = 0;
    int32_t sessions = 0;
    // devsim returns the number of sessions in the reply's detail. A failed request gives -1, so
    // it cannot be taken for an idle fleet with 0 sessions.
    if (Forwarded(forward, &result, &sessions)) return result == 0 ? sessions : -1;
    return static_cast<int>(trsdk::sim::Fleet::Instance().SessionCount());
}

TR_API int TR_CALL TRSIM_WaitIdle(int timeoutMs) {
    if (timeoutMs < 0) return -1;
    // Reports still on their way from devsim are waited for first.
    const auto start = std::chrono::steady_clock::now();
    if (trsdk::net::FlushReports(timeoutMs) != 0) return -1;
    const auto spent =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    // What remains for the second wait: of 1000 ms with 300 spent, 700 are left. If the first wait
    // used up the limit, 0 is passed and never a negative number.
    const int left = spent >= timeoutMs ? 0 : timeoutMs - static_cast<int>(spent);
    return trsdk::Client::Instance().WaitIdle(left);
}

TR_API int TR_CALL TRSIM_Connect(const char* controlAddress) {
    std::string reason;
    // The client's link events are in place before the link is switched.
    trsdk::Client::Instance();
    // A null address is handed on as an empty string. SelectLink gives the reason for a failure,
    // which is printed here because the caller only gets -1.
    if (trsdk::net::SelectLink(controlAddress != nullptr ? controlAddress : "", &reason) != 0) {
        std::fprintf(stderr, "trsim: cannot connect to devsim: %s\n", reason.c_str());
        return -1;
    }
    return 0;
}

/* ==== configuration ===================================================== */
TR_API int TR_CALL TRSIM_GetDevConfig(const char* address, int port, unsigned int command, int channel, void* buffer,
                                      unsigned int size) {
    if (!ValidDevice(address, port) || buffer == nullptr) return -1;
    trsdk::LinkRequest request =
        ControlRequest("TRSIM_GetDevConfig", address, port, static_cast<int32_t>(command), channel);
    // Tells the device's side how large the caller's structure is; ReadCommand passes it on to
    // ReadBinary.
    request.answerSize = size;
    const trsdk::LinkReply reply = trsdk::Client::Instance().Control(request);
    // The answer must fill the buffer exactly. A shorter or longer one is refused before the copy,
    // so on failure the caller's buffer is untouched.
    if (reply.error != TR_NOERROR || reply.payload.size() != size) return -1;
    std::memcpy(buffer, reply.payload.data(), size);
    return 0;
}

TR_API int TR_CALL TRSIM_SetDevConfig(const char* address, int port, unsigned int command, int channel,
                                      const void* buffer, unsigned int size) {
    if (!ValidDevice(address, port) || buffer == nullptr) return -1;
    trsdk::LinkRequest request =
        ControlRequest("TRSIM_SetDevConfig", address, port, static_cast<int32_t>(command), channel);
    const uint8_t* bytes = static_cast<const uint8_t*>(buffer);
    // Copies the caller's bytes into the request, so the request does not depend on the buffer
    // afterwards. The size must be the true length of the buffer, since that many bytes are read.
    request.payload.assign(bytes, bytes + size);
    return ControlResult(trsdk::Client::Instance().Control(request));
}

TR_API int TR_CALL TRSIM_GetNewDevConfig(const char* address, int port, const char* name, int channel, char* text,
                                         unsigned int size) {
    // A size of 0 is refused because even an empty document needs one byte for its NUL.
    if (!ValidDevice(address, port) || name == nullptr || text == nullptr || size == 0) return -1;
    trsdk::LinkRequest request = ControlRequest("TRSIM_GetNewDevConfig", address, port, 0, channel);
    request.name = name;
    request.answerSize = size;
    const trsdk::LinkReply reply = trsdk::Client::Instance().Control(request);
    // The text arrives without a NUL, so it must be strictly shorter than the buffer: 100
    // characters need a size of at least 101.
    if (reply.error != TR_NOERROR || reply.payload.size() >= size) return -1;
    std::memcpy(text, reply.payload.data(), reply.payload.size());
    text[reply.payload.size()] = '\0';
    return 0;
}

TR_API int TR_CALL TRSIM_SetNewDevConfig(const char* address, int port, const char* name, int channel,
                                         const char* text) {
    if (!ValidDevice(address, port) || name == nullptr || text == nullptr) return -1;
    trsdk::LinkRequest request = ControlRequest("TRSIM_SetNewDevConfig", address, port, 0, channel);
    request.name = name;
    // The closing NUL is not sent. WriteDocument takes the payload's length as the end when it
    // finds no NUL.
    request.payload.assign(text, text + std::strlen(text));
    return ControlResult(trsdk::Client::Instance().Control(request));
}

TR_API int TR_CALL TRSIM_SetQueryAnswer(const char* address, int port, const char* operation, int type,
                                        const void* block, unsigned int size) {
    // A null block is accepted only together with size 0; it sends an empty payload.
    if (!ValidDevice(address, port) || operation == nullptr || (block == nullptr && size != 0)) return -1;
    trsdk::LinkRequest request = ControlRequest("TRSIM_SetQueryAnswer", address, port, type, -1);
    // The request's operation is already the control function itself, so the query to be answered
    // travels in the name.
    request.name = operation;
    const uint8_t* bytes = static_cast<const uint8_t*>(block);
    // Skipped for size 0, where the block may be null and must not be used as a range.
    if (size != 0) request.payload.assign(bytes, bytes + size);
    return ControlResult(trsdk::Client::Instance().Control(request));
}
