// Dead keys and compose sequences as the user's locale has them (xkbcommon's compose tables),
// so that a dead key's accent goes on the next letter as the platform's layouts put it. Shared
// by the drivers whose keyboards come as X key symbols.
#pragma once

#include "drivers/driver.h"

#include <cstdint>
#include <memory>

struct xkb_context;
struct xkb_compose_table;
struct xkb_compose_state;

namespace hostwin::keysyms {

class Composer {
  public:
    Composer();
    ~Composer();
    Composer(const Composer &) = delete;
    Composer &operator=(const Composer &) = delete;

    // A key pressed with `keysym`, which on its own types `character` (0 for none).
    driver::Typed Press(std::uint32_t keysym, char32_t character);
    // A sequence begun goes no further (the keyboard went elsewhere, the keymap changed).
    void Reset();

  private:
    struct Free {
        void operator()(xkb_context *context) const;
        void operator()(xkb_compose_table *table) const;
        void operator()(xkb_compose_state *state) const;
    };
    bool Load();
    bool loaded_ = false;
    std::unique_ptr<xkb_context, Free> context_;
    std::unique_ptr<xkb_compose_table, Free> table_;
    std::unique_ptr<xkb_compose_state, Free> state_;
    char32_t accent_ = 0; // the accent of the dead key that began the sequence
};

} // namespace hostwin::keysyms
