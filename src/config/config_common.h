// What every configuration handler shares: the query wait time, reading and
// writing one SDK structure with the failed-call pattern, zeroed working
// blocks, code-page conversion of texts, and record mappings as tables of
// fields read by one piece of code.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <type_traits>

#include "frame/log.h"
#include "frame/sdk_block.h"
#include "frame/text_copy.h"

namespace vexio {
namespace config {

// ---- waits ----
// The configured query wait time, logged at level 3 as
// "[nQueryCfgWaittime=%d]" on behalf of the calling handler.
int32_t QueryWaitTimeAt(const LogSite& site);
#define VX_QUERY_WAIT_TIME() ::vexio::config::QueryWaitTimeAt(VX_SITE)

// Writes wait this long unless a handler says otherwise.
constexpr int32_t kWriteWaitMs = 500;

// ---- one SDK structure ----
// TR_GetDevConfig / TR_SetDevConfig of a whole structure. 0, or after a
// failed call: the SDK error read, converted and recorded as the last error,
// the level-5 line "[trnetsdk.errorcode=%d]VexioPlugin: <failText>" written
// on behalf of the calling handler, and the converted code returned.
uint32_t GetDevConfigAt(const LogSite& site, int64_t login, uint32_t command, int32_t channel, void* block,
                        uint32_t size, int32_t waitMs, const char* failText);
uint32_t SetDevConfigAt(const LogSite& site, int64_t login, uint32_t command, int32_t channel, void* block,
                        uint32_t size, int32_t waitMs, const char* failText);
// As GetDevConfigAt, for a read that counts only when the call returns
// exactly 1 and reports exactly `size` bytes. A call that succeeds with
// another result or length: the level-5 line "VexioPlugin: <failText>" with
// the length, last error and result 0x8190005C.
uint32_t GetDevConfigExactAt(const LogSite& site, int64_t login, uint32_t command, int32_t channel, void* block,
                             uint32_t size, int32_t waitMs, const char* failText);
#define VX_GET_DEV_CONFIG_EXACT(login, command, channel, block, waitMs, failText)                                   \
    ::vexio::config::GetDevConfigExactAt(VX_SITE, (login), (command), (channel), (block), sizeof(*(block)), (waitMs), \
                                         (failText))
#define VX_GET_DEV_CONFIG(login, command, channel, block, waitMs, failText) \
    ::vexio::config::GetDevConfigAt(VX_SITE, (login), (command), (channel), (block), sizeof(*(block)), (waitMs), (failText))
#define VX_SET_DEV_CONFIG(login, command, channel, block, waitMs, failText) \
    ::vexio::config::SetDevConfigAt(VX_SITE, (login), (command), (channel), (block), sizeof(*(block)), (waitMs), (failText))

// A zeroed SDK structure (with its size words set, see frame/sdk_block.h)
// or host record on the heap (the large ones do not belong on a host
// thread's stack); null when memory could not be had.
template <typename T>
std::unique_ptr<T> NewZeroed() {
    static_assert(std::is_trivial<T>::value, "plain structures only");
    std::unique_ptr<T> block(new (std::nothrow) T());
    if (block) SetSizeWords(*block);
    return block;
}
inline std::unique_ptr<char[]> NewText(size_t size) { return std::unique_ptr<char[]>(new (std::nothrow) char[size]()); }

// The 32768-byte text buffer of the structured calls.
constexpr uint32_t kConfigTextSize = 32768;

// The out-of-memory answer: level-5 line with 0x81900016 on behalf of the
// handler (text "VexioPlugin: New memory Fail." unless given); returns
// 0x81900016.
uint32_t OutOfMemoryAt(const LogSite& site, const char* text = nullptr);
#define VX_OUT_OF_MEMORY(...) ::vexio::config::OutOfMemoryAt(VX_SITE, ##__VA_ARGS__)

// ---- arguments ----
// The channel behind a read command's extra pointer (unsigned 32-bit,
// counted from 1) as the SDK counts it. A null pointer, and a number that
// names no channel (0, or 0x80000000 and above), are refused before any
// device traffic: last error and result 0x81900017, a level-5 line on
// behalf of the handler.
uint32_t ExtraChannelAt(const LogSite& site, const void* extra, int32_t* sdkChannel);
#define VX_EXTRA_CHANNEL(extra, sdkChannel) ::vexio::config::ExtraChannelAt(VX_SITE, (extra), (sdkChannel))

// A null record, text or structure the host passed: last error 4012 and
// 0x81900017, a level-5 line "VexioPlugin: <what> is NULL" on behalf of the
// handler; no device traffic.
uint32_t NullArgumentAt(const LogSite& site, const char* what);
#define VX_NULL_ARGUMENT(what) ::vexio::config::NullArgumentAt(VX_SITE, (what))

// ---- texts ----
// The text of a fixed field: up to its first NUL, never past its width.
inline std::string FieldText(const char* field, size_t width) { return std::string(field, strnlen(field, width)); }

// Code-page conversion of a device text to UTF-8 and back; a text that
// cannot be converted comes out empty.
std::string SystemToUtf8(const std::string& text);
std::string Utf8ToSystem(const std::string& text);

// Copy at most `bound` bytes of text into a field of `width` bytes, never
// splitting a character of the text's code page (frame/text_copy.h); the
// rest of the field is cleared, so a text shorter than the field is
// terminated.
using TextCode = ::vexio::TextCode;
void CopyText(const std::string& text, char* field, size_t width, size_t bound, TextCode code);

// ---- record mappings ----
// A record field and the SDK structure field it maps to, with its
// conversion; a table of them is read by MapToHost / MapToSdk. Offsets and
// widths come from the two packed structures by member name (VX_MAP_*).
enum class Access : uint8_t {
    Both,      // read fills it, write takes it
    ReadOnly,  // read fills it, write ignores it
    WriteOnly, // write takes it, read leaves it
};

struct FieldRule {
    enum class Kind : uint8_t { Number, Text, Constant };
    Kind kind;
    Access access;
    uint32_t hostOffset;
    uint16_t hostWidth;
    bool hostSigned;
    uint32_t sdkOffset;
    uint16_t sdkWidth;
    bool sdkSigned;
    // Number: the device value into the record's value and back; null keeps
    // it as it is (the low bytes of the destination's width).
    int64_t (*toHost)(int64_t sdkValue);
    int64_t (*toSdk)(int64_t hostValue);
    // Text: bytes copied at most into the record / into the structure, and
    // whether the text changes code page (device side system code page,
    // record side UTF-8). A text that keeps its code page is copied as the
    // side it comes from writes it: the device's in the system code page,
    // the host's in UTF-8.
    uint16_t readBound;
    uint16_t writeBound;
    bool convert;
    // Constant: the value the read stores.
    int64_t constant;
};

// Fill the record's fields from the structure (rules of access Both and
// ReadOnly), and the structure's from the record (Both and WriteOnly).
// Fields that the rules do not name stay as they are.
template <size_t N>
void MapToHost(const FieldRule (&rules)[N], const void* sdk, void* host);
template <size_t N>
void MapToSdk(const FieldRule (&rules)[N], const void* host, void* sdk);
void MapToHost(const FieldRule* rules, size_t count, const void* sdk, void* host);
void MapToSdk(const FieldRule* rules, size_t count, const void* host, void* sdk);

template <size_t N>
void MapToHost(const FieldRule (&rules)[N], const void* sdk, void* host) {
    MapToHost(rules, N, sdk, host);
}
template <size_t N>
void MapToSdk(const FieldRule (&rules)[N], const void* host, void* sdk) {
    MapToSdk(rules, N, host, sdk);
}

#define VX_MEMBER_SIZE(T, member) static_cast<uint16_t>(sizeof(static_cast<T*>(nullptr)->member))
#define VX_MEMBER_SIGNED(T, member) \
    std::is_signed<std::remove_all_extents<decltype(static_cast<T*>(nullptr)->member)>::type>::value

// A number field: VX_MAP_NUMBER(Both, VexioImageParam, wHue, TR_DEV_CHANNEL_CFG, byHue, ToHost, ToSdk).
#define VX_MAP_NUMBER(access, HostT, hostMember, SdkT, sdkMember, toHost, toSdk)                                  \
    ::vexio::config::FieldRule {                                                                                  \
        ::vexio::config::FieldRule::Kind::Number, ::vexio::config::Access::access,                                \
            static_cast<uint32_t>(offsetof(HostT, hostMember)), VX_MEMBER_SIZE(HostT, hostMember),                \
            VX_MEMBER_SIGNED(HostT, hostMember), static_cast<uint32_t>(offsetof(SdkT, sdkMember)),                \
            VX_MEMBER_SIZE(SdkT, sdkMember), VX_MEMBER_SIGNED(SdkT, sdkMember), (toHost), (toSdk), 0, 0, false, 0 \
    }
// A text field copied with bounds, converted between code pages or not.
#define VX_MAP_TEXT(access, HostT, hostMember, SdkT, sdkMember, readBound, writeBound, convert)                    \
    ::vexio::config::FieldRule {                                                                                  \
        ::vexio::config::FieldRule::Kind::Text, ::vexio::config::Access::access,                                  \
            static_cast<uint32_t>(offsetof(HostT, hostMember)), VX_MEMBER_SIZE(HostT, hostMember), false,         \
            static_cast<uint32_t>(offsetof(SdkT, sdkMember)), VX_MEMBER_SIZE(SdkT, sdkMember), false, nullptr,    \
            nullptr, (readBound), (writeBound), (convert), 0                                                      \
    }
// A record field that the read sets to a constant.
#define VX_MAP_CONSTANT(HostT, hostMember, value)                                                              \
    ::vexio::config::FieldRule {                                                                              \
        ::vexio::config::FieldRule::Kind::Constant, ::vexio::config::Access::ReadOnly,                        \
            static_cast<uint32_t>(offsetof(HostT, hostMember)), VX_MEMBER_SIZE(HostT, hostMember),            \
            VX_MEMBER_SIGNED(HostT, hostMember), 0, 0, false, nullptr, nullptr, 0, 0, false, (value)          \
    }

}  // namespace config
}  // namespace vexio
