#include "extensions/Particle3D/PA/system/PAParticle3D.h"

#include <algorithm>

#include "extensions/Particle3D/PA/behaviours/PABehaviour.h"

namespace fw {

PAParticle3D::~PAParticle3D()
{
    for (PABehaviour* behaviour : behaviours) {
        behaviour->release();
    }
}

void PAParticle3D::setOwnSize(float newWidth, float newHeight, float newDepth)
{
    hasOwnSize = true;
    if (newWidth != 0.0f) {
        width = newWidth;
    }
    if (newHeight != 0.0f) {
        height = newHeight;
    }
    if (newDepth != 0.0f) {
        depth = newDepth;
    }
    updateRadius();
}

void PAParticle3D::updateRadius()
{
    radius = 0.5f * std::max(std::max(width, height), depth);
}

float PAParticle3D::computeSpeed() const
{
    const float length = direction.length();
    if (scaledDirectionLength == 0.0f) {
        return emissionSpeed * length;
    }
    return emissionSpeed * length / scaledDirectionLength;
}

void PAParticle3D::processBehaviours(float timeElapsed)
{
    lifeFraction = (totalTimeToLive - timeToLive) / totalTimeToLive;
    for (PABehaviour* behaviour : behaviours) {
        behaviour->updateBehaviour(this, timeElapsed);
    }
}

void PAParticle3D::cloneBehaviours(const std::vector<PABehaviour*>& templates)
{
    for (PABehaviour* behaviourTemplate : templates) {
        PABehaviour* behaviour = behaviourTemplate->clone();
        behaviour->retain();
        behaviours.push_back(behaviour);
    }
}

} // namespace fw
