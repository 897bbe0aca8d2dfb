// The driver shared by the game benchmarks: runs a game folder headless
// through the application's own classes for F frames back to back (no frame
// pacing) and prints the frame rate, the cost per unit of work and frame,
// the renderer's draw calls per frame, where the frame's time goes, and per
// frame the heap allocations, the minor page faults and the system time.
//
//   <program> COUNT... F [--game DIR] [--size WxH] [--warmup K]
//                        [--present read-back|finish|none] [--save-frame FILE]
//                        [--linear-always]
//
//   COUNT...     the benchmark's own counts (sprites, labels, systems...),
//                each handed to the game in an environment variable
//   --game DIR   the game folder (default: the benchmark's own)
//   --size WxH   the surface size (default 960x640)
//   --warmup K   K frames run before the timed ones, not counted (default 0)
//   --present    how each frame is presented after the program's own end of
//                frame (which headless only flushes GL): "read-back" (the
//                default) reads the finished frame back into memory, as a
//                window's swap waits for the frame and copies it out;
//                "finish" only waits for it (glFinish); "none" (also
//                --no-present) neither, so GL may still be drawing when the
//                next frame starts. --finish is --present finish.
//   --save-frame FILE  after the timed frames, the last frame read back and
//                written to FILE as a PAM image (RGBA, top row first), to
//                check that two builds draw the same pixels
//   --linear-always  every batch samples as its texture is filtered: the
//                renderer's nearest sampling of batches that land one texel
//                to one pixel (Renderer::setNearestWhenTexelAligned) off, to
//                compare its cost and picture in one build
//
// The phases: "Lua update" is the scheduler's update (the game's script and
// the engine's scheduled updates), "render" is the renderer's clear and draw
// of the queued commands, the headless surface's flush at the end of the
// frame (where a single-threaded rasteriser does its drawing) and the
// presenting; "visit" is the rest of the frame, which is almost all the
// scene visit. They are measured by wrapping those calls at link time (see
// fw_game_bench in CMakeLists.txt). The page faults and system time are the
// whole process's (the rasteriser's threads too), from getrusage.
//
// The engine's own log goes to standard error so that standard output holds
// only the result lines.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace fw::bench {

struct GameBenchmark {
    // One positional count: its name in the results ("sprites"), the
    // environment variable the game reads it from and its range.
    struct Count {
        std::string name;
        std::string environment;
        long long min = 1;
        long long max = 1;
    };

    std::string program;
    std::string defaultGameDir;
    std::vector<Count> counts;
    // What one unit of work is, for "ns per <unit>-frame".
    std::string unit;
    // Units of work in one frame, from the counts in their order.
    std::function<double(const std::vector<long long>&)> unitsPerFrame;
    // When above 0, the scheduler steps by this many seconds every frame,
    // whatever the frame took, so every run does the same work.
    float fixedStep = 0.0f;
};

// Parses argv (usage on standard error for bad arguments, status 2), runs
// the game and prints the results; the program's exit status.
int runGameBenchmark(const GameBenchmark& benchmark, int argc, char** argv);

} // namespace fw::bench
