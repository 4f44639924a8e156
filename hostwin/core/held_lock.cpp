/*
 * Counts the HeldLock objects alive on each thread; nested ones add up.
 */
#include "core/held_lock.h"

namespace hostwin::core {
namespace {

thread_local int held = 0;

} // namespace

HeldLock::HeldLock() {
    ++held;
}

HeldLock::~HeldLock() {
    --held;
}

int LocksHeld() {
    return held;
}

} // namespace hostwin::core
