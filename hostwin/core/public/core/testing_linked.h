// Whether the process holds the testing API: a test program, which reads the runtime's own
// records (the journal, the virtual clock). A program built for people never links it.
#pragma once

namespace hostwin::core {

// True only where the testing API's object is linked in; known at link time, so it is right
// even for calls made while the process is still starting.
bool TestingApiLinked();

} // namespace hostwin::core
