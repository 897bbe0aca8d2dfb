// One collision polygon, in the image's local space.
#pragma once

#include <vector>

#include "base/Ref.h"
#include "math/Vec2.h"

namespace atelier {

class ContourData : public fw::Ref {
public:
    static ContourData* create();

    virtual bool init() { return true; }
    virtual void addVertex(const fw::Vec2& vertex) { vertices.push_back(vertex); }

    std::vector<fw::Vec2> vertices;
};

} // namespace atelier
