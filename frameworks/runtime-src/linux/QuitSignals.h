// How the farrowind program ends on SIGINT or SIGTERM. The first signal asks
// the frame loop to quit. A script that keeps the main thread past a short
// grace period (one stuck in a loop never returns to the frame loop) is
// interrupted with a Lua error; when even that does not free the main thread
// within another grace period, the process ends. A second signal ends the
// process at once.
#pragma once

#include <chrono>
#include <functional>

struct lua_State;

namespace QuitSignals {

// Installs the handlers for both signals and starts the watch for a stuck
// script. onInterrupt runs on the main thread as a script is interrupted,
// so that the frame loop ends after the frame rather than running the stuck
// script again. Main thread, once.
void install(std::chrono::milliseconds grace, std::function<void()> onInterrupt);

// The scripts' Lua state, which a stuck script is interrupted in. Main
// thread, before any script runs.
void watchScripts(lua_State* L);

// Whether a quit signal came.
bool requested();

// The main thread is back from the scripts for good (the frame loop or the
// launch has ended): nothing is interrupted from now on. Main thread.
void finishScripts();

// Whether a stuck script was interrupted; the signal's name ("SIGINT").
bool interruptedScript();
const char* signalName();

} // namespace QuitSignals
