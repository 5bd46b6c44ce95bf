// Plugin_SetConfig: the command text up to the first line break, the JSON
// message after it (an input without a line break is a message of
// "ConfigChangeNotify"). Whatever arrives, the query wait time stays within
// 1 to 10000 ms.
#include <string>

#include "frame/plugin_config.h"
#include "fuzz_support.h"
#include "vexio/vexio_plugin.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const size_t lineBreak = text.find('\n');
    const std::string command = lineBreak == std::string::npos ? "ConfigChangeNotify" : text.substr(0, lineBreak);
    const std::string message = lineBreak == std::string::npos ? text : text.substr(lineBreak + 1);

    vexio::CTRPluginConfig* config = vexio::CTRPluginConfig::Instance();
    config->ResetForTest();
    Plugin_SetConfig(command.c_str(), message.c_str());
    const int32_t wait = config->GetQueryWaitTime();
    fuzz::Require(wait >= 1 && wait <= 10000, "query wait time within 1 to 10000 ms");
    return 0;
}
