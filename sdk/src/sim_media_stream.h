// The packets of a simulated stream, made the same in process and in
// vexio-devsim: our packet header (trsim.h), then the stream data: a frame of
// the stream's video loop (sim_media_video.h), or filler bytes of the
// device's bit rate when it has no pictures.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "client_media_packets.h"
#include "sim_media_video.h"
#include "trsim.h"

namespace trsdk {
namespace sim {

class StreamPictures {
public:
    // The stream of a channel (counted from 0) at fps and bitrateKbps; loop
    // null: filler.
    StreamPictures(int channel, int fps, int bitrateKbps, std::shared_ptr<const VideoLoop> loop);

    // The loop, once it is made (a stream that waited for it).
    void SetLoop(std::shared_ptr<const VideoLoop> loop);
    bool pictures() const { return m_loop != nullptr; }

    // Stream data packet `sequence` at timeMs, a key frame when asked (every
    // second, or on request), which starts the loop again at its key frame.
    // Frame returns the packet's length and leaves the packet in data()
    // until the next call; Packet hands it over.
    uint32_t Frame(uint64_t sequence, uint64_t timeMs, bool key);
    std::vector<uint8_t> Packet(uint64_t sequence, uint64_t timeMs, bool key);
    // A short packet of another data type (the head, an audio description),
    // likewise.
    uint32_t Side(uint64_t sequence, uint64_t timeMs);
    std::vector<uint8_t> SidePacket(uint64_t sequence, uint64_t timeMs);
    // Not const: the callbacks of the SDK take the packet so.
    unsigned char* data() const { return m_out; }

private:
    static constexpr uint32_t kSideLength = sizeof(TRSIM_PACKET_HEADER) + media::PacketBuffer::kSideBytes;
    // The next stream data packet into m_out (and its length); picks the frame.
    uint32_t Make(uint64_t sequence, uint64_t timeMs, bool key, std::vector<unsigned char>* into);
    void Header(unsigned char* at, uint64_t sequence, uint64_t timeMs, uint32_t payload, bool key) const;

    int m_fps;
    int m_bitrateKbps;
    uint32_t m_channel;
    std::shared_ptr<const VideoLoop> m_loop;
    size_t m_next = 0;                            // the loop's next frame
    std::unique_ptr<media::PacketBuffer> m_filler;  // made when first needed
    std::vector<unsigned char> m_packet;          // Frame's packet
    unsigned char m_side[kSideLength];
    unsigned char* m_out = nullptr;
};

}  // namespace sim
}  // namespace trsdk
