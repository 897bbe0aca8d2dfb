/*
 * Computes the matrices a scene is seen through, converts points between world and screen with
 * them, and sets the render target and GL viewport around a camera's drawing. The view matrix is
 * the inverse of the node's world transform; the getters refresh it on demand, and two dirty flags
 * carry a change on to the view-projection matrix and the frustum planes. apply() comes before the
 * drawing and restore() after it, sharing one saved viewport. Entering the node tree puts the
 * camera into its scene's list, and leaving takes it out.
 */
#include "2d/Camera.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>

#include "2d/CameraBackgroundBrush.h"
#include "2d/Scene.h"
#include "2d/core/Director.h"
#include "base/FiniteArguments.h"
#include "base/NumberCast.h"
#include "base/RefAssign.h"
#include "base/fwCreate.h"
#include "math/Quaternion.h"
#include "platform/GLView.h"
#include "renderer/FrameBuffer.h"

namespace fw {

// Borrowed, not retained: the destructor resets it when the visiting camera dies.
Camera* Camera::s_visitingCamera = nullptr;
CameraViewport Camera::s_defaultViewport;

namespace {

// GL takes a viewport as integers, and converting a number that is not finite
// or past their range is undefined; a negative size is a GL error. True (and
// logged, naming the viewport) for such a viewport.
bool refusedViewport(const char* call, const char* which, const CameraViewport& v)
{
    // Compared as doubles because a float cannot hold 2147483647: in float the upper limit would
    // round to 2147483648, and that value, one past the largest GLint, would pass.
    const auto representable = [](float value) {
        return finite_arguments::isFinite(value) &&
               static_cast<double>(value) >= static_cast<double>(std::numeric_limits<GLint>::min()) &&
               static_cast<double>(value) <= static_cast<double>(std::numeric_limits<GLint>::max());
    };
    if (representable(v.x) && representable(v.y) && representable(v.width) && representable(v.height) &&
        v.width >= 0.0f && v.height >= 0.0f) {
        return false;
    }
    log("%s: the %s (%g, %g, %g, %g) is refused: GL cannot take it", call, which, static_cast<double>(v.x),
        static_cast<double>(v.y), static_cast<double>(v.width), static_cast<double>(v.height));
    return true;
}

} // namespace

Camera* Camera::create()
{
    Camera* camera = createInitialized<Camera>(&Camera::initDefault);
    if (camera) {
        // The member starts at -1, which the two factories below leave in place. On the screen
        // such a camera gets render order 127 * 256 - 1 = 32511, against 32512 for one made here.
        camera->setDepth(0);
    }
    return camera;
}

Camera* Camera::createPerspective(float fieldOfView, float aspectRatio, float nearPlane, float farPlane)
{
    return createInitialized<Camera>(&Camera::initPerspective, fieldOfView, aspectRatio, nearPlane, farPlane);
}

Camera* Camera::createOrthographic(float zoomX, float zoomY, float nearPlane, float farPlane)
{
    return createInitialized<Camera>(&Camera::initOrthographic, zoomX, zoomY, nearPlane, farPlane);
}

namespace {

// The off-screen buffer a camera draws into; null for the screen, which the
// view's own (default) frame buffer also stands for.
const experimental::FrameBuffer* offScreenTarget(const experimental::FrameBuffer* fbo)
{
    return fbo != nullptr && !fbo->isDefaultFBO() ? fbo : nullptr;
}

// Where `src` lands in normalised device coordinates (x and y in -1..1 on
// screen) through `viewProjection`.
Vec2 deviceCoordinates(const Mat4& viewProjection, const Vec3& src)
{
    Vec4 clipPos;
    // The fourth component 1 lets the matrix's translation act on the point. Under a perspective
    // projection the resulting w grows with the distance in front of the camera, so dividing by it
    // shrinks what is far away.
    viewProjection.transformVector(Vec4(src.x, src.y, src.z, 1.0f), &clipPos);
    return Vec2(clipPos.x / clipPos.w, clipPos.y / clipPos.w);
}

} // namespace

Camera::Camera()
{
    _clearBrush = CameraBackgroundBrush::createDepthBrush(1.0f);
    // The factory returns an autoreleased brush; this reference, given up in the destructor, keeps
    // it alive.
    FW_SAFE_RETAIN(_clearBrush);
}

Camera::~Camera()
{
    // The scene's list does not retain its cameras: leave it.
    setScene(nullptr);
    FW_SAFE_RELEASE_NULL(_fbo);
    FW_SAFE_RELEASE_NULL(_clearBrush);
    if (s_visitingCamera == this) {
        s_visitingCamera = nullptr;
    }
}

Camera* Camera::getDefaultCamera()
{
    Scene* scene = Director::getInstance()->getRunningScene();
    return scene ? scene->getDefaultCamera() : nullptr;
}

void Camera::setDefaultViewport(float x, float y, float width, float height)
{
    const CameraViewport viewport{x, y, width, height};
    // A refused viewport leaves the previous default in force.
    if (refusedViewport("Camera::setDefaultViewport", "default viewport", viewport)) {
        return;
    }
    s_defaultViewport = viewport;
}

void Camera::applyDefaultViewport()
{
    GLFrameState::setViewport({saturatingCast<GLint>(s_defaultViewport.x), saturatingCast<GLint>(s_defaultViewport.y),
                               saturatingCast<GLsizei>(s_defaultViewport.width),
                               saturatingCast<GLsizei>(s_defaultViewport.height)});
}

void Camera::setViewport(const CameraViewport& viewport)
{
    if (refusedViewport("Camera::setViewport", "camera's viewport", viewport)) {
        return;
    }
    _viewport = viewport;
}

bool Camera::initDefault()
{
    Director* director = Director::getInstance();
    const Size size = director->getWinSize();
    switch (director->getProjection()) {
    case Director::Projection::_3D: {
        // The camera stands zeye in front of the window's centre and looks straight at it. The far
        // plane is measured from the camera, so it lies two window heights behind z = 0: 1280
        // behind for a height of 640.
        const float zeye = director->getZEye();
        // The angle that shows the z = 0 plane at one point per point.
        initPerspective(director->getFieldOfView3D(), size.width / size.height, 10.0f, zeye + 2.0f * size.height);
        setPosition3D(Vec3(size.width / 2.0f, size.height / 2.0f, zeye));
        lookAt(Vec3(size.width / 2.0f, size.height / 2.0f, 0.0f), Vec3(0.0f, 1.0f, 0.0f));
        break;
    }
    case Director::Projection::_2D:
        // The volume starts at the camera's own corner instead of being centred on it, so a camera
        // at the origin without rotation shows world (0, 0) at the bottom left. Position and
        // rotation are reset because an earlier setup may have moved the camera.
        initOrthographic(size.width, size.height, -1024.0f, 1024.0f);
        setPosition3D(Vec3(0.0f, 0.0f, 0.0f));
        setRotationQuat(Quaternion());
        break;
    default:
        break;
    }
    return true;
}

// May be called again to replace the projection, which also drops whatever
// setAdditionalProjection() had multiplied in. Both flags are raised since the combined matrix and
// the frustum planes derive from it.
bool Camera::initPerspective(float fieldOfView, float aspectRatio, float nearPlane, float farPlane)
{
    _fieldOfView = fieldOfView;
    _aspectRatio = aspectRatio;
    _nearPlane = nearPlane;
    _farPlane = farPlane;
    Mat4::createPerspective(_fieldOfView, _aspectRatio, _nearPlane, _farPlane, &_projection);
    _type = Type::PERSPECTIVE;
    _viewProjectionDirty = true;
    _frustumDirty = true;
    return true;
}

bool Camera::initOrthographic(float zoomX, float zoomY, float nearPlane, float farPlane)
{
    _zoom[0] = zoomX;
    _zoom[1] = zoomY;
    _nearPlane = nearPlane;
    _farPlane = farPlane;
    // The zoom values are the width and height of the visible volume in world units: 960 and 640
    // show x from 0 to 960 and y from 0 to 640, relative to the camera.
    Mat4::createOrthographicOffCenter(0.0f, _zoom[0], 0.0f, _zoom[1], _nearPlane, _farPlane, &_projection);
    _type = Type::ORTHOGRAPHIC;
    _viewProjectionDirty = true;
    _frustumDirty = true;
    return true;
}

const Mat4& Camera::getViewMatrix() const
{
    // A move of any ancestor also moves the camera, so the current world transform is compared
    // with the one last inverted instead of relying on the camera's own setters. Equal bits skip
    // the inversion; a difference in bits alone, such as -0 against 0, costs one needless update.
    // The reference returned is to the cache, which a later call may rewrite.
    Mat4 viewInv = getNodeToWorldTransform();
    if (std::memcmp(viewInv.m, _viewInv.m, sizeof(viewInv.m)) != 0) {
        _viewProjectionDirty = true;
        _frustumDirty = true;
        _viewInv = viewInv;
        _view = viewInv.getInversed();
    }
    return _view;
}

const Mat4& Camera::getViewProjectionMatrix() const
{
    // Has to run before the flag is tested, because this call is what raises the flag after a
    // move. The other way round, the matrix of the old position would be returned.
    getViewMatrix();
    if (_viewProjectionDirty) {
        _viewProjectionDirty = false;
        Mat4::multiply(_projection, _view, &_viewProjection);
    }
    return _viewProjection;
}

void Camera::setAdditionalProjection(const Mat4& m)
{
    // Multiplied from the left, m acts on points already projected. Calls add up: two calls with m
    // give m * m * projection.
    _projection = m * _projection;
    _viewProjectionDirty = true;
    getViewProjectionMatrix();
}

void Camera::lookAt(const Vec3& target, const Vec3& up)
{
    // Builds the camera's axes from the target and turns them into a rotation. Position and
    // rotation are relative to the parent, so the target is read in the parent's space. The up
    // vector must not be parallel to the line of sight, where the cross product vanishes and
    // yields no x axis.
    Vec3 upv = up;
    upv.normalize();
    // A camera looks along its negative z axis, so z points from the target back to the camera. At
    // (0, 0, 10), looking at the origin with y up, z is (0, 0, 1), x is (1, 0, 0) and y is (0, 1,
    // 0): no rotation.
    Vec3 zaxis = getPosition3D() - target;
    zaxis.normalize();
    Vec3 xaxis;
    Vec3::cross(upv, zaxis, &xaxis);
    xaxis.normalize();
    Vec3 yaxis;
    Vec3::cross(zaxis, xaxis, &yaxis);
    yaxis.normalize();

    // The matrix is column-major: each axis fills one column, four floats apart.
    Mat4 rotation;
    rotation.m[0] = xaxis.x;
    rotation.m[1] = xaxis.y;
    rotation.m[2] = xaxis.z;
    rotation.m[3] = 0.0f;
    rotation.m[4] = yaxis.x;
    rotation.m[5] = yaxis.y;
    rotation.m[6] = yaxis.z;
    rotation.m[7] = 0.0f;
    rotation.m[8] = zaxis.x;
    rotation.m[9] = zaxis.y;
    rotation.m[10] = zaxis.z;
    rotation.m[11] = 0.0f;

    Quaternion quaternion;
    Quaternion::createFromRotationMatrix(rotation, &quaternion);
    quaternion.normalize();
    setRotationQuat(quaternion);
}

Vec2 Camera::project(const Vec3& src) const
{
    const Size size = Director::getInstance()->getWinSize();
    const Vec2 ndc = deviceCoordinates(getViewProjectionMatrix(), src);
    // The device y axis points up and the screen's points down, hence the flip. In a 960 x 640
    // window the device point (0, 0.5) becomes (480, 160) here and (480, 480) in projectGL().
    return Vec2(size.width * (ndc.x + 1.0f) * 0.5f, size.height * (1.0f - (ndc.y + 1.0f) * 0.5f));
}

Vec2 Camera::projectGL(const Vec3& src) const
{
    const Size size = Director::getInstance()->getWinSize();
    const Vec2 ndc = deviceCoordinates(getViewProjectionMatrix(), src);
    return Vec2((ndc.x + 1.0f) * 0.5f * size.width, (ndc.y + 1.0f) * 0.5f * size.height);
}

Vec3 Camera::unproject(const Vec3& src) const
{
    Vec3 dst;
    unproject(Director::getInstance()->getWinSize(), &src, &dst);
    return dst;
}

namespace {

Vec3 unprojectNormalized(const Mat4& viewProjection, float x, float y, float z)
{
    // Undoes the viewport step: 0..1 is stretched to -1..1 on all three axes, so 0.25 becomes
    // -0.5, and a z of 0 or 1 lands at device depth -1 or 1.
    Vec4 screen(2.0f * x - 1.0f, 2.0f * y - 1.0f, 2.0f * z - 1.0f, 1.0f);
    Vec4 r;
    viewProjection.getInversed().transformVector(screen, &r);
    // With w at zero there is no finite point to divide out, and the raw x, y and z are returned.
    if (r.w != 0.0f) {
        return Vec3(r.x / r.w, r.y / r.w, r.z / r.w);
    }
    return Vec3(r.x, r.y, r.z);
}

} // namespace

// Turns the y axis over before normalising, the reverse of project(): 160 from the top of a 640
// high viewport gives (640 - 160) / 640 = 0.75, which is device y 0.5 again.
void Camera::unproject(const Size& viewport, const Vec3* src, Vec3* dst) const
{
    *dst = unprojectNormalized(getViewProjectionMatrix(), src->x / viewport.width,
                               (viewport.height - src->y) / viewport.height, src->z);
}

Vec3 Camera::unprojectFromGL(const Vec3& src) const
{
    const Size size = Director::getInstance()->getWinSize();
    return unprojectNormalized(getViewProjectionMatrix(), src.x / size.width, src.y / size.height, src.z);
}

bool Camera::isVisibleInFrustum(const AABB* aabb) const
{
    // Asking for the matrix first notices a move since the last test.
    const Mat4& viewProjection = getViewProjectionMatrix();
    if (_frustumDirty) {
        _frustum.initFrustum(viewProjection);
        _frustumDirty = false;
    }
    // Without a box there is nothing to cull by, and the answer is visible.
    return !aabb || !_frustum.isOutOfFrustum(*aabb);
}

float Camera::getDepthInView(const Mat4& transform) const
{
    const Mat4 camWorldMat = getNodeToWorldTransform();
    const Mat4 viewMat = camWorldMat.getInversed();
    // Only the z row of the view matrix is multiplied out, against the transform's translation.
    // The sign turns because the view direction is negative z: for an unrotated camera at z = 100
    // and an origin at z = 30 the result is -(30 - 100) = 70, and negative results lie behind the
    // camera.
    return -(viewMat.m[2] * transform.m[12] + viewMat.m[6] * transform.m[13] + viewMat.m[10] * transform.m[14] +
             viewMat.m[14]);
}

void Camera::setDepth(int8_t depth)
{
    if (_depth != depth) {
        _depth = depth;
        // A camera without a scene has no list to reorder; setScene() marks the order when it
        // joins one.
        if (_scene) {
            _scene->setCameraOrderDirty();
        }
    }
}

int Camera::getRenderOrder() const
{
    // The screen orders as frame buffer 127; equal targets order by depth.
    const experimental::FrameBuffer* target = offScreenTarget(_fbo);
    // Depth spans -128 to 127, less than one step of 256, so it cannot outweigh a difference in
    // target: frame buffer 2 at depth 127 gives 639, frame buffer 3 at depth -128 gives 640.
    return (target ? target->getFID() : 127) * 256 + _depth;
}

void Camera::setScene(Scene* scene)
{
    if (_scene == scene) {
        return;
    }
    // The old list is left first, so the camera stands in one scene's list at most. Erasing keeps
    // the others in their relative order, so only joining marks the order dirty.
    if (_scene) {
        auto& cameras = _scene->_cameras;
        auto it = std::find(cameras.begin(), cameras.end(), this);
        if (it != cameras.end()) {
            cameras.erase(it);
        }
        _scene = nullptr;
    }
    if (scene) {
        _scene = scene;
        auto& cameras = scene->_cameras;
        if (std::find(cameras.begin(), cameras.end(), this) == cameras.end()) {
            cameras.push_back(this);
            scene->setCameraOrderDirty();
        }
    }
}

void Camera::setBackgroundBrush(CameraBackgroundBrush* brush)
{
    // Null is allowed: clearBackground() then draws nothing and isBrushValid() is false.
    assignRetained(_clearBrush, brush);
}

bool Camera::isBrushValid()
{
    return _clearBrush && _clearBrush->isValid();
}

void Camera::clearBackground()
{
    if (_clearBrush) {
        _clearBrush->drawBackground(this);
    }
}

void Camera::setFrameBufferObject(experimental::FrameBuffer* fbo)
{
    assignRetained(_fbo, fbo);
    // The render order is built from the target's id, so a new target can move the camera among
    // the others.
    if (_scene) {
        _scene->setCameraOrderDirty();
    }
}

// Must be paired with restore() before the same camera is applied again: there is a single saved
// viewport, and a second apply() would overwrite it.
void Camera::apply()
{
    _viewProjectionUpdated = _transformUpdated;
    applyFrameBufferObject();
    applyViewport();
}

void Camera::applyFrameBufferObject()
{
    if (_fbo) {
        _fbo->applyFBO();
    }
}

void Camera::applyViewport()
{
    _savedViewport = GLFrameState::getViewport();
    if (const experimental::FrameBuffer* target = offScreenTarget(_fbo)) {
        // The viewport holds fractions here: {0.5, 0, 0.5, 1} on a 1024 x 512 target becomes x
        // 512, y 0, width 512, height 512.
        const unsigned w = target->getWidth();
        const unsigned h = target->getHeight();
        // A fraction of a large target can pass the GL integers: the products saturate.
        GLFrameState::setViewport({saturatingCast<GLint>(static_cast<double>(_viewport.x) * w),
                                   saturatingCast<GLint>(static_cast<double>(_viewport.y) * h),
                                   saturatingCast<GLsizei>(static_cast<double>(_viewport.width) * w),
                                   saturatingCast<GLsizei>(static_cast<double>(_viewport.height) * h)});
    } else {
        applyDefaultViewport();
    }
}

void Camera::restore()
{
    restoreFrameBufferObject();
    restoreViewport();
}

void Camera::restoreFrameBufferObject()
{
    // Looks at the target held now, so it must still be the one that was applied: do not call
    // setFrameBufferObject() between apply() and restore().
    if (_fbo) {
        _fbo->restoreFBO();
    }
}

void Camera::restoreViewport()
{
    GLFrameState::setViewport(_savedViewport);
}

void Camera::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags)
{
    // Copied ahead of Node::visit, so isViewProjectionUpdated() tells the state the node had going
    // into the visit.
    _viewProjectionUpdated = _transformUpdated;
    Node::visit(renderer, parentTransform, parentFlags);
}

