/*
 * Builds skeleton records from an atlas and a skeleton file, shares them by reference count, and
 * runs the nodes that play them. A record starts with one reference for whoever asked for it, each
 * node adds its own, and the last release frees skeleton data, atlas and attachment loader
 * together. Creation may run on a loader thread, so the set of live records has a mutex; the count
 * itself has none and is left to the main thread once a record is delivered. Event loading and
 * mesh pictures change shared data, not just one node.
 */
#include "SkeletonExtend.h"

#include <cstdio>
#include <mutex>
#include <unordered_set>

#include "SinewExtention.h"
#include "SkeletonCache.h"
#include "base/fwCreate.h"
#include "base/fwLog.h"
#include "editor-support/sinew/Animation.h"
#include "editor-support/sinew/AnimationState.h"
#include "editor-support/sinew/AnimationStateData.h"
#include "editor-support/sinew/Atlas.h"
#include "editor-support/sinew/Attachment.h"
#include "editor-support/sinew/AttachmentLoader.h"
#include "editor-support/sinew/AttachmentVertices.h"
#include "editor-support/sinew/Bone.h"
#include "editor-support/sinew/EventData.h"
#include "editor-support/sinew/FwAttachmentLoader.h"
#include "editor-support/sinew/MeshAttachment.h"
#include "editor-support/sinew/Skeleton.h"
#include "editor-support/sinew/SkeletonBinary.h"
#include "editor-support/sinew/SkeletonBounds.h"
#include "editor-support/sinew/SkeletonData.h"
#include "editor-support/sinew/SkeletonJson.h"
#include "editor-support/sinew/Slot.h"
#include "platform/FileUtils.h"
#include "renderer/DirectorBridge.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"

using namespace sinew;

namespace {
// Records are made on loader threads too; they are freed on the main thread.
std::mutex s_liveRecordsMutex;
// Call with s_liveRecordsMutex held. The set is never deleted, so a loader thread still running at
// exit can use it after static destructors have begun.
std::unordered_set<const sinewSkeletonData*>& liveRecords()
{
    static auto* records = new std::unordered_set<const sinewSkeletonData*>();
    return *records;
}

// The names of a skeleton's records (animations, events), in order.
template <class Record>
std::vector<std::string> namesOf(Record* const* records, int count)
{
    std::vector<std::string> names;
    names.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        // Each name is copied into a string, so the list stays valid when the events are cleared
        // or the record is freed.
        names.emplace_back(records[i]->name);
    }
    return names;
}

// Both skeleton formats read through a reader with the same life: made on the
// loader, scaled, read once, its error logged when nothing came back, freed.
template <class Reader>
snSkeletonData* readSkeletonFile(Reader* reader, float scale, const std::string& file,
                                 snSkeletonData* (*read)(Reader*, const char*), void (*dispose)(Reader*))
{
    reader->scale = scale;
    snSkeletonData* data = read(reader, file.c_str());
    if (!data) {
        // The message is reached through the reader, so it has to be logged before the dispose
        // below.
        fw::log("Sinew: %s", reader->error ? reader->error : "cannot read the skeleton file");
    }
    dispose(reader);
    return data;
}
} // namespace

// Compares the address only and never reads through it, so a pointer to a record already freed may
// be asked about. A new record that happens to get the same address also answers true.
bool SkeletonExtend::isLiveRecord(const sinewSkeletonData* data)
{
    std::lock_guard<std::mutex> lock(s_liveRecordsMutex);
    return data != nullptr && liveRecords().count(data) != 0;
}

