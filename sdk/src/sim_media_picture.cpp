// Snapshot pictures of the simulated devices, encoded with stb_image_write.
#include "sim_media_picture.h"

#include <cstring>
#include <string>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

namespace trsdk {
namespace sim {
namespace {

// 5x7 glyphs, one byte per row (low five bits, most significant on the left).
struct Glyph {
    char c;
    uint8_t rows[7];
};
const Glyph kGlyphs[] = {
    {'0', {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}}, {'1', {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'2', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}}, {'3', {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E}},
    {'4', {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}}, {'5', {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E}},
    {'6', {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}}, {'7', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08}},
    {'8', {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}}, {'9', {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C}},
    {'C', {0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E}}, {'H', {0x11, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}},
    {'-', {0x00, 0x00, 0x00, 0x1F, 0x00, 0x00, 0x00}}, {':', {0x00, 0x0C, 0x0C, 0x00, 0x0C, 0x0C, 0x00}},
};

const uint8_t* GlyphRows(char c) {
    for (const Glyph& g : kGlyphs) {
        if (g.c == c) return g.rows;
    }
    return nullptr;  // blank
}

class Canvas {
public:
    // Three bytes per pixel, all zero at first. The cast makes the whole product a size_t, so a
    // large picture does not overflow int.
    Canvas(int width, int height) : m_width(width), m_height(height), m_pixels(static_cast<size_t>(width) * height * 3) {}

    // Clips the box to the picture: the loops stop at the right and bottom edges, and pixels left
    // of or above it are skipped. Callers may therefore pass boxes that stick out.
    void Fill(int x0, int y0, int w, int h, uint8_t r, uint8_t g, uint8_t b) {
        for (int y = y0; y < y0 + h && y < m_height; ++y) {
            for (int x = x0; x < x0 + w && x < m_width; ++x) {
                if (x < 0 || y < 0) continue;
                // Rows follow each other without padding, as the encoder reads them. In a picture
                // 704 wide, pixel (2, 1) starts at byte (704 + 2) * 3 = 2118.
                uint8_t* p = &m_pixels[(static_cast<size_t>(y) * m_width + x) * 3];
                p[0] = r;
                p[1] = g;
                p[2] = b;
            }
        }
    }

    // Text in white on a dark box, glyphs scaled by `scale`.
    void Text(int x0, int y0, const std::string& text, int scale) {
        // Five glyph columns plus one empty column as the gap.
        const int advance = 6 * scale;
        // The box leaves a margin of one scaled dot around the text, hence 9 rows for 7 rows of
        // glyph. It must be drawn first, or it would cover the letters.
        Fill(x0 - scale, y0 - scale, static_cast<int>(text.size()) * advance + scale, 9 * scale, 16, 16, 16);
        for (size_t i = 0; i < text.size(); ++i) {
            const uint8_t* rows = GlyphRows(text[i]);
            // The position comes from i, so a character without a glyph, such as the space in the
            // label, still takes its full width.
            if (rows == nullptr) continue;
            for (int row = 0; row < 7; ++row) {
                for (int col = 0; col < 5; ++col) {
                    // Column 0 reads bit 4 and column 4 reads bit 0; a set bit becomes a square of
                    // scale by scale pixels.
                    if ((rows[row] >> (4 - col)) & 1) {
                        Fill(x0 + static_cast<int>(i) * advance + col * scale, y0 + row * scale, scale, scale, 255,
                             255, 255);
                    }
                }
            }
        }
    }

    const uint8_t* data() const { return m_pixels.data(); }

private:
    int m_width;
    int m_height;
    std::vector<uint8_t> m_pixels;
};

// The encoder hands over its output in pieces, so each call must add to the vector and not replace
// it.
void AppendBytes(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<uint8_t>*>(context);
    const auto* bytes = static_cast<const uint8_t*>(data);
    out->insert(out->end(), bytes, bytes + size);
}

}  // namespace

bool EncodeTestPicture(int channel, const std::string& timeText, int width, int height, int quality,
                       std::vector<uint8_t>* jpeg) {
    static const uint8_t kBars[7][3] = {{192, 192, 192}, {192, 192, 0}, {0, 192, 192}, {0, 192, 0},
                                        {192, 0, 192},   {192, 0, 0},   {0, 0, 192}};
    Canvas canvas(width, height);
    // Rounded up so that seven bars cover the full width: 704 gives 101, and 7 * 101 = 707. Fill
    // cuts off the 3 extra pixels.
    const int barWidth = (width + 6) / 7;
    for (int i = 0; i < 7; ++i) canvas.Fill(i * barWidth, 0, barWidth, height, kBars[i][0], kBars[i][1], kBars[i][2]);
    const int scale = width >= 1280 ? 6 : width >= 704 ? 4 : 2;
    char label[16];
    std::snprintf(label, sizeof(label), "CH %02d", channel);
    canvas.Text(4 * scale, 4 * scale, label, scale);
    canvas.Text(4 * scale, height - 12 * scale, timeText, scale);

    static const int kQuality[] = {20, 35, 50, 65, 80, 95};
    // Levels outside 1 to 6 are clamped: 0 gives 20 like level 1, and 9 gives 95 like level 6.
    const int q = kQuality[quality < 1 ? 0 : quality > 6 ? 5 : quality - 1];
    jpeg->clear();
    return stbi_write_jpg_to_func(&AppendBytes, jpeg, width, height, 3, canvas.data(), q) != 0 && !jpeg->empty();
}

}  // namespace sim
}  // namespace trsdk
