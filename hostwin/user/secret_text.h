// The text of a password box is a secret: it is kept out of the window table that other
// processes (and the disk) see, and its bytes are cleared before memory that held them is
// reused or given back.
#pragma once

#include "user/window.h"

#include <string>

namespace hostwin::user {

// An edit control with ES_PASSWORD.
bool HoldsSecret(const Window &window);

// Clears every byte of the string, then empties it.
void Wipe(std::string &text);

// Wipes a local copy of a secret when it goes out of scope.
class WipeOnExit {
  public:
    WipeOnExit(std::string &text, bool secret) : text_(text), secret_(secret) {}
    ~WipeOnExit() {
        if (secret_)
            Wipe(text_);
    }
    WipeOnExit(const WipeOnExit &) = delete;
    WipeOnExit &operator=(const WipeOnExit &) = delete;

  private:
    std::string &text_;
    bool secret_;
};

} // namespace hostwin::user
