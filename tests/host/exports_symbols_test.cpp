// The module exports exactly the 64 entry points, as functions, and imports
// from the SDK exactly the entry points the build listed for sdk-check.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "host/module.h"
#include "vexio_sdk_entry_points.h"

#if defined(__ELF__)
#include <elf.h>
#endif

namespace hosttest {
namespace {

TEST(Exports, EveryEntryPointResolvesByName) {
    for (const char* name : kExportNames) {
        EXPECT_NE(Module::Get().Symbol(name), nullptr) << name;
    }
}

#if defined(__ELF__)
// Symbol types of the global and weak symbols of a file's dynamic symbol
// table, by name: those it defines, or those it imports.
enum class Kind { kDefined, kImported };
std::map<std::string, unsigned char> ReadDynamicSymbols(const char* path, Kind kind = Kind::kDefined) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<char> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::map<std::string, unsigned char> symbols;
    if (file.size() < sizeof(Elf64_Ehdr)) return symbols;
    Elf64_Ehdr header;
    std::memcpy(&header, file.data(), sizeof(header));
    if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64) return symbols;

    auto section = [&](size_t index) {
        Elf64_Shdr s;
        std::memcpy(&s, file.data() + header.e_shoff + index * header.e_shentsize, sizeof(s));
        return s;
    };
    for (size_t i = 0; i < header.e_shnum; ++i) {
        const Elf64_Shdr dynsym = section(i);
        if (dynsym.sh_type != SHT_DYNSYM) continue;
        const Elf64_Shdr strtab = section(dynsym.sh_link);
        const size_t count = dynsym.sh_size / sizeof(Elf64_Sym);
        for (size_t k = 1; k < count; ++k) {
            Elf64_Sym sym;
            std::memcpy(&sym, file.data() + dynsym.sh_offset + k * sizeof(Elf64_Sym), sizeof(sym));
            const unsigned char bind = ELF64_ST_BIND(sym.st_info);
            if (bind != STB_GLOBAL && bind != STB_WEAK) continue;
            if ((sym.st_shndx == SHN_UNDEF) != (kind == Kind::kImported)) continue;
            symbols[file.data() + strtab.sh_offset + sym.st_name] = ELF64_ST_TYPE(sym.st_info);
        }
    }
    return symbols;
}

TEST(Exports, DynamicSymbolTableHoldsExactlyTheEntryPoints) {
    const std::map<std::string, unsigned char> symbols = ReadDynamicSymbols(Module::Path());
    ASSERT_FALSE(symbols.empty()) << "no dynamic symbols read from " << Module::Path();

    const std::set<std::string> expected(std::begin(kExportNames), std::end(kExportNames));
    ASSERT_EQ(expected.size(), 64u);
    std::set<std::string> exported;
    for (const auto& entry : symbols) exported.insert(entry.first);
    EXPECT_EQ(exported, expected);
    for (const std::string& name : expected) {
        const auto found = symbols.find(name);
        if (found == symbols.end()) continue;  // reported above
        EXPECT_EQ(found->second, STT_FUNC) << name;
    }
}
// What the module imports and an SDK library defines is an SDK entry point
// (C names: the C++ runtime's symbols a library also exports are not).
TEST(Exports, SdkImportsAreTheEntryPointsSdkCheckLists) {
    const std::map<std::string, unsigned char> imports = ReadDynamicSymbols(Module::Path(), Kind::kImported);
    ASSERT_FALSE(imports.empty()) << Module::Path();
    std::set<std::string> sdkDefined;
    std::string paths = VEXIO_SDK_LIBRARY_PATHS;
    for (size_t start = 0; start <= paths.size();) {
        const size_t end = std::min(paths.find('|', start), paths.size());
        const std::string library = paths.substr(start, end - start);
        const std::map<std::string, unsigned char> defined = ReadDynamicSymbols(library.c_str());
        EXPECT_FALSE(defined.empty()) << "no symbols read from " << library;
        for (const auto& entry : defined) sdkDefined.insert(entry.first);
        start = end + 1;
    }
    std::set<std::string> fromSdk;
    for (const auto& entry : imports) {
        std::string name = entry.first.substr(0, entry.first.find('@'));
        if (name[0] != '_' && sdkDefined.count(name) != 0) fromSdk.insert(name);
    }
    const std::set<std::string> listed = {
#define HT_ENTRY(name) name,
        VEXIO_SDK_ENTRY_POINTS(HT_ENTRY)
#undef HT_ENTRY
    };
    EXPECT_EQ(listed.size(), static_cast<size_t>(VEXIO_SDK_ENTRY_POINT_COUNT));
    EXPECT_EQ(fromSdk, listed);
    EXPECT_EQ(fromSdk.count("TR_Init"), 1u);
}
#endif

}  // namespace
}  // namespace hosttest
