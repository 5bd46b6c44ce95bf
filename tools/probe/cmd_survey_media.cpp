// Pictures and streams of a survey: thumbnails of the snapshots (decoded,
// scaled down and encoded again with stb's image headers), the picture
// size of an H.264 stream from its sequence parameter set, and the data
// URIs that carry thumbnails into the page.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#define STBI_ONLY_JPEG
#define STBI_NO_STDIO
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>
#define STB_IMAGE_RESIZE_STATIC
#define STB_IMAGE_RESIZE_IMPLEMENTATION
#include <stb_image_resize.h>
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include "cmd_survey.h"

namespace probe {
namespace survey {
namespace {

// Pictures larger than this are not decoded (a camera's is far smaller).
constexpr int kLargestSide = 8192;
// On stb's JPEG quality scale, which runs from 1 to 100.
constexpr int kThumbnailQuality = 70;

// Matches the callback type of stbi_write_jpg_to_func, which hands over the JPEG in pieces as it
// is encoded. Each piece must therefore be added at the end of the vector behind context, not
// replace what is there.
void Append(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<uint8_t>*>(context);
    const auto* bytes = static_cast<const uint8_t*>(data);
    out->insert(out->end(), bytes, bytes + size);
}

// ---- H.264 ---------------------------------------------------------------------
// The bits of a NAL unit's payload with its emulation prevention bytes
// (00 00 03) removed.
class Bits {
public:
    Bits(const uint8_t* data, size_t size) {
        // Counts the zero bytes just before the current one. The bytes 00 00 03 01 are stored as
        // 00 00 01: the 3 is dropped, and the count restarts so that zeros before and after it are
        // not added together.
        int zeros = 0;
        for (size_t i = 0; i < size; ++i) {
            if (zeros >= 2 && data[i] == 3) {
                zeros = 0;
                continue;
            }
            zeros = data[i] == 0 ? zeros + 1 : 0;
            m_bytes.push_back(data[i]);
        }
    }
    // Reads from the highest bit of each byte down, and returns false once the bytes are used up.
    // The other readers are built on it and pass that false on, so a truncated set ends the parse
    // instead of reading past the vector.
    bool Bit(uint32_t* out) {
        if (m_position >= m_bytes.size() * 8) return false;
        *out = (m_bytes[m_position / 8] >> (7 - m_position % 8)) & 1u;
        ++m_position;
        return true;
    }
    // Takes count bits, the first one read ending up highest; count must not exceed 32. A count of
    // 0 succeeds with 0, which Ue relies on for its shortest code. On failure out is left alone,
    // though the bits read so far are consumed.
    bool Read(int count, uint32_t* out) {
        uint32_t value = 0;
        for (int i = 0; i < count; ++i) {
            uint32_t bit = 0;
            if (!Bit(&bit)) return false;
            value = value << 1 | bit;
        }
        *out = value;
        return true;
    }
    // Exp-Golomb, unsigned and signed.
    bool Ue(uint32_t* out) {
        // The number of leading zeros tells how many bits follow the first 1. For 00101 there are
        // two zeros and the rest is 01, so the value is 4 - 1 + 1 = 4; a lone 1 gives 0.
        int zeros = 0;
        uint32_t bit = 0;
        while (true) {
            if (!Bit(&bit)) return false;
            if (bit == 1) break;
            // More than 31 zeros would give a value that does not fit in 32 bits.
            if (++zeros > 31) return false;
        }
        uint32_t rest = 0;
        if (!Read(zeros, &rest)) return false;
        *out = static_cast<uint32_t>((uint64_t{1} << zeros) - 1 + rest);
        return true;
    }
    // Unsigned codes alternate between positive and negative: 1, 2, 3 and 4 become 1, -1, 2 and
    // -2, and 0 stays 0.
    bool Se(int32_t* out) {
        uint32_t v = 0;
        if (!Ue(&v)) return false;
        *out = (v & 1u) != 0 ? static_cast<int32_t>((v + 1) / 2) : -static_cast<int32_t>(v / 2);
        return true;
    }

private:
    std::vector<uint8_t> m_bytes;
    size_t m_position = 0;
};

// The values of the list are of no use here, but its length in bits depends on them, so it has to
// be decoded to find where the next field starts. Once next becomes 0, no more deltas are stored
// for the remaining entries.
bool SkipScalingList(Bits& b, int size) {
    int32_t last = 8;
    int32_t next = 8;
    for (int j = 0; j < size; ++j) {
        if (next != 0) {
            int32_t delta = 0;
            if (!b.Se(&delta)) return false;
            next = (last + delta + 256) % 256;
        }
        last = next == 0 ? last : next;
    }
    return true;
}

// A sequence parameter set's payload (after the NAL header byte).
bool ParseSps(const uint8_t* data, size_t size, int* width, int* height) {
    // The fields have no fixed offsets, so every one before the size must be read in stream order;
    // v, skip and s take those that are not needed. Width and height are written only when the
    // whole parse succeeds.
    Bits b(data, size);
    uint32_t profile = 0, skip = 0, chroma = 1, separate = 0, v = 0;
    if (!b.Read(8, &profile) || !b.Read(16, &skip) || !b.Ue(&v)) return false;
    // Sets of these profiles carry the chroma format, bit depths and scaling matrices. In the
    // others those fields are absent, and chroma keeps its initial 1, which means 4:2:0.
    static const uint32_t kHigh[] = {100, 110, 122, 244, 44, 83, 86, 118, 128, 138, 139, 134, 135};
    bool high = false;
    for (uint32_t p : kHigh) high = high || p == profile;
    if (high) {
        if (!b.Ue(&chroma) || chroma > 3) return false;
        if (chroma == 3 && !b.Read(1, &separate)) return false;
        uint32_t matrix = 0;
        if (!b.Ue(&v) || !b.Ue(&v) || !b.Read(1, &v) || !b.Read(1, &matrix)) return false;
        if (matrix != 0) {
            // There are six 4x4 lists of 16 entries, followed by 8x8 lists of 64: two of them, or
            // six when the chroma format is 4:4:4.
            for (int i = 0; i < (chroma != 3 ? 8 : 12); ++i) {
                uint32_t present = 0;
                if (!b.Read(1, &present)) return false;
                if (present != 0 && !SkipScalingList(b, i < 6 ? 16 : 64)) return false;
            }
        }
    }
    uint32_t pocType = 0;
    if (!b.Ue(&v) || !b.Ue(&pocType)) return false;
    // The picture order count type decides which fields follow: one number for type 0, a list of
    // offsets for type 1, none for type 2.
    if (pocType == 0) {
        if (!b.Ue(&v)) return false;
    } else if (pocType == 1) {
        int32_t s = 0;
        uint32_t cycle = 0;
        if (!b.Read(1, &v) || !b.Se(&s) || !b.Se(&s) || !b.Ue(&cycle) || cycle > 255) return false;
        for (uint32_t i = 0; i < cycle; ++i) {
            if (!b.Se(&s)) return false;
        }
    } else if (pocType != 2) {
        return false;
    }
    uint32_t mbWidth = 0, mbHeight = 0, frameOnly = 0, cropping = 0;
    // The sizes are stored in macroblocks of 16 pixels, less one. When frameOnly is 0 the height
    // counts field rows, and an extra flag follows.
    if (!b.Ue(&v) || !b.Read(1, &v) || !b.Ue(&mbWidth) || !b.Ue(&mbHeight) || !b.Read(1, &frameOnly)) return false;
    if (frameOnly == 0 && !b.Read(1, &v)) return false;
    if (!b.Read(1, &v) || !b.Read(1, &cropping)) return false;
    uint32_t left = 0, right = 0, top = 0, bottom = 0;
    if (cropping != 0 && (!b.Ue(&left) || !b.Ue(&right) || !b.Ue(&top) || !b.Ue(&bottom))) return false;
    // 1023 is the largest stored value that stays within the 16384 pixels accepted below.
    if (mbWidth >= 1024 || mbHeight >= 1024) return false;
    // Cropping is counted in chroma samples, so with 4:2:0 a unit is two pixels each way, and
    // vertically twice that when fields are allowed. For 1920x1080 the set holds 119 and 67,
    // giving 1920x1088; a bottom crop of 4 units of 2 pixels leaves 1080.
    const int64_t unitX = (chroma == 0 || separate != 0 || chroma == 3) ? 1 : 2;
    const int64_t unitY = ((chroma == 0 || separate != 0 || chroma >= 2) ? 1 : 2) * (2 - frameOnly);
    const int64_t w = (int64_t{mbWidth} + 1) * 16 - unitX * (int64_t{left} + right);
    const int64_t h = (2 - int64_t{frameOnly}) * (int64_t{mbHeight} + 1) * 16 - unitY * (int64_t{top} + bottom);
    if (w <= 0 || h <= 0 || w > 16384 || h > 16384) return false;
    *width = static_cast<int>(w);
    *height = static_cast<int>(h);
    return true;
}

// ---- JPEG ----------------------------------------------------------------------
// Whether every Huffman table of the picture holds at most 256 codes, as a
// table can: stb_image builds tables without that check and writes past
// them otherwise. Walks the segments from the start of the image to its
// end, the entropy-coded data of each scan included.
bool HuffmanTablesFit(const uint8_t* data, size_t size) {
    if (size < 4 || data[0] != 0xFF || data[1] != 0xD8) return false;
    size_t i = 2;
    while (i < size) {
        if (data[i] != 0xFF) {
            ++i;  // entropy-coded data of a scan (or bytes between segments)
            continue;
        }
        while (i < size && data[i] == 0xFF) ++i;  // fill bytes
        if (i >= size) break;
        const uint8_t marker = data[i++];
        // These markers have no length field: the stuffed zero after an FF data byte, the restart
        // markers, and a repeated start of image. Reading a length after them would make the walk
        // jump to a wrong place.
        if (marker == 0x00 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01 || marker == 0xD8) continue;
        if (marker == 0xD9) break;
        if (i + 2 > size) break;
        // The length counts its own two bytes but not the marker, hence the minimum of 2.
        const size_t length = size_t{data[i]} << 8 | data[i + 1];
        if (length < 2 || i + length > size) return false;
        if (marker == 0xC4) {
            size_t at = i + 2;
            const size_t end = i + length;
            // One segment may define several tables. Each is an id byte, sixteen counts of codes
            // by length, and then one byte per code, so a table of 12 codes takes 17 + 12 = 29
            // bytes.
            while (at < end) {
                if (end - at < 17) return false;
                size_t codes = 0;
                for (size_t k = 1; k <= 16; ++k) codes += data[at + k];
                if (codes > 256 || end - at - 17 < codes) return false;
                at += 17 + codes;
            }
        }
        i += length;
    }
    return true;
}

}  // namespace

bool FindH264PictureSize(const uint8_t* data, size_t size, int* width, int* height) {
    if (data == nullptr) return false;
    for (size_t i = 0; i + 3 < size; ++i) {
        if (data[i] != 0 || data[i + 1] != 0 || data[i + 2] != 1) continue;
        const uint8_t header = data[i + 3];
        // The low five bits are the unit type, 7 for a sequence parameter set, and the top bit
        // must be 0. A header of 0x67 passes.
        if ((header & 0x80) != 0 || (header & 0x1F) != 7) continue;
        // The unit ends at the next start code.
        size_t end = i + 4;
        // Three zero bytes end the unit too, since a start code may be preceded by extra zeros and
        // a payload cannot contain them unescaped.
        while (end + 2 < size && !(data[end] == 0 && data[end + 1] == 0 && (data[end + 2] == 1 || data[end + 2] == 0))) {
            ++end;
        }
        if (end + 2 >= size) end = size;
        // A set that does not parse is passed over, and the search goes on to later ones.
        if (ParseSps(data + i + 4, end - (i + 4), width, height)) return true;
    }
    return false;
}

bool MakeThumbnail(const uint8_t* jpeg, size_t size, int maxWidth, int maxHeight, std::vector<uint8_t>* out,
                   int* width, int* height) {
    // stb takes the length as an int, so the size is bounded before the cast below.
    if (jpeg == nullptr || size == 0 || size > 0x7FFFFFFF || maxWidth < 1 || maxHeight < 1) return false;
    int w = 0;
    int h = 0;
    int components = 0;
    const int length = static_cast<int>(size);
    if (!HuffmanTablesFit(jpeg, size)) return false;
    // Reads only the header, so an oversized picture is refused before memory for its pixels is
    // allocated.
    if (stbi_info_from_memory(jpeg, length, &w, &h, &components) == 0 || w < 1 || h < 1 || w > kLargestSide ||
        h > kLargestSide) {
        return false;
    }
    unsigned char* pixels = stbi_load_from_memory(jpeg, length, &w, &h, &components, 3);
    if (pixels == nullptr) return false;
    // Scaled to fit, never enlarged.
    double scale = std::min(static_cast<double>(maxWidth) / w, static_cast<double>(maxHeight) / h);
    if (scale > 1) scale = 1;
    // A picture of 1920x1080 in a box of 320x240 is scaled by the smaller ratio, 1/6, to 320x180.
    // The lower bound of 1 keeps a very long or narrow picture from losing a side altogether.
    const int tw = std::max(1, static_cast<int>(w * scale + 0.5));
    const int th = std::max(1, static_cast<int>(h * scale + 0.5));
    std::vector<unsigned char> small(static_cast<size_t>(tw) * th * 3);
    const bool resized = stbir_resize_uint8(pixels, w, h, 0, small.data(), tw, th, 0, 3) != 0;
    // Freed before the result is tested, so that both outcomes release the pixels.
    stbi_image_free(pixels);
    if (!resized) return false;
    // Append only adds to the vector, so whatever the caller left in it has to go first. The width
    // and height handed back further down are those of the full picture, not of the thumbnail.
    out->clear();
    if (stbi_write_jpg_to_func(&Append, out, tw, th, 3, small.data(), kThumbnailQuality) == 0 || out->empty()) {
        return false;
    }
    *width = w;
    *height = h;
    return true;
}

// Base64 turns three bytes into four characters of six bits each. One or two bytes left over are
// padded with = signs: a single byte FF becomes /w==.
std::string DataUri(const std::vector<uint8_t>& jpeg) {
    static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text = "data:image/jpeg;base64,";
    text.reserve(text.size() + (jpeg.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 2 < jpeg.size(); i += 3) {
        const uint32_t v = uint32_t{jpeg[i]} << 16 | uint32_t{jpeg[i + 1]} << 8 | jpeg[i + 2];
        for (int k = 3; k >= 0; --k) text += kAlphabet[(v >> (6 * k)) & 63];
    }
    if (i < jpeg.size()) {
        const uint32_t v = uint32_t{jpeg[i]} << 16 | (i + 1 < jpeg.size() ? uint32_t{jpeg[i + 1]} << 8 : 0);
        text += kAlphabet[(v >> 18) & 63];
        text += kAlphabet[(v >> 12) & 63];
        text += i + 1 < jpeg.size() ? kAlphabet[(v >> 6) & 63] : '=';
        text += '=';
    }
    return text;
}

}  // namespace survey
}  // namespace probe
