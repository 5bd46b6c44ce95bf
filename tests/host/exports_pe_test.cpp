// The Windows module's export table and the imports of every built binary,
// read from the PE files as a loader reads them.
#ifdef _WIN32

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "host/module.h"
#include "vexio_sdk_entry_points.h"

namespace {

// A PE image read from its file; RVAs are resolved through the section table.
class PeFile {
public:
    // Checks the headers in order and leaves m_nt null when one fails, so Valid() is the single
    // test of the outcome. A file that can't be opened gives an empty buffer and fails at the DOS
    // header in the same way.
    explicit PeFile(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        m_bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        const auto* dos = At<IMAGE_DOS_HEADER>(0);
        if (dos == nullptr || dos->e_magic != IMAGE_DOS_SIGNATURE) return;
        m_nt = At<IMAGE_NT_HEADERS64>(static_cast<size_t>(dos->e_lfanew));
        // The magic is checked because the 32-bit optional header has another layout, and its data
        // directories would be read from the wrong offsets.
        if (m_nt == nullptr || m_nt->Signature != IMAGE_NT_SIGNATURE ||
            m_nt->OptionalHeader.Magic != IMAGE_NT_OPTIONAL_HDR64_MAGIC) {
            m_nt = nullptr;
            return;
        }
        // The section table follows the optional header, whose size is taken from the file header
        // and not from sizeof. With e_lfanew 128, the optional header starts 24 bytes on and, at
        // 240 bytes long, puts the first section header at 392.
        const size_t first = static_cast<size_t>(dos->e_lfanew) + offsetof(IMAGE_NT_HEADERS64, OptionalHeader) +
                             m_nt->FileHeader.SizeOfOptionalHeader;
        for (WORD i = 0; i < m_nt->FileHeader.NumberOfSections; ++i) {
            const auto* s = At<IMAGE_SECTION_HEADER>(first + i * sizeof(IMAGE_SECTION_HEADER));
            // A table cut short makes the whole image invalid, so no RVA is looked up in half a
            // section list.
            if (s == nullptr) {
                m_nt = nullptr;
                return;
            }
            m_sections.push_back(s);
        }
    }

    bool Valid() const { return m_nt != nullptr; }
    // Reads through m_nt without a check, as the directory readers below do, so call Valid()
    // first.
    WORD Machine() const { return m_nt->FileHeader.Machine; }

    std::vector<std::string> ExportNames() const {
        std::vector<std::string> names;
        const auto* dir = Directory<IMAGE_EXPORT_DIRECTORY>(IMAGE_DIRECTORY_ENTRY_EXPORT);
        if (dir == nullptr) return names;
        // AddressOfNames leads to an array of RVAs, each leading to a string, so every name takes
        // two lookups. A failed lookup still adds an entry, which keeps the count right and shows
        // up as an unexpected name in the test.
        for (DWORD i = 0; i < dir->NumberOfNames; ++i) {
            const auto* rva = Rva<DWORD>(dir->AddressOfNames + i * sizeof(DWORD));
            const char* name = rva != nullptr ? String(*rva) : nullptr;
            names.push_back(name != nullptr ? name : "<unreadable>");
        }
        return names;
    }

    // Number of exported addresses, named or not.
    DWORD ExportCount() const {
        // Counts the slots of the address table, so an export by ordinal alone raises this number
        // while ExportNames() doesn't show it.
        const auto* dir = Directory<IMAGE_EXPORT_DIRECTORY>(IMAGE_DIRECTORY_ENTRY_EXPORT);
        return dir != nullptr ? dir->NumberOfFunctions : 0;
    }

    std::vector<std::string> ImportedDlls() const {
        std::vector<std::string> dlls;
        const auto* desc = Directory<IMAGE_IMPORT_DESCRIPTOR>(IMAGE_DIRECTORY_ENTRY_IMPORT);
        // The import table is not read with a count; a descriptor whose Name is 0 ends it.
        for (; desc != nullptr && desc->Name != 0; ++desc) {
            const char* name = String(desc->Name);
            dlls.push_back(name != nullptr ? name : "<unreadable>");
        }
        // Delay-loaded DLLs stand in a table of their own; without this pass such a dependency
        // would go unnoticed.
        const auto* delayed = Directory<IMAGE_DELAYLOAD_DESCRIPTOR>(IMAGE_DIRECTORY_ENTRY_DELAY_IMPORT);
        for (; delayed != nullptr && delayed->DllNameRVA != 0; ++delayed) {
            const char* name = String(delayed->DllNameRVA);
            dlls.push_back(name != nullptr ? name : "<unreadable>");
        }
        return dlls;
    }

