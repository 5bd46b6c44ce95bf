// Structured configuration: named JSON documents that newer devices keep,
// moved by the network SDK and converted to and from the SDK's structure of
// each name by the configuration SDK; and whether a device takes them.
#include <cstring>
#include <vector>

#include "config/secret_text.h"
#include "frame/device_object.h"
#include "frame/error.h"
#include "frame/log.h"
#include "trnetsdk.h"

namespace {

constexpr int32_t kStructuredWaitMs = 3000;
constexpr int32_t kAbilityWaitMs = 1000;
constexpr int kAbilityBytes = 2048;

}  // namespace

int CToriaDeviceObjectImplement::GetNewDevConfig(const char* name, int32_t channel, void* structure, uint32_t size,
                                                 char* text) {
    int error2 = 0;
    unsigned int length = 0;
    if (TR_GetNewDevConfig(m_hLoginHandle.load(), name, channel, text, vexio::config::kConfigTextSize, &error2,
                           kStructuredWaitMs, nullptr) == 0) {
        VX_LOG_SDK_FAILURE(
            "[DevIP=%s,chan=%d,trnetsdk.errorcode=%d,trnetsdk.errorcode2=%d]VexioPlugin: Call TR_GetNewDevConfig(CMD:%s) "
            "Fail",
            DevAddr().c_str(), channel, VX_SDKERR, error2, name);
        return 0;
    }
    if (TR_ParseData(name, text, structure, size, &length) == 0) {
        uint32_t code = 0;
        VX_SDK_FAILURE(code, "[DevIP=%s,chan=%d,trnetsdk.errorcode=%d]VexioPlugin: Call TR_ParseData(CMD:%s) fail",
                       DevAddr().c_str(), channel, VX_SDKERR, name);
        // Logged whole, but never a secret the document holds.
        VX_LOGC(5, code, "[szOutBuffer=%s]VexioPlugin:GetNewDevConfig fail",
                vexio::config::LoggedDocument(vexio::config::FieldText(text, vexio::config::kConfigTextSize)).c_str());
        return 0;
    }
    return 1;
}

int CToriaDeviceObjectImplement::SetNewDevConfig(const char* name, int32_t channel, const void* structure,
                                                 uint32_t size, char* text) {
    int error2 = 0;
    int restart = 0;
    // The structure is turned into text before the device is contacted, so a failure here returns
    // with nothing sent. The caller's buffer is overwritten with the packed document and needs the
    // same kConfigTextSize bytes as in GetNewDevConfig.
    if (TR_PacketData(name, structure, size, text, vexio::config::kConfigTextSize) == 0) {
        VX_LOG_SDK_FAILURE("[DevIP=%s,chan=%d,trnetsdk.errorcode=%d]VexioPlugin: Call TR_PacketData(CMD:%s) Fail",
                           DevAddr().c_str(), channel, VX_SDKERR, name);
        return 0;
    }
    if (TR_SetNewDevConfig(m_hLoginHandle.load(), name, channel, text, vexio::config::kConfigTextSize, &error2,
                           &restart, kStructuredWaitMs) == 0) {
        VX_LOG_SDK_FAILURE(
            "[DevIP=%s,chan=%d,trnetsdk.errorcode=%d,trnetsdk.errorcode2=%d]VexioPlugin: Call TR_SetNewDevConfig(CMD:%s) "
            "Fail",
            DevAddr().c_str(), channel, VX_SDKERR, error2, name);
        return 0;
    }
    return 1;
}

int32_t CToriaDeviceObjectImplement::IsSupportJsonConfig() {
    // -1 means not yet known. Once an answer of 0 or 1 is stored, later calls return it without
    // asking the device.
    const int32_t known = b3ProDev.load();
    if (known != -1) return known;
    std::vector<char> answer(kAbilityBytes, 0);
    int returned = 0;
    // Only a complete answer counts. A shorter one could leave the wanted word at the zero the
    // buffer started with, and that would be stored for good as "not supported".
    if (TR_QuerySystemInfo(m_hLoginHandle.load(), TR_SYSINFO_ABILITY, answer.data(), kAbilityBytes, &returned,
                           kAbilityWaitMs) == 1 &&
        returned == kAbilityBytes) {
        uint32_t word = 0;
        // The answer is an array of 32-bit words and the constant is a word index, hence the
        // multiplication by four. Copying the bytes out avoids reading a char buffer through a
        // uint32_t pointer.
        std::memcpy(&word, answer.data() + TR_ABILITY_JSON_CONFIG * sizeof(uint32_t), sizeof(word));
        const int32_t settled = word != 0 ? 1 : 0;
        b3ProDev.store(settled);
        VX_LOG(1, "%s", settled == 1 ? "b3ProDev is KVA_TRUE" : "b3ProDev is KVA_FALSE");
        return settled;
    }
    // Not settled: the next call asks again. The conversion is for the log
    // line only; the last error stays as it was.
    uint32_t sdkError = TR_GetLastError();
    const uint32_t code = vexio::SdkError2KorError(&sdkError);
    VX_LOGC(5, code, "[trnetsdk.errorcode=%d]VexioPluginEx: Call TR_QuerySystemInfo Fail!",
            static_cast<int32_t>(sdkError));
    // The caller sees "not supported" for this call only, because b3ProDev keeps its -1. Two calls
    // in a row can therefore answer 0 and then 1.
    return 0;
}
