// Packets of the simulated streams: our header, then payload bytes.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "trsim.h"

namespace trsdk {
namespace media {

// The filler bytes of a simulated packet: byte i of the packet (its header
// counted) is FillerByte(i).
inline uint8_t FillerByte(size_t i) { return static_cast<uint8_t>(i * 31u + 7u); }

// Our header of a stream packet: the key flag set for a key frame.
inline TRSIM_PACKET_HEADER PacketHeader(uint32_t channel, uint64_t sequence, uint64_t timeMs, uint32_t payload,
                                        bool keyFrame) {
    TRSIM_PACKET_HEADER header;
    header.dwMagic = TRSIM_PACKET_MAGIC;
    header.dwChannel = channel;
    header.qwSequence = sequence;
    header.qwTimeMs = timeMs;
    header.dwPayloadLength = payload;
    header.dwFlags = keyFrame ? TRSIM_PACKET_KEY_FRAME : 0u;
    return header;
}

class PacketBuffer {
public:
    // Stream data of bitrateKbps at fps: an ordinary packet carries
    // bitrate / fps, a key frame four times that.
    PacketBuffer(int fps, int bitrateKbps) {
        m_frameBytes = FrameBytesOf(fps, bitrateKbps);
        m_bytes.resize(sizeof(TRSIM_PACKET_HEADER) + static_cast<size_t>(m_frameBytes) * 4);
        for (size_t i = sizeof(TRSIM_PACKET_HEADER); i < m_bytes.size(); ++i) m_bytes[i] = FillerByte(i);
    }

    // Fill in the header; returns the packet's whole length.
    uint32_t Make(uint32_t channel, uint64_t sequence, uint64_t timeMs, bool keyFrame, uint32_t payload) {
        const TRSIM_PACKET_HEADER header = PacketHeader(channel, sequence, timeMs, payload, keyFrame);
        std::memcpy(m_bytes.data(), &header, sizeof(header));
        return static_cast<uint32_t>(sizeof(header)) + payload;
    }
    uint32_t FrameBytes(bool keyFrame) const { return keyFrame ? m_frameBytes * 4 : m_frameBytes; }
    // An ordinary frame's payload bytes for bitrateKbps at fps (a key frame has four times as many).
    static uint32_t FrameBytesOf(int fps, int bitrateKbps) {
        const int64_t perFrame = static_cast<int64_t>(bitrateKbps) * 1000 / 8 / (fps > 0 ? fps : 1);
        return static_cast<uint32_t>(perFrame < 64 ? 64 : perFrame);
    }
    // A short packet of another data type.
    static constexpr uint32_t kSideBytes = 40;

    unsigned char* data() { return m_bytes.data(); }

private:
    uint32_t m_frameBytes = 0;
    std::vector<unsigned char> m_bytes;
};

}  // namespace media
}  // namespace trsdk
