#include "editor-support/scenebuilder/SBReader.h"

namespace scenebuilder {

namespace {
float s_resolutionScale = 1.0f;
} // namespace

void SBReader::setResolutionScale(float scale)
{
    s_resolutionScale = scale;
}

float SBReader::getResolutionScale()
{
    return s_resolutionScale;
}

} // namespace scenebuilder
