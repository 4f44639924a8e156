/*
 * Recognises password edit controls and clears their text with explicit_bzero, which is not
 * optimised away as a plain memset can be.
 */
#include "secret_text.h"

#include "core/text.h"

#include <cstring>

namespace hostwin::user {

bool HoldsSecret(const Window &window) {
    return window.cls && (window.style & ES_PASSWORD) && window.IsChild() &&
           core::EqualsNoCase(window.cls->name, "Edit");
}

void Wipe(std::string &text) {
    if (!text.empty())
        explicit_bzero(text.data(), text.size());
    text.clear();
}

} // namespace hostwin::user
