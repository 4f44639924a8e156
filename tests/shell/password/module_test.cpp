// Modules that are real shared objects: found by their DOS name, counted, unloaded at the last
// FreeLibrary, and asked for their own exports only.
#include "password_fixture.h"
#include "scenario.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <filesystem>
#include <fstream>

using namespace password_test;

namespace {

bool Mapped(const std::string &path) {
    void *library = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (library)
        dlclose(library);
    return library != nullptr;
}

TEST(Modules, ANameFindsItsFileWithoutRegardToCase) {
    struct Case {
        std::string name;
        const char *folder; // searched, or null when the name carries its folder
        bool found;
    };
    const Case cases[] = {
        {"PASSWORD.CPL", "password", true},
        {"password.cpl", "password", true},
        {"Password.Cpl", "password", true},
        {"PASSWORD", "password", false}, // no extension means "PASSWORD.DLL"
        {"PASSWORD.CPL.", "password", true},
        {"MPR.DLL", "mpr", true},
        {"MPR", "mpr", true},
        {"mpr.", "mpr", false},
        {ModuleFolder("mpr") + "\\MPR.DLL", nullptr, true},
        {ModuleFolder("mpr") + "/mpr", nullptr, true},
        {ModuleFolder("password") + "/MPR.DLL", "mpr", false}, // a folder given is the only one
        {"PASSWORD.CPL", "nowhere", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_SCENARIO([&] {
            unsetenv("HOSTWIN_MODULE_PATH");
            if (c.folder)
                SearchModulesIn(c.folder);
            SetLastError(0);
            HMODULE module = LoadLibraryA(c.name.c_str());
            EXPECT_EQ(module != nullptr, c.found);
            if (!module) {
                EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
                EXPECT_TRUE(ht::LoadedModules().empty());
                return;
            }
            ASSERT_EQ(ht::LoadedModules().size(), 1u);
            EXPECT_EQ(ht::LoadedModules()[0].requested, c.name);
            EXPECT_TRUE(FreeLibrary(module));
        });
    }
}

TEST(Modules, TheFirstFolderOfTheSearchPathWins) {
    for (const bool empty_first : {true, false}) {
        SCOPED_TRACE(empty_first ? "empty first" : "provider first");
        EXPECT_SCENARIO([&] {
            const std::string path = empty_first
                                         ? ModuleFolder("empty") + ":" + ModuleFolder("password")
                                         : ModuleFolder("password") + ":" + ModuleFolder("empty");
            setenv("HOSTWIN_MODULE_PATH", path.c_str(), 1);
            HMODULE module = LoadLibraryA("PASSWORD.CPL");
            ASSERT_NE(module, nullptr);
            EXPECT_EQ(GetProcAddress(module, "VerifyScreenSavePwd") == nullptr, empty_first);
        });
    }
}

// A second load gives the same handle and one more reference; the last FreeLibrary unloads the
// object, after which the handle names nothing and a new load gives a new handle.
TEST(Modules, ReferencesAreCountedAndTheLastFreeUnloads) {
    EXPECT_SCENARIO([] {
        SearchModulesIn("password");
        HMODULE first = LoadLibraryA("PASSWORD.CPL");
        ASSERT_NE(first, nullptr);
        const std::string path = ht::LoadedModules().at(0).path;
        EXPECT_EQ(LoadLibraryA("password.cpl"), first);
        EXPECT_EQ(LoadLibraryA((ModuleFolder("password") + "/password.cpl").c_str()), first);
        EXPECT_EQ(ht::LoadedModules().at(0).references, 3);
        EXPECT_EQ(GetModuleHandleA("Password.Cpl"), first);
        auto calls = reinterpret_cast<int (*)()>(
            reinterpret_cast<void *>(GetProcAddress(first, "TestProviderCalls")));
        ASSERT_NE(calls, nullptr);
        EXPECT_EQ(calls(), 0);

        EXPECT_TRUE(FreeLibrary(first));
        EXPECT_TRUE(FreeLibrary(first));
        EXPECT_TRUE(Mapped(path));
        EXPECT_EQ(GetModuleHandleA("PASSWORD.CPL"), first);
        EXPECT_TRUE(FreeLibrary(first));
        EXPECT_FALSE(Mapped(path));
        EXPECT_EQ(GetModuleHandleA("PASSWORD.CPL"), nullptr);
        EXPECT_EQ(ht::LoadedModules().at(0).references, 0);

        SetLastError(0);
        EXPECT_EQ(GetProcAddress(first, "VerifyScreenSavePwd"), nullptr);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
        EXPECT_FALSE(FreeLibrary(first));

        HMODULE again = LoadLibraryA("PASSWORD.CPL");
        ASSERT_NE(again, nullptr);
        EXPECT_NE(again, first);

        // The journal carries the count after each call.
        std::vector<std::uint64_t> counts;
        for (const auto &call : ht::Calls())
            if (call.name == "LoadLibraryA")
                counts.push_back(call.args.at(0));
            else if (call.name == "FreeLibrary")
                counts.push_back(100 + call.args.at(1) + (call.result ? 0 : 1000));
        EXPECT_EQ(counts, (std::vector<std::uint64_t>{1, 2, 3, 102, 101, 100, 1100, 1}));
    });
}

TEST(Modules, OnlyTheModulesOwnExportsAreFound) {
    EXPECT_SCENARIO([] {
        SearchModulesIn("password");
        HMODULE module = LoadLibraryA("PASSWORD.CPL");
        ASSERT_NE(module, nullptr);
        EXPECT_NE(GetProcAddress(module, "VerifyScreenSavePwd"), nullptr);
        for (const char *name : {"NoSuchEntry", "printf", "malloc", "GetMessageA"}) {
            SCOPED_TRACE(name);
            SetLastError(0);
            EXPECT_EQ(GetProcAddress(module, name), nullptr);
            EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));
        }
        EXPECT_EQ(GetProcAddress(module, MAKEINTRESOURCEA(1)), nullptr) << "no ordinals";
        EXPECT_EQ(GetProcAddress(module, nullptr), nullptr);
    });
}

