/*
 * Keeps the rows of a list with their data values, the selected row and the top row, and answers
 * the LB_ messages about them. ListMessage unpacks the message parameters, turns text pointers
 * into views through TextArg and calls the ItemList methods or reads the rows itself. Adding and
 * deleting move the selected index along, so it stays with its row.
 */
#include "controls/item_list.h"

#include "core/text.h"

#include <algorithm>

namespace hostwin::user::controls {

namespace {

constexpr std::size_t kMaxItemText = 64 * 1024;
constexpr int kMaxItems = 32767;

bool LessNoCase(std::string_view a, std::string_view b) {
    return core::LowerCopy(a) < core::LowerCopy(b);
}

bool StartsNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           core::EqualsNoCase(text.substr(0, prefix.size()), prefix);
}

std::string_view TextArg(LPARAM lparam) {
    const char *text = reinterpret_cast<const char *>(lparam);
    if (!text || IS_INTRESOURCE(text))
        return {};
    // Reads no further than kMaxItemText bytes, so longer text is cut to 65536.
    return std::string_view(text, strnlen(text, kMaxItemText));
}

} // namespace

int ItemList::Add(std::string_view text, bool sorted) {
    if (Count() >= kMaxItems)
        return LB_ERRSPACE;
    auto at = items.end();
    // The search relies on rows already sorted without regard to case. A new row goes behind its
    // equals: "Apple" added to "apple", "pear" lands at 1.
    if (sorted)
        at = std::upper_bound(
            items.begin(), items.end(), text,
            [](std::string_view t, const Item &i) { return LessNoCase(t, i.text); });
    const int index = static_cast<int>(at - items.begin());
    items.insert(at, Item{std::string(text), 0});
    // Rows from index on have moved down by one; -1, no selection, is below any index and stays.
    if (selected >= index)
        ++selected;
    return index;
}

int ItemList::Insert(std::string_view text, int index) {
    if (index < -1 || index > Count())
        return LB_ERR;
    if (Count() >= kMaxItems)
        return LB_ERRSPACE;
    // -1 appends, as does an index equal to the count.
    if (index == -1)
        index = Count();
    items.insert(items.begin() + index, Item{std::string(text), 0});
    if (selected >= index)
        ++selected;
    return index;
}

int ItemList::Delete(int index) {
    if (index < 0 || index >= Count())
        return LB_ERR;
    items.erase(items.begin() + index);
    // With row 3 selected, deleting row 1 makes it 2, and deleting row 3 itself leaves no
    // selection.
    if (selected == index)
        selected = -1;
    else if (selected > index)
        --selected;
    // Deleting the last of 5 rows while it is on top moves top from 4 to 3; an empty list gives 0.
    top = std::clamp(top, 0, std::max(0, Count() - 1));
    return Count();
}

int ItemList::Find(std::string_view text, int start, bool exact) const {
    const int n = Count();
    if (n == 0)
        return -1;
    // The search begins after start and wraps, reaching start last: 4 rows from 2 are tried as 3,
    // 0, 1, 2. An index outside the list, such as -1, begins at row 0.
    const int from = (start < 0 || start >= n) ? 0 : start + 1;
    for (int k = 0; k < n; ++k) {
        const int i = (from + k) % n;
        const auto &t = items[static_cast<std::size_t>(i)].text;
        if (exact ? core::EqualsNoCase(t, text) : StartsNoCase(t, text))
            return i;
    }
    return -1;
}

LRESULT ListMessage(ItemList &list, UINT message, WPARAM wparam, LPARAM lparam, bool sorted,
                    bool &changed) {
    changed = false;
    const int index = static_cast<int>(wparam);
    switch (message) {
    case LB_ADDSTRING:
        return list.Add(TextArg(lparam), sorted);
    case LB_INSERTSTRING:
        return list.Insert(TextArg(lparam), index);
    case LB_DELETESTRING:
        return list.Delete(index);
    case LB_RESETCONTENT:
        list = ItemList{};
        changed = true;
        return 0;
    case LB_GETCOUNT:
        return list.Count();
    case LB_SETCURSEL:
        if (index == -1 || list.Valid(wparam)) {
            changed = list.selected != index;
            list.selected = index;
            // Clearing the selection with -1 returns LB_ERR although it succeeds, as on Windows;
            // changed tells whether anything moved.
            return index == -1 ? LB_ERR : index;
        }
        return LB_ERR;
    case LB_GETCURSEL:
        return list.selected;
    case LB_GETTEXTLEN:
        return list.Valid(wparam) ? static_cast<LRESULT>(list.items[wparam].text.size()) : LB_ERR;
    case LB_GETTEXT: {
        if (!list.Valid(wparam) || !lparam)
            return LB_ERR;
        const std::string &t = list.items[wparam].text;
        char *out = reinterpret_cast<char *>(lparam);
        // The caller's buffer must hold the text plus its terminator, one byte more than
        // LB_GETTEXTLEN reports.
        std::copy(t.begin(), t.end(), out);
        out[t.size()] = '\0';
        return static_cast<LRESULT>(t.size());
    }
    case LB_GETITEMDATA:
        return list.Valid(wparam) ? list.items[wparam].data : LB_ERR;
    case LB_SETITEMDATA:
        if (!list.Valid(wparam))
            return LB_ERR;
        list.items[wparam].data = lparam;
        return 0;
    case LB_FINDSTRING:
    case LB_FINDSTRINGEXACT:
        return list.Find(TextArg(lparam), index, message == LB_FINDSTRINGEXACT);
    case LB_SELECTSTRING: {
        const int found = list.Find(TextArg(lparam), index, false);
        if (found < 0)
            return LB_ERR;
        changed = list.selected != found;
        list.selected = found;
        return found;
    }
    case LB_GETTOPINDEX:
        return list.top;
    case LB_SETTOPINDEX:
        // Index 0 is accepted for an empty list, although no such row exists.
        if (!list.Valid(wparam) && !(index == 0 && list.Count() == 0))
            return LB_ERR;
        list.top = index;
        return 0;
    default:
        return LB_ERR;
    }
}

} // namespace hostwin::user::controls
