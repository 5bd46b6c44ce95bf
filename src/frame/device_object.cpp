// Construction and destruction of the device object. Streams, talks,
// searches and logins are ended by the host's stop and close calls before it
// destroys the object; the destructor only drops what the object itself owns.
#include "frame/device_object.h"

#include <cstdlib>

CToriaDeviceObjectImplement::CToriaDeviceObjectImplement() = default;

CToriaDeviceObjectImplement::~CToriaDeviceObjectImplement() {
    m_pStreamUser = nullptr;
    m_pEventUser = nullptr;
    if (m_pTalkBuffer != nullptr) {
        std::free(m_pTalkBuffer);
        m_pTalkBuffer = nullptr;
    }
}
