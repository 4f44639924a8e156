// The message box a user sees: a dialog of the dialog manager with the box's icon, its text
// wrapped to at most three quarters of the screen, and a centred row of buttons sized to the
// widest caption, laid out with the platform's figures (the Windows build under Wine shows
// the same box to the pixel). The default button has the focus; Esc gives Cancel when the box has
// it, OK for a box with only OK, and nothing otherwise.
#include "user/msgbox.h"

#include "core/gdi_object.h"
#include "controls/draw.h"
#include "user/window.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace hostwin::user {

namespace {

constexpr WORD kTextId = 0xFFFF;
constexpr int kIconSide = 32;

struct Box {
    std::string text;
    std::string caption;
    UINT type = 0;
    std::vector<int> buttons;
    int default_index = 0;
    POINT icon{}; // where the icon goes, once laid out
};

const char *CaptionOf(int id) {
    switch (id) {
    case IDOK:
        return "OK";
    case IDCANCEL:
        return "Cancel";
    case IDABORT:
        return "&Abort";
    case IDRETRY:
        return "&Retry";
    case IDIGNORE:
        return "&Ignore";
    case IDYES:
        return "&Yes";
    case IDNO:
        return "&No";
    case IDTRYAGAIN:
        return "&Try Again";
    case IDCONTINUE:
        return "&Continue";
    default:
        return "";
    }
}

// A template with the controls and no texts or places: both come at WM_INITDIALOG, measured
// in pixels as the platform lays a box out.
std::vector<WORD> Template(const Box &box) {
    std::vector<WORD> t;
    auto dword = [&t](DWORD v) {
        t.push_back(static_cast<WORD>(v & 0xFFFF));
        t.push_back(static_cast<WORD>(v >> 16));
    };
    auto text = [&t](const char *s) {
        for (; *s; ++s)
            t.push_back(static_cast<unsigned char>(*s));
        t.push_back(0);
    };
    dword(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_CENTER);
    dword(0);
    t.push_back(static_cast<WORD>(box.buttons.size() + 1));
    for (int i = 0; i < 4; ++i)
        t.push_back(0); // x, y, cx, cy
    t.push_back(0);     // no menu
    t.push_back(0);     // the dialog class
    t.push_back(0);     // no title yet
    t.push_back(8);
    text("MS Shell Dlg");
    auto item = [&](DWORD style, WORD id, WORD cls) {
        if (t.size() % 2)
            t.push_back(0); // items start on 4-byte boundaries
        dword(style | WS_CHILD | WS_VISIBLE);
        dword(0);
        for (int i = 0; i < 4; ++i)
            t.push_back(0);
        t.push_back(id);
        t.push_back(0xFFFF);
        t.push_back(cls);
        t.push_back(0); // the text comes later
        t.push_back(0); // no creation data
    };
    item(SS_LEFT | SS_NOPREFIX, kTextId, 0x0082);
    for (std::size_t i = 0; i < box.buttons.size(); ++i)
        item(WS_TABSTOP | (i == 0 ? WS_GROUP : 0) |
                 (static_cast<int>(i) == box.default_index ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON),
             static_cast<WORD>(box.buttons[i]), 0x0080);
    return t;
}

bool HasIcon(UINT type) {
    return (type & MB_ICONMASK) != 0;
}

void Place(HWND control, int x, int y, int w, int h) {
    if (auto window = Lookup(control))
        MoveTo(window, {x, y, x + w, y + h}, SIZE_RESTORED);
}

// The platform's arithmetic: buttons twice as high as their captions and twice as wide as the
// widest (at least four caption heights), a third of that between them; the icon a margin of
// 8 dialog units from the left, the text as far again beyond it; icon and text centred in a
// band 16 pixels higher than the taller of them, the buttons below it and 8 pixels after.
void Layout(HWND dialog, Box &box) {
    SetWindowTextA(dialog, box.caption.c_str());
    HWND text = GetDlgItem(dialog, kTextId);
    SetWindowTextA(text, box.text.c_str());
    for (int id : box.buttons)
        SetWindowTextA(GetDlgItem(dialog, id), CaptionOf(id));
    RECT units{8, 0, 0, 0};
    MapDialogRect(dialog, &units);
    const int ileft = units.left;
    const int iwidth = HasIcon(box.type) ? kIconSide : 0;
    const int iheight = iwidth;
    int bw = 1, bh = 1;
    for (int id : box.buttons) {
        const SIZE c =
            controls::Measure(GetDlgItem(dialog, id), CaptionOf(id), DT_LEFT | DT_EXPANDTABS);
        bw = std::max<int>(bw, c.cx);
        bh = std::max<int>(bh, c.cy);
    }
    bw = std::max(bw, bh * 2) * 2;
    bh *= 2;
    const int bspace = bw / 3;
    // The text, wrapped to three quarters of the screen.
    const int widest = GetSystemMetrics(SM_CXSCREEN) * 3 / 4;
    const SIZE text_size = controls::Measure(
        text, box.text, DT_LEFT | DT_EXPANDTABS | DT_WORDBREAK | DT_NOPREFIX, widest);
    const int count = static_cast<int>(box.buttons.size());
    const int tleft = ileft + (iwidth ? ileft + iwidth : 0);
    const int twidth = std::max<int>((bw + bspace) * count + bspace - tleft, text_size.cx);
    const int theight = text_size.cy;
    const int tiheight = 16 + std::max(iheight, theight);
    // The frame around the client area, when the window has one, counts in the centring.
    RECT outer, inner;
    GetWindowRect(dialog, &outer);
    GetClientRect(dialog, &inner);
    const int border_w = (outer.right - outer.left) - inner.right;
    const int border_h = (outer.bottom - outer.top) - inner.bottom;
    const int window_w = tleft + twidth + ileft + border_w;
    const int window_h = 8 + tiheight + bh + border_h;
    box.icon = {ileft, (tiheight - iheight) / 2};
    Place(text, tleft, (tiheight - theight) / 2, twidth, theight);
    int x = (window_w - (bw + bspace) * count + bspace) / 2;
    for (int id : box.buttons) {
        Place(GetDlgItem(dialog, id), x, tiheight, bw, bh);
        x += bw + bspace;
    }
    const int left = std::max(0, (GetSystemMetrics(SM_CXSCREEN) - window_w) / 2);
    const int top = std::max(0, (GetSystemMetrics(SM_CYSCREEN) - window_h) / 2);
    if (auto window = Lookup(dialog))
        MoveTo(window, {left, top, left + window_w, top + window_h}, SIZE_RESTORED);
}

void FillCircle(HDC dc, int cx, int cy, int r, COLORREF color) {
    for (int dy = -r; dy <= r; ++dy) {
        int dx = 0;
        while ((dx + 1) * (dx + 1) + dy * dy <= r * r)
            ++dx;
        controls::Fill(dc, {cx - dx, cy + dy, cx + dx + 1, cy + dy + 1}, color);
    }
}

// The platform's four icons, drawn: a red disc with a white cross (stop), a yellow triangle
// with '!' (exclamation), white discs with a blue '?' (question) or 'i' (information).
void DrawIcon(HDC dc, UINT type, int left, int top) {
    const UINT icon = type & MB_ICONMASK;
    const int c = kIconSide / 2;
    const char *mark = "i";
    COLORREF ink = RGB(0, 0, 255);
    if (icon == MB_ICONEXCLAMATION) {
        for (int y = 0; y < kIconSide - 2; ++y) {
            const int half = (y + 1) / 2 + 1;
            controls::Fill(dc, {left + c - half, top + 1 + y, left + c + half, top + 2 + y},
                           RGB(255, 255, 0));
        }
        mark = "!";
        ink = RGB(0, 0, 0);
    } else {
        FillCircle(dc, left + c, top + c, c - 1, RGB(0, 0, 0));
        FillCircle(dc, left + c, top + c, c - 2,
                   icon == MB_ICONHAND ? RGB(255, 0, 0) : RGB(255, 255, 255));
        if (icon == MB_ICONHAND) {
            mark = "X";
            ink = RGB(255, 255, 255);
        } else if (icon == MB_ICONQUESTION) {
            mark = "?";
        }
    }
    const core::GdiObject<HFONT> font(
        CreateFontA(-20, 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "System"));
    HGDIOBJ old = SelectObject(dc, font.Get());
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, ink);
    RECT r{left, top + (icon == MB_ICONEXCLAMATION ? 4 : 0), left + kIconSide, top + kIconSide};
    DrawTextA(dc, mark, 1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    SelectObject(dc, old);
}

bool HasButton(const Box &box, int id) {
    return std::find(box.buttons.begin(), box.buttons.end(), id) != box.buttons.end();
}

INT_PTR CALLBACK BoxProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
    auto *box = reinterpret_cast<Box *>(GetWindowLongPtrA(dialog, DWLP_USER));
    switch (message) {
    case WM_INITDIALOG: {
        box = reinterpret_cast<Box *>(lparam);
        SetWindowLongPtrA(dialog, DWLP_USER, lparam);
        Layout(dialog, *box);
        const int id = box->buttons[static_cast<std::size_t>(box->default_index)];
        SendMessageA(dialog, DM_SETDEFID, static_cast<WPARAM>(id), 0);
        SetFocus(GetDlgItem(dialog, id));
        return FALSE;
    }
    case WM_PAINT: {
        if (!box || !HasIcon(box->type))
            return FALSE;
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(dialog, &ps);
        DrawIcon(dc, box->type, box->icon.x, box->icon.y);
        EndPaint(dialog, &ps);
        return TRUE;
    }
    case WM_COMMAND: {
        if (!box)
            return FALSE;
        const int id = LOWORD(wparam);
        if (HasButton(*box, id))
            EndDialog(dialog, id);
        else if (id == IDCANCEL && box->buttons.size() == 1 && box->buttons[0] == IDOK)
            EndDialog(dialog, IDOK);
        return TRUE;
    }
    default:
        return FALSE;
    }
}

} // namespace

int ShowMessageBox(HWND owner, const std::string &text, const std::string &caption, UINT type,
                   const std::vector<int> &buttons, int default_index) {
    Box box{text, caption, type, buttons, default_index};
    const std::vector<WORD> bytes = Template(box);
    const INT_PTR result =
        DialogBoxIndirectParamA(nullptr, reinterpret_cast<LPCDLGTEMPLATEA>(bytes.data()), owner,
                                BoxProc, reinterpret_cast<LPARAM>(&box));
    return result > 0 ? static_cast<int>(result) : 0;
}

} // namespace hostwin::user
