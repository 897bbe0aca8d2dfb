// The studio's skeleton node: an animated skeleton whose data, atlas and
// attachment loader are shared, through one reference-counted record, by
// every node made from the same files. Adds nodes that follow named bones,
// a hit test and box from the "bbox" attachment, time in percent of the
// animation, name lists and the studio's separate event files.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "editor-support/sinew/SkeletonAnimation.h"

namespace sinew {
struct snAtlas;
struct snAttachmentLoader;
struct snBone;
struct snSkeletonData;
struct snSlot;
} // namespace sinew

// One loaded skeleton with its atlas and loader. Made only by
// SkeletonExtend::createSkeletonData; every change of the count happens on
// the main thread.
class sinewSkeletonData {
public:
    sinew::snSkeletonData* skeletonData = nullptr;
    sinew::snAtlas* atlas = nullptr;
    sinew::snAttachmentLoader* attachmentLoader = nullptr;
    int refCount = 0;
};

class SkeletonExtend : public sinew::SkeletonAnimation {
public:
    // A new record with one reference, or null (and nothing left behind)
    // when the atlas or the skeleton file cannot be read. Any thread.
    static sinewSkeletonData* createSkeletonData(const std::string& skeletonFile, const std::string& atlasFile,
                                                 bool json, float scale = 1);
    // Gives back one reference; the last frees the data, atlas and loader.
    static void releaseSkeletonData(sinewSkeletonData* data);
    // True while the record has references: scripts hold records as plain
    // handles, and one may hand back a handle whose record is gone.
    static bool isLiveRecord(const sinewSkeletonData* data);
    // Loads the binary skeleton on a thread of the skeleton cache; the
    // callback later receives one reference (or null when the load failed)
    // on the main thread.
    static void createDataAsyn(const std::string& skeletonFile, const std::string& atlasFile,
                               const std::function<void(sinewSkeletonData*)>& callback, float scale);
    static void clearAsyncRequest();

    // Autoreleased nodes, or null when the files cannot be read.
    static SkeletonExtend* createWithBinary(const std::string& skeletonFile, const std::string& atlasFile,
                                            float scale = 1);
    static SkeletonExtend* createWithJson(const std::string& skeletonFile, const std::string& atlasFile,
                                          float scale = 1);
    // Adds one reference to the record; reads no file.
    static SkeletonExtend* createWithData(sinewSkeletonData* data);

    ~SkeletonExtend() override;

    // A child node that follows the named bone; the same node for the same
    // name. Null when the skeleton has no such bone.
    fw::Node* bindBoneNode(const std::string& boneName);
    // A world-space point inside the "bbox" box (unscaled, edges included),
    // or else inside the bounding box.
    bool containsPoint(const fw::Vec2& worldPoint);
    fw::Rect getBoundingBox() const override;
    void update(float deltaTime) override;
    // The mesh the slot shows draws the whole image from now on, in every
    // node of this record: the mesh is shared data. Its region and mesh sizes
    // become the image's pixel size. Any other slot content is left as it is
    // and the answer is false; so is the mesh when the image cannot be
    // loaded, which the log tells in a line of its own.
    bool setAttachmentTexture(const std::string& slotName, const std::string& imageFile);
    void setTimePercent(float percent);
    std::vector<std::string> getAnimations() const;
    std::vector<std::string> getEventNames() const;
    void loadEvent(const std::string& eventFile);
    void clearEvent();
    bool eventLoaded() const;

    sinewSkeletonData* getSkeletonDataRecord() const { return _sharedData; }

protected:
    explicit SkeletonExtend(sinewSkeletonData* data);

private:
    struct BoneNodeBinding {
        fw::Node* node; // retained: a script may remove it from this node
        std::string boneName;
        sinew::snBone* bone;
        sinew::snSlot* slot;
    };

    bool findBoundingBox() const;

    std::vector<BoneNodeBinding> _boneNodes;
    sinewSkeletonData* _sharedData = nullptr;
};
