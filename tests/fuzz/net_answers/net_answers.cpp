// The device's answers to the network, server, DDNS, version, user, clock,
// NTP and channel-title reads: any bytes in the SDK structures, read by the
// handlers into the host's records. Every text of a record ends within its
// field (the device's texts need not be terminated).
//
// Input: a selector byte (which read), then the bytes of the device's
// answer (cut or padded with zeros to the structure's size).
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "frame/device_object.h"
#include "fuzz_support.h"
#include "trnetsdk.h"
#include "trsim.h"

namespace {

// Both constants must match the address and port spelled out again in the JSON text of Device().
// Serve and Clear address the simulated device with them, and the login uses them too, so changing
// one place alone leaves the login or the answers pointing at a device that is not there.
constexpr const char* kAddress = "127.0.0.1";
constexpr int kPort = 39000;

// The function-local static runs its initializer on the first call only, so one logged-in device
// object serves every later input of the process. Nothing here deletes it, and any state it keeps
// carries over from one input to the next.
CToriaDeviceObjectImplement* Device() {
    static CToriaDeviceObjectImplement* dev = [] {
        TR_Init(nullptr, nullptr);
        // The device has to be in the simulator before OpenDevice below, and the user name and
        // password here must equal the ones copied into the login.
        TRSIM_AddDevices(R"({"devices": [{"address": "127.0.0.1", "port": 39000, "channels": 2,
                            "users": [{"name": "admin", "password": "fuzz-Only-1"}]}]})");
        auto* d = new CToriaDeviceObjectImplement();
        // The braces zero the whole structure, so login fields that are not set below go in as
        // zeros and not as stack leftovers.
        VexioDevLoginPara login{};
        std::snprintf(login.szDevIp, sizeof(login.szDevIp), "%s", kAddress);
        login.nPort = kPort;
        std::snprintf(login.szUserName, sizeof(login.szUserName), "%s", "admin");
        std::snprintf(login.szPassword, sizeof(login.szPassword), "%s", "fuzz-Only-1");
        // A failed login aborts on the very first input; otherwise the target would go on running
        // its reads against an object that never logged in.
        fuzz::Require(d->OpenDevice(&login) == 0, "the fuzz device logs in");
        return d;
    }();
    return dev;
}

// N is deduced from the array type, so the search covers exactly the field and a plain pointer
// does not compile. A char[4] holding "abc" and its NUL passes; one holding the four letters
// "abcd" fails, and memchr stops there, where strlen would run on into the next field.
template <size_t N>
bool Ends(const char (&field)[N]) {
    return std::memchr(field, '\0', N) != nullptr;
}

// Names one SDK call whose answer is replaced: the operation, its configuration type (0 for the
// two TR_Query operations below) and the size of the structure it returns. The operation pointer
// is not owned; the string literals used here outlive it.
struct Answer {
    const char* operation;
    int type;
    uint32_t size;
};

// The block always has the full structure size. For a structure of 100 bytes, 30 input bytes are
// followed by 70 zeros, while of 150 input bytes only the first 100 are used.
void Serve(const Answer& a, const uint8_t* data, size_t size) {
    std::vector<uint8_t> block(a.size, 0);
    std::memcpy(block.data(), data, size < block.size() ? size : block.size());
    TRSIM_SetQueryAnswer(kAddress, kPort, a.operation, a.type, block.data(), a.size);
}

