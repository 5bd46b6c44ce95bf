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

CToriaDeviceObjectImplement::Identity CToriaDeviceObjectImplement::GetIdentity() const {
    std::lock_guard<std::mutex> lock(m_identityMutex);
    return Identity{m_trInfo, m_stDvrInfo, m_strDevAddr, m_nDevPort};
}

vexio::trInfo CToriaDeviceObjectImplement::LoginKey() const {
    std::lock_guard<std::mutex> lock(m_identityMutex);
    return m_trInfo;
}

VexioDvrInfo CToriaDeviceObjectImplement::DvrInfo() const {
    std::lock_guard<std::mutex> lock(m_identityMutex);
    return m_stDvrInfo;
}

std::string CToriaDeviceObjectImplement::DevAddr() const {
    std::lock_guard<std::mutex> lock(m_identityMutex);
    return m_strDevAddr;
}

uint32_t CToriaDeviceObjectImplement::DevPort() const {
    std::lock_guard<std::mutex> lock(m_identityMutex);
    return m_nDevPort;
}

void CToriaDeviceObjectImplement::SetLoginKey(const vexio::trInfo& key) {
    std::lock_guard<std::mutex> lock(m_identityMutex);
    m_trInfo = key;
}

void CToriaDeviceObjectImplement::SetDvrInfo(const VexioDvrInfo& info) {
    std::lock_guard<std::mutex> lock(m_identityMutex);
    m_stDvrInfo = info;
}

void CToriaDeviceObjectImplement::SetLoginResult(const VexioDvrInfo& info, const std::string& address,
                                                 uint32_t port) {
    std::lock_guard<std::mutex> lock(m_identityMutex);
    m_stDvrInfo = info;
    m_strDevAddr = address;
    m_nDevPort = port;
}
