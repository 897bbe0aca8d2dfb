// The debug console's commands that reach the engine (director, scene graph,
// texture cache, GL view, file utilities, configuration, simulated touches).
// Their work runs on the main thread; the console's listener only reads the
// line and queues it.
#pragma once

#include <string>
#include <vector>

namespace fw {

class Console;

// Gives the console's built-in engine commands their actions and the upload
// its target folder. The director calls it when it creates its console.
void addConsoleEngineCommands(Console* console);

// One event of a simulated touch, in view pixels with the origin top left.
struct SimulatedTouchEvent {
    enum class Phase { Begin, Move, End };
    Phase phase;
    float x;
    float y;
};

// The events of "touch tap x y" (begin, end) and of "touch swipe x1 y1 x2 y2"
// (begin, the moves one pixel apart along the longer axis, end), read from the
// argument text. False, with nothing filled, when the arguments do not fit.
bool planSimulatedTouch(const std::string& args, std::vector<SimulatedTouchEvent>* events);

// The three integers of "resolution width height policy"; false when they do
// not read or name no size or policy.
bool parseResolutionArgs(const std::string& args, int* width, int* height, int* policy);

} // namespace fw