// Passes a null block of length 0 under the same address, port, operation and type that Serve
// used. The simulator outlives the input, so each case ends with this for every answer it served;
// a leftover answer would make a finding depend on earlier inputs.
void Clear(const Answer& a) { TRSIM_SetQueryAnswer(kAddress, kPort, a.operation, a.type, nullptr, 0); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CToriaDeviceObjectImplement* dev = Device();
    fuzz::Reader in(data, size);
    // Byte() moves the reader on, so the selector must be taken before rest() and restSize(). An
    // empty input reads as selector 0 and runs the first case with all-zero structures.
    const uint8_t selector = in.Byte();
    const uint8_t* rest = in.rest();
    const size_t restSize = in.restSize();
    // The divisor equals the number of cases: selector 9 gives 9 % 7 = 2, the DDNS read. A new
    // case needs a larger divisor to be reached, and that also changes which read the selectors of
    // saved inputs pick.
    switch (selector % 7) {
        case 0: {  // server parameters: the name of the network structure
            const Answer a = {"TR_GetDevConfig", TR_DEV_NETCFG, sizeof(TR_DEV_NET_CFG)};
            const Answer b = {"TR_GetDevConfig", TR_DEV_DEVICECFG, sizeof(TR_DEV_DEVICE_CFG)};
            Serve(a, rest, restSize);
            // Both structures are filled from the same first input byte, not from consecutive
            // parts, so one input byte can affect both answers.
            Serve(b, rest, restSize);
            VexioServerParam rec;
            dev->GetServerParamInfo(&rec, sizeof(rec), nullptr);
            fuzz::Require(Ends(rec.szDevName), "the device name ends within its field");
            Clear(a);
            Clear(b);
            break;
        }
        case 1: {  // network parameters
            const Answer a = {"TR_GetDevConfig", TR_DEV_NETCFG, sizeof(TR_DEV_NET_CFG)};
            const Answer b = {"TR_GetDevConfig", TR_DEV_DNS_CFG, sizeof(TR_DEV_DNS)};
            Serve(a, rest, restSize);
            Serve(b, rest, restSize);
            VexioNetParam rec;
            // A refused answer is a valid outcome; the texts are judged only when the read reports
            // success with 0.
            if (dev->GetDevNetParam(&rec, sizeof(rec), nullptr) == 0) {
                fuzz::Require(Ends(rec.szIPAddress) && Ends(rec.szSubnetMask) && Ends(rec.szGateway) &&
                                  Ends(rec.szMulticast) && Ends(rec.szMacAddress) && Ends(rec.szPrimaryDns) &&
                                  Ends(rec.szSecondaryDns) && Ends(rec.szAlarmHost) && Ends(rec.szPPPoEUser) &&
                                  Ends(rec.szPPPoEPassword) && Ends(rec.szPPPoEAddress),
                              "every network text ends within its field");
            }
            Clear(a);
            Clear(b);
            break;
        }
        case 2: {  // DDNS servers
            const Answer a = {"TR_GetDevConfig", TR_DEV_MULTI_DDNS, sizeof(TR_DEV_MULTI_DDNS_CFG)};
            Serve(a, rest, restSize);
            std::unique_ptr<VexioDdnsParam> rec(new VexioDdnsParam);
            // The size is taken from the type because rec is a pointer here, and sizeof(rec) would
            // give the pointer's size.
            if (dev->GetDevDDNSParam(rec.get(), sizeof(VexioDdnsParam), nullptr) == 0) {
                // The loop takes no count from the answer, so entries the device did not fill must
                // end within their fields as well.
                for (const VexioDdnsServer& s : rec->stServers) {
                    fuzz::Require(Ends(s.szAlias) && Ends(s.szUserName) && Ends(s.szPassword) && Ends(s.szDomainName),
                                  "every DDNS text ends within its field");
                }
            }
            Clear(a);
            break;
        }
        case 3: {  // versions
            const Answer a = {"TR_GetDevConfig", TR_DEV_DEVICECFG, sizeof(TR_DEV_DEVICE_CFG)};
            Serve(a, rest, restSize);
            VexioVersionParam rec;
            if (dev->GetDevVersionParam(&rec, sizeof(rec), nullptr) == 0) {
                fuzz::Require(Ends(rec.szSoftwareVersion) && Ends(rec.szDspVersion) && Ends(rec.szHardwareVersion),
                              "version texts end within their fields");
            }
            Clear(a);
            break;
        }
        case 4: {  // accounts
            const Answer a = {"TR_QueryUserInfoEx", 0, sizeof(TR_USER_MANAGE_INFO)};
            Serve(a, rest, restSize);
            std::unique_ptr<VexioUserParam> rec(new VexioUserParam);
            if (dev->GetDevUserParam(rec.get(), sizeof(VexioUserParam), nullptr) == 0) {
                for (const VexioUserEntry& u : rec->stUsers) {
                    fuzz::Require(Ends(u.szUserName) && Ends(u.szPassword), "account texts end within their fields");
                }
            }
            Clear(a);
            break;
        }
        case 5: {  // NTP
            const Answer a = {"TR_GetDevConfig", TR_DEV_NTP_CFG, sizeof(TR_DEV_NTP)};
            Serve(a, rest, restSize);
            VexioNtpConfig ntp;
            // GetNtpCfg is given no size, unlike the other reads; zeroing first keeps old stack
            // bytes from deciding the check on szServer.
            std::memset(&ntp, 0, sizeof(ntp));
            if (dev->GetNtpCfg(&ntp) == 0) fuzz::Require(Ends(ntp.szServer), "the NTP server ends within its field");
            Clear(a);
            break;
        }
        case 6: {  // the clock and a channel title
            const Answer a = {"TR_QueryDeviceTime", 0, sizeof(TR_TIME)};
            const Answer b = {"TR_GetConfig", NET_EM_CFG_ENCODE_CHANNELTITLE, sizeof(TR_CFG_ENCODE_CHANNEL_TITLE)};
            Serve(a, rest, restSize);
            Serve(b, rest, restSize);
            VexioDevTime time;
            // Neither result is checked in this case, so only a crash or a sanitizer report while
            // the answers are handled counts as a finding.
            dev->GetDevTime(&time, sizeof(time), nullptr);
            dev->SetChannelName(1, "fuzz");
            Clear(a);
            Clear(b);
            break;
        }
    }
    // A violated property aborts inside Require, so reaching this line means the input passed.
    return 0;
}
