// Start-up of the runtime: every public entry point calls Init() first, so that the runtime
// also comes up in processes that never ran hostwin's main (tests fork and call in directly).
#pragma once

#include <filesystem>
#include <string>

namespace hostwin::core {

void Init();

// What Init brings up first: the display driver, which the layer above core chooses (its
// bootstrap sets this before main), so that core knows nothing of drivers.
using StartUp = void (*)();
void SetStartUp(StartUp start);

// $HOSTWIN_HOME, else $XDG_DATA_HOME/hostwin, else ~/.local/share/hostwin; created on demand,
// private (see private_files.h). Empty when no such directory can be made, or when it is
// refused. A home without drive c: gets the installed
// template's (see home_template.h).
std::filesystem::path DataDirectory();
// Where that folder is, without looking at the disk; empty when no variable names one.
std::string DataDirectoryPath();
// The same, or empty when that home is refused: another user owns it or others can write to
// it (see private_files.h). Looks at the disk once a process for each home that is there.
std::string UsableDataDirectoryPath();

} // namespace hostwin::core
