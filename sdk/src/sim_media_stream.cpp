/*
 * Builds the packets of one simulated stream, each a header followed by a payload. Make produces
 * stream data, from the shared loop when there is one and from a filler buffer otherwise; Frame
 * leaves the result in a buffer of the object, while Packet has it built in a vector for the
 * caller. Side and SidePacket do the same for short packets, whose payload is fixed at
 * construction. m_out follows the last packet built in place, so the next call of any kind changes
 * what data() shows.
 */
#include "sim_media_stream.h"

#include <cstring>

namespace trsdk {
namespace sim {

StreamPictures::StreamPictures(int channel, int fps, int bitrateKbps, std::shared_ptr<const VideoLoop> loop)
    : m_fps(fps), m_bitrateKbps(bitrateKbps), m_channel(static_cast<uint32_t>(channel)) {
    // The bytes after the header of a side packet, as filler has them.
    for (size_t i = sizeof(TRSIM_PACKET_HEADER); i < kSideLength; ++i) {
        m_side[i] = static_cast<unsigned char>(i * 31u + 7u);
    }
    SetLoop(std::move(loop));
}

void StreamPictures::SetLoop(std::shared_ptr<const VideoLoop> loop) {
    // The position starts over with the loop, since the old one might lie past the end of a
    // shorter loop.
    m_loop = std::move(loop);
    m_next = 0;
}

void StreamPictures::Header(unsigned char* at, uint64_t sequence, uint64_t timeMs, uint32_t payload, bool key) const {
    const TRSIM_PACKET_HEADER header = media::PacketHeader(m_channel, sequence, timeMs, payload, key);
    std::memcpy(at, &header, sizeof header);
}

uint32_t StreamPictures::Make(uint64_t sequence, uint64_t timeMs, bool key, std::vector<unsigned char>* into) {
    if (!m_loop) {
        // The filler buffer is made on first need, so a stream that has its loop from the start
        // never pays for it.
        if (!m_filler) m_filler = std::make_unique<media::PacketBuffer>(m_fps, m_bitrateKbps);
        const uint32_t length = m_filler->Make(m_channel, sequence, timeMs, key, m_filler->FrameBytes(key));
        if (into != nullptr) {
            into->assign(m_filler->data(), m_filler->data() + length);
            m_out = into->data();
        } else {
            m_out = m_filler->data();
        }
        return length;
    }
    if (key) m_next = 0;
    const size_t index = m_next;
    // Without a key request the loop wraps by itself: after frame 24 of 25 comes frame 0. The loop
    // must hold at least one frame, as the count is the divisor.
    m_next = (m_next + 1) % m_loop->frameCount();
    const VideoLoop::Frame& frame = m_loop->frame(index);
    const uint32_t length = static_cast<uint32_t>(sizeof(TRSIM_PACKET_HEADER)) + frame.size;
    std::vector<unsigned char>& out = into != nullptr ? *into : m_packet;
    // A caller's vector gets the exact length. m_packet grows at once to fit the largest frame, so
    // later frames of this loop need no reallocation; bytes past the returned length are
    // leftovers.
    if (out.size() < length) out.resize(into != nullptr ? length : sizeof(TRSIM_PACKET_HEADER) + m_loop->largestFrame());
    // The header's key flag is the frame's own.
    Header(out.data(), sequence, timeMs, frame.size, frame.key);
    std::memcpy(out.data() + sizeof(TRSIM_PACKET_HEADER), m_loop->FrameData(index), frame.size);
    m_out = out.data();
    return length;
}

uint32_t StreamPictures::Frame(uint64_t sequence, uint64_t timeMs, bool key) {
    return Make(sequence, timeMs, key, nullptr);
}

std::vector<uint8_t> StreamPictures::Packet(uint64_t sequence, uint64_t timeMs, bool key) {
    std::vector<unsigned char> packet;
    packet.resize(Make(sequence, timeMs, key, &packet));
    // m_out points into the vector about to be handed over, so it must not outlive this call.
    m_out = nullptr;
    return packet;
}

uint32_t StreamPictures::Side(uint64_t sequence, uint64_t timeMs) {
    // Only the header is rewritten; the payload from the constructor stays.
    Header(m_side, sequence, timeMs, media::PacketBuffer::kSideBytes, false);
    m_out = m_side;
    return kSideLength;
}

std::vector<uint8_t> StreamPictures::SidePacket(uint64_t sequence, uint64_t timeMs) {
    Side(sequence, timeMs);
    m_out = nullptr;
    return std::vector<uint8_t>(m_side, m_side + kSideLength);
}

}  // namespace sim
}  // namespace trsdk