sinewSkeletonData* SkeletonExtend::createSkeletonData(const std::string& skeletonFile, const std::string& atlasFile,
                                                      bool json, float scale)
{
    // On a loader thread this call can block until the main thread has made the page textures, so
    // no lock that the main thread needs may be held across it; s_liveRecordsMutex is taken only
    // further down.
    snAtlas* atlas = snAtlas_createFromFile(atlasFile.c_str(), nullptr);
    if (!atlas) {
        fw::log("Sinew: cannot read the atlas %s", atlasFile.c_str());
        return nullptr;
    }
    snAttachmentLoader* loader = &FwAttachmentLoader_create(atlas)->super;
    snSkeletonData* data = json ? readSkeletonFile(snSkeletonJson_create(loader), scale, skeletonFile,
                                                   snSkeletonJson_readSkeletonDataFile, snSkeletonJson_dispose)
                                : readSkeletonFile(snSkeletonBinary_create(loader), scale, skeletonFile,
                                                   snSkeletonBinary_readSkeletonDataFile, snSkeletonBinary_dispose);
    if (!data) {
        // No record without data: nodes and callbacks would use it blind.
        snAttachmentLoader_dispose(loader);
        // On a loader thread the textures given up here are queued on the request and released
        // when the main thread delivers the failed load.
        snAtlas_dispose(atlas);
        return nullptr;
    }
    // Events that came with the skeleton file itself do not count as loaded; only loadEvent sets
    // this mark.
    data->eventLoaded = 0;
    auto* record = new sinewSkeletonData();
    record->skeletonData = data;
    record->atlas = atlas;
    record->attachmentLoader = loader;
    // This reference belongs to the caller, who gives it back with releaseSkeletonData.
    record->refCount = 1;
    {
        std::lock_guard<std::mutex> lock(s_liveRecordsMutex);
        // Entered last, when every field is set, so isLiveRecord never vouches for a half-filled
        // record.
        liveRecords().insert(record);
    }
    return record;
}

// Null is accepted, which the cache relies on when it delivers a failed load. For a load with two
// callbacks the count goes from 1 to 3, then to 2 when the cache drops its own; the second
// receiver to release frees the record.
void SkeletonExtend::releaseSkeletonData(sinewSkeletonData* data)
{
    if (!data) {
        return;
    }
    if (--data->refCount > 0) {
        return;
    }
    {
        std::lock_guard<std::mutex> lock(s_liveRecordsMutex);
        // Taken out of the set before anything is disposed, so isLiveRecord already says no while
        // the parts are going.
        liveRecords().erase(data);
    }
    snSkeletonData_dispose(data->skeletonData);
    snAtlas_dispose(data->atlas);
    snAttachmentLoader_dispose(data->attachmentLoader);
    delete data;
}

// The callback owns the reference it receives. A node made from the record with createWithData
// takes another, so the callback still has to release its own.
void SkeletonExtend::createDataAsyn(const std::string& skeletonFile, const std::string& atlasFile,
                                    const std::function<void(sinewSkeletonData*)>& callback, float scale)
{
    SkeletonCache::getInstance()->addAsyncRequest(skeletonFile, atlasFile, callback, scale);
}

// Callbacks already given to createDataAsyn still run after this, so what they capture must stay
// valid until then.
void SkeletonExtend::clearAsyncRequest()
{
    SkeletonCache::getInstance()->clearAsyncRequest();
}

namespace {
// The count goes 1, 2 with the node, then back to 1. Releasing before the node exists would free
// the record under it; if no node is made, the release frees the record.
SkeletonExtend* adoptRecord(sinewSkeletonData* data)
{
    if (!data) {
        return nullptr;
    }
    SkeletonExtend* node = SkeletonExtend::createWithData(data);
    // The node took over the creator's reference.
    SkeletonExtend::releaseSkeletonData(data);
    return node;
}
} // namespace

SkeletonExtend* SkeletonExtend::createWithBinary(const std::string& skeletonFile, const std::string& atlasFile,
                                                 float scale)
{
    return adoptRecord(createSkeletonData(skeletonFile, atlasFile, false, scale));
}

SkeletonExtend* SkeletonExtend::createWithJson(const std::string& skeletonFile, const std::string& atlasFile,
                                               float scale)
{
    return adoptRecord(createSkeletonData(skeletonFile, atlasFile, true, scale));
}

// The caller keeps its own reference. The node is autoreleased, so it must be retained or added to
// a parent to last.
SkeletonExtend* SkeletonExtend::createWithData(sinewSkeletonData* data)
{
    if (!data || !data->skeletonData) {
        return nullptr;
    }
    return fw::autoreleased(new (std::nothrow) SkeletonExtend(data));
}

SkeletonExtend::SkeletonExtend(sinewSkeletonData* data) : _sharedData(data)
{
    ++_sharedData->refCount;
    initWithData(data->skeletonData, false);
}