    // The names imported from one DLL (letter case of its name ignored).
    std::vector<std::string> ImportedNames(const std::string& dll) const {
        std::vector<std::string> names;
        const auto* desc = Directory<IMAGE_IMPORT_DESCRIPTOR>(IMAGE_DIRECTORY_ENTRY_IMPORT);
        for (; desc != nullptr && desc->Name != 0; ++desc) {
            const char* name = String(desc->Name);
            if (name == nullptr || _stricmp(name, dll.c_str()) != 0) continue;
            const DWORD thunks = desc->OriginalFirstThunk != 0 ? desc->OriginalFirstThunk : desc->FirstThunk;
            for (DWORD at = thunks;; at += sizeof(ULONGLONG)) {
                const auto* thunk = Rva<ULONGLONG>(at);
                if (thunk == nullptr || *thunk == 0) break;
                if ((*thunk & IMAGE_ORDINAL_FLAG64) != 0) {
                    names.push_back("<ordinal " + std::to_string(*thunk & 0xFFFF) + ">");
                    continue;
                }
                const char* imported = String(static_cast<DWORD>(*thunk) + sizeof(WORD));  // after the hint
                names.push_back(imported != nullptr ? imported : "<unreadable>");
            }
        }
        return names;
    }

private:
    template <typename T>
    const T* At(size_t offset) const {
        // The offset is compared first because the unsigned subtraction would wrap for an offset
        // past the end. In a 100-byte file, a DWORD at offset 98 has 2 bytes left and gives null.
        if (offset > m_bytes.size() || m_bytes.size() - offset < sizeof(T)) return nullptr;
        return reinterpret_cast<const T*>(m_bytes.data() + offset);
    }

    // Turns an address in the loaded image into a position in the file. For a section at RVA
    // 0x1000 with raw data at 0x400, RVA 0x1010 becomes 0x410. An RVA outside every section gives
    // false and leaves *offset alone.
    bool FileOffset(DWORD rva, size_t* offset) const {
        for (const IMAGE_SECTION_HEADER* s : m_sections) {
            // Either size can be the larger one, since raw data is padded to the file alignment.
            const DWORD size = std::max(s->Misc.VirtualSize, s->SizeOfRawData);
            if (rva >= s->VirtualAddress && rva - s->VirtualAddress < size) {
                *offset = static_cast<size_t>(s->PointerToRawData) + (rva - s->VirtualAddress);
                return true;
            }
        }
        return false;
    }

    template <typename T>
    const T* Rva(DWORD rva) const {
        size_t offset = 0;
        return FileOffset(rva, &offset) ? At<T>(offset) : nullptr;
    }

    const char* String(DWORD rva) const {
        size_t offset = 0;
        if (!FileOffset(rva, &offset) || offset >= m_bytes.size()) return nullptr;
        // The terminator must lie inside the file, so callers can build a std::string from the
        // result without running past the buffer.
        const void* end = std::memchr(m_bytes.data() + offset, '\0', m_bytes.size() - offset);
        return end != nullptr ? m_bytes.data() + offset : nullptr;
    }

    template <typename T>
    const T* Directory(int index) const {
        const IMAGE_DATA_DIRECTORY& d = m_nt->OptionalHeader.DataDirectory[index];
        // A directory the image doesn't have is marked by zeros; callers take the null as an empty
        // table.
        if (d.VirtualAddress == 0 || d.Size == 0) return nullptr;
        return Rva<T>(d.VirtualAddress);
    }

