// The sprite a bone shows: placed in its armature's space (the bone's
// transform times the skin's own offset) and drawn with the model-view
// matrix its armature's visit loaded.
#pragma once

#include <string>

#include "2d/Sprite.h"
#include "editor-support/atelier/armature/ArmatureDatas.h"
#include "renderer/QuadCommand.h"

namespace atelier {

class Armature;
class Bone;

class Skin : public fw::Sprite {
public:
    static Skin* create();
    static Skin* createWithSpriteFrameName(const std::string& spriteFrameName);
    static Skin* create(const std::string& fileName);

    bool initWithSpriteFrameName(const std::string& spriteFrameName) override;
    bool initWithFile(const std::string& fileName) override;
    using fw::Sprite::initWithFile;

    // Takes the skin's offset, skew and scale inside its bone.
    virtual void applySkinData(const BaseData& data);
    virtual const BaseData& getSkinRecord() const { return _skinData; }
    // Also takes the bone's armature when it has one.
    virtual void setBone(Bone* bone);
    virtual Bone* getBone() const { return _bone; }
    virtual const std::string& getDisplayName() const { return _displayName; }
    Armature* getArmature() const { return _armature; }

    // The node transform becomes the bone's armature-space matrix times the
    // skin's own.
    void updateArmatureTransform();
    fw::Mat4 getNodeToWorldTransform() const override;
    fw::Mat4 getNodeToWorldTransformAR() const;

    void updateTransform() override;
    void draw(fw::Renderer* renderer, const fw::Mat4& transform, uint32_t flags) override;
    using fw::Sprite::draw;

protected:
    BaseData _skinData;
    Bone* _bone = nullptr;
    Armature* _armature = nullptr;
    fw::Mat4 _skinTransform;
    std::string _displayName;
    fw::QuadCommand _quadCommand;
};

} // namespace atelier
