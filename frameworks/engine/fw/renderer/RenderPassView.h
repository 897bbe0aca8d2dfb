// What the scene's render pass tells the renderer about the camera drawing
// it. The scene fills one record per camera when the pass begins and hands it
// to the renderer, so drawing reads the camera from there and asks nobody:
// its matrices, where its projected points land, the visible rectangle, and
// whether this pass culls.
#pragma once

#include <cmath>
#include <cstdint>

#include "math/Geometry.h"
#include "math/Mat4.h"
#include "math/Vec2.h"
#include "math/Vec3.h"
#include "math/Vec4.h"

namespace fw {

struct RenderPassView {
    // The camera's view-projection (additional projection included) and its
    // view matrix (world to camera), as they stood when the pass began.
    Mat4 viewProjection;
    Mat4 view;
    // The window in design units, where projected points land, and the part
    // of it that is visible (the director's visible origin and size).
    Size winSize;
    Rect visibleRect;
    unsigned short cameraFlag = 1;
    int8_t cameraDepth = 0;
    // True only while the running scene's own default camera draws: the only
    // pass that culls.
    bool culls = false;
    // The camera's view moved this frame (its view-projection-updated flag):
    // visibility answers kept from an earlier frame no longer hold.
    bool viewChanged = false;

    // Whether a flat transform (no depth, no perspective) is culled in world
    // units against worldVisibleRect, with no projection: set by
    // setUpWorldCulling for a culling pass whose camera looks straight at the
    // z = 0 plane and shows it at one design unit per design unit (the
    // default camera, unmoved), where the two tests agree.
    bool worldCulls = false;
    // The visible rectangle moved back onto the z = 0 plane.
    Rect worldVisibleRect;

    // Fills worldCulls and worldVisibleRect from the view-projection, the
    // window and the visible rectangle.
    void setUpWorldCulling()
    {
        worldCulls = false;
        const float* vp = viewProjection.m;
        // On the plane z = 0, w is vp[15]; x and y stay apart and unrotated.
        if (!culls || vp[1] != 0.0f || vp[4] != 0.0f || vp[3] != 0.0f || vp[7] != 0.0f || !(vp[15] > 0.0f)) {
            return;
        }
        const float scaleX = vp[0] / vp[15] * 0.5f * winSize.width;
        const float scaleY = vp[5] / vp[15] * 0.5f * winSize.height;
        const float offsetX = (vp[12] / vp[15] + 1.0f) * 0.5f * winSize.width;
        const float offsetY = (vp[13] / vp[15] + 1.0f) * 0.5f * winSize.height;
        constexpr float kUnit = 1e-5f;
        if (!(std::fabs(scaleX - 1.0f) < kUnit && std::fabs(scaleY - 1.0f) < kUnit)) {
            return;
        }
        worldVisibleRect.origin.x = (visibleRect.origin.x - offsetX) / scaleX;
        worldVisibleRect.origin.y = (visibleRect.origin.y - offsetY) / scaleY;
        worldVisibleRect.size.width = visibleRect.size.width / scaleX;
        worldVisibleRect.size.height = visibleRect.size.height / scaleY;
        worldCulls = true;
    }

    // How far in front of the camera the transform's origin lies.
    float depthOf(const Mat4& transform) const
    {
        const float* v = view.m;
        const float* t = transform.m;
        return -(v[2] * t[12] + v[6] * t[13] + v[10] * t[14] + v[14]);
    }

    // A world point through the camera, in GL screen coordinates (origin at
    // the bottom left, design units).
    Vec2 project(const Vec3& point) const
    {
        Vec4 clip;
        viewProjection.transformVector(Vec4(point.x, point.y, point.z, 1.0f), &clip);
        const float ndcX = clip.x / clip.w;
        const float ndcY = clip.y / clip.w;
        return Vec2((ndcX + 1.0f) * 0.5f * winSize.width, (ndcY + 1.0f) * 0.5f * winSize.height);
    }
};

} // namespace fw
