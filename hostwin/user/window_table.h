// The table of windows shared by every process of one runtime home: it hands out window
// handles that no two processes share, and lets a process see other processes' top-level
// windows (FindWindowA, IsWindow, the foreground window). A record belongs to a process known
// by its pid and its start time together, so that the records of a process that ended without
// its exit handlers never come alive again when its pid is handed to a new process. Where the
// file cannot be had or kept (no home, a full or read-only file system), the windows stay
// private to the process, which runs on.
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
    // The windowing system's id of a top-level window (0: none); set apart with SetNative.
    std::uint64_t native = 0;
    // The owner's start time (core/process_identity.h), for a channel to the process.
    std::uint64_t start = 0;
};

// A new handle from the shared counter; never given out twice for one home.
std::uint32_t AllocateHandle();
void Publish(const Entry &entry);
void Remove(std::uint32_t handle);
void UpdateTitle(std::uint32_t handle, const std::string &title);
void UpdateGeometry(std::uint32_t handle, DWORD style, DWORD exstyle, const RECT &screen);

// A window that exists in a live process.
std::optional<Entry> Get(std::uint32_t handle);
// The first top-level window of another process on this process's desktop with that class
// and title (null: any).
std::optional<Entry> FindOther(const char *class_name, const char *title);
// The child windows of other processes whose parent is `parent`, in the order they were made.
std::vector<Entry> ChildrenInOthers(std::uint32_t parent);

// The windowing system's id of one of this process's windows (0: none), for other processes
// to find it by; and that id for any live window.
void SetNative(std::uint32_t handle, std::uint64_t native);
std::uint64_t Native(std::uint32_t handle);

void SetForeground(std::uint32_t handle);
// The foreground window, 0 when none or when its process is gone.
std::uint32_t Foreground();

} // namespace hostwin::user::table
