// The items of a list box or combo box: texts with a value each, kept in order or sorted
// without regard to case, and which one is selected.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

namespace hostwin::user::controls {

struct Item {
    std::string text;
    LPARAM data = 0;
};

struct ItemList {
    std::vector<Item> items;
    int selected = -1;
    int top = 0; // the first item shown

    int Count() const {
        return static_cast<int>(items.size());
    }
    bool Valid(WPARAM index) const {
        return static_cast<int>(index) >= 0 && static_cast<int>(index) < Count();
    }
    // Adds at the sorted place or the end; gives the index.
    int Add(std::string_view text, bool sorted);
    // Inserts before `index` (-1: at the end); LB_ERR for an index past the end.
    int Insert(std::string_view text, int index);
    int Delete(int index);
    // The first item from after `start` (wrapping) that begins with `text` (or equals it),
    // without regard to case; -1 when none.
    int Find(std::string_view text, int start, bool exact) const;
};

// The list messages shared by list boxes (LB_*) and combo boxes (CB_*), given as list box
// messages; `changed` is set when the selection moved.
LRESULT ListMessage(ItemList &list, UINT lb_message, WPARAM wparam, LPARAM lparam, bool sorted,
                    bool &changed);

} // namespace hostwin::user::controls
