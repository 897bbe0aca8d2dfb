// Node: where a node stands (position, scale, skew, rotation, anchor,
// visibility) and the transforms made from it.
#include "2d/Node.h"

#include <algorithm>
#include <cmath>

#include "base/Touch.h"

namespace fw {

namespace {
// Multiplying degrees by this gives radians, so 90 becomes about 1.5708. Angle members are kept in
// degrees and converted only where sin, cos or tan need them.
constexpr float kDegToRad = 0.017453292f;
constexpr float kRadToDeg = 57.29578f;
} // namespace

// ---------------------------------------------------------------- placement

void Node::setScaleX(float scaleX)
{
    // The member goes in together with the new value, so movePlacement can compare and store in
    // one step. The rotation-skew setters use its result to tell whether anything changed.
    movePlacement(_scaleX, scaleX);
    notePlacementSet();
}

void Node::setScaleY(float scaleY)
{
    movePlacement(_scaleY, scaleY);
    notePlacementSet();
}

void Node::setScaleZ(float scaleZ)
{
    movePlacement(_scaleZ, scaleZ);
}

void Node::setScale(float scale)
{
    // All three axes are compared before any is written, so a uniform scale marks the node as
    // moved at most once, and not at all when nothing differs.
    if (!(_scaleX == scale && _scaleY == scale && _scaleZ == scale)) {
        _scaleX = _scaleY = _scaleZ = scale;
        markMoved();
    }
    notePlacementSet();
}

void Node::setScale(float scaleX, float scaleY)
{
    if (!(_scaleX == scaleX && _scaleY == scaleY)) {
        _scaleX = scaleX;
        _scaleY = scaleY;
        markMoved();
    }
    notePlacementSet();
}

void Node::setPosition(const Vec2& position)
{
    setPosition(position.x, position.y);
}

void Node::setPosition(float x, float y)
{
    if (!(_position.x == x && _position.y == y)) {
        _position.x = x;
        _position.y = y;
        markMoved();
        // An explicit position replaces a normalized one. With this flag cleared,
        // resolveNormalizedPosition returns early and no longer overwrites x and y from the
        // parent's size.
        _usingNormalizedPosition = false;
    }
    notePlacementSet();
}

void Node::getPosition(float* x, float* y) const
{
    *x = _position.x;
    *y = _position.y;
}

void Node::setPositionX(float x)
{
    // Passing the current y through setPosition keeps the change test and the normalized-position
    // switch in one place.
    setPosition(x, _position.y);
}

void Node::setPositionY(float y)
{
    setPosition(_position.x, y);
}

void Node::setPositionZ(float positionZ)
{
    movePlacement(_positionZ, positionZ);
    notePlacementSet();
}

void Node::setPosition3D(const Vec3& position)
{
    setPositionZ(position.z);
    setPosition(position.x, position.y);
}

void Node::setPositionNormalized(const Vec2& position)
{
    if (_normalizedPosition.equals(position)) {
        return;
    }
    // Only the fraction is stored here. _position keeps its old value until
    // resolveNormalizedPosition runs with a parent present.
    _normalizedPosition = position;
    _usingNormalizedPosition = true;
    _normalizedPositionDirty = true;
    markMoved();
}

void Node::resolveNormalizedPosition(uint32_t parentFlags)
{
    // Work is needed in two cases only: the parent's content size changed, or a new fraction is
    // pending. A node placed in plain points leaves at once.
    if (!_usingNormalizedPosition || !((parentFlags & FLAGS_CONTENT_SIZE_DIRTY) || _normalizedPositionDirty)) {
        return;
    }
    // Without a parent there is no size to resolve against: the position
    // waits, still pending, until the node has one.
    if (!_parent) {
        return;
    }
    // A fraction of (0.5, 0.25) in an 800 by 600 parent gives (400, 150). The members are written
    // directly because setPosition would clear _usingNormalizedPosition, and the node would stop
    // following later size changes.
    const Size& size = _parent->getContentSize();
    _position.x = _normalizedPosition.x * size.width;
    _position.y = _normalizedPosition.y * size.height;
    markMoved();
    _normalizedPositionDirty = false;
}

void Node::setSkewX(float skewX)
{
    movePlacement(_skewX, skewX);
    notePlacementSet();
}

void Node::setSkewY(float skewY)
{
    movePlacement(_skewY, skewY);
    notePlacementSet();
}

void Node::setAnchorPoint(const Vec2& anchorPoint)
{
    if (!anchorPoint.equals(_anchorPoint)) {
        _anchorPoint = anchorPoint;
        // The anchor is a fraction of the content size, and this is the same anchor in points:
        // (0.5, 0.5) of 100 by 50 gives (50, 25). setContentSize recomputes it too, so the two
        // must stay in step.
        _anchorPointInPoints = Vec2(_contentSize.width * _anchorPoint.x, _contentSize.height * _anchorPoint.y);
        markMoved();
    }
    notePlacementSet();
}

void Node::setContentSize(const Size& contentSize)
{
    if (contentSize.equals(_contentSize)) {
        return;
    }
    _contentSize = contentSize;
    _anchorPointInPoints = Vec2(_contentSize.width * _anchorPoint.x, _contentSize.height * _anchorPoint.y);
    // A new size moves the anchor in points, which buildLocalTransform subtracts, so the matrix
    // has to be rebuilt even though the position did not change.
    markMoved();
    _contentSizeDirty = true;
}

void Node::setVisible(bool visible)
{
    if (visible != _visible) {
        _visible = visible;
        // Hiding leaves the transform alone. Showing marks it as moved so that the matrix is made
        // afresh for a node that becomes visible again.
        if (_visible) {
            markMoved();
        }
    }
    notePlacementSet();
}

void Node::setIgnoreAnchorPointForPosition(bool ignore)
{
    if (ignore == _ignoreAnchorPointForPosition) {
        return;
    }
    _ignoreAnchorPointForPosition = ignore;
    markMoved();
}

void Node::setRotation(float rotation)
{
    if (!(_rotationZ_X == rotation)) {
        _rotationZ_X = _rotationZ_Y = rotation;
        markMoved();
        updateRotationQuat();
    }
    notePlacementSet();
}

void Node::setRotationSkewX(float rotationX)
{
    // The quaternion depends on whether both Z angles are equal, so changing one of them can add
    // or remove its whole Z part. Going from 30/30 to 40/30 drops it, and the shear in
    // buildLocalTransform takes over.
    if (movePlacement(_rotationZ_X, rotationX)) {
        updateRotationQuat();
    }
    notePlacementSet();
}

void Node::setRotationSkewY(float rotationY)
{
    if (movePlacement(_rotationZ_Y, rotationY)) {
        updateRotationQuat();
    }
    notePlacementSet();
}

void Node::setRotation3D(const Vec3& rotation)
{
    if (_rotationX == rotation.x && _rotationY == rotation.y && _rotationZ_X == rotation.z) {
        return;
    }
    _rotationX = rotation.x;
    _rotationY = rotation.y;
    _rotationZ_X = _rotationZ_Y = rotation.z;
    markMoved();
    updateRotationQuat();
}

void Node::setRotationQuat(const Quaternion& quat)
{
    // The quaternion is kept exactly as given and the angles are derived from it. Rebuilding it
    // from those angles would only add rounding.
    _rotationQuat = quat;
    updateRotation3D();
    markMoved();
}

void Node::updateRotationQuat()
{
    // Rotation-skew angles that differ are not a rotation: the local matrix
    // applies them as a shear, and the quaternion covers X and Y only.
    const float halfX = _rotationX * 0.5f * kDegToRad;
    // Quaternions use half angles, and Z is negated because a positive node rotation turns
    // clockwise. For setRotation(90), halfZ is -45 degrees, which gives z = -0.7071 and w =
    // 0.7071.
    const float halfY = _rotationY * 0.5f * kDegToRad;
    const float halfZ = _rotationZ_X == _rotationZ_Y ? -_rotationZ_X * 0.5f * kDegToRad : 0.0f;
    const float sp = std::sin(halfX), cp = std::cos(halfX);
    const float sq = std::sin(halfY), cq = std::cos(halfY);
    const float sr = std::sin(halfZ), cr = std::cos(halfZ);
    _rotationQuat.x = sp * cq * cr - cp * sq * sr;
    _rotationQuat.y = cp * sq * cr + sp * cq * sr;
    _rotationQuat.z = cp * cq * sr - sp * sq * cr;
    _rotationQuat.w = cp * cq * cr + sp * sq * sr;
}

void Node::updateRotation3D()
{
    // Reverse of updateRotationQuat. With z = -0.7071 and w = 0.7071 the last atan2 sees (-1, 0)
    // and yields -90 degrees, which the minus sign turns back into 90. Both Z angles get the same
    // value, since a quaternion cannot hold two different ones.
    const float x = _rotationQuat.x, y = _rotationQuat.y, z = _rotationQuat.z, w = _rotationQuat.w;
    _rotationX = std::atan2(2.0f * (y * z + x * w), 1.0f - 2.0f * (x * x + y * y)) * kRadToDeg;
    // Rounding can push the sine slightly past 1 or -1, where asin returns NaN, so it is clamped
    // first.
    const float sinY = std::min(1.0f, std::max(-1.0f, 2.0f * (y * w - x * z)));
    _rotationY = std::asin(sinY) * kRadToDeg;
    _rotationZ_X = _rotationZ_Y = -std::atan2(2.0f * (x * y + z * w), 1.0f - 2.0f * (y * y + z * z)) * kRadToDeg;
}

// ---------------------------------------------------------------- transforms

void Node::buildLocalTransform(Mat4* out) const
{
    float x = _position.x;
    float y = _position.y;
    const float z = _positionZ;
    // The anchor offset is subtracted at the end in any case. Adding it here makes the position
    // name the node's origin corner instead of its anchor, while rotation and scale still pivot on
    // the anchor.
    if (_ignoreAnchorPointForPosition) {
        x += _anchorPointInPoints.x;
        y += _anchorPointInPoints.y;
    }

    // Checking the quaternion alone is not enough: angles of 30 and 0 leave it at identity, yet
    // they still need the shear in the other branch.
    if (_rotationZ_X == _rotationZ_Y && _rotationQuat.x == 0.0f && _rotationQuat.y == 0.0f && _rotationQuat.z == 0.0f &&
        _rotationQuat.w == 1.0f) {
        // No rotation: the translation alone, which is exactly what the
        // translation times the identity rotation comes to.
        *out = Mat4::IDENTITY;
        out->m[12] = x;
        out->m[13] = y;
        out->m[14] = z;
    } else {
        Mat4 rotation;
        Mat4::createRotation(_rotationQuat, &rotation);
        if (_rotationZ_X != _rotationZ_Y) {
            // Unequal rotation-skew angles turn the X and Y axes separately.
            const float radX = _rotationZ_X * kDegToRad;
            const float radY = _rotationZ_Y * kDegToRad;
            const float cx = std::cos(radX), sx = std::sin(-radX);
            const float cy = std::cos(radY), sy = std::sin(-radY);
            float* m = rotation.m;
            // The old entries are copied first because both rows are computed from them. With
            // angles X = 30 and Y = 0 on an identity matrix, m[4] becomes 0.5 and m[5] 0.866,
            // while m[0] and m[1] stay 1 and 0: only the Y axis tilts.
            const float m0 = m[0], m1 = m[1], m4 = m[4], m5 = m[5], m8 = m[8], m9 = m[9];
            m[0] = cy * m0 - sx * m1;
            m[4] = cy * m4 - sx * m5;
            m[8] = cy * m8 - sx * m9;
            m[1] = sy * m0 + cx * m1;
            m[5] = sy * m4 + cx * m5;
            m[9] = sy * m8 + cx * m9;
        }
        Mat4 translation;
        Mat4::createTranslation(x, y, z, &translation);
        *out = translation * rotation;
    }

    float* m = out->m;
    // The matrix is column-major, so scaling a column equals multiplying by a scale matrix on the
    // right: points are scaled before they are rotated. The translation in m[12] to m[14] is not
    // affected.
    if (_scaleX != 1.0f) {
        m[0] *= _scaleX;
        m[1] *= _scaleX;
        m[2] *= _scaleX;
    }
    if (_scaleY != 1.0f) {
        m[4] *= _scaleY;
        m[5] *= _scaleY;
        m[6] *= _scaleY;
    }
    if (_scaleZ != 1.0f) {
        m[8] *= _scaleZ;
        m[9] *= _scaleZ;
        m[10] *= _scaleZ;
    }

    if (_skewX != 0.0f || _skewY != 0.0f) {
        Mat4 skew;
        // The skew is multiplied on the right, so it acts on a node point before scale and
        // rotation. A _skewX of 45 degrees puts 1 in m[4], which adds y to x.
        skew.m[1] = std::tan(_skewY * kDegToRad);
        skew.m[4] = std::tan(_skewX * kDegToRad);
        *out = *out * skew;
    }

    // This must come last, because it uses the finished axes to put the anchor on the position.
    // With position (100, 100), scale 2 and anchor (50, 25), the translation becomes (0, 50), and
    // the point (50, 25) then lands on (100, 100).
    if (_anchorPointInPoints.x != 0.0f || _anchorPointInPoints.y != 0.0f) {
        const float ax = _anchorPointInPoints.x, ay = _anchorPointInPoints.y;
        m[12] += -m[0] * ax - m[4] * ay;
        m[13] += -m[1] * ax - m[5] * ay;
        m[14] += -m[2] * ax - m[6] * ay;
    }
}

const Mat4& Node::getNodeToParentTransform() const
{
    // Setters only mark the matrix as stale, and it is rebuilt here on demand. The returned
    // reference is to the cached member, so its contents change with the next rebuild.
    if (_transformDirty) {
        buildLocalTransform(&_transform);
    }

    if (_additionalTransform) {
        // Slot 1 keeps the node's own matrix and slot 0 the extra one. The product always starts
        // from slot 1, so repeated calls do not apply the extra transform twice. The dirty flag
        // may be cleared only after this copy.
        if (_transformDirty) {
            _additionalTransform[1] = _transform;
        }
        if (_transformUpdated) {
            _transform = _additionalTransform[1] * _additionalTransform[0];
        }
    }
    _transformDirty = false;
    return _transform;
}

void Node::setNodeToParentTransform(const Mat4& transform)
{
    _transform = transform;
    // Clearing the flag stops the getter from rebuilding from position, scale and rotation, which
    // would overwrite the matrix just given.
    _transformDirty = false;
    _transformUpdated = true;
    // The cached inverse belongs to the old matrix.
    _inverseDirty = true;
    if (_additionalTransform) {
        // The given matrix becomes the node's own one, so an extra transform is still applied on
        // top of it at the next read.
        _additionalTransform[1] = transform;
    }
}

void Node::setAdditionalTransform(const Mat4* additionalTransform)
{
    if (additionalTransform) {
        if (!_additionalTransform) {
            // Two matrices are allocated the first time and reused until a null argument frees
            // them. If _transform is stale at this point, the next read rebuilds it and refreshes
            // slot 1.
            _additionalTransform = new Mat4[2];
            _additionalTransform[1] = _transform;
        }
        // The matrix is copied, so the caller's may go away after the call. The affine overload
        // relies on this when it passes the address of a local.
        _additionalTransform[0] = *additionalTransform;
    } else if (_additionalTransform) {
        // Back to the node's own matrix; a pending rebuild overwrites it anyway.
        _transform = _additionalTransform[1];
        delete[] _additionalTransform;
        _additionalTransform = nullptr;
    }
    _inverseDirty = true;
    _transformUpdated = true;
}

void Node::setAdditionalTransform(const Mat4& additionalTransform)
{
    setAdditionalTransform(&additionalTransform);
}

void Node::setAdditionalTransform(const AffineTransform& additionalTransform)
{
    Mat4 m;
    CGAffineToGL(additionalTransform, m.m);
    setAdditionalTransform(&m);
}

Mat4 Node::getNodeToParentTransform(Node* ancestor) const
{
    Mat4 t(getNodeToParentTransform());
    // Each parent is multiplied on the left, so the node's own transform acts first. The
    // ancestor's own transform is left out, and an ancestor that is not on the parent chain gives
    // the same result as null: the walk runs to the root.
    for (const Node* p = _parent; p != nullptr && p != ancestor; p = p->_parent) {
        t = p->getNodeToParentTransform() * t;
    }
    return t;
}

AffineTransform Node::getNodeToParentAffineTransform() const
{
    AffineTransform ret;
    GLToCGAffine(getNodeToParentTransform().m, &ret);
    return ret;
}

AffineTransform Node::getNodeToParentAffineTransform(Node* ancestor) const
{
    AffineTransform t(getNodeToParentAffineTransform());
    for (const Node* p = _parent; p != nullptr && p != ancestor; p = p->_parent) {
        // Concatenation applies its first argument first, so this order matches the left
        // multiplication in the matrix version.
        t = AffineTransformConcat(t, p->getNodeToParentAffineTransform());
    }
    return t;
}

const Mat4& Node::getParentToNodeTransform() const
{
    // The inverse is computed only when asked for after a change. Any code that alters the matrix
    // must also set _inverseDirty, or this returns the inverse of an older one.
    if (_inverseDirty) {
        _inverse = getNodeToParentTransform().getInversed();
        _inverseDirty = false;
    }
    return _inverse;
}

AffineTransform Node::getParentToNodeAffineTransform() const
{
    AffineTransform ret;
    GLToCGAffine(getParentToNodeTransform().m, &ret);
    return ret;
}

Mat4 Node::getNodeToWorldTransform() const
{
    return getNodeToParentTransform(nullptr);
}

AffineTransform Node::getNodeToWorldAffineTransform() const
{
    return getNodeToParentAffineTransform(nullptr);
}

Mat4 Node::getWorldToNodeTransform() const
{
    // Unlike the parent inverse, this is not cached: each call walks the parent chain and inverts
    // the product. For many points, fetch the matrix once.
    return getNodeToWorldTransform().getInversed();
}

AffineTransform Node::getWorldToNodeAffineTransform() const
{
    return AffineTransformInvert(getNodeToWorldAffineTransform());
}

Vec2 Node::convertToNodeSpace(const Vec2& worldPoint) const
{
    Vec3 out;
    // A w of 1 makes the translation count; with 0 the point would be treated as a direction.
    // Points are taken on the z = 0 plane and the resulting z is dropped.
    getWorldToNodeTransform().transformVector(worldPoint.x, worldPoint.y, 0.0f, 1.0f, &out);
    return Vec2(out.x, out.y);
}

Vec2 Node::convertToWorldSpace(const Vec2& nodePoint) const
{
    Vec3 out;
    getNodeToWorldTransform().transformVector(nodePoint.x, nodePoint.y, 0.0f, 1.0f, &out);
    return Vec2(out.x, out.y);
}

Vec2 Node::convertToNodeSpaceAR(const Vec2& worldPoint) const
{
    // The result is measured from the anchor instead of the origin corner: node point (60, 40)
    // with anchor (50, 25) gives (10, 15). convertToWorldSpaceAR adds the same offset before
    // converting.
    return convertToNodeSpace(worldPoint) - _anchorPointInPoints;
}

Vec2 Node::convertToWorldSpaceAR(const Vec2& nodePoint) const
{
    return convertToWorldSpace(nodePoint + _anchorPointInPoints);
}

Vec2 Node::convertTouchToNodeSpace(Touch* touch) const
{
    // A null touch yields (0, 0), the same value as a touch exactly on the node's origin.
    return touch ? convertToNodeSpace(touch->getLocation()) : Vec2::ZERO;
}

Vec2 Node::convertTouchToNodeSpaceAR(Touch* touch) const
{
    return touch ? convertToNodeSpaceAR(touch->getLocation()) : Vec2::ZERO;
}

Rect Node::getBoundingBox() const
{
    const Rect rect(0.0f, 0.0f, _contentSize.width, _contentSize.height);
    // The box is in the parent's coordinates and encloses the transformed content rectangle: 100
    // by 50 turned by 90 degrees gives 50 by 100. Children are not included.
    return RectApplyAffineTransform(rect, getNodeToParentAffineTransform());
}

void Node::updateTransform()
{
    for (Node* child : _children) {
        child->updateTransform();
    }
}

void Node::setCameraMask(unsigned short mask, bool applyChildren)
{
    _cameraMask = mask;
    if (applyChildren) {
        for (Node* child : _children) {
            // The flag is passed on, so the mask reaches the whole subtree and not just the direct
            // children.
            child->setCameraMask(mask, applyChildren);
        }
    }
}

} // namespace fw
