/*
 * Gives each particle a colour chosen by how much of its life has passed. addColor keeps the keys
 * sorted and their times distinct, and colorAt relies on both for its binary search and its
 * division.
 */
#include "extensions/Particle3D/PA/affectors/PAColorAffector.h"

#include <algorithm>

#include "extensions/Particle3D/PA/system/PAComponentSupport.h"
#include "extensions/Particle3D/PA/system/PAParticle3D.h"

namespace fw {

namespace {

bool timeBefore(float time, const PAColorAffector::ColorKey& key)
{
    return time < key.first;
}

} // namespace

PAColorAffector* PAColorAffector::create()
{
    return pa_component::autoreleasedOfType(new (std::nothrow) PAColorAffector(), "Colour");
}

void PAColorAffector::addColor(float time, const Vec4& color)
{
    // Finds the first key not before time: either the key to recolour or the place where an
    // insertion keeps the order.
    auto at = std::lower_bound(_colorMap.begin(), _colorMap.end(), time,
                               [](const ColorKey& key, float t) { return key.first < t; });
    if (at != _colorMap.end() && at->first == time) {
        at->second = color;
    } else {
        _colorMap.insert(at, ColorKey(time, color));
    }
}

Vec4 PAColorAffector::colorAt(float t) const
{
    // k0: the last key at or before t, or the first key when t is before it.
    auto after = std::upper_bound(_colorMap.begin(), _colorMap.end(), t, timeBefore);
    auto k0 = after == _colorMap.begin() ? after : after - 1;
    auto k1 = k0 + 1;
    if (k1 == _colorMap.end()) {
        return k0->second;
    }
    // With keys at 0.2 and 0.6, a t of 0.3 gives 0.25, and a t of 0.1 gives -0.25, which extends
    // the line backwards.
    const float f = (t - k0->first) / (k1->first - k0->first);
    return k0->second + (k1->second - k0->second) * f;
}

void PAColorAffector::affectParticle(PAParticle3D* particle, float deltaTime)
{
    if (_colorMap.empty()) {
        return;
    }
    // Time to live counts down: 3 left of 4 gives 0.25.
    const float t = (particle->totalTimeToLive - particle->timeToLive) / particle->totalTimeToLive;
    const Vec4 c = colorAt(t);
    if (_colorOperation == MULTIPLY) {
        // Starts from the emission colour, not the current one, so the tint does not build up over
        // frames.
        const Vec4& e = particle->emissionColor;
        particle->color = Vec4(c.x * e.x, c.y * e.y, c.z * e.z, c.w * e.w);
    } else {
        particle->color = c;
    }
}

void PAColorAffector::copyInto(PAAffector* affector)
{
    PAAffector::copyInto(affector);
    auto* target = static_cast<PAColorAffector*>(affector);
    if (target != this) {
        target->_colorMap = _colorMap;
    }
    target->_colorOperation = _colorOperation;
}

} // namespace fw
