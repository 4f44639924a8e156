// A folder of the Linux file system for the Open dialog's tests: files named by paths under it
// (sub-folders made as needed), each starting like a bitmap, removed with the test.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace picture_folder {

class Folder {
  public:
    explicit Folder(const std::vector<std::string> &names);
    ~Folder();
    Folder(const Folder &) = delete;
    Folder &operator=(const Folder &) = delete;

    // The folder as the programs name it: drive z: is the whole file system.
    std::string Dos() const;

  private:
    std::filesystem::path path_;
};

// p000.bmp, p001.bmp, ...: a list longer than the dialog shows at once.
std::vector<std::string> NumberedPictures(int count);

} // namespace picture_folder
