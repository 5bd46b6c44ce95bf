// Packets of the simulated streams: our header, then payload bytes.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "trsim.h"

namespace trsdk {
namespace media {

class PacketBuffer {
public:
    // Stream data of bitrateKbps at fps: an ordinary packet carries
    // bitrate / fps, a key frame four times that.
    PacketBuffer(int fps, int bitrateKbps) {
        const int64_t perFrame = static_cast<int64_t>(bitrateKbps) * 1000 / 8 / (fps > 0 ? fps : 1);
        m_frameBytes = static_cast<uint32_t>(perFrame < 64 ? 64 : perFrame);
        m_bytes.resize(sizeof(TRSIM_PACKET_HEADER) + static_cast<size_t>(m_frameBytes) * 4);
        for (size_t i = sizeof(TRSIM_PACKET_HEADER); i < m_bytes.size(); ++i) {
            m_bytes[i] = static_cast<uint8_t>(i * 31u + 7u);
        }
    }

    // Fill in the header; returns the packet's whole length.
    uint32_t Make(uint32_t channel, uint64_t sequence, uint64_t timeMs, bool keyFrame, uint32_t payload) {
        TRSIM_PACKET_HEADER header;
        header.dwMagic = TRSIM_PACKET_MAGIC;
        header.dwChannel = channel;
        header.qwSequence = sequence;
        header.qwTimeMs = timeMs;
        header.dwPayloadLength = payload;
        header.dwFlags = keyFrame ? TRSIM_PACKET_KEY_FRAME : 0u;
        std::memcpy(m_bytes.data(), &header, sizeof(header));
        return static_cast<uint32_t>(sizeof(header)) + payload;
    }
    uint32_t FrameBytes(bool keyFrame) const { return keyFrame ? m_frameBytes * 4 : m_frameBytes; }
    // A short packet of another data type.
    static constexpr uint32_t kSideBytes = 40;

    unsigned char* data() { return m_bytes.data(); }

private:
    uint32_t m_frameBytes = 0;
    std::vector<unsigned char> m_bytes;
};

}  // namespace media
}  // namespace trsdk
