// The collision contours of a bone's display, carried into armature space
// while the display is the bone's current one. Polygons only: no physics.
#pragma once

#include <vector>

#include "base/Ref.h"
#include "base/fwVector.h"
#include "math/Mat4.h"
#include "math/Vec2.h"

namespace atelier {

class Bone;
class ContourData;

// One contour and its vertices after the last transform.
class ColliderBody : public fw::Ref {
public:
    explicit ColliderBody(ContourData* contour);
    ~ColliderBody() override;

    virtual const std::vector<fw::Vec2>& getWorldVertices() const { return _worldVertices; }
    ContourData* getContourData() const { return _contourData; }

private:
    friend class ColliderDetector;
    std::vector<fw::Vec2> _worldVertices;
    ContourData* _contourData = nullptr;
};

class ColliderDetector : public fw::Ref {
public:
    static ColliderDetector* create();
    static ColliderDetector* create(Bone* bone);

    virtual bool init();
    virtual bool init(Bone* bone);
    virtual void setBone(Bone* bone) { _bone = bone; }
    virtual Bone* getBone() const { return _bone; }

    void addContourData(ContourData* contour);
    void addContourDataList(const fw::Vector<ContourData*>& contours);

    void setActive(bool active) { _active = active; }
    bool getActive() const { return _active; }

    // Moves every body's vertices by the transform; nothing while inactive.
    void updateTransform(const fw::Mat4& transform);

    const fw::Vector<ColliderBody*>& getColliderBodyList() const { return _bodies; }

protected:
    fw::Vector<ColliderBody*> _bodies;
    Bone* _bone = nullptr;
    bool _active = false;
};

} // namespace atelier
