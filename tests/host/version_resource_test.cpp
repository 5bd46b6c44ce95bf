// The VERSIONINFO resource of the Windows binaries, read back as Windows
// reads it: the project's one version, the product name, a description.
#ifdef _WIN32

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "host/module.h"

namespace {

struct VersionInfo {
    bool present = false;
    VS_FIXEDFILEINFO fixed{};
    std::vector<char> block;

    std::string Text(const char* name) const {
        void* value = nullptr;
        UINT length = 0;
        const std::string path = std::string("\\StringFileInfo\\040904B0\\") + name;
        std::vector<char> copy = block;  // VerQueryValue takes a non-const block
        if (!::VerQueryValueA(copy.data(), path.c_str(), &value, &length) || value == nullptr) return "<none>";
        return std::string(static_cast<const char*>(value));
    }
};

VersionInfo Read(const std::string& path) {
    VersionInfo info;
    DWORD ignored = 0;
    const DWORD size = ::GetFileVersionInfoSizeA(path.c_str(), &ignored);
    if (size == 0) return info;
    info.block.resize(size);
    if (!::GetFileVersionInfoA(path.c_str(), 0, size, info.block.data())) return info;
    void* fixed = nullptr;
    UINT length = 0;
    if (!::VerQueryValueA(info.block.data(), "\\", &fixed, &length) || length < sizeof(VS_FIXEDFILEINFO)) return info;
    info.fixed = *static_cast<const VS_FIXEDFILEINFO*>(fixed);
    info.present = true;
    return info;
}

std::string BinaryDir() {
    std::string dir = hosttest::Module::Path();
    const auto cut = dir.find_last_of("/\\");
    return cut == std::string::npos ? std::string(".") : dir.substr(0, cut);
}

TEST(VersionResource, EveryBinaryCarriesTheProjectVersion) {
    unsigned major = 0, minor = 0, patch = 0, tweak = 0;
    ASSERT_EQ(std::sscanf(VEXIO_VERSION, "%u.%u.%u.%u", &major, &minor, &patch, &tweak), 4) << VEXIO_VERSION;
    struct Binary {
        const char* file;
        const char* description;
        DWORD type;
    };
    const Binary binaries[] = {
        {"vexio_plugin.dll", "Toria device-access plugin", VFT_DLL},
#ifndef VEXIO_DELIVERED_SDK
        {"trnetsdk.dll", "Toria network SDK (stand-in)", VFT_DLL},
#endif
        {"vexio-probe.exe", "vexio-probe, a host program for vexio_plugin", VFT_APP},
    };
    for (const Binary& b : binaries) {
        SCOPED_TRACE(b.file);
        const VersionInfo info = Read(BinaryDir() + "\\" + b.file);
        ASSERT_TRUE(info.present) << "no VERSIONINFO";
        EXPECT_EQ(info.fixed.dwFileVersionMS, (major << 16) | minor);
        EXPECT_EQ(info.fixed.dwFileVersionLS, (patch << 16) | tweak);
        EXPECT_EQ(info.fixed.dwProductVersionMS, info.fixed.dwFileVersionMS);
        EXPECT_EQ(info.fixed.dwProductVersionLS, info.fixed.dwFileVersionLS);
        EXPECT_EQ(info.fixed.dwFileType, b.type);
        EXPECT_EQ(info.Text("FileVersion"), VEXIO_VERSION);
        EXPECT_EQ(info.Text("ProductVersion"), VEXIO_VERSION);
        EXPECT_EQ(info.Text("ProductName"), "vexio-plugin");
        EXPECT_EQ(info.Text("FileDescription"), b.description);
        EXPECT_EQ(info.Text("OriginalFilename"), b.file);
    }
}

}  // namespace

#endif  // _WIN32
