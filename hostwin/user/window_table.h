// The table of windows shared by every process of one runtime home: it hands out window
// handles that no two processes share, and lets a process see other processes' top-level
// windows (FindWindowA, IsWindow, the foreground window).
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace hostwin::user::table {

struct Entry {
    std::uint32_t handle = 0;
    std::int32_t pid = 0;
    std::uint32_t parent = 0;
    DWORD style = 0;
    DWORD exstyle = 0;
    RECT screen{}; // the window on the screen (client area: all windows are borderless)
    std::string class_name;
    std::string title;
    std::uint64_t native = 0; // the windowing system's id of the window, 0 when none
};

// A new handle from the shared counter; never given out twice for one home.
std::uint32_t AllocateHandle();
void Publish(const Entry &entry);
void Remove(std::uint32_t handle);
void UpdateTitle(std::uint32_t handle, const std::string &title);
void UpdateNative(std::uint32_t handle, std::uint64_t native);
void UpdateGeometry(std::uint32_t handle, DWORD style, DWORD exstyle, const RECT &screen);

// A window that exists in a live process.
std::optional<Entry> Get(std::uint32_t handle);
// The first top-level window of another process with that class and title (null: any).
std::optional<Entry> FindOther(const char *class_name, const char *title);
// The child windows of other processes whose parent is `parent`, in the order they were made.
std::vector<Entry> ChildrenInOthers(std::uint32_t parent);

void SetForeground(std::uint32_t handle);
// The foreground window, 0 when none or when its process is gone.
std::uint32_t Foreground();

} // namespace hostwin::user::table
