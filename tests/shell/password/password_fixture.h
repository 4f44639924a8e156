// Helpers of the password tests: the registry value, the test modules and what they wrote down.
#pragma once

#include "saver_fixture.h"

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

namespace password_test {

namespace ht = hostwin::testing;
using saver_test::After;
using saver_test::RunTail;

inline const std::string kDesktop = "HKEY_CURRENT_USER\\Control Panel\\Desktop";
inline const std::string kUsePassword = "ScreenSaveUsePassword";

// A folder of test modules: "password" (PASSWORD.CPL), "mpr" (MPR.DLL), "empty" (both names,
// without their entries), "unresolved" (a PASSWORD.CPL that cannot be loaded).
inline std::string ModuleFolder(const std::string &name) {
    return std::string(MODULES_DIR) + "/" + name;
}

// Inside a scenario: where the runtime looks for modules after the program's own folder.
inline void SearchModulesIn(const std::string &folder) {
    setenv("HOSTWIN_MODULE_PATH", ModuleFolder(folder).c_str(), 1);
}

inline std::string HomeFile(const char *name) {
    return std::string(std::getenv("HOSTWIN_HOME")) + "/" + name;
}

// Inside a scenario: screen-saver passwords on (or off, with 0).
inline void PasswordsOn(DWORD value = 1) {
    ht::SetRegistryDword(kDesktop, kUsePassword, value);
}

// Inside a scenario: the test provider can be found, answers `script` (see
// provider/password_cpl.c) and writes its calls into the runtime home.
inline void UseProvider(const std::string &script) {
    SearchModulesIn("password");
    setenv("TEST_PROVIDER_SCRIPT", script.c_str(), 1);
    setenv("TEST_PROVIDER_LOG", HomeFile("provider.log").c_str(), 1);
}

// One line of a test module's log: "key=value ..." pairs.
using LogLine = std::map<std::string, std::string>;

inline std::vector<LogLine> ReadLog(const std::string &path) {
    std::vector<LogLine> lines;
    std::ifstream in(path);
    std::string text;
    while (std::getline(in, text)) {
        LogLine line;
        std::istringstream words(text);
        std::string word;
        while (words >> word) {
            const auto eq = word.find('=');
            line[word.substr(0, eq)] = eq == std::string::npos ? "" : word.substr(eq + 1);
        }
        lines.push_back(line);
    }
    return lines;
}

inline std::vector<LogLine> ProviderCalls() {
    return ReadLog(HomeFile("provider.log"));
}

inline int ProviderCallCount() {
    return static_cast<int>(ProviderCalls().size());
}

inline bool SaverRunningSetTo(UINT flag) {
    for (const auto &call : ht::CallsNamed("SystemParametersInfoA"))
        if (call.args.size() >= 2 && call.args[0] == SPI_SCREENSAVERRUNNING && call.args[1] == flag)
            return true;
    return false;
}

inline std::string Value(HWND window) {
    return saver_test::Handle(window);
}

} // namespace password_test
