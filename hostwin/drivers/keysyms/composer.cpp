#include "keysyms/composer.h"

#include <xkbcommon/xkbcommon-compose.h>
#include <xkbcommon/xkbcommon.h>

#include <cstdlib>
#include <initializer_list>

namespace hostwin::keysyms {

namespace {

// The accent a dead key shows on its own, as the platform's WM_DEADCHAR carries it.
char32_t AccentOf(std::uint32_t keysym) {
    switch (keysym) {
    case XKB_KEY_dead_grave:
        return U'`';
    case XKB_KEY_dead_acute:
        return U'\u00B4';
    case XKB_KEY_dead_circumflex:
        return U'^';
    case XKB_KEY_dead_tilde:
        return U'~';
    case XKB_KEY_dead_macron:
        return U'\u00AF';
    case XKB_KEY_dead_breve:
        return U'\u02D8';
    case XKB_KEY_dead_abovedot:
        return U'\u02D9';
    case XKB_KEY_dead_diaeresis:
        return U'\u00A8';
    case XKB_KEY_dead_abovering:
        return U'\u02DA';
    case XKB_KEY_dead_doubleacute:
        return U'\u02DD';
    case XKB_KEY_dead_caron:
        return U'\u02C7';
    case XKB_KEY_dead_cedilla:
        return U'\u00B8';
    case XKB_KEY_dead_ogonek:
        return U'\u02DB';
    default:
        return 0;
    }
}

// The first character of UTF-8 text, 0 when there is none or it is malformed.
char32_t FirstCharacter(const char *text) {
    const auto *s = reinterpret_cast<const unsigned char *>(text);
    if (s[0] < 0x80)
        return s[0];
    const int length = s[0] >= 0xF0 ? 4 : s[0] >= 0xE0 ? 3 : s[0] >= 0xC0 ? 2 : 0;
    char32_t c = s[0] & (0x7F >> length);
    for (int i = 1; i < length; ++i) {
        if ((s[i] & 0xC0) != 0x80)
            return 0;
        c = c << 6 | (s[i] & 0x3F);
    }
    return length ? c : 0;
}

// The locale whose compose table the user's programs use, as the C library would choose it.
const char *Locale() {
    for (const char *name : {"LC_ALL", "LC_CTYPE", "LANG"})
        if (const char *value = std::getenv(name); value && *value)
            return value;
    return "C";
}

driver::Typed Plain(char32_t character) {
    driver::Typed typed;
    typed.characters[0] = character;
    return typed;
}

} // namespace

void Composer::Free::operator()(xkb_context *context) const {
    xkb_context_unref(context);
}

void Composer::Free::operator()(xkb_compose_table *table) const {
    xkb_compose_table_unref(table);
}

void Composer::Free::operator()(xkb_compose_state *state) const {
    xkb_compose_state_unref(state);
}

Composer::Composer() = default;
Composer::~Composer() = default;

// Read at the first key, not at start: a saver that no one types into never parses it.
bool Composer::Load() {
    if (loaded_)
        return state_ != nullptr;
    loaded_ = true;
    context_.reset(xkb_context_new(XKB_CONTEXT_NO_FLAGS));
    if (!context_)
        return false;
    // A locale without a table of its own composes as the C locale does.
    for (const char *locale : {Locale(), "C"}) {
        table_.reset(xkb_compose_table_new_from_locale(context_.get(), locale,
                                                       XKB_COMPOSE_COMPILE_NO_FLAGS));
        if (table_)
            break;
    }
    if (table_)
        state_.reset(xkb_compose_state_new(table_.get(), XKB_COMPOSE_STATE_NO_FLAGS));
    return state_ != nullptr;
}

void Composer::Reset() {
    if (state_)
        xkb_compose_state_reset(state_.get());
    accent_ = 0;
}

driver::Typed Composer::Press(std::uint32_t keysym, char32_t character) {
    if (!Load() || xkb_compose_state_feed(state_.get(), keysym) == XKB_COMPOSE_FEED_IGNORED)
        return Plain(character); // a modifier leaves a sequence as it is
    driver::Typed typed;
    switch (xkb_compose_state_get_status(state_.get())) {
    case XKB_COMPOSE_COMPOSING:
        // The first dead key shows its accent; the rest of a longer sequence types nothing yet.
        if (!accent_ && (accent_ = AccentOf(keysym))) {
            typed.characters[0] = accent_;
            typed.dead = true;
        }
        return typed;
    case XKB_COMPOSE_COMPOSED: {
        char text[16] = {};
        xkb_compose_state_get_utf8(state_.get(), text, sizeof text);
        const xkb_keysym_t composed = xkb_compose_state_get_one_sym(state_.get());
        const char32_t from_text = FirstCharacter(text);
        Reset();
        return Plain(from_text ? from_text : xkb_keysym_to_utf32(composed));
    }
    case XKB_COMPOSE_CANCELLED: {
        // A letter the accent cannot go on: the accent alone, then the letter.
        const char32_t accent = accent_;
        Reset();
        if (!accent)
            return Plain(character);
        typed.characters[0] = accent;
        typed.characters[1] = character;
        return typed;
    }
    default:
        return Plain(character);
    }
}

} // namespace hostwin::keysyms
