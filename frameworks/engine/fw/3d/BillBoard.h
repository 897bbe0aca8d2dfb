// A sprite that turns its face to the camera drawing it: labels, markers and
// impostors in a 3D scene, drawn as transparent 3D content sorted by depth.
#pragma once

#include <string>

#include "2d/Sprite.h"

namespace fw {

class BillBoard : public Sprite {
public:
    enum class Mode {
        // Looks along the line from the camera's position to the billboard.
        FACE_CAMERA_POINT = 0,
        // Looks along the camera's viewing direction: parallel to the view plane.
        FACE_CAMERA_PLANE = 1,
    };

    static BillBoard* create(Mode mode = Mode::FACE_CAMERA_POINT);
    static BillBoard* create(const std::string& filename, Mode mode = Mode::FACE_CAMERA_POINT);
    static BillBoard* create(const std::string& filename, const Rect& rect, Mode mode = Mode::FACE_CAMERA_POINT);
    static BillBoard* createWithTexture(Texture2D* texture, Mode mode = Mode::FACE_CAMERA_POINT);

    BillBoard();
    ~BillBoard() override;

    void setMode(Mode mode);
    Mode getMode() const { return _mode; }

    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

    // The last transform built from the camera, and that camera's world matrix.
    const Mat4& getBillboardTransform() const { return _billboardTransform; }
    const Mat4& getCameraWorldMatrix() const { return _camWorldMat; }

protected:
    // Runs the sprite initialiser; a billboard that fails it is deleted.
    template <typename Init>
    static BillBoard* make(Mode mode, Init init);

    // Replaces the model-view transform by one whose axes face the visiting
    // camera, keeping position and scale.
    void calculateBillboardTransform();

    Mat4 _camWorldMat;
    Mat4 _billboardTransform;
    Mode _mode = Mode::FACE_CAMERA_POINT;
    bool _modeDirty = false;
};

} // namespace fw
