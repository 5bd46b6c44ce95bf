// Plugin settings: the plugin and driver settings files beside the module,
// the SDK's own log, and the Plugin_SetConfig runtime message.
#include "plugin_config.h"

#include <json/json.h>
#include <tinyxml2.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>

#include "error.h"
#include "log.h"
#include "platform.h"
#include "redact.h"
#include "trnetsdk.h"

namespace vexio {

namespace {

// The plugin file lies in the module directory itself. The driver file name is appended to a path
// two levels up, built in InitFrom.
constexpr const char* kPluginConfigFile = "vexio_plugin_config.xml";
constexpr const char* kDrvConfigFile = "drv_config_item.xml";
constexpr const char* kQueryWaitTimeKey = "query_waittime";
// Both limits are accepted values, and the error texts below repeat them as [1,10000], so a change
// here must be made there as well.
constexpr int32_t kMinQueryWaitTime = 1;
constexpr int32_t kMaxQueryWaitTime = 10000;

// The C library's integer conversion: leading blanks, an optional sign and
// the digits that follow; 0 when there are none. Out-of-range values stay
// at the nearest 32-bit limit instead of wrapping into a valid number.
int32_t ToInt(const char* text) {
    // A missing attribute, or an element without text, arrives as null and reads as 0.
    if (text == nullptr) return 0;
    const long long v = std::strtoll(text, nullptr, 10);
    // Without the clamp the cast would keep the low 32 bits: "4294967297" would turn into 1 and
    // pass as a wait time, whereas INT32_MAX is refused by InWaitTimeRange.
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(v);
}

// 1 and 10000 pass, 0 and 10001 do not. Since ToInt gives 0 for missing or non-numeric text, such
// input is refused here without a check of its own.
bool InWaitTimeRange(int32_t ms) { return ms >= kMinQueryWaitTime && ms <= kMaxQueryWaitTime; }

// "row" children of a conversion table.
void ReadRows(const tinyxml2::XMLElement* table, std::vector<CTRPluginConfig::ConvRow>& rows) {
    // Rows from an earlier load are dropped first, so reading the file again replaces a table
    // instead of appending to it.
    rows.clear();
    for (const tinyxml2::XMLElement* row = table->FirstChildElement("row"); row != nullptr;
         row = row->NextSiblingElement("row")) {
        // A row without src or dst is kept, with 0 in the missing place.
        rows.push_back(CTRPluginConfig::ConvRow{ToInt(row->Attribute("src")), ToInt(row->Attribute("dst"))});
    }
}

}  // namespace

// A module that is not found is only logged: dir is filled in either case and the result stays 0,
// which is why Init does not look at it.
int GetDllModulePath(const char* moduleFileName, std::string& dir) {
    bool found = false;
    dir = platform::ModuleDirectory(moduleFileName, &found);
    if (!found) {
        VX_LOGC(5, KOR_NO_MEMORY, "GetModuleHandle failed");
    }
    return 0;
}

int CTRPluginConfig::Init() {
    std::string dir;
    GetDllModulePath(platform::PluginModuleName(), dir);
    return InitFrom(dir);
}

// Runs the three steps in a fixed order: the plugin file must come before SetTRSdkLog, which reads
// the EnableSetTRSDKLog switch stored from it. Only a plugin file that cannot be loaded ends the
// start with -1; a failure of the other two steps is logged and 0 is still returned.
int CTRPluginConfig::InitFrom(const std::string& moduleDir) {
    m_strModuleDir = moduleDir;
    const char sep = platform::PathSeparator();

    const std::string pluginFile = m_strModuleDir + sep + kPluginConfigFile;
    if (LoadTRConfigFile(pluginFile) != 0) {
        VX_LOGC(5, KOR_INVALID_PARAM, "load keymap xml failed!");
        return -1;
    }

    std::string drvFile = m_strModuleDir;
    // Climbs two levels from the module directory: /a/b/c gives
    // /a/b/c/../../conf/drv_config_item.xml, which names /a/conf/drv_config_item.xml when no links
    // are involved.
    for (const char* part : {"..", "..", "conf", kDrvConfigFile}) {
        drvFile += sep;
        drvFile += part;
    }
    if (LoadDrvConfigItem(drvFile) != 0) {
        VX_LOGC(5, KOR_INVALID_PARAM,
                "load drv_config_item xml failed(MediaVexioPlugin don't need drv_config_item.xml)");
    }

    if (SetTRSdkLog() != 0) {
        VX_LOGC(5, KOR_GENERAL, "Set TRSDKLog failed!");
    }
    return 0;
}

// Returns -1 only when the file cannot be read or parsed. A missing config root, switch or table
// is no error and leaves the present value in place.
int CTRPluginConfig::LoadTRConfigFile(const std::string& path) {
    tinyxml2::XMLDocument doc;
    if (doc.LoadFile(path.c_str()) != tinyxml2::XML_SUCCESS) {
        VX_LOGC(5, KOR_INVALID_PARAM, "[path=%s]load keymap xml failed!", path.c_str());
        return -1;
    }
    const tinyxml2::XMLElement* config = doc.FirstChildElement("config");
    if (config == nullptr) return 0;

    // One forward pass: each switch is looked for after the last one found,
    // so the file lists them in this order.
    const tinyxml2::XMLElement* last = nullptr;
    // Captures last by reference, so each call searches from the element found most recently, or
    // from the first child of config while nothing has been found yet.
    auto after = [&](const char* name) {
        return last != nullptr ? last->NextSiblingElement(name) : config->FirstChildElement(name);
    };
    struct Switch {
        const char* name;
        std::atomic<int32_t>* field;
    };
    const Switch switches[] = {
        {"PlayBackHandleReuse", &PlayBackHandleReuse},
        {"PreviewHandleReuse", &PreviewHandleReuse},
        {"EnableSetTRSDKLog", &EnableSetTRSDKLog},
    };
    for (const Switch& s : switches) {
        const tinyxml2::XMLElement* found = after(s.name);
        // A missing switch leaves last where it was, so the next name is searched from the same
        // place. If PreviewHandleReuse stands before PlayBackHandleReuse, the playback switch is
        // found first, the preview switch is then not seen and keeps its value.
        if (found == nullptr) continue;
        // An element that is present but empty has no text and stores 0, which for
        // EnableSetTRSDKLog turns the SDK log off; leaving the element out keeps the default of 1.
        s.field->store(ToInt(found->GetText()), std::memory_order_relaxed);
        last = found;
    }

    // The conversion tables: after the last element found, else anywhere.
    struct Table {
        const char* name;
        std::vector<ConvRow>* rows;
    };
    const Table tables[] = {
        {"Resolutions", &m_resolutions},
        {"FrameRates", &m_frameRates},
        {"BitRates", &m_bitRates},
    };
    for (const Table& t : tables) {
        const tinyxml2::XMLElement* found = after(t.name);
        // Unlike the switches, a table may stand out of order: when none follows last, the search
        // starts again from the first child of config.
        if (found == nullptr) found = config->FirstChildElement(t.name);
        if (found == nullptr) continue;
        ReadRows(found, *t.rows);
        last = found;
    }
    return 0;
}

// Takes the wait time from the first item whose key is query_waittime; later items with that key
// are not looked at. No config root or no such item returns 0 and keeps the current value.
uint32_t CTRPluginConfig::LoadDrvConfigItem(const std::string& path) {
    tinyxml2::XMLDocument doc;
    if (doc.LoadFile(path.c_str()) != tinyxml2::XML_SUCCESS) {
        // This line shows the code with bit 31 set.
        VX_LOGB(5, "[0x%08x] - [path=%s]load drv_config_item xml failed!", KOR_INVALID_PARAM, path.c_str());
        return KOR_INVALID_PARAM;
    }
    const tinyxml2::XMLElement* config = doc.FirstChildElement("config");
    if (config == nullptr) return 0;

    const tinyxml2::XMLElement* item = config->FirstChildElement("item");
    for (; item != nullptr; item = item->NextSiblingElement("item")) {
        const char* key = item->Attribute("key");
        if (key != nullptr && std::strcmp(key, kQueryWaitTimeKey) == 0) break;
    }
    if (item == nullptr) return 0;

    // An item without a value attribute reads as 0 and is therefore refused as out of range, not
    // skipped.
    const int32_t waitTime = ToInt(item->Attribute("value"));
    if (!InWaitTimeRange(waitTime)) {
        VX_LOGC(5, KOR_INVALID_PARAM, "[newQueryWaittime=%d]The range of values is [1,10000](unit:ms)", waitTime);
        return KOR_INVALID_PARAM;
    }
    SetQueryWaitTime(waitTime);
    return 0;
}

int CTRPluginConfig::SetTRSdkLog() {
    // Any value other than 0 counts as switched on.
    if (EnableSetTRSDKLog.load(std::memory_order_relaxed) == 0) return 0;
    TR_LOG_SET logSet;
    std::memset(&logSet, 0, sizeof(logSet));
    // The size goes in after the memset, which would otherwise wipe it.
    logSet.dwSize = sizeof(TR_LOG_SET);
    if (TR_LogOpen(&logSet) != 1) {
        // The error is captured before anything is logged, so that the log line reports the
        // failure of TR_LogOpen itself.
        const SdkFailure failure = CaptureSdkFailure(false);
        VX_LOGC(4, failure.code, "[trnetsdk.errorcode=%d]VexioPlugin TR_LogOpen Fail", failure.sdkErr);
        return -1;
    }
    VX_LOG(3, "VexioPlugin TR_LogOpen succ!");
    m_bSdkLogOpened.store(1);
    return 0;
}

// Repeats by hand the defaults given in the class definition, so a changed default has to be
// changed in both places. The SDK is not called; only the opened flag goes back to 0.
void CTRPluginConfig::ResetForTest() {
    PlayBackHandleReuse = 1;
    PreviewHandleReuse = 1;
    EnableSetTRSDKLog = 1;
    SetQueryWaitTime(1000);
    m_strModuleDir.clear();
    m_bSdkLogOpened = 0;
    m_resolutions.clear();
    m_frameRates.clear();
    m_bitRates.clear();
}

uint32_t SetConfigProcess(const char* command, const char* message) {
    if (command == nullptr || message == nullptr) return KOR_INVALID_PARAM;
    struct Command {
        const char* name;
        uint32_t (*handler)(const std::string& message);
    };
    static const Command kCommands[] = {
        {"ConfigChangeNotify", &PluginConfigProcess::ConfigChangeProcess},
    };
    for (const Command& c : kCommands) {
        if (std::strcmp(command, c.name) != 0) continue;
        // The host's texts are logged redacted: they may carry a URL.
        VX_LOG(2, "[head=%s,msg=%s]set plugin config, find process", RedactUrl(command).c_str(),
               RedactUrl(message).c_str());
        return c.handler(message);
    }
    VX_LOGC(4, KOR_NOT_SUPPORTED, "[cmd=%s]Not support!", RedactUrl(command).c_str());
    return KOR_NOT_SUPPORTED;
}

namespace PluginConfigProcess {

uint32_t ConfigChangeProcess(const std::string& message) {
    Json::Value root;
    bool parsed = false;
    try {
        Json::CharReaderBuilder builder;
        const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
        std::string errors;
        parsed = reader->parse(message.data(), message.data() + message.size(), &root, &errors);
    } catch (const std::exception&) {
        parsed = false;  // e.g. nesting deeper than the reader allows
    }
    if (!parsed) {
        VX_LOGC(5, KOR_INVALID_PARAM, "[msg=%s]json parse fail", RedactUrl(message).c_str());
        return KOR_INVALID_PARAM;
    }
    if (!root.isObject() && !root.isNull()) {
        VX_LOGC(5, KOR_INVALID_PARAM, "[msg=%s]message is not a JSON object", RedactUrl(message).c_str());
        return KOR_INVALID_PARAM;
    }
    if (!root.isMember("drvConfig")) return 0;
    const Json::Value& items = root["drvConfig"];
    if (!items.isArray()) {
        VX_LOGC(5, KOR_INVALID_PARAM, "[msg=%s]drvConfig is not an array", RedactUrl(message).c_str());
        return KOR_INVALID_PARAM;
    }
    CTRPluginConfig* config = CTRPluginConfig::Instance();
    for (Json::ArrayIndex i = 0; i < items.size(); ++i) {
        const Json::Value& item = items[i];
        if (!item.isObject() || !item["key"].isString()) {
            VX_LOGC(5, KOR_INVALID_PARAM, "[index=%u]drvConfig element needs a string key", i);
            return KOR_INVALID_PARAM;
        }
        if (item["key"].asString() != kQueryWaitTimeKey || !item.isMember("value")) continue;
        if (!item["value"].isString()) {
            VX_LOGC(5, KOR_INVALID_PARAM, "[index=%u]query_waittime value must be a string", i);
            return KOR_INVALID_PARAM;
        }
        const int32_t waitTime = ToInt(item["value"].asCString());
        VX_LOG(2, "[newQueryWaittime=%d]", waitTime);
        if (!InWaitTimeRange(waitTime)) {
            VX_LOGC(5, KOR_INVALID_PARAM, "[newQueryWaittime=%d]The range of values is [1,10000](unit:ms)",
                    waitTime);
            return KOR_INVALID_PARAM;
        }
        config->SetQueryWaitTime(waitTime);
    }
    return 0;
}

}  // namespace PluginConfigProcess

}  // namespace vexio