SkeletonExtend::~SkeletonExtend()
{
    // Balances the retain in bindBoneNode.
    for (BoneNodeBinding& binding : _boneNodes) {
        binding.node->release();
    }
    _boneNodes.clear();
    // The renderer's skeleton still points into the shared data, which must
    // outlive it: dispose the skeleton and state first.
    if (_state) {
        // The state data is reached through the state, so it has to go first.
        if (_ownsAnimationStateData) {
            snAnimationStateData_dispose(_state->data);
        }
        snAnimationState_dispose(_state);
        // The base class destructors run after this body and must not find a dangling pointer; the
        // same holds for the skeleton below.
        _state = nullptr;
    }
    if (_skeleton) {
        snSkeleton_dispose(_skeleton);
        _skeleton = nullptr;
    }
    releaseSkeletonData(_sharedData);
}

// A name bound before returns the same node. The slot is looked up under the bone's name; without
// such a slot the node is still made, but update keeps it hidden.
fw::Node* SkeletonExtend::bindBoneNode(const std::string& boneName)
{
    for (const BoneNodeBinding& binding : _boneNodes) {
        if (binding.boneName == boneName) {
            return binding.node;
        }
    }
    snBone* bone = findBone(boneName);
    if (!bone) {
        return nullptr;
    }
    snSlot* slot = findSlot(boneName);
    fw::Node* node = fw::Node::create();
    // The binding's own reference: the node stays valid for update even when someone removes it
    // from its parent.
    node->retain();
    addChild(node);
    _boneNodes.push_back(BoneNodeBinding{node, boneName, bone, slot});
    return node;
}

void SkeletonExtend::update(float deltaTime)
{
    // Code run from the base update may drop the last outside reference to this node, while the
    // loop below still needs its members. The matching release may delete the node, so nothing may
    // follow it.
    retain();
    SkeletonAnimation::update(deltaTime);
    for (const BoneNodeBinding& binding : _boneNodes) {
        if (!binding.bone) {
            continue;
        }
        // Visibility follows the slot's attachment on every update, overriding any setVisible made
        // elsewhere. The bone's position is used unconverted because the bound node is a child of
        // this one.
        if (binding.slot && binding.slot->attachment) {
            binding.node->setVisible(true);
            binding.node->setPosition(binding.bone->worldX, binding.bone->worldY);
        } else {
            binding.node->setVisible(false);
        }
    }
    release();
}

bool SkeletonExtend::findBoundingBox() const
{
    snAttachment* box = getAttachment("bbox", "bbox");
    return box && box->type == SN_ATTACHMENT_BOUNDING_BOX;
}

fw::Rect SkeletonExtend::getBoundingBox() const
{
    const float scaleX = getScaleX();
    const float scaleY = getScaleY();
    if (!findBoundingBox()) {
        return SkeletonRenderer::getBoundingBox();
    }
    snSkeletonBounds* bounds = snSkeletonBounds_create();
    snSkeletonBounds_update(bounds, _skeleton, 1);
    // Scaled but not moved by the node's position: with minX -50, maxX 50 and a scale of 2, the
    // box starts at -100 and is 200 wide.
    const fw::Rect box(scaleX * bounds->minX, scaleY * bounds->minY, scaleX * (bounds->maxX - bounds->minX),
                       scaleY * (bounds->maxY - bounds->minY));
    snSkeletonBounds_dispose(bounds);
    return box;
}

bool SkeletonExtend::containsPoint(const fw::Vec2& worldPoint)
{
    const fw::Vec2 point = convertToNodeSpace(worldPoint);
    if (!findBoundingBox()) {
        return getBoundingBox().containsPoint(point);
    }
    snSkeletonBounds* bounds = snSkeletonBounds_create();
    snSkeletonBounds_update(bounds, _skeleton, 1);
    // The point and the bounds are both unscaled here: at scale 2, a point 80 to the right of an
    // unrotated node's origin becomes 40, inside a box from -50 to 50. The test is against the
    // enclosing rectangle, not the outline.
    const bool inside = snSkeletonBounds_aabbContainsPoint(bounds, point.x, point.y) != 0;
    snSkeletonBounds_dispose(bounds);
    return inside;
}

