// The runtime's own locks, counted per thread while held, so that the fault guard can tell a
// fault that arose inside one: the runtime's state is then half changed, and anything the
// process did next (its exit handlers too) could wait for ever on the lock it still holds.
#pragma once

namespace hostwin::core {

class HeldLock {
  public:
    HeldLock();
    ~HeldLock();
    HeldLock(const HeldLock &) = delete;
    HeldLock &operator=(const HeldLock &) = delete;
};

// How many of them this thread holds now.
int LocksHeld();

} // namespace hostwin::core
