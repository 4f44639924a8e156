#include "core/testing_linked.h"

namespace hostwin::core {

// Defined by the testing API; a weak reference does not pull it in, and is null without it.
extern const bool kTestingApiLinked __attribute__((weak));

bool TestingApiLinked() {
    return &kTestingApiLinked != nullptr;
}

} // namespace hostwin::core
