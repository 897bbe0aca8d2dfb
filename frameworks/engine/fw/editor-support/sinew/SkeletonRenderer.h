// A scene-graph node that owns one skeleton and draws it every frame: each
// region and mesh attachment becomes one triangles command of the shared
// batch. It can outline regions and bones for debugging.
#pragma once

#include <string>

#include "2d/Node.h"
#include "2d/fwProtocols.h"

namespace sinew {

struct snAtlas;
struct snAttachment;
struct snAttachmentLoader;
struct snBone;
struct snMeshAttachment;
struct snRegionAttachment;
struct snSkeleton;
struct snSkeletonData;
struct snSlot;
class AttachmentVertices;

class SkeletonRenderer : public fw::Node, public fw::BlendProtocol {
public:
    // Null, with the reader's error logged, when a file cannot be read.
    // An empty node (no skeleton yet), autoreleased; null when it cannot be
    // made.
    static SkeletonRenderer* create();
    static SkeletonRenderer* createWithData(snSkeletonData* skeletonData, bool ownsSkeletonData = false);
    static SkeletonRenderer* createWithFile(const std::string& skeletonDataFile, snAtlas* atlas, float scale = 1);
    static SkeletonRenderer* createWithFile(const std::string& skeletonDataFile, const std::string& atlasFile,
                                            float scale = 1);

    SkeletonRenderer();
    SkeletonRenderer(snSkeletonData* skeletonData, bool ownsSkeletonData = false);
    SkeletonRenderer(const std::string& skeletonDataFile, const std::string& atlasFile, float scale = 1);
    ~SkeletonRenderer() override;

    // Each false, having logged why, when the skeleton cannot be made; the
    // atlas given is disposed then.
    bool initWithData(snSkeletonData* skeletonData, bool ownsSkeletonData = false);
    bool initWithJsonFile(const std::string& skeletonDataFile, snAtlas* atlas, float scale = 1);
    bool initWithJsonFile(const std::string& skeletonDataFile, const std::string& atlasFile, float scale = 1);
    bool initWithBinaryFile(const std::string& skeletonDataFile, snAtlas* atlas, float scale = 1);
    bool initWithBinaryFile(const std::string& skeletonDataFile, const std::string& atlasFile, float scale = 1);

    void update(float deltaTime) override;
    void draw(fw::Renderer* renderer, const fw::Mat4& transform, uint32_t transformFlags) override;
    fw::Rect getBoundingBox() const override;
    void onEnter() override;
    void onExit() override;

    virtual void drawDebug(fw::Renderer* renderer, const fw::Mat4& transform, uint32_t transformFlags);

    snSkeleton* getSkeleton() const { return _skeleton; }

    void setTimeScale(float scale) { _timeScale = scale; }
    float getTimeScale() const { return _timeScale; }
    void setDebugSlotsEnabled(bool enabled) { _debugSlots = enabled; }
    bool getDebugSlotsEnabled() const { return _debugSlots; }
    void setDebugBonesEnabled(bool enabled) { _debugBones = enabled; }
    bool getDebugBonesEnabled() const { return _debugBones; }

    void updateWorldTransform();
    void setToSetupPose();
    void setBonesToSetupPose();
    void setSlotsToSetupPose();
    snBone* findBone(const std::string& boneName) const;
    snSlot* findSlot(const std::string& slotName) const;
    // An empty string, or null, clears the skin; false for an unknown skin.
    // Through the text form "" is a name like any other (scripts pass it).
    bool setSkin(const std::string& skinName);
    bool setSkin(const char* skinName);
    snAttachment* getAttachment(const std::string& slotName, const std::string& attachmentName) const;
    // An empty string, or null, clears the slot; through the text form "" is
    // a name like any other.
    bool setAttachment(const std::string& slotName, const std::string& attachmentName);
    bool setAttachment(const std::string& slotName, const char* attachmentName);

    // Kept and returned only: each slot blends by its own blend mode.
    void setBlendFunc(const fw::BlendFunc& blendFunc) override { _blendFunc = blendFunc; }
    const fw::BlendFunc& getBlendFunc() const override { return _blendFunc; }
    // Whether the page textures hold premultiplied alpha (the default).
    void setOpacityModifyRGB(bool value) override { _premultipliedAlpha = value; }
    bool isOpacityModifyRGB() const override { return _premultipliedAlpha; }

    // Sets the drawing up again (blend function, program) and places the
    // attachments of the current pose. Scripts may call it at any time: a
    // node without a skeleton only gets its drawing set up.
    virtual void initialize();

protected:
    virtual AttachmentVertices* getAttachmentVertices(snRegionAttachment* attachment) const;
    virtual AttachmentVertices* getAttachmentVertices(snMeshAttachment* attachment) const;

    bool _ownsSkeletonData = false;
    snAtlas* _atlas = nullptr;
    snAttachmentLoader* _attachmentLoader = nullptr;
    fw::BlendFunc _blendFunc = fw::BlendFunc::ALPHA_PREMULTIPLIED;
    // Scratch for one attachment's world vertices, grown to the largest.
    float* _worldVertices = nullptr;
    int _worldVerticesCapacity = 0;
    bool _premultipliedAlpha = true;
    snSkeleton* _skeleton = nullptr;
    float _timeScale = 1;
    bool _debugSlots = false;
    bool _debugBones = false;

private:
    bool initWithFile(const std::string& skeletonDataFile, snAtlas* atlas, float scale, bool binary);
    // Room for `floats` world-vertex values; false when none can be had.
    bool reserveWorldVertices(int floats);
    // The world vertices of a drawn kind of attachment, with their count in
    // floats and its vertices; null for other kinds.
    AttachmentVertices* worldVerticesOf(snSlot* slot, int* floats);
};

} // namespace sinew
