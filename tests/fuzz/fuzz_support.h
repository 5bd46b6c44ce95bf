// Small pieces shared by the fuzz targets: the input as text and as a
// buffer of exactly its own length, so that AddressSanitizer sees a read
// one byte past the end.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace fuzz {

// A copy of [data, data + size) in a heap block of exactly that size.
class ExactBuffer {
public:
    ExactBuffer(const uint8_t* data, size_t size) : m_size(size), m_bytes(new uint8_t[size > 0 ? size : 1]) {
        if (size > 0) std::memcpy(m_bytes.get(), data, size);
    }
    uint8_t* data() { return m_bytes.get(); }
    size_t size() const { return m_size; }

private:
    size_t m_size;
    std::unique_ptr<uint8_t[]> m_bytes;
};

// Reads fixed-width fields off the front of the input; missing bytes read 0.
class Reader {
public:
    Reader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}

    uint8_t Byte() {
        if (m_pos >= m_size) return 0;
        return m_data[m_pos++];
    }
    uint32_t U32() {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(Byte()) << (8 * i);
        return v;
    }
    const uint8_t* rest() const { return m_data + (m_pos < m_size ? m_pos : m_size); }
    size_t restSize() const { return m_pos < m_size ? m_size - m_pos : 0; }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_pos = 0;
};

// A property the code under test must keep; a violation is a finding.
inline void Require(bool holds, const char* what) {
    if (holds) return;
    std::fprintf(stderr, "fuzz property violated: %s\n", what);
    std::abort();
}

}  // namespace fuzz
