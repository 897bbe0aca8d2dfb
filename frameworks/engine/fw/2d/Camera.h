// A node that looks at the scene it belongs to: its place in the tree gives
// the view matrix, a perspective or orthographic projection the projection
// matrix. A scene renders once per visible camera; while one renders it is
// the visiting camera that nodes test their camera mask against.
#pragma once

#include <cstdint>

#include "2d/Node.h"
#include "math/Frustum.h"
#include "math/Mat4.h"
#include "math/Vec2.h"
#include "math/Vec3.h"
#include "renderer/GLFrameState.h"

namespace fw {

class AABB;
class CameraBackgroundBrush;
class Scene;

namespace experimental {
class FrameBuffer;
}

// A viewport in frame pixels.
struct CameraViewport {
    float x = 0.0f;
    float y = 0.0f;
    float width = 1.0f;
    float height = 1.0f;
};

enum class CameraFlag : unsigned short {
    DEFAULT = 1,
    USER1 = 1 << 1,
    USER2 = 1 << 2,
    USER3 = 1 << 3,
    USER4 = 1 << 4,
};

class Camera : public Node {
public:
    enum class Type {
        PERSPECTIVE = 1,
        ORTHOGRAPHIC = 2,
    };

    // Not set up: flag 1, depth -1, a depth brush; an init function follows.
    Camera();

    // Set up for the director's projection, depth 0.
    static Camera* create();
    static Camera* createPerspective(float fieldOfView, float aspectRatio, float nearPlane, float farPlane);
    static Camera* createOrthographic(float zoomX, float zoomY, float nearPlane, float farPlane);

    bool initDefault();
    bool initPerspective(float fieldOfView, float aspectRatio, float nearPlane, float farPlane);
    bool initOrthographic(float zoomX, float zoomY, float nearPlane, float farPlane);

    // The camera rendering right now, or null.
    static Camera* getVisitingCamera() { return s_visitingCamera; }
    static void setVisitingCamera(Camera* camera) { s_visitingCamera = camera; }
    // The default camera of the director's running scene, or null.
    static Camera* getDefaultCamera();
    // In frame pixels; the GL view sets it whenever its viewport changes.
    static const CameraViewport& getDefaultViewport() { return s_defaultViewport; }
    static void setDefaultViewport(float x, float y, float width, float height);
    // Sets the GL viewport to the default one (what drawing into an
    // off-screen target puts back when it ends).
    static void applyDefaultViewport();

    Type getType() const { return _type; }
    const Mat4& getProjectionMatrix() const { return _projection; }
    const Mat4& getViewMatrix() const;
    const Mat4& getViewProjectionMatrix() const;
    // projection = m x projection.
    void setAdditionalProjection(const Mat4& m);

    // Turns the camera (its position unchanged) to look at the target.
    virtual void lookAt(const Vec3& target, const Vec3& up = Vec3(0.0f, 1.0f, 0.0f));

    // A world point in screen coordinates (origin top left), in points.
    Vec2 project(const Vec3& src) const;
    // A world point in GL screen coordinates (origin bottom left).
    Vec2 projectGL(const Vec3& src) const;
    // A screen point (origin top left; z -1 near plane, 1 far plane) back
    // into the world.
    Vec3 unproject(const Vec3& src) const;
    void unproject(const Size& viewport, const Vec3* src, Vec3* dst) const;
    // The same with GL screen coordinates (origin bottom left).
    Vec3 unprojectFromGL(const Vec3& src) const;
    // False only when the box lies wholly outside the view volume.
    bool isVisibleInFrustum(const AABB* aabb) const;
    // Distance in front of the camera of the transform's origin.
    float getDepthInView(const Mat4& transform) const;

    unsigned short getCameraFlag() const { return _cameraFlag; }
    void setCameraFlag(CameraFlag flag) { _cameraFlag = static_cast<unsigned short>(flag); }
    void setCameraFlag(unsigned short flag) { _cameraFlag = flag; }
    int8_t getDepth() const { return _depth; }
    void setDepth(int8_t depth);
    // Order among the scene's cameras: cameras drawing to the screen, by depth.
    int getRenderOrder() const;

    float getNearPlane() const { return _nearPlane; }
    float getFarPlane() const { return _farPlane; }

    bool isViewProjectionUpdated() const { return _viewProjectionUpdated; }

    Scene* getCameraScene() const { return _scene; }
    void setScene(Scene* scene);

    // The background brush (retained); a depth brush of depth 1 at first.
    void setBackgroundBrush(CameraBackgroundBrush* brush);
    CameraBackgroundBrush* getBackgroundBrush() const { return _clearBrush; }
    bool isBrushValid();
    void clearBackground();

    // The part of an off-screen render target the camera draws to, as
    // fractions of its size (the screen uses the default viewport). A
    // viewport GL cannot take (a number that is not finite or past the GL
    // integers, a negative size) is refused with a log line.
    const CameraViewport& getViewport() const { return _viewport; }
    void setViewport(const CameraViewport& viewport);

    // The render target (retained); null draws to the screen.
    void setFrameBufferObject(experimental::FrameBuffer* fbo);
    experimental::FrameBuffer* getFrameBufferObject() const { return _fbo; }

    // Binds the render target and sets the GL viewport for this camera's
    // drawing, saving the old viewport; restore undoes both.
    void apply();
    void restore();
    void applyFrameBufferObject();
    void applyViewport();
    void restoreFrameBufferObject();
    void restoreViewport();

    void onEnter() override;
    void onExit() override;
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
    using Node::visit;

    // The ray through a screen point (GL coordinates) against a rectangle in
    // the plane z = 0 of the space world-to-local leads into. False for an
    // empty rectangle or without a camera; the hit point, when asked, is
    // written whenever the ray meets the plane.
    static bool isScreenPointInRect(const Vec2& point, const Camera* camera, const Mat4& worldToLocal, const Rect& rect,
                                    Vec3* hit);

protected:
    friend class Scene;

    ~Camera() override;

    Scene* _scene = nullptr;
    Mat4 _projection;
    mutable Mat4 _view;
    mutable Mat4 _viewInv;
    mutable Mat4 _viewProjection;
    Type _type = Type::PERSPECTIVE;
    float _fieldOfView = 0.0f;
    float _zoom[2] = {0.0f, 0.0f};
    float _aspectRatio = 0.0f;
    float _nearPlane = 0.0f;
    float _farPlane = 0.0f;
    mutable bool _viewProjectionDirty = true;
    unsigned short _cameraFlag = 1;
    int8_t _depth = -1;
    mutable bool _frustumDirty = true;
    mutable Frustum _frustum;
    bool _viewProjectionUpdated = false;
    CameraBackgroundBrush* _clearBrush = nullptr;
    // Fractions of the frame buffer: left, bottom, width, height.
    CameraViewport _viewport;
    experimental::FrameBuffer* _fbo = nullptr;
    GLFrameState::Viewport _savedViewport;

    static Camera* s_visitingCamera;
    static CameraViewport s_defaultViewport;
};

} // namespace fw
