#pragma once

namespace tamrel {

// Starts the program: services, the command bridge, the application context on
// its start-up thread, then the window once the event loop runs. Does not return
// while the program runs; the event loop ends the process (0 on quit, 101 on a
// start-up failure).
[[noreturn]] void run();

}  // namespace tamrel
