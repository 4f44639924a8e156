// Dialog templates made in memory, in the standard form a resource compiler writes.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace dialog_test {

// Serialises a dialog description into one byte stream, header first and then the controls in
// vector order, which is also their tab order. The constructor does all the writing; the finished
// stream is then copied into 32-bit storage, so the template handed out starts on a DWORD
// boundary.
struct Control {
    WORD class_ordinal; // 0x0080 BUTTON, 0x0081 EDIT, 0x0082 STATIC
    std::string text;
    WORD id;
    DWORD style;
    short x, y, cx, cy;
};

class TemplateBytes {
  public:
    TemplateBytes(DWORD style, short x, short y, short cx, short cy, const std::string &caption,
                  const std::vector<Control> &controls, WORD points = 8,
                  const std::string &face = "Helv") {
        Dword(style);
        Dword(0);
        Word(static_cast<WORD>(controls.size()));
        Word(static_cast<WORD>(x));
        Word(static_cast<WORD>(y));
        Word(static_cast<WORD>(cx));
        Word(static_cast<WORD>(cy));
        Word(0); // no menu
        Word(0); // the dialog class
        Text(caption);
        // Readers expect the point size and face only when this style bit is set; written without
        // it, they would be taken for the first control.
        if (style & DS_SETFONT) {
            Word(points);
            Text(face);
        }
        for (const auto &c : controls) {
            // Each control must start on a multiple of 4: a 30-byte header gets two zero bytes.
            while (bytes_.size() % 4)
                bytes_.push_back(0);
            Dword(c.style);
            Dword(0);
            Word(static_cast<WORD>(c.x));
            Word(static_cast<WORD>(c.y));
            Word(static_cast<WORD>(c.cx));
            Word(static_cast<WORD>(c.cy));
            Word(c.id);
            // 0xFFFF says that a class ordinal follows, not a class name.
            Word(0xFFFF);
            Word(c.class_ordinal);
            Text(c.text);
            Word(0); // no creation data
        }
        // Rounds up to whole DWORDs: 30 bytes take 8, the last two bytes staying zero.
        storage_.assign((bytes_.size() + 3) / 4, 0);
        std::copy(bytes_.begin(), bytes_.end(), reinterpret_cast<std::uint8_t *>(storage_.data()));
    }
    // The pointer is valid only while this object lives.
    LPCDLGTEMPLATEA Get() const {
        return reinterpret_cast<LPCDLGTEMPLATEA>(storage_.data());
    }
    const std::vector<std::uint8_t> &Bytes() const {
        return bytes_;
    }

  private:
    void Word(WORD w) {
        bytes_.push_back(static_cast<std::uint8_t>(w & 0xFF));
        bytes_.push_back(static_cast<std::uint8_t>(w >> 8));
    }
    void Dword(DWORD d) {
        Word(static_cast<WORD>(d & 0xFFFF));
        Word(static_cast<WORD>(d >> 16));
    }
    void Text(const std::string &s) {
        // Unsigned, so that byte 0xE9 widens to 0x00E9 and not 0xFFE9.
        for (unsigned char c : s)
            Word(c);
        Word(0);
    }
    std::vector<std::uint8_t> bytes_;
    std::vector<std::uint32_t> storage_; // DWORD-aligned, as templates are
};

} // namespace dialog_test
