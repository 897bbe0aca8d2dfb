// What the rows of auto/data/director_glview.txt call.
#pragma once

#include "2d/core/Director.h"

namespace fw::luamanual {

// The director makes and initialises itself once, in getInstance, and the
// director a script holds is that one, already running. Initialising it again
// would drop its scene stack, its services and its view under the running
// game, so a script's init leaves it as it is and answers that it is ready.
inline bool keepRunningDirector(Director* director)
{
    return director != nullptr;
}

} // namespace fw::luamanual
