// Ending what runs on a device object: the stream on m_hPlayHandle with the
// stop call of its own kind, and everything at once before the object is
// freed.
#include "frame/log.h"
#include "media/media_common.h"

void CToriaDeviceObjectImplement::EndStreamHandle() {
    const int64_t play = m_hPlayHandle.load();
    if (play == 0) return;
    // Once the stop returns, no data callback of the stream runs any more.
    if (m_eStreamKind.load() == StreamKind::PlayBack) {
        TR_StopPlayBack(play);
    } else {
        TR_StopRealPlay(play);
    }
    m_hPlayHandle.store(0);
    m_eStreamKind.store(StreamKind::None);
}

void CToriaDeviceObjectImplement::StopActivities() {
    // The SDK calls the object's stream callbacks until the stream is
    // stopped: it ends before the object goes, with its login as its stop
    // gives it back.
    if (m_hPlayHandle.load() != 0 && m_eStreamKind.load() == StreamKind::Live) {
        VX_LOG(4, "VexioPlugin: DestroyInstance with a live stream open, it is stopped first");
        StopStream();
    }
    if (m_hPlayHandle.load() != 0 || m_hPlayBackLoginHandle.load() != 0) {
        VX_LOG(4, "VexioPlugin: DestroyInstance with a playback open, it is stopped first");
        StopPlayBack();
    }
    if (m_hFindHandle != 0) {
        VX_LOG(4, "VexioPlugin: DestroyInstance with a record search open, it is closed first");
        TR_FindClose(m_hFindHandle);
        m_hFindHandle = 0;
    }
}
