/*
 * Draws a sprite turned towards the visiting camera. Each visit takes the node's model-view
 * matrix, replaces its rotation with axes built from the camera while keeping anchor position and
 * scale, and pushes the result, so that children and the sprite's own triangles both use the
 * turned matrix. The mode decides whether the sprite faces the camera's position or lies square to
 * its viewing direction. Drawing queues one transparent 3D command.
 */
#include "3d/BillBoard.h"

#include <cmath>
#include <new>

#include "2d/Camera.h"
#include "2d/core/Director.h"
#include "base/fwCreate.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"

namespace fw {

namespace {

// The length of a basis column is the scale along that axis; elements are stored column by column,
// four to a column.
float columnLength(const Mat4& m, int column)
{
    const float* c = &m.m[column * 4];
    return std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
}

} // namespace

// Shared by the create functions, which differ only in the init step they pass; the mode is stored
// after that step succeeds.
template <typename Init>
BillBoard* BillBoard::make(Mode mode, Init init)
{
    return createInitialized<BillBoard>([&](BillBoard* billboard) {
        if (!init(billboard)) {
            return false;
        }
        // Stored as made, not as a change of mode.
        billboard->_mode = mode;
        return true;
    });
}

BillBoard* BillBoard::create(Mode mode)
{
    return make(mode, [](BillBoard* b) { return b->init(); });
}

BillBoard* BillBoard::create(const std::string& filename, Mode mode)
{
    return make(mode, [&](BillBoard* b) { return b->initWithFile(filename); });
}

BillBoard* BillBoard::create(const std::string& filename, const Rect& rect, Mode mode)
{
    return make(mode, [&](BillBoard* b) { return b->initWithFile(filename, rect); });
}

BillBoard* BillBoard::createWithTexture(Texture2D* texture, Mode mode)
{
    return make(mode, [&](BillBoard* b) { return b->initWithTexture(texture); });
}

BillBoard::BillBoard()
{
    setAnchorPoint(Vec2(0.5f, 0.5f));
}

BillBoard::~BillBoard() = default;

void BillBoard::setMode(Mode mode)
{
    _mode = mode;
    _modeDirty = true;
}

void BillBoard::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags)
{
    if (!_visible) {
        return;
    }
    Camera* camera = Camera::getVisitingCamera();
    // The camera mask holds back only this node's own draw; its children are still visited and can
    // be seen by a camera that skips it.
    const bool visibleByCamera = !camera || (camera->getCameraFlag() & _cameraMask) != 0;
    uint32_t flags = processParentFlags(parentTransform, parentFlags);

    // Rebuilt on every visit: the camera may have moved with nothing of the
    // billboard's own changing.
    calculateBillboardTransform();
    // Set after the rebuild so that the draw and the children treat the matrix as changed even
    // when the parent reported nothing.
    flags |= FLAGS_RENDER_AS_3D | FLAGS_TRANSFORM_DIRTY;

    _director->pushModelView(_modelViewTransform);
    visitChildren(renderer, flags, [&] {
        if (visibleByCamera) {
            draw(renderer, _modelViewTransform, flags);
        }
    });
    _director->popModelView();
}

void BillBoard::calculateBillboardTransform()
{
    Camera* camera = Camera::getVisitingCamera();
    // Without a visiting camera the identity stands in: a camera at the origin looking down
    // negative z.
    const Mat4 cameraWorld = camera ? camera->getNodeToWorldTransform() : Mat4::IDENTITY;
    const Vec2& anchor = getAnchorPointInPoints();
    Mat4 local = _modelViewTransform;
    // Moves the origin to the anchor, so the sprite turns about its anchor point; the opposite
    // translation at the end undoes it. With x at 10, scale 2, anchor x 50 and no rotation, the
    // origin goes to 10 + 2 * 50 = 110 and back to 110 - 2 * 50 = 10.
    local.translate(anchor.x, anchor.y, 0.0f);

    Vec3 direction;
    if (_mode == Mode::FACE_CAMERA_POINT) {
        // From the camera to the anchor, so sprites at different places turn by different angles.
        direction =
            Vec3(local.m[12] - cameraWorld.m[12], local.m[13] - cameraWorld.m[13], local.m[14] - cameraWorld.m[14]);
    } else {
        // The camera's forward axis, the same for every billboard, so all in this mode lie
        // parallel to each other.
        cameraWorld.transformVector(Vec3(0.0f, 0.0f, -1.0f), &direction);
    }
    _modeDirty = false;

    // A billboard at the camera's own position looks along the camera's axis.
    if (direction.length() < 2e-37f) {
        direction = Vec3(cameraWorld.m[8], cameraWorld.m[9], cameraWorld.m[10]);
    }
    direction.normalize();

    Vec3 up;
    cameraWorld.transformVector(Vec3(0.0f, 1.0f, 0.0f), &up);
    Vec3 x;
    // For direction (0, 0, -1) and up (0, 1, 0) this gives x = (1, 0, 0), and the next cross
    // product y = (0, 1, 0): an unturned camera leaves the sprite unturned.
    Vec3::cross(direction, up, &x);
    x.normalize();
    Vec3 y;
    // Taken again from x and direction because the camera's up need not be perpendicular to a
    // direction that points at the anchor.
    Vec3::cross(x, direction, &y);
    y.normalize();

    // Measured before the old axes are dropped, since the new ones have unit length and would lose
    // the node's scale.
    const float scaleX = columnLength(local, 0);
    const float scaleY = columnLength(local, 1);
    const float scaleZ = columnLength(local, 2);

    Mat4 billboard;
    // The third axis is the negated direction, so the sprite's positive z side points back at the
    // camera.
    const float columns[3][3] = {{x.x * scaleX, x.y * scaleX, x.z * scaleX},
                                 {y.x * scaleY, y.y * scaleY, y.z * scaleY},
                                 {-direction.x * scaleZ, -direction.y * scaleZ, -direction.z * scaleZ}};
    for (int c = 0; c < 3; ++c) {
        billboard.m[c * 4 + 0] = columns[c][0];
        billboard.m[c * 4 + 1] = columns[c][1];
        billboard.m[c * 4 + 2] = columns[c][2];
        billboard.m[c * 4 + 3] = 0.0f;
    }
    billboard.m[12] = local.m[12];
    billboard.m[13] = local.m[13];
    billboard.m[14] = local.m[14];
    billboard.m[15] = 1.0f;
    billboard.translate(-anchor.x, -anchor.y, 0.0f);

    // Written back because visit pushes and draws with this member, not with the local result.
    _modelViewTransform = billboard;
    _billboardTransform = billboard;
    _camWorldMat = cameraWorld;
}

void BillBoard::draw(Renderer* renderer, const Mat4& transform, uint32_t flags)
{
    if (_texture == nullptr || renderer == nullptr) {
        return;
    }
    // Global Z 0 and transparent: the renderer sorts it with the other
    // transparent 3D content, far first.
    _trianglesCommand.init(0.0f, _texture, getGLProgramState(), _blendFunc, _polygonInfo.triangles, transform,
                           flags | FLAGS_RENDER_AS_3D);
    _trianglesCommand.setTransparent(true);
    _trianglesCommand.set3D(true);
    renderer->addCommand(&_trianglesCommand);
}

} // namespace fw