bool Camera::isScreenPointInRect(const Vec2& point, const Camera* camera, const Mat4& worldToLocal, const Rect& rect,
                                 Vec3* hit)
{
    if (!camera || rect.size.width <= 0.0f || rect.size.height <= 0.0f) {
        return false;
    }
    // Two depths under the same screen point fix the ray. unprojectNormalized() turns -1 and 1
    // into device depths -3 and 1, both on the line through that point.
    Vec3 nearPoint = camera->unprojectFromGL(Vec3(point.x, point.y, -1.0f));
    Vec3 farPoint = camera->unprojectFromGL(Vec3(point.x, point.y, 1.0f));
    worldToLocal.transformPoint(&nearPoint);
    worldToLocal.transformPoint(&farPoint);

    const Vec3 direction = farPoint - nearPoint;
    const Vec3 a(rect.origin.x, rect.origin.y, 0.0f);
    const Vec3 b(rect.origin.x + rect.size.width, rect.origin.y, 0.0f);
    const Vec3 c(rect.origin.x, rect.origin.y + rect.size.height, 0.0f);
    // Has only a z part, the rectangle's area: a 10 x 20 rectangle gives (0, 0, 200). A zero
    // product with the direction means that the ray runs parallel to the plane.
    Vec3 normal;
    Vec3::cross(b - a, c - a, &normal);

    const float d = normal.dot(direction);
    if (d == 0.0f) {
        return false;
    }
    // Solves for the share of the way from the near to the far point at which the ray meets z = 0:
    // from z = 5 to z = -15 it is 0.25. It is not limited to 0..1, so the line counts beyond both
    // points as well.
    const float t = (normal.dot(a) - normal.dot(nearPoint)) / d;
    const Vec3 p = nearPoint + direction * t;
    if (hit) {
        *hit = p;
    }
    // Edges included: a point taken back through the camera carries the
    // rounding of the ray's ends (a few units in the last place of their
    // coordinates), so a point on an edge may land a hair outside it.
    const float slack = 8.0f * FLT_EPSILON *
                        (std::fabs(nearPoint.x) + std::fabs(nearPoint.y) + std::fabs(nearPoint.z) +
                         std::fabs(farPoint.x) + std::fabs(farPoint.y) + std::fabs(farPoint.z));
    // If the ray ends' six coordinates add up to 4000 in magnitude, each edge widens by about
    // 0.004.
    return p.x >= rect.getMinX() - slack && p.x <= rect.getMaxX() + slack && p.y >= rect.getMinY() - slack &&
           p.y <= rect.getMaxY() + slack;
}

void Camera::onEnter()
{
    // A scene set beforehand through setScene() is kept; otherwise the one found through the tree
    // is joined.
    if (!_scene) {
        if (Scene* scene = getScene()) {
            setScene(scene);
        }
    }
    Node::onEnter();
}

void Camera::onExit()
{
    // Forgets an explicitly set scene too, so entering again looks the scene up anew.
    setScene(nullptr);
    Node::onExit();
}

} // namespace fw
