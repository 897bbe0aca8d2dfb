// The content scale the text module renders glyphs at.
#pragma once

#include "2d/core/Director.h"

namespace fw {

// Pixels per point of the running director; 1 with none, as when fonts are
// loaded by a tool or a test that runs no director.
inline float textContentScale()
{
    Director* director = Director::getInstance();
    return director ? director->getContentScaleFactor() : 1.0f;
}

} // namespace fw
