// SDK alarm messages as EventMsgCb receives them: any command number with
// any buffer and length, for a subscribed device object whose alarm-input
// and channel counts come from the input too.
//
// Input: command (4 bytes, little-endian), alarm inputs (1 byte), channels
// (1 byte), then the SDK buffer.
#include <cstring>

#include "events/event_mgr.h"
#include "frame/device_object.h"
#include "fuzz_support.h"

namespace {

constexpr int64_t kLoginId = 4242;

void OnEvent(VexioDevice dev, uint32_t code, int32_t channel, void* record, void* reserved, void* user) {
    (void)code;
    (void)channel;
    (void)reserved;
    (void)user;
    fuzz::Require(dev != nullptr && record != nullptr, "an event names its device object and record");
    const auto* r = static_cast<const VexioEventRecord*>(record);
    fuzz::Require(std::memchr(r->szEventText, '\0', sizeof(r->szEventText)) != nullptr,
                  "the event text ends within its field");
}

CToriaDeviceObjectImplement* Subscriber() {
    static CToriaDeviceObjectImplement* dev = [] {
        auto* d = new CToriaDeviceObjectImplement();
        d->m_hLoginHandle.store(kLoginId);
        d->m_pfnEventCB.store(&OnEvent);
        vexio::CToriaEventMgr::Instance()->SetSubEventDev(d, 1);
        return d;
    }();
    return dev;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Reader in(data, size);
    const uint32_t command = in.U32();
    VexioDvrInfo info{};
    info.byAlarmInPortNum = in.Byte();
    info.byChanNum = in.Byte();
    fuzz::ExactBuffer buffer(in.rest(), in.restSize());

    CToriaDeviceObjectImplement* dev = Subscriber();
    dev->SetDvrInfo(info);
    vexio::CToriaEventMgr::Instance()->EventMsgCb(command, kLoginId, reinterpret_cast<char*>(buffer.data()),
                                                  static_cast<uint32_t>(buffer.size()), "127.0.0.1", 39000, nullptr);
    return 0;
}
