/*
 * Fills a temporary folder with tiny files from a list of relative names, gives its path in DOS
 * form and deletes the tree with the object. When the folder cannot be made, the path stays empty
 * and the destructor deletes nothing.
 */
#include "picture_folder.h"

#include <algorithm>
#include <cstdio>
#include <fstream>

#include <stdlib.h>

namespace picture_folder {

namespace fs = std::filesystem;

Folder::Folder(const std::vector<std::string> &names) {
    // A name of its own, whatever else runs beside the test.
    std::string pattern = (fs::temp_directory_path() / "open-dialog-XXXXXX").string();
    // mkdtemp replaces the X's in place, so `pattern` holds the real name afterwards.
    if (!mkdtemp(pattern.data()))
        return;
    path_ = pattern;
    for (const auto &name : names) {
        fs::create_directories((path_ / name).parent_path());
        std::ofstream(path_ / name) << "BM";
    }
}

Folder::~Folder() {
    std::error_code ignored;
    if (!path_.empty())
        fs::remove_all(path_, ignored);
}

std::string Folder::Dos() const {
    // /tmp/open-dialog-ab12cd becomes z:\tmp\open-dialog-ab12cd.
    std::string dos = "z:" + path_.string();
    std::replace(dos.begin(), dos.end(), '/', '\\');
    return dos;
}

std::vector<std::string> NumberedPictures(int count) {
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) {
        char name[16];
        // The zero padding makes name order equal number order up to p999.bmp.
        std::snprintf(name, sizeof name, "p%03d.bmp", i);
        names.push_back(name);
    }
    return names;
}

} // namespace picture_folder
