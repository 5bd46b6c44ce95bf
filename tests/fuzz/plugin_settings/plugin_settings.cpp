// The two settings files: the input is written to a file of a temporary
// directory and read both as the plugin settings file and as the driver
// settings file. Whatever they hold, the query wait time stays within 1 to
// 10000 ms.
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "frame/plugin_config.h"
#include "fuzz_support.h"

namespace {

std::string g_dir;

void RemoveDir() {
    if (g_dir.empty()) return;
    std::remove((g_dir + "/settings.xml").c_str());
    rmdir(g_dir.c_str());
}

const std::string& SettingsPath() {
    static const std::string path = [] {
        char pattern[] = "/tmp/vexio-fuzz-settings-XXXXXX";
        const char* dir = mkdtemp(pattern);
        fuzz::Require(dir != nullptr, "a temporary directory");
        g_dir = dir;
        std::atexit(RemoveDir);
        return g_dir + "/settings.xml";
    }();
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& path = SettingsPath();
    FILE* file = std::fopen(path.c_str(), "wb");
    fuzz::Require(file != nullptr, "the settings file can be written");
    if (size > 0) std::fwrite(data, 1, size, file);
    std::fclose(file);

    vexio::CTRPluginConfig* config = vexio::CTRPluginConfig::Instance();
    config->ResetForTest();
    config->LoadTRConfigFile(path);
    config->LoadDrvConfigItem(path);
    const int32_t wait = config->GetQueryWaitTime();
    fuzz::Require(wait >= 1 && wait <= 10000, "query wait time within 1 to 10000 ms");
    return 0;
}
