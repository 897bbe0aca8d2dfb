// The records an armature is built from: bone trees, movements with their
// key frames, and the pivots and collision contours of texture regions. Plain
// reference-counted data, filled by the armature file readers and kept by
// the armature data manager.
#pragma once

#include <string>
#include <vector>

#include "base/Ref.h"
#include "base/fwMap.h"
#include "base/fwVector.h"
#include "math/BlendFunc.h"
#include "math/Color.h"
#include "math/Vec2.h"

namespace atelier {

// A bone's transform and colour; also the base of key frames.
class BaseData : public fw::Ref {
public:
    static BaseData* create();
    BaseData() = default;

    virtual void copy(const BaseData* other);
    virtual void setColor(const fw::Color4B& color);
    virtual fw::Color4B getColor() const;

    float x = 0.0f;
    float y = 0.0f;
    int zOrder = 0;
    float skewX = 0.0f; // radians
    float skewY = 0.0f; // radians
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    float tweenTurns = 0.0f;
    bool hasColor = false;
    int a = 255;
    int r = 255;
    int g = 255;
    int b = 255;
};

enum DisplayType { SPRITE_DISPLAY = 0, ARMATURE_DISPLAY = 1, PARTICLE_DISPLAY = 2, NO_DISPLAY = 3 };

// One display a bone can show.
class DisplayData : public fw::Ref {
public:
    static DisplayData* create();
    DisplayData() = default;

    virtual void copy(const DisplayData* other);
    // The name without its last extension ("a/b.png" -> "a/b").
    static std::string changeDisplayToTexture(const std::string& displayName);

    int displayType = NO_DISPLAY;
    std::string displayName;
};

class SpriteDisplayData : public DisplayData {
public:
    static SpriteDisplayData* create();
    SpriteDisplayData() { displayType = SPRITE_DISPLAY; }

    void copy(const DisplayData* other) override;

    // The sprite's own offset, skew and scale inside its bone.
    BaseData skinData;
};

class ArmatureDisplayData : public DisplayData {
public:
    static ArmatureDisplayData* create();
    ArmatureDisplayData() { displayType = ARMATURE_DISPLAY; }
};

class ParticleDisplayData : public DisplayData {
public:
    static ParticleDisplayData* create();
    ParticleDisplayData() { displayType = PARTICLE_DISPLAY; }
};

// One bone of an armature; the base part is the bind pose.
class BoneData : public BaseData {
public:
    static BoneData* create();

    void addDisplayData(DisplayData* displayData);
    // Null outside the list.
    DisplayData* getDisplayData(int index) const;

    std::string name;
    std::string parentName; // empty for a root bone
    fw::Vector<DisplayData*> displayDataList;
};

// A skeleton: its bones by name.
class ArmatureData : public fw::Ref {
public:
    static ArmatureData* create();

    void addBoneData(BoneData* boneData);
    BoneData* getBoneData(const std::string& boneName) const;

    std::string name;
    fw::Map<std::string, BoneData*> bones;
    float dataVersion = 0.1f;
};

// A key frame of one bone in one movement.
class FrameData : public BaseData {
public:
    static FrameData* create();

    // Takes the transform and colour, and from another key frame its timing,
    // display, easing and blend function (not its index nor its names).
    void copy(const BaseData* other) override;

    int frameIndex = 0;
    int duration = 1;
    int easing = 0;
    std::vector<float> easingParams;
    bool tweened = true;
    int displayIndex = 0; // negative: no display
    fw::BlendFunc blendFunc = fw::BlendFunc::ALPHA_PREMULTIPLIED;
    std::string eventName;
    std::string movementName;
    std::string soundName;
    std::string soundEffectName;
};

// How one bone moves in one movement.
class MovementBoneData : public fw::Ref {
public:
    static MovementBoneData* create();

    void addFrameData(FrameData* frameData);
    // Null outside the list.
    FrameData* getFrameData(int index) const;

    float delay = 0.0f;
    float scale = 1.0f;
    float duration = 0.0f;
    std::string name;
    fw::Vector<FrameData*> frames;
};

// One named animation of an armature.
class MovementData : public fw::Ref {
public:
    static MovementData* create();

    void addMovementBoneData(MovementBoneData* movementBoneData);
    MovementBoneData* getMovementBoneData(const std::string& boneName) const;

    std::string name;
    int duration = 0;
    float scale = 1.0f;
    int transitionFrames = 0;
    int tweenFrames = 0;
    bool loop = true;
    int easing = 0;
    fw::Map<std::string, MovementBoneData*> boneMovements;
};

// Every movement of one armature.
class AnimationData : public fw::Ref {
public:
    static AnimationData* create();

    void addMovement(MovementData* movement);
    MovementData* getMovement(const std::string& movementName) const;
    ptrdiff_t getMovementCount() const { return static_cast<ptrdiff_t>(movements.size()); }

    std::string name;
    fw::Map<std::string, MovementData*> movements;
    std::vector<std::string> movementNameList;
};

// One collision polygon, in the image's local space.
class ContourData : public fw::Ref {
public:
    static ContourData* create();

    void addVertex(const fw::Vec2& vertex) { vertices.push_back(vertex); }

    std::vector<fw::Vec2> vertices;
};

// A sprite-sheet region as armatures see it.
class TextureData : public fw::Ref {
public:
    static TextureData* create();

    void addContourData(ContourData* contour);
    // Null outside the list.
    ContourData* getContourData(int index) const;

    float height = 0.0f;
    float width = 0.0f;
    float pivotX = 0.5f;
    float pivotY = 0.5f;
    std::string name;
    fw::Vector<ContourData*> contours;
};

} // namespace atelier
