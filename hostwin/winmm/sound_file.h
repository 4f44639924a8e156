// Sounds named by a file: the player reads the file whole into memory of its own.
#pragma once

#include <windows.h>

#include <cstddef>
#include <memory>
#include <vector>

namespace hostwin::winmm {

// The bytes of the file a DOS path names, at most kMaxImageBytes; null with `error` set
// (ERROR_FILE_NOT_FOUND, ERROR_PATH_NOT_FOUND, ERROR_BAD_FORMAT, ...) when there are none.
std::shared_ptr<const std::vector<std::byte>> ReadSoundFile(LPCSTR name, DWORD &error);

} // namespace hostwin::winmm