// A file that answers the name but cannot be loaded: not a shared object, or one that needs a
// function nobody offers.
TEST(Modules, AFileThatCannotBeLoadedGivesNoModule) {
    // Made here: the isolated child ends without exit handlers.
    const std::string folder = scenario::MakeTempDir();
    EXPECT_SCENARIO([&] {
        std::ofstream(folder + "/PASSWORD.CPL") << "MZ not really a module";
        setenv("HOSTWIN_MODULE_PATH", folder.c_str(), 1);
        EXPECT_EQ(LoadLibraryA("PASSWORD.CPL"), nullptr);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BAD_EXE_FORMAT));
        SearchModulesIn("unresolved");
        EXPECT_EQ(LoadLibraryA("PASSWORD.CPL"), nullptr);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));
        EXPECT_TRUE(ht::LoadedModules().empty());
    });
}

// The testing API can offer a file for a name; built-in modules still come first.
TEST(Modules, OfferedModulesAndBuiltInOnes) {
    EXPECT_SCENARIO([] {
        unsetenv("HOSTWIN_MODULE_PATH");
        ht::OfferModule("MPR.DLL", ModuleFolder("mpr") + "/mpr.dll.so");
        HMODULE mpr = LoadLibraryA("mpr");
        ASSERT_NE(mpr, nullptr);
        EXPECT_NE(GetProcAddress(mpr, "PwdChangePasswordA"), nullptr);
        ht::OfferModule("IMM32.DLL", ModuleFolder("mpr") + "/mpr.dll.so");
        HMODULE imm = LoadLibraryA("IMM32.DLL");
        ASSERT_NE(imm, nullptr);
        EXPECT_NE(GetProcAddress(imm, "ImmAssociateContext"), nullptr);
        EXPECT_EQ(GetProcAddress(imm, "PwdChangePasswordA"), nullptr);
        EXPECT_EQ(ht::LoadedModules().size(), 1u);
        EXPECT_TRUE(FreeLibrary(imm));
        EXPECT_EQ(GetModuleHandleA("IMM32.DLL"), nullptr);
    });
}

} // namespace
