// The Linux host's side of the app shell's launch: the main view and its GL
// view, made the way the device makes them.
#pragma once

#include "math/Geometry.h"

namespace fw {
class FWEAGLView;
}

// Creates the GL surface with the application's formats (headless EGL, or a
// window when `windowed`), wraps it in the engine's GL view and hands that to
// the director. The application object must exist. Null, after one line on
// standard error starting with `program`, when no OpenGL ES 2.0 context can
// be made.
fw::FWEAGLView* openMainView(const char* program, const fw::Size& screenSize, bool windowed, bool multipleTouch);
