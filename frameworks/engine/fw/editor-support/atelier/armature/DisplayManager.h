// A bone's list of displays and the one it shows now: sizes, hit tests and
// the switching of collision detectors follow the shown one.
#pragma once

#include <string>

#include "2d/Node.h"
#include "base/Ref.h"
#include "base/fwVector.h"
#include "editor-support/atelier/armature/DecorativeDisplay.h"
#include "math/Geometry.h"

namespace atelier {

class Bone;
class BoneData;
class DisplayData;

class DisplayManager : public fw::Ref {
public:
    static DisplayManager* create(Bone* bone);
    DisplayManager() = default;
    ~DisplayManager() override;

    bool init(Bone* bone);

    // Replaces every slot by one per display record of the bone data.
    virtual void buildDisplayList(BoneData* boneData);

    // An index outside the list appends a slot.
    void addDisplay(DisplayData* displayData, int index);
    void addDisplay(fw::Node* display, int index);
    void removeDisplay(int index);
    const fw::Vector<DecorativeDisplay*>& getDecorativeDisplayList() const { return _decoDisplayList; }

    // -1 shows nothing; an index past the list is ignored.
    void changeDisplayWithIndex(int index, bool force);
    void changeDisplayWithName(const std::string& name, bool force);

    virtual void showDecorativeDisplay(DecorativeDisplay* display);
    virtual DecorativeDisplay* getShownDecorativeDisplay() const { return _currentDecoDisplay; }
    virtual DecorativeDisplay* getDecorativeDisplayAt(int index) const;

    fw::Node* getDisplayRenderNode() const { return _displayRenderNode; }
    int getDisplayRenderNodeType() const { return _displayRenderNodeType; }
    int getCurrentDisplayIndex() const { return _displayIndex; }

    virtual void setVisible(bool visible);
    virtual bool isVisible() const { return _visible; }

    fw::Size getContentSize() const;
    fw::Rect getBoundingBox() const;
    fw::Vec2 getAnchorPoint() const;
    fw::Vec2 getAnchorPointInPoints() const;

    // Only sprite displays are hit: the point is in world space.
    virtual bool containPoint(const fw::Vec2& point) const;
    virtual bool containPoint(float x, float y) const { return containPoint(fw::Vec2(x, y)); }

    virtual void setForceChangeDisplay(bool force) { _forceChangeDisplay = force; }
    virtual bool isForceChangeDisplay() const { return _forceChangeDisplay; }

protected:
    fw::Vector<DecorativeDisplay*> _decoDisplayList;
    fw::Node* _displayRenderNode = nullptr;
    int _displayRenderNodeType = 3;
    DecorativeDisplay* _currentDecoDisplay = nullptr;
    int _displayIndex = -1;
    bool _forceChangeDisplay = false;
    bool _visible = true;
    Bone* _bone = nullptr;
};

// Whether the world point falls on the sprite's content box; the point in
// the sprite's space goes to outPoint.
bool spriteHitTest(const fw::Node* sprite, const fw::Vec2& worldPoint, fw::Vec2* outPoint);

} // namespace atelier