// Every check comes before the first change, so a false result leaves the mesh as it was.
bool SkeletonExtend::setAttachmentTexture(const std::string& slotName, const std::string& imageFile)
{
    snSlot* slot = findSlot(slotName);
    if (!slot || !slot->attachment) {
        return false;
    }
    if (slot->attachment->type != SN_ATTACHMENT_MESH) {
        std::printf("Not support another attachment!\n");
        return false;
    }
    auto* mesh = reinterpret_cast<snMeshAttachment*>(slot->attachment);
    // The vertex record is asked for only when this loader made the attachment; any other mesh is
    // refused.
    AttachmentVertices* vertices =
        FwAttachmentLoader_madeVertices(slot->attachment) ? getAttachmentVertices(mesh) : nullptr;
    if (!vertices) {
        return false;
    }
    // A missing picture is told here, once; a picture that is there but
    // cannot be read has its reader name the reason as well.
    fw::FileUtils* files = fw::FileUtils::getInstance();
    const std::string fullPath = files->fullPathForFilename(imageFile);
    const bool found = !fullPath.empty() && files->isFileExist(fullPath);
    fw::DirectorBridge* director = fw::DirectorBridge::get();
    fw::TextureCache* cache = director ? director->getTextureCache() : nullptr;
    fw::Texture2D* texture = found && cache ? cache->addImage(fullPath) : nullptr;
    if (!texture) {
        fw::log("SkeletonExtend: the mesh of slot \"%s\" keeps its picture: \"%s\" %s", slotName.c_str(),
                imageFile.c_str(), found ? "cannot be loaded" : "was not found");
        return false;
    }

    // The mesh's own record, not the atlas page: the page is shared by every
    // attachment on it. The record holds the texture; the page keeps its own.
    vertices->holdTexture(texture);
    const int width = texture->getPixelsWide();
    const int height = texture->getPixelsHigh();
    // Region and original size are set equal, so no trimmed margin is left: a 256 by 128 picture
    // gives 256 and 128 for both.
    mesh->regionWidth = mesh->regionOriginalWidth = width;
    mesh->regionHeight = mesh->regionOriginalHeight = height;
    mesh->width = static_cast<float>(width);
    mesh->height = static_cast<float>(height);
    // The whole picture stands for the region the mesh was cut from, upright.
    mesh->regionU = mesh->regionV = 0;
    mesh->regionU2 = mesh->regionV2 = 1;
    mesh->regionRotate = 0;
    // Computes the coordinates from the region fields, so it must follow them; the copy below then
    // passes the result to the record holding the new texture.
    snMeshAttachment_updateUVs(mesh);
    if (mesh->uvs) {
        vertices->copyUVs(mesh->uvs);
    }
    return true;
}

// The percent is a fraction and is not clamped: 0.5 on a track ending at 2 seconds sets its time
// to 1. Empty tracks are skipped.
void SkeletonExtend::setTimePercent(float percent)
{
    if (!_state) {
        return;
    }
    for (int i = 0; i < _state->tracksCount; ++i) {
        if (snTrackEntry* entry = _state->tracks[i]) {
            entry->time = entry->endTime * percent;
        }
    }
}

std::vector<std::string> SkeletonExtend::getAnimations() const
{
    const snSkeletonData* data = _sharedData->skeletonData;
    return namesOf(data->animations, data->animationsCount);
}

std::vector<std::string> SkeletonExtend::getEventNames() const
{
    const snSkeletonData* data = _sharedData->skeletonData;
    return namesOf(data->events, data->eventsCount);
}

// The events go into the shared data, so every node on this record gets them, and those it had
// before are replaced when the file is accepted.
void SkeletonExtend::loadEvent(const std::string& eventFile)
{
    snSkeletonData_loadEvents(_sharedData->skeletonData, eventFile.c_str());
    _sharedData->skeletonData->eventLoaded = 1;
}

// Removes the events that came with the skeleton file too, for every node on the record.
void SkeletonExtend::clearEvent()
{
    snSkeletonData_clearEvents(_sharedData->skeletonData);
}

// The mark sits in the shared data, so a load through one node shows on all the others.
bool SkeletonExtend::eventLoaded() const
{
    return _sharedData->skeletonData->eventLoaded != 0;
}
