// What the system controls keep for each window lives as long as the window: created and
// destroyed by the hundred they hold nothing afterwards, and a program that overwrites the
// pointer in their extra bytes neither crashes them nor leaves a state behind.
#include "isolated_run.h"

#include <hostwin/testing.h>

#include <gtest/gtest.h>

#include <vector>

using namespace dialog_test;
namespace ht = hostwin::testing;

namespace {

// The controls need a real parent window but no behaviour from it, so the default window procedure
// is enough.
HWND Parent() {
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = "StateParent";
    RegisterClassA(&wc);
    return CreateWindowExA(0, "StateParent", "Parent", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300,
                           nullptr, nullptr, nullptr, nullptr);
}

// For a child window the menu parameter carries the control ID, hence the cast of a number to
// HMENU.
HWND Child(HWND parent, const char *cls, DWORD style, int id) {
    return CreateWindowExA(0, cls, "", WS_CHILD | WS_VISIBLE | style, 5, 5, 120, 80, parent,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
}

struct Kind {
    const char *cls;
    DWORD style;
};
// The first test picks controls by their position here: 0 is the check box, 2 the list box and 3
// the drop-down list. A new kind therefore belongs at the end.
const Kind kKinds[] = {
    {"Button", BS_AUTOCHECKBOX},    {"Edit", WS_BORDER},        {"ListBox", LBS_NOTIFY},
    {"ComboBox", CBS_DROPDOWNLIST}, {"ComboBox", CBS_DROPDOWN},
};
constexpr std::size_t kKindCount = sizeof kKinds / sizeof kKinds[0];

} // namespace

TEST(ControlState, GoesWithItsWindowHowEverManyAreMade) {
    RunIsolated([] {
        HWND parent = Parent();
        ASSERT_NE(parent, nullptr);
        // The counts are compared with this baseline rather than with zero, so states that exist
        // already do not matter.
        const std::size_t before = ht::LiveControlStates();
        for (int round = 0; round < 200; ++round) {
            std::vector<HWND> made;
            for (const Kind &k : kKinds) {
                HWND c = Child(parent, k.cls, k.style, 100 + static_cast<int>(made.size()));
                ASSERT_NE(c, nullptr) << k.cls;
                made.push_back(c);
            }
            // Puts items and a check mark into some of the controls, so that the states destroyed
            // below have content to release and are not just empty records.
            SendMessageA(made[2], LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("item"));
            SendMessageA(made[3], CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("item"));
            SendMessageA(made[0], BM_CLICK, 0, 0);
            // One state per window made, five a round, and the same for combo boxes. Checking
            // inside the loop names the first round that leaks instead of showing a total at the
            // end.
            ASSERT_EQ(ht::LiveControlStates(), before + kKindCount) << "round " << round;
            for (HWND c : made)
                DestroyWindow(c);
            ASSERT_EQ(ht::LiveControlStates(), before) << "round " << round;
        }
        // Destroying the parent takes its children's states with it.
        for (const Kind &k : kKinds)
            Child(parent, k.cls, k.style, 1);
        EXPECT_EQ(ht::LiveControlStates(), before + kKindCount);
        DestroyWindow(parent);
        EXPECT_EQ(ht::LiveControlStates(), before);
    });
}

TEST(ControlState, AnOverwrittenPointerIsNeverFollowed) {
    RunIsolated([] {
        HWND parent = Parent();
        const std::size_t before = ht::LiveControlStates();
        HWND combo = Child(parent, "ComboBox", CBS_DROPDOWNLIST, 1);
        HWND list = Child(parent, "ListBox", 0, 2);
        HWND button = Child(parent, "Button", BS_AUTOCHECKBOX, 3);
        for (HWND c : {combo, list, button}) {
            WNDCLASSA wc{};
            char name[32] = {};
            GetClassNameA(c, name, sizeof name);
            ASSERT_TRUE(GetClassInfoA(nullptr, name, &wc)) << name;
            // The state's pointer is kept at offset 0 of the window's extra bytes, so the class
            // must reserve at least the size of a pointer there.
            EXPECT_GE(wc.cbWndExtra, static_cast<int>(sizeof(LONG_PTR))) << name;
            EXPECT_NE(GetWindowLongPtrA(c, 0), 0) << name << ": the pointer is in the bytes";
        }
        // Gives each control something to lose: a control that kept its old state would report a
        // count of 1 or a checked box further down.
        SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("a"));
        SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("a"));
        SendMessageA(button, BM_SETCHECK, BST_CHECKED, 0);
        // Junk, a pointer to another control's state, and null.
        SetWindowLongPtrA(combo, 0, 0x1234);
        // Must come before the button's own pointer is cleared on the next line. The value is the
        // address of a live state, so the list box has to notice that it belongs to another
        // window; recognising a known address is not enough.
        SetWindowLongPtrA(list, 0, GetWindowLongPtrA(button, 0));
        SetWindowLongPtrA(button, 0, 0);
        // Each starts again from nothing rather than reading through the program's value.
        EXPECT_EQ(SendMessageA(combo, CB_GETCOUNT, 0, 0), 0);
        EXPECT_EQ(SendMessageA(list, LB_GETCOUNT, 0, 0), 0);
        EXPECT_EQ(SendMessageA(button, BM_GETCHECK, 0, 0), BST_UNCHECKED);
        // Index 0 and then a count of 1 show that the control is usable again, with a fresh state
        // that persists between messages.
        EXPECT_EQ(SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("b")), 0);
        EXPECT_EQ(SendMessageA(combo, CB_GETCOUNT, 0, 0), 1);
        // Still one state per window: the fresh ones have taken the place of those that were cut
        // off and do not add to them.
        EXPECT_EQ(ht::LiveControlStates(), before + 3);
        DestroyWindow(parent);
        EXPECT_EQ(ht::LiveControlStates(), before);
    });
}
