// A letter of a label handed to scripts: a sprite whose quad stays inside the
// label's batch atlas, so moving, scaling, rotating, colouring or hiding the
// letter changes the drawn text. It draws nothing itself.
#pragma once

#include "2d/Sprite.h"

namespace fw {

class LabelLetter : public Sprite {
public:
    // A letter without a picture (a space). Autoreleased.
    static LabelLetter* create();
    // A letter showing rect of texture; hidden as a node (it is drawn through
    // the label's atlas) while its letter stays visible. Autoreleased.
    static LabelLetter* createWithTexture(Texture2D* texture, const Rect& rect, bool rotated = false);

    // Hides or shows the letter in the label's atlas; the node itself keeps
    // its visibility.
    void setVisible(bool visible) override;
    bool isLetterVisible() const { return _letterVisible; }
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override {}
    // Writes the quad, placed by the transform relative to the label, into
    // the label's atlas.
    void updateTransform() override;

protected:
    LabelLetter();

    void updateColor() override;

    bool _letterVisible = true;
};

} // namespace fw
