// The module exports exactly the 64 entry points, as functions.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "host/module.h"

#if defined(__ELF__)
#include <elf.h>
#endif

namespace hosttest {
namespace {

// Asks for each name through the loaded module, which finds missing entry points but can't notice
// extra ones.
TEST(Exports, EveryEntryPointResolvesByName) {
    for (const char* name : kExportNames) {
        EXPECT_NE(Module::Get().Symbol(name), nullptr) << name;
    }
}

#if defined(__ELF__)
// Symbol types of the defined global and weak symbols of the module's
// dynamic symbol table, by name.
std::map<std::string, unsigned char> ReadDynamicSymbols(const char* path) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<char> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::map<std::string, unsigned char> symbols;
    // Each early return hands back an empty map, which the test below reports as a failed read.
    if (file.size() < sizeof(Elf64_Ehdr)) return symbols;
    Elf64_Ehdr header;
    std::memcpy(&header, file.data(), sizeof(header));
    // The structures used here are the 64-bit ones, so a 32-bit file is turned away.
    if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64) return symbols;

    auto section = [&](size_t index) {
        Elf64_Shdr s;
        // Headers are copied out because a position in a char buffer need not be aligned for the
        // structure. The step between them is the entry size stated in the file.
        std::memcpy(&s, file.data() + header.e_shoff + index * header.e_shentsize, sizeof(s));
        return s;
    };
    for (size_t i = 0; i < header.e_shnum; ++i) {
        const Elf64_Shdr dynsym = section(i);
        if (dynsym.sh_type != SHT_DYNSYM) continue;
        // The sh_link of a dynamic symbol table is the index of the section holding its names, and
        // st_name is an offset into that section.
        const Elf64_Shdr strtab = section(dynsym.sh_link);
        const size_t count = dynsym.sh_size / sizeof(Elf64_Sym);
        // Entry 0 is the reserved null symbol in ELF.
        for (size_t k = 1; k < count; ++k) {
            Elf64_Sym sym;
            std::memcpy(&sym, file.data() + dynsym.sh_offset + k * sizeof(Elf64_Sym), sizeof(sym));
            const unsigned char bind = ELF64_ST_BIND(sym.st_info);
            // Weak symbols count too, since other modules can bind to them just as to global ones.
            if (bind != STB_GLOBAL && bind != STB_WEAK) continue;
            if (sym.st_shndx == SHN_UNDEF) continue;  // what the module imports
            symbols[file.data() + strtab.sh_offset + sym.st_name] = ELF64_ST_TYPE(sym.st_info);
        }
    }
    return symbols;
}

TEST(Exports, DynamicSymbolTableHoldsExactlyTheEntryPoints) {
    const std::map<std::string, unsigned char> symbols = ReadDynamicSymbols(Module::Path());
    ASSERT_FALSE(symbols.empty()) << "no dynamic symbols read from " << Module::Path();

    const std::set<std::string> expected(std::begin(kExportNames), std::end(kExportNames));
    // A name listed twice in kExportNames would shrink the set and stop the test here.
    ASSERT_EQ(expected.size(), 64u);
    std::set<std::string> exported;
    for (const auto& entry : symbols) exported.insert(entry.first);
    EXPECT_EQ(exported, expected);
    for (const std::string& name : expected) {
        const auto found = symbols.find(name);
        if (found == symbols.end()) continue;  // reported above
        // Comparing names alone would accept a data object called like an entry point.
        EXPECT_EQ(found->second, STT_FUNC) << name;
    }
}
#endif

}  // namespace
}  // namespace hosttest
