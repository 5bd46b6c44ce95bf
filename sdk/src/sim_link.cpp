// The in-process link: requests go straight to the simulated fleet.
#include "link.h"
#include "sim_fleet.h"

namespace trsdk {
namespace {

// Joins the client side to the simulated fleet within one process: each link call becomes a direct
// call of the Fleet method of the same name, on the caller's thread, and the result goes back
// unchanged. The class has no state of its own; devices, logins and the event receiver live in the
// Fleet, which also does the locking.
class LocalDeviceLink final : public DeviceLink {
public:
    void SetEvents(LinkEvents* events) override { sim::Fleet::Instance().SetEvents(events); }
    LoginReply Login(const LoginRequest& request) override { return sim::Fleet::Instance().Login(request); }
    uint32_t Logout(uint64_t session) override { return sim::Fleet::Instance().Logout(session); }
    uint32_t Reboot(uint64_t session) override { return sim::Fleet::Instance().Reboot(session); }
    uint32_t OpenMedia(uint64_t session, int channel, MediaProfile* profile) override {
        return sim::Fleet::Instance().OpenMedia(session, channel, profile);
    }
    uint32_t FindRecords(uint64_t session, int channel, int type, int64_t start, int64_t end,
                         std::vector<RecordFile>* files) override {
        return sim::Fleet::Instance().FindRecords(session, channel, type, start, end, files);
    }
    uint32_t Snapshot(uint64_t session, int channel, int quality, int imageSize,
                      std::vector<uint8_t>* jpeg) override {
        return sim::Fleet::Instance().Snapshot(session, channel, quality, imageSize, jpeg);
    }
    uint32_t Listen(uint64_t session, bool start, bool extended) override {
        return sim::Fleet::Instance().Listen(session, start, extended);
    }
    uint32_t SetAlarmOutputs(uint64_t session, const std::vector<AlarmOutput>& outputs) override {
        return sim::Fleet::Instance().SetAlarmOutputs(session, outputs);
    }
    uint32_t GetAlarmOutputs(uint64_t session, std::vector<uint16_t>* states) override {
        return sim::Fleet::Instance().GetAlarmOutputs(session, states);
    }
    LinkReply Request(const LinkRequest& request) override { return sim::Fleet::Instance().Request(request); }
    std::vector<LinkReply> Broadcast(const LinkRequest& request) override {
        return sim::Fleet::Instance().Broadcast(request);
    }
};

}  // namespace

// The link is created on the first call, which the language makes safe for several threads at
// once, and later calls return the same object. It is deliberately left undestroyed, so a thread
// still running at process exit can go on using the reference. Callers do not own it.
DeviceLink& SharedDeviceLink() {
    static LocalDeviceLink* link = new LocalDeviceLink();
    return *link;
}

}  // namespace trsdk