    // m_nt and m_sections point into this buffer, so it must not change after the constructor, and
    // a copied PeFile would still point into the original's bytes.
    std::vector<char> m_bytes;
    const IMAGE_NT_HEADERS64* m_nt = nullptr;
    std::vector<const IMAGE_SECTION_HEADER*> m_sections;
};

std::string ModuleDir() {
    std::string dir = VEXIO_MODULE_PATH;
    const auto cut = dir.find_last_of("/\\");
    // Both separators are accepted: "C:/build/x.dll" gives "C:/build", and a bare file name gives
    // the current directory.
    return cut == std::string::npos ? std::string(".") : dir.substr(0, cut);
}

std::string Lower(std::string s) {
    // The unsigned char parameter matters: tolower is undefined for negative values other than
    // EOF.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

TEST(PeExports, ModuleExportsExactlyTheEntryPointsUndecorated) {
    PeFile pe(hosttest::Module::Path());
    ASSERT_TRUE(pe.Valid()) << hosttest::Module::Path();
    EXPECT_EQ(pe.Machine(), IMAGE_FILE_MACHINE_AMD64);

    const std::vector<std::string> names = pe.ExportNames();
    const std::set<std::string> actual(names.begin(), names.end());
    const std::set<std::string> expected(std::begin(hosttest::kExportNames), std::end(hosttest::kExportNames));
    EXPECT_EQ(expected.size(), 64u);
    EXPECT_EQ(names.size(), actual.size()) << "a name is exported twice";
    EXPECT_EQ(pe.ExportCount(), expected.size()) << "exports without a name, or names beyond the entry points";

    std::vector<std::string> missing;
    std::vector<std::string> extra;
    std::set_difference(expected.begin(), expected.end(), actual.begin(), actual.end(), std::back_inserter(missing));
    std::set_difference(actual.begin(), actual.end(), expected.begin(), expected.end(), std::back_inserter(extra));
    EXPECT_TRUE(missing.empty()) << "missing: " << testing::PrintToString(missing);
    EXPECT_TRUE(extra.empty()) << "unexpected: " << testing::PrintToString(extra);
}

// What the module imports from the SDK's DLL is what sdk-check lists.
TEST(PeImports, SdkImportsAreTheEntryPointsSdkCheckLists) {
    PeFile pe(hosttest::Module::Path());
    ASSERT_TRUE(pe.Valid()) << hosttest::Module::Path();
    const std::vector<std::string> names = pe.ImportedNames(VEXIO_SDK_LIBRARY_NAME);
    const std::set<std::string> imported(names.begin(), names.end());
    const std::set<std::string> listed = {
#define HT_ENTRY(name) name,
        VEXIO_SDK_ENTRY_POINTS(HT_ENTRY)
#undef HT_ENTRY
    };
    EXPECT_EQ(names.size(), imported.size()) << "a name is imported twice";
    EXPECT_EQ(listed.size(), static_cast<size_t>(VEXIO_SDK_ENTRY_POINT_COUNT));
    EXPECT_EQ(imported, listed);
    EXPECT_EQ(imported.count("TR_Init"), 1u);
}

// Every binary depends on Windows system DLLs and on the project's own DLLs
// only: the C++ runtime, libgcc and winpthread are linked in statically.
TEST(PeImports, BinariesNeedNoMinGwRuntime) {
    char system[MAX_PATH] = {};
    ASSERT_GT(::GetSystemDirectoryA(system, MAX_PATH), 0u);
    const std::set<std::string> ownDlls = {"trnetsdk.dll", "vexio_plugin.dll"};
    const std::set<std::string> runtimeDlls = {"libstdc++-6.dll", "libgcc_s_seh-1.dll", "libwinpthread-1.dll"};

    const std::string dir = ModuleDir();
#ifdef VEXIO_DELIVERED_SDK  // the delivered DLLs are the maker's; no tests of the stand-in
    const char* const binaries[] = {"vexio_plugin.dll", "vexio-probe.exe", "vexio_host_tests.exe"};
#else
    const char* const binaries[] = {"vexio_plugin.dll", "trnetsdk.dll",      "vexio-probe.exe",
                                    "vexio_host_tests.exe", "vexio_unit_tests.exe", "trnetsdk_tests.exe"};
#endif
    for (const char* binary : binaries) {
        SCOPED_TRACE(binary);
        PeFile pe(dir + "\\" + binary);
        ASSERT_TRUE(pe.Valid());
        for (const std::string& dll : pe.ImportedDlls()) {
            const std::string name = Lower(dll);
            EXPECT_EQ(runtimeDlls.count(name), 0u) << dll;
            if (ownDlls.count(name) != 0) continue;
            const std::string systemPath = std::string(system) + "\\" + dll;
            EXPECT_NE(::GetFileAttributesA(systemPath.c_str()), INVALID_FILE_ATTRIBUTES)
                << dll << " is not a system DLL";
        }
    }
}

}  // namespace

#endif  // _WIN32
