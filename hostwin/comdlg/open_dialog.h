// The Open dialog itself: the runtime's template run by the dialog manager over the folders
// of the DOS drives, where z: is the whole Linux file system.
#pragma once

#include <commdlg.h>

#include <optional>
#include <string>
#include <vector>

namespace hostwin::comdlg {

struct DialogChoice {
    std::string path;       // a DOS path
    DWORD filter_index = 0; // 1-based, as nFilterIndex
};

// Shows the dialog until the user picks a file (the choice) or cancels (nothing).
// `filters` holds the description and pattern texts of lpstrFilter in turn.
std::optional<DialogChoice> RunOpenDialog(const OPENFILENAMEA &ofn,
                                          const std::vector<std::string> &filters);

// Whether a name matches one of the patterns ("*.bmp;*.dib"), without regard to case; "*.*"
// matches every name, with or without a dot.
bool MatchesPatterns(std::string_view name, std::string_view patterns);

} // namespace hostwin::comdlg
