/*
 * Translates the typed calls of DeviceLink into generic LinkRequest and LinkReply messages and
 * back, so that one request format can carry them all. On the client side a Make function packs
 * the arguments and a Read function unpacks the answer; on the device side ServeCall looks the
 * operation up in a table, and the Serve function found there decodes the request, calls the
 * DeviceLink and encodes the result. The writer and reader of a message share no description of
 * its layout, so their fields must be changed together and in the same order. Damaged requests are
 * answered with TR_ERR_PARAM, damaged answers are read as TR_ERR_NETWORK.
 */
#include "net_calls.h"

#include <cstring>

#include "net_frame.h"
#include "trnetsdk.h"

namespace trsdk {
namespace net {
namespace {

// These names travel in the request and are matched as text, so both ends must use the same
// spelling.
constexpr const char* kRebootCall = "TRLINK_Reboot";
constexpr const char* kOpenMediaCall = "TRLINK_OpenMedia";
constexpr const char* kFindRecordsCall = "TRLINK_FindRecords";
constexpr const char* kSnapshotCall = "TRLINK_Snapshot";
constexpr const char* kListenCall = "TRLINK_Listen";
constexpr const char* kSetAlarmOutputsCall = "TRLINK_SetAlarmOutputs";
constexpr const char* kGetAlarmOutputsCall = "TRLINK_GetAlarmOutputs";

// Bounds on counts read off the wire, before anything is allocated for them.
constexpr uint32_t kMaxListed = 1u << 16;

// Fills in the part common to the requests; what the other fields cannot hold is added as payload
// by the caller. Channel -1 and type 0 are the values for calls that need neither.
LinkRequest Make(const char* operation, uint64_t session, int32_t channel = -1, int32_t type = 0) {
    LinkRequest request;
    request.operation = operation;
    request.session = session;
    request.channel = channel;
    request.type = type;
    return request;
}

// The order of these writes is the wire format, and ReadFacts has to read the same fields in the
// same order. The list of names is preceded by its length because nothing else marks its end.
void WriteFacts(Writer& w, const DeviceFacts& facts) {
    w.Text(facts.serial);
    w.U8(facts.channels);
    w.U8(facts.alarmInputs);
    w.U8(facts.alarmOutputs);
    w.U8(facts.disks);
    w.U8(facts.deviceType);
    w.Text(facts.model);
    w.I32(facts.softwareVersion);
    w.U8(facts.structuredConfig ? 1 : 0);
    w.U32(static_cast<uint32_t>(facts.channelNames.size()));
    for (const std::string& name : facts.channelNames) w.Text(name);
}

// The single reads are not tested; a failure among them shows in r.ok() at the end. On false the
// facts may be partly filled, so the caller has to discard them.
bool ReadFacts(Reader& r, DeviceFacts* facts) {
    uint8_t structured = 0;
    uint32_t names = 0;
    r.Text(&facts->serial);
    r.U8(&facts->channels);
    r.U8(&facts->alarmInputs);
    r.U8(&facts->alarmOutputs);
    r.U8(&facts->disks);
    r.U8(&facts->deviceType);
    r.Text(&facts->model);
    r.I32(&facts->softwareVersion);
    r.U8(&structured);
    // A count of 65536 is still accepted, 65537 is not. Testing the read as well keeps a missing
    // count from passing as an empty list.
    if (!r.U32(&names) || names > kMaxListed) return false;
    facts->structuredConfig = structured != 0;
    facts->channelNames.clear();
    // Stopping at the first failed read keeps a high count in a short message from running through
    // all its rounds.
    for (uint32_t i = 0; i < names && r.ok(); ++i) {
        std::string name;
        if (r.Text(&name)) facts->channelNames.push_back(std::move(name));
    }
    return r.ok();
}

// Attaches the payload only on success, which lets the Serve functions encode their result before
// looking at the error. The bytes are moved out of the writer, so it must not be used afterwards.
LinkReply Answer(uint32_t error, Writer* w = nullptr) {
    LinkReply reply;
    reply.error = error;
    if (error == TR_NOERROR && w != nullptr) reply.payload = std::move(w->out());
    return reply;
}

LinkReply BadArguments() { return Answer(TR_ERR_PARAM); }

// A login request's payload: user, password, method and, when the client
// names one, its code page. False when it does not decode exactly.
bool DecodeLogin(const std::vector<uint8_t>& payload, LoginRequest* login, std::string* codeset) {
    Reader r(payload);
    uint8_t method = 0;
    r.Text(&login->user);
    r.Text(&login->password);
    r.U8(&method);
    // Bytes left over after the method can only be the code page. A payload that ends at the
    // method is valid too and leaves codeset as it was.
    if (r.ok() && !r.Done()) r.Text(codeset);
    // Done is needed here, not just ok: it also refuses extra bytes behind the last field. Methods
    // other than 0 and 1 are refused before the mapping below could take them for the second one.
    if (!r.Done() || method > 1) return false;
    login->method = method == 0 ? LoginMethod::First : LoginMethod::Second;
    return true;
}

// ---- the device side of each call ----
LinkReply ServeLogin(DeviceLink& devices, const LinkRequest& request) {
    LoginRequest login;
    login.session = request.session;
    login.address = request.address;
    login.port = request.port;
    std::string codeset;  // the client's, applied by whoever serves its connection
    if (!DecodeLogin(request.payload, &login, &codeset)) return BadArguments();
    const LoginReply answer = devices.Login(login);
    LinkReply reply;
    reply.error = answer.error;
    // Travels beside the payload because it matters when the login is refused, and a refused login
    // has no payload.
    reply.detail = answer.secondMethodOnly ? 1 : 0;
    if (answer.error == TR_NOERROR) {
        Writer w;
        WriteFacts(w, answer.facts);
        reply.payload = std::move(w.out());
    }
    return reply;
}

LinkReply ServeLogout(DeviceLink& devices, const LinkRequest& request) {
    return Answer(devices.Logout(request.session));
}

LinkReply ServeReboot(DeviceLink& devices, const LinkRequest& request) {
    return Answer(devices.Reboot(request.session));
}

LinkReply ServeOpenMedia(DeviceLink& devices, const LinkRequest& request) {
    MediaProfile profile;
    const uint32_t error = devices.OpenMedia(request.session, request.channel, &profile);
    Writer w;
    w.I32(profile.fps);
    w.I32(profile.bitrateKbps);
    // The profile is encoded even after a failure; Answer then drops it and sends the error alone.
    return Answer(error, &w);
}

LinkReply ServeFindRecords(DeviceLink& devices, const LinkRequest& request) {
    Reader r(request.payload);
    int64_t start = 0;
    int64_t end = 0;
    r.I64(&start);
    r.I64(&end);
    // The payload must be exactly the two times, so a short or overlong request never reaches the
    // devices.
    if (!r.Done()) return BadArguments();
    std::vector<RecordFile> files;
    const uint32_t error = devices.FindRecords(request.session, request.channel, request.type, start, end, &files);
    Writer w;
    // Count first, then six fields per file in the order in which ReadFindRecords takes them.
    w.U32(static_cast<uint32_t>(files.size()));
    for (const RecordFile& file : files) {
        w.I32(file.channel);
        w.I64(file.start);
        w.I64(file.end);
        w.I32(file.type);
        w.U32(file.sizeKB);
        w.Text(file.name);
    }
    return Answer(error, &w);
}

LinkReply ServeSnapshot(DeviceLink& devices, const LinkRequest& request) {
    Reader r(request.payload);
    int32_t imageSize = 0;
    r.I32(&imageSize);
    if (!r.Done()) return BadArguments();
    LinkReply reply;
    // The quality comes in the request's type, and only the image size in the payload. The picture
    // is written straight into the reply, without a length in front.
    reply.error = devices.Snapshot(request.session, request.channel, request.type, imageSize, &reply.payload);
    // Whatever was written before a failure is removed, so an error answer carries no partial
    // picture.
    if (reply.error != TR_NOERROR) reply.payload.clear();
    return reply;
}

LinkReply ServeListen(DeviceLink& devices, const LinkRequest& request) {
    // The type holds two flags: bit 0 for start, bit 1 for extended. The value 3 is thus an
    // extended start and 0 a plain stop; other values have no meaning and are refused.
    if (request.type < 0 || request.type > 3) return BadArguments();
    return Answer(devices.Listen(request.session, (request.type & 1) != 0, (request.type & 2) != 0));
}

LinkReply ServeSetAlarmOutputs(DeviceLink& devices, const LinkRequest& request) {
    Reader r(request.payload);
    uint32_t count = 0;
    if (!r.U32(&count) || count > kMaxListed) return BadArguments();
    std::vector<AlarmOutput> outputs;
    for (uint32_t i = 0; i < count && r.ok(); ++i) {
        AlarmOutput output;
        r.U16(&output.index);
        r.U16(&output.state);
        outputs.push_back(output);
    }
    // The whole list must decode before the devices see any of it. Otherwise a cut message would
    // switch only the outputs that happened to arrive.
    if (!r.Done()) return BadArguments();
    return Answer(devices.SetAlarmOutputs(request.session, outputs));
}

LinkReply ServeGetAlarmOutputs(DeviceLink& devices, const LinkRequest& request) {
    std::vector<uint16_t> states;
    const uint32_t error = devices.GetAlarmOutputs(request.session, &states);
    Writer w;
    w.U32(static_cast<uint32_t>(states.size()));
    for (uint16_t state : states) w.U16(state);
    return Answer(error, &w);
}

struct CallRow {
    const char* operation;
    LinkReply (*serve)(DeviceLink& devices, const LinkRequest& request);
};

// The only place that ties an operation name to its handler. A call without a row here is not
// refused but handed on by ServeCall as a generic request.
const CallRow kCalls[] = {
    {kLoginCall, &ServeLogin},
    {kLogoutCall, &ServeLogout},
    {kRebootCall, &ServeReboot},
    {kOpenMediaCall, &ServeOpenMedia},
    {kFindRecordsCall, &ServeFindRecords},
    {kSnapshotCall, &ServeSnapshot},
    {kListenCall, &ServeListen},
    {kSetAlarmOutputsCall, &ServeSetAlarmOutputs},
    {kGetAlarmOutputsCall, &ServeGetAlarmOutputs},
};

// Compares the names one by one, which is enough for so short a table. A null result means that
// the operation is not one of the typed calls.
const CallRow* FindCall(const std::string& operation) {
    for (const CallRow& row : kCalls) {
        if (operation == row.operation) return &row;
    }
    return nullptr;
}

}  // namespace

// Lets whoever serves a connection learn the client's code page from its login request. An empty
// result covers each case without a usable name: another operation, a payload that does not
// decode, no code page given, a name over 40 bytes or one with unexpected characters.
std::string LoginCodeset(const LinkRequest& login) {
    if (login.operation != kLoginCall) return std::string();
    LoginRequest decoded;
    std::string codeset;
    if (!DecodeLogin(login.payload, &decoded, &codeset) || codeset.size() > 40) return std::string();
    // A plain name, nothing for the converter to read otherwise.
    for (const char c : codeset) {
        // Spelled out as ASCII ranges so that the result does not depend on the locale. "UTF-8"
        // passes, while "UTF-8//X" is refused for its slashes.
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                           c == '_' || c == '.';
        if (!plain) return std::string();
    }
    return codeset;
}

// ---- the client side ----
LinkRequest MakeLogin(const LoginRequest& login, const std::string& codeset) {
    LinkRequest request = Make(kLoginCall, login.session);
    request.address = login.address;
    request.port = login.port;
    Writer w;
    w.Text(login.user);
    w.Text(login.password);
    w.U8(login.method == LoginMethod::First ? 0 : 1);
    // Left out entirely when empty, which gives the shorter payload that DecodeLogin also accepts.
    if (!codeset.empty()) w.Text(codeset);
    request.payload = std::move(w.out());
    return request;
}

LinkRequest MakeLogout(uint64_t session) { return Make(kLogoutCall, session); }
LinkRequest MakeReboot(uint64_t session) { return Make(kRebootCall, session); }
LinkRequest MakeOpenMedia(uint64_t session, int channel) { return Make(kOpenMediaCall, session, channel); }

// For calls on a stream that is already open: the caller supplies the operation name, and the
// 64-bit stream number is the whole payload.
LinkRequest MakeStreamCall(const char* operation, uint64_t session, int channel, uint64_t stream) {
    LinkRequest request = Make(operation, session, channel);
    Writer w;
    w.U64(stream);
    request.payload = std::move(w.out());
    return request;
}

LinkRequest MakeFindRecords(uint64_t session, int channel, int type, int64_t start, int64_t end) {
    LinkRequest request = Make(kFindRecordsCall, session, channel, type);
    Writer w;
    w.I64(start);
    w.I64(end);
    request.payload = std::move(w.out());
    return request;
}

LinkRequest MakeSnapshot(uint64_t session, int channel, int quality, int imageSize) {
    LinkRequest request = Make(kSnapshotCall, session, channel, quality);
    Writer w;
    w.I32(imageSize);
    request.payload = std::move(w.out());
    return request;
}

LinkRequest MakeListen(uint64_t session, bool start, bool extended) {
    // Packs the flags the way ServeListen takes them apart: start and extended give 1 | 2 = 3, an
    // extended stop gives 2.
    return Make(kListenCall, session, -1, (start ? 1 : 0) | (extended ? 2 : 0));
}

LinkRequest MakeSetAlarmOutputs(uint64_t session, const std::vector<AlarmOutput>& outputs) {
    LinkRequest request = Make(kSetAlarmOutputsCall, session);
    Writer w;
    // The count lets ServeSetAlarmOutputs tell a complete list from a cut one; each output then
    // takes two 16-bit values.
    w.U32(static_cast<uint32_t>(outputs.size()));
    for (const AlarmOutput& output : outputs) {
        w.U16(output.index);
        w.U16(output.state);
    }
    request.payload = std::move(w.out());
    return request;
}

LinkRequest MakeGetAlarmOutputs(uint64_t session) { return Make(kGetAlarmOutputsCall, session); }

LoginReply ReadLogin(const LinkReply& reply) {
    LoginReply login;
    login.error = reply.error;
    // Read before the error check, since a refused login is just the case in which the caller
    // needs it.
    login.secondMethodOnly = reply.detail != 0;
    if (reply.error != TR_NOERROR) return login;
    Reader r(reply.payload);
    if (!ReadFacts(r, &login.facts) || !r.Done()) {
        // Starts again from an empty reply, so that no half-read facts and no leftover flag
        // accompany the error.
        login = LoginReply();
        login.error = TR_ERR_NETWORK;
    }
    return login;
}

uint32_t ReadOpenMedia(const LinkReply& reply, MediaProfile* profile) {
    if (reply.error != TR_NOERROR) return reply.error;
    Reader r(reply.payload);
    // Decoded into a local first; the caller's profile changes only when the whole answer is
    // valid.
    MediaProfile read;
    r.I32(&read.fps);
    r.I32(&read.bitrateKbps);
    if (!r.Done()) return TR_ERR_NETWORK;
    *profile = read;
    return TR_NOERROR;
}

uint32_t ReadFindRecords(const LinkReply& reply, std::vector<RecordFile>* files) {
    if (reply.error != TR_NOERROR) return reply.error;
    Reader r(reply.payload);
    uint32_t count = 0;
    // The bound holds down what a damaged count can cause. A list of more than 65536 files is
    // therefore reported as TR_ERR_NETWORK.
    if (!r.U32(&count) || count > kMaxListed) return TR_ERR_NETWORK;
    std::vector<RecordFile> read;
    for (uint32_t i = 0; i < count && r.ok(); ++i) {
        RecordFile file;
        r.I32(&file.channel);
        r.I64(&file.start);
        r.I64(&file.end);
        r.I32(&file.type);
        r.U32(&file.sizeKB);
        r.Text(&file.name);
        read.push_back(std::move(file));
    }
    // Catches both a list that ended early and bytes left behind the last file; in either case the
    // caller's list keeps its old content.
    if (!r.Done()) return TR_ERR_NETWORK;
    *files = std::move(read);
    return TR_NOERROR;
}

// The payload is the picture itself, so there is nothing to decode. An empty payload gives an
// empty picture without an error.
uint32_t ReadSnapshot(const LinkReply& reply, std::vector<uint8_t>* jpeg) {
    if (reply.error != TR_NOERROR) return reply.error;
    *jpeg = reply.payload;
    return TR_NOERROR;
}

uint32_t ReadGetAlarmOutputs(const LinkReply& reply, std::vector<uint16_t>* states) {
    if (reply.error != TR_NOERROR) return reply.error;
    Reader r(reply.payload);
    uint32_t count = 0;
    if (!r.U32(&count) || count > kMaxListed) return TR_ERR_NETWORK;
    // Allocates for the full count at once, which the check above limits to 65536 values of 2
    // bytes, or 128 KiB.
    std::vector<uint16_t> read(count);
    // Runs through all values even if the payload is short; the Done test below then rejects the
    // result.
    for (uint32_t i = 0; i < count; ++i) r.U16(&read[i]);
    if (!r.Done()) return TR_ERR_NETWORK;
    *states = std::move(read);
    return TR_NOERROR;
}

bool IsLinkCall(const LinkRequest& request) { return FindCall(request.operation) != nullptr; }

// The device side's entry for a request of either kind: typed calls go to their handler, anything
// else unchanged to the generic Request. An operation unknown to both is thus answered by the
// devices, not here.
LinkReply ServeCall(DeviceLink& devices, const LinkRequest& request) {
    const CallRow* row = FindCall(request.operation);
    if (row == nullptr) return devices.Request(request);
    return row->serve(devices, request);
}

}  // namespace net
}  // namespace trsdk
