// A new home starts with the installed template of drive c: (the programs' default files), so
// that the defaults work for every user without a setup step.
#pragma once

#include <filesystem>

namespace hostwin::core {

// The installed template beside the running program: <prefix>/share/hostwin/drive_c, the
// program lying in <prefix>/libexec/<folder> or <prefix>/bin. Empty when there is none.
std::filesystem::path DriveTemplate();

// Gives `home` its drive c: from the template when it has none yet. Several processes may
// start on one new home at once: the copy is made aside and renamed into place, and the first
// one to finish wins.
void FillNewHome(const std::filesystem::path &home);

} // namespace hostwin::core
