// Online and offline events. Each device object remembers the last status
// reported for it and whether that report reached the host, so that a
// repeated status of the same object is not delivered again while reports
// of other objects are not affected.
#include "events/event_mgr.h"
#include "events/event_record.h"
#include "frame/device_object.h"
#include "frame/error.h"
#include "frame/log.h"

namespace vexio {

namespace {

struct ConnEvent {
    uint32_t type;
    const char* text;
    uint32_t code;
};
constexpr ConnEvent kOffline{0x10302, "TRSDK device offline", 0x20224};
constexpr ConnEvent kOnline{0x10307, "TRSDK device online", 0x20223};
constexpr int32_t kConnEventChannel = 1;

}  // namespace

void CToriaEventMgr::NotifyConnStatus(CToriaDeviceObjectImplement* dev, int32_t status,
                                      std::atomic<int64_t>* loginHandle) {
    const int64_t loginId = loginHandle != nullptr ? loginHandle->load() : 0;
    // Without an object, the report concerns the subscriber of the login.
    DevicePin pinned;
    if (dev == nullptr) {
        PinSubEventDev(loginId, &pinned);
        dev = pinned.get();
    }
    const int32_t known = dev != nullptr ? dev->m_nConnStatus.load() : -1;
    const int reported = dev != nullptr ? dev->m_isReport.load() : 0;
    VX_LOG(2, "[loginId=" VX_PRId64 ", nConnStatus=%d, m_nConnStatus=%d, m_isReport=%d]Event.Deliver start", loginId,
           status, known, reported);
    if (dev == nullptr) {
        VX_LOGC(5, KOR_MISSING, "[loginId=" VX_PRId64 ", m_nConnStatus=%d]pTrDevice is NULL ", loginId, status);
        return;
    }
    if (status == known && reported == 1) {
        VX_LOG(2, "[loginId=" VX_PRId64 ", nConnStatus=%d, m_nConnStatus=%d, m_isReport=%d]Event.Deliver break",
               loginId, status, known, reported);
        return;
    }
    dev->m_nConnStatus.store(status);

    VexioEventRecord record{};
    StampEventRecord(&record, kEventSourceConnection);

    const VexioEventCallback cb = dev->m_pfnEventCB.load();
    if (cb == nullptr) {
        VX_LOGC(5, KOR_MISSING, "[loginId=" VX_PRId64 ", m_nConnStatus=%d]EventCB is NULL", loginId, status);
        dev->m_isReport.store(0);
        return;
    }
    if (status == 0 || status == 1) {
        const ConnEvent& event = status == 1 ? kOnline : kOffline;
        record.dwEventType = event.type;
        SetEventText(&record, event.text);
        VX_LOG(2, "[loginId=" VX_PRId64 ", m_nConnStatus=%d]Event.Deliver befor", loginId, status);
        cb(dev, event.code, kConnEventChannel, &record, nullptr, dev->m_pEventUser.load());
        dev->m_isReport.store(1);
        VX_LOG(2, "[loginId=" VX_PRId64 ", m_nConnStatus=%d]Event.Deliver after success", loginId, status);
    } else {
        dev->m_isReport.store(0);
        VX_LOG(2, "[loginId=" VX_PRId64 ", m_nConnStatus=%d]Event.Deliver invalid ", loginId, status);
    }
    VX_LOG(2, "[loginId=" VX_PRId64 ", m_nConnStatus=%d]devConnStatus Event.Deliver leave", loginId, status);
}

void CToriaEventMgr::OnDeviceLogin(CToriaDeviceObjectImplement* dev, std::atomic<int64_t>* loginHandle) {
    if (dev == nullptr) return;
    // A fresh login counts as online; an event follows only when the object's
    // online status was already delivered, and then it is suppressed there.
    const bool changed = dev->m_nConnStatus.exchange(1) != 1;
    if (changed && dev->m_isReport.load() == 1) NotifyConnStatus(dev, 1, loginHandle);
}

}  // namespace vexio
