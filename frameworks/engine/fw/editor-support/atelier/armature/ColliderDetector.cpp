/*
 * Keeps one body per contour and, while active, writes the contour's vertices, moved by the given
 * matrix, into the body's own list. The contour itself is shared and is not changed.
 */
#include "editor-support/atelier/armature/ColliderDetector.h"

#include <algorithm>
#include <new>

#include "base/fwCreate.h"
#include "editor-support/atelier/armature/ArmatureDatas.h"
#include "math/AffineTransform.h"

namespace atelier {

ColliderBody::ColliderBody(ContourData* contour) : _contourData(contour)
{
    if (_contourData) {
        _contourData->retain();
        // Sized once here, so the vertices read as (0, 0) until the first transform while active.
        _worldVertices.assign(_contourData->vertices.size(), fw::Vec2());
    }
}

ColliderBody::~ColliderBody()
{
    if (_contourData) {
        _contourData->release();
    }
}

ColliderDetector* ColliderDetector::create()
{
    return fw::createInitialized<ColliderDetector>([](ColliderDetector* object) { return object->init(); });
}

ColliderDetector* ColliderDetector::create(Bone* bone)
{
    return fw::createInitialized<ColliderDetector>([&](ColliderDetector* object) { return object->init(bone); });
}

bool ColliderDetector::init()
{
    _bodies.clear();
    return true;
}

bool ColliderDetector::init(Bone* bone)
{
    init();
    setBone(bone);
    return true;
}

// Null is refused here, which lets updateTransform use each body's contour without a check. The
// same contour added twice gets two bodies.
void ColliderDetector::addContourData(ContourData* contour)
{
    if (!contour) {
        return;
    }
    auto* body = new ColliderBody(contour);
    _bodies.pushBack(body);
    body->release(); // the list keeps the only reference
}

void ColliderDetector::addContourDataList(const fw::Vector<ContourData*>& contours)
{
    for (ContourData* contour : contours) {
        addContourData(contour);
    }
}

void ColliderDetector::updateTransform(const fw::Mat4& transform)
{
    // While inactive, the vertices keep the positions of the last active update.
    if (!_active) {
        return;
    }
    for (ColliderBody* body : _bodies) {
        const std::vector<fw::Vec2>& local = body->_contourData->vertices;
        // A contour that grew after its body was made keeps its first count.
        const size_t count = std::min(local.size(), body->_worldVertices.size());
        for (size_t i = 0; i < count; ++i) {
            body->_worldVertices[i] = fw::PointApplyTransform(local[i], transform);
        }
    }
}

} // namespace atelier
