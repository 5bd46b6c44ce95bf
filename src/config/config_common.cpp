#include "config/config_common.h"

#include <algorithm>
#include <vector>

#include "frame/channel.h"
#include "frame/codepage.h"
#include "frame/error.h"
#include "frame/plugin_config.h"
#include "trnetsdk.h"

namespace vexio {
namespace config {
namespace {

// The failed-call pattern, written on behalf of the handler at `site`.
uint32_t FailedCall(const LogSite& site, const char* failText) {
    // Captured once, before logging, so that the log line and the returned code describe the same
    // failure.
    const SdkFailure failure = CaptureSdkFailure();
    LogWrite(5, LogForm::Code, site, failure.code, nullptr, nullptr, "[trnetsdk.errorcode=%d]VexioPlugin: %s",
             failure.sdkErr, failText);
    return failure.code;
}

// Builds the value byte by byte, lowest first, so a field of a packed structure needs no
// alignment. At most eight bytes count, and a width of 0 gives 0.
int64_t ReadNumber(const uint8_t* at, uint16_t width, bool isSigned) {
    uint64_t bits = 0;
    for (uint16_t i = 0; i < width && i < 8; ++i) bits |= static_cast<uint64_t>(at[i]) << (8 * i);
    // Moves the field's top bit up to bit 63 and shifts back to spread the sign: the bytes FE FF
    // at width 2 give -2 when signed and 65534 when not. Widths 0 and 8 stay out; the first would
    // shift by 64, which is undefined, and the second already fills the value.
    if (isSigned && width > 0 && width < 8) {
        const int shift = 64 - 8 * width;
        return static_cast<int64_t>(bits << shift) >> shift;
    }
    return static_cast<int64_t>(bits);
}

// The low bytes of value, little-endian.
void WriteNumber(uint8_t* at, uint16_t width, int64_t value) {
    // Higher bytes are dropped without a check: 300 written to a one-byte field becomes 44.
    const uint64_t bits = static_cast<uint64_t>(value);
    for (uint16_t i = 0; i < width && i < 8; ++i) at[i] = static_cast<uint8_t>(bits >> (8 * i));
}

// Both directions are named from the host's view, and testing for the opposite access lets Both
// pass in each.
bool Reads(Access access) { return access != Access::WriteOnly; }
bool Writes(Access access) { return access != Access::ReadOnly; }

}  // namespace

int32_t QueryWaitTimeAt(const LogSite& site) {
    const int32_t waitMs = CTRPluginConfig::Instance()->GetQueryWaitTime();
    LogWrite(3, LogForm::Plain, site, 0, nullptr, nullptr, "[nQueryCfgWaittime=%d]", waitMs);
    return waitMs;
}

uint32_t GetDevConfigAt(const LogSite& site, int64_t login, uint32_t command, int32_t channel, void* block,
                        uint32_t size, int32_t waitMs, const char* failText) {
    unsigned int returned = 0;
    // The SDK reports success as nonzero, the reverse of the result returned here.
    if (TR_GetDevConfig(login, command, channel, block, size, &returned, waitMs) != 0) return 0;
    return FailedCall(site, failText);
}

uint32_t GetDevConfigExactAt(const LogSite& site, int64_t login, uint32_t command, int32_t channel, void* block,
                             uint32_t size, int32_t waitMs, const char* failText) {
    unsigned int returned = 0;
    const int answer = TR_GetDevConfig(login, command, channel, block, size, &returned, waitMs);
    if (answer == 0) return FailedCall(site, failText);
    if (answer == 1 && returned == size) return 0;
    // The call succeeded, so the SDK has no error of its own to report.
    SetLastError(KOR_GENERAL, "unexpected returned length");
    LogWrite(5, LogForm::Code, site, KOR_GENERAL, nullptr, nullptr,
             "[result=%d,returned=%u,expected=%u]VexioPlugin: %s", answer, returned, size, failText);
    return KOR_GENERAL;
}

uint32_t SetDevConfigAt(const LogSite& site, int64_t login, uint32_t command, int32_t channel, void* block,
                        uint32_t size, int32_t waitMs, const char* failText) {
    if (TR_SetDevConfig(login, command, channel, block, size, waitMs) != 0) return 0;
    return FailedCall(site, failText);
}

uint32_t OutOfMemoryAt(const LogSite& site, const char* text) {
    // Sets no last error itself, unlike the argument refusals below.
    LogWrite(5, LogForm::Code, site, KOR_NO_MEMORY, nullptr, nullptr, "%s",
             text != nullptr ? text : "VexioPlugin: New memory Fail.");
    return KOR_NO_MEMORY;
}

uint32_t ExtraChannelAt(const LogSite& site, const void* extra, int32_t* sdkChannel) {
    if (extra == nullptr) {
        SetLastError(KOR_INVALID_PARAM);
        LogWrite(5, LogForm::Code, site, KOR_INVALID_PARAM, nullptr, nullptr, "VexioPlugin: channel pointer is NULL");
        return KOR_INVALID_PARAM;
    }
    uint32_t channel = 0;
    std::memcpy(&channel, extra, sizeof(channel));
    if (!SdkChannelOf(channel, sdkChannel)) return RefuseChannelAt(site, channel);
    return 0;
}

uint32_t NullArgumentAt(const LogSite& site, const char* what) {
    SetLastError(LASTERR_NULL_ARGUMENT);
    LogWrite(5, LogForm::Code, site, KOR_INVALID_PARAM, nullptr, nullptr, "VexioPlugin: %s is NULL", what);
    return KOR_INVALID_PARAM;
}

std::string SystemToUtf8(const std::string& text) {
    if (text.empty()) return text;
    // The UTF-8 form needs at most four bytes per source byte.
    std::vector<char> out(text.size() * 4 + 1);
    // The buffer starts zeroed and has one byte to spare, so the result stays terminated when
    // every source byte grows to four. The return below takes the text up to its first NUL.
    if (AnsiToUtf8(text.c_str(), static_cast<int32_t>(text.size()), out.data(),
                   static_cast<uint32_t>(out.size())) < 0) {
        return std::string();
    }
    return out.data();
}

std::string Utf8ToSystem(const std::string& text) {
    if (text.empty()) return text;
    std::vector<char> out(text.size() * 4 + 1);
    if (Utf8ToAnsi(text.c_str(), static_cast<int32_t>(text.size()), out.data(),
                   static_cast<uint32_t>(out.size())) < 0) {
        return std::string();
    }
    return out.data();
}

void CopyText(const std::string& text, char* field, size_t width, size_t bound, TextCode code) {
    CopyBoundedText(text, field, width, bound, code);
}

void MapToHost(const FieldRule* rules, size_t count, const void* sdk, void* host) {
    const uint8_t* from = static_cast<const uint8_t*>(sdk);
    uint8_t* to = static_cast<uint8_t*>(host);
    for (size_t i = 0; i < count; ++i) {
        const FieldRule& rule = rules[i];
        if (!Reads(rule.access)) continue;
        switch (rule.kind) {
            case FieldRule::Kind::Number: {
                int64_t value = ReadNumber(from + rule.sdkOffset, rule.sdkWidth, rule.sdkSigned);
                if (rule.toHost != nullptr) value = rule.toHost(value);
                WriteNumber(to + rule.hostOffset, rule.hostWidth, value);
                break;
            }
            case FieldRule::Kind::Text: {
                std::string text = FieldText(reinterpret_cast<const char*>(from + rule.sdkOffset), rule.sdkWidth);
                if (rule.convert) text = SystemToUtf8(text);
                CopyText(text, reinterpret_cast<char*>(to + rule.hostOffset), rule.hostWidth, rule.readBound,
                         rule.convert ? TextCode::Utf8 : TextCode::System);
                break;
            }
            case FieldRule::Kind::Constant:
                WriteNumber(to + rule.hostOffset, rule.hostWidth, rule.constant);
                break;
        }
    }
}

void MapToSdk(const FieldRule* rules, size_t count, const void* host, void* sdk) {
    const uint8_t* from = static_cast<const uint8_t*>(host);
    uint8_t* to = static_cast<uint8_t*>(sdk);
    for (size_t i = 0; i < count; ++i) {
        const FieldRule& rule = rules[i];
        if (!Writes(rule.access) || rule.kind == FieldRule::Kind::Constant) continue;
        if (rule.kind == FieldRule::Kind::Number) {
            int64_t value = ReadNumber(from + rule.hostOffset, rule.hostWidth, rule.hostSigned);
            if (rule.toSdk != nullptr) value = rule.toSdk(value);
            WriteNumber(to + rule.sdkOffset, rule.sdkWidth, value);
        } else {
            std::string text = FieldText(reinterpret_cast<const char*>(from + rule.hostOffset), rule.hostWidth);
            if (rule.convert) text = Utf8ToSystem(text);
            CopyText(text, reinterpret_cast<char*>(to + rule.sdkOffset), rule.sdkWidth, rule.writeBound,
                     rule.convert ? TextCode::System : TextCode::Utf8);
        }
    }
}

}  // namespace config
}  // namespace vexio
