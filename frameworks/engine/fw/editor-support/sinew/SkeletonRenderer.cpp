/*
 * Turns skeleton data, supplied ready-made or read from a JSON or binary file with its atlas, into
 * a node that poses and draws one skeleton. The init methods all end in initialize(), and a set
 * _skeleton marks the node as taken, so a second init is refused. For each slot, draw() and
 * getBoundingBox() ask worldVerticesOf() to fill the shared scratch buffer _worldVertices, which
 * holds one attachment at a time and must be used before the next call. draw() then writes
 * positions and colours into the attachment's own triangles and queues them on the batch. Most
 * other methods forward to the skeleton and do nothing, or report null or false, while there is
 * none.
 */
#include "SkeletonRenderer.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <limits>
#include <new>

#include "2d/DrawNode.h"
#include "2d/core/Director.h"
#include "AttachmentVertices.h"
#include "Bone.h"
#include "BoneData.h"
#include "Extension.h"
#include "FwAttachmentLoader.h"
#include "MeshAttachment.h"
#include "RegionAttachment.h"
#include "Skeleton.h"
#include "SkeletonBatch.h"
#include "SkeletonBinary.h"
#include "SkeletonJson.h"
#include "Slot.h"
#include "SlotData.h"
#include "base/fwCreate.h"
#include "base/fwLog.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/Texture2D.h"

namespace sinew {

SkeletonRenderer* SkeletonRenderer::create()
{
    return fw::createInitialized<SkeletonRenderer>(&SkeletonRenderer::init);
}

SkeletonRenderer* SkeletonRenderer::createWithData(snSkeletonData* skeletonData, bool ownsSkeletonData)
{
    return fw::createInitialized<SkeletonRenderer>(
        [&](SkeletonRenderer* object) { return object->initWithData(skeletonData, ownsSkeletonData); });
}

SkeletonRenderer* SkeletonRenderer::createWithFile(const std::string& skeletonDataFile, snAtlas* atlas, float scale)
{
    // A false result from the init method, for example for an unreadable file, reaches the caller
    // as a null node.
    return fw::createInitialized<SkeletonRenderer>(
        [&](SkeletonRenderer* object) { return object->initWithJsonFile(skeletonDataFile, atlas, scale); });
}

SkeletonRenderer* SkeletonRenderer::createWithFile(const std::string& skeletonDataFile, const std::string& atlasFile,
                                                   float scale)
{
    return fw::createInitialized<SkeletonRenderer>(
        [&](SkeletonRenderer* object) { return object->initWithJsonFile(skeletonDataFile, atlasFile, scale); });
}

SkeletonRenderer::SkeletonRenderer() = default;

// A constructor cannot report failure, so after a refused init the node exists without a skeleton;
// getSkeleton() tells the two apart. The virtual initialize() reached from here is this class's
// own, since a subclass's override is not active yet during base construction.
SkeletonRenderer::SkeletonRenderer(snSkeletonData* skeletonData, bool ownsSkeletonData)
{
    initWithData(skeletonData, ownsSkeletonData);
}

SkeletonRenderer::SkeletonRenderer(const std::string& skeletonDataFile, const std::string& atlasFile, float scale)
{
    initWithJsonFile(skeletonDataFile, atlasFile, scale);
}

SkeletonRenderer::~SkeletonRenderer()
{
    // The data pointer is read out of the skeleton, so this has to come before the skeleton itself
    // is disposed. Data that was lent with ownsSkeletonData false is left to its owner.
    if (_ownsSkeletonData && _skeleton) {
        snSkeletonData_dispose(_skeleton->data);
    }
    if (_skeleton) {
        snSkeleton_dispose(_skeleton);
    }
    if (_atlas) {
        snAtlas_dispose(_atlas);
    }
    // After the data: disposing attachments calls back into their loader.
    if (_attachmentLoader) {
        snAttachmentLoader_dispose(_attachmentLoader);
    }
    SN_FREE(_worldVertices);
}

// Without ownership the caller must keep the data alive for as long as the node, because drawing
// still reads slot and bone data through the skeleton. Nothing is changed on the failing paths, so
// a node refused for null data can be initialised again.
bool SkeletonRenderer::initWithData(snSkeletonData* skeletonData, bool ownsSkeletonData)
{
    if (_skeleton) {
        fw::log("Sinew: the skeleton node is already initialised");
        return false;
    }
    if (!skeletonData) {
        fw::log("Sinew: no skeleton data");
        return false;
    }
    _skeleton = snSkeleton_create(skeletonData);
    _ownsSkeletonData = ownsSkeletonData;
    initialize();
    return true;
}

// Takes over the atlas on every path: it is either kept in _atlas or disposed before returning
// false, so the caller must not use it after a failure. Members are assigned only once the data
// has been read, which leaves the node empty and ready for another try when reading fails.
bool SkeletonRenderer::initWithFile(const std::string& skeletonDataFile, snAtlas* atlas, float scale, bool binary)
{
    if (_skeleton) {
        fw::log("Sinew: the skeleton node is already initialised");
        if (atlas) {
            snAtlas_dispose(atlas);
        }
        return false;
    }
    if (!atlas) {
        fw::log("Sinew: no atlas for %s", skeletonDataFile.c_str());
        return false;
    }
    // The loader is made from the atlas and outlives the reader: attachments call back into it
    // when they are disposed, so on success it is kept in _attachmentLoader until the destructor.
    auto* loader = &FwAttachmentLoader_create(atlas)->super;
    snSkeletonData* data = nullptr;
    if (binary) {
        snSkeletonBinary* reader = snSkeletonBinary_create(loader);
        reader->scale = scale;
        data = snSkeletonBinary_readSkeletonDataFile(reader, skeletonDataFile.c_str());
        // The message belongs to the reader, so it is logged before the reader is disposed.
        if (!data) {
            fw::log("Sinew: %s", reader->error ? reader->error : "cannot read the skeleton file");
        }
        snSkeletonBinary_dispose(reader);
    } else {
        snSkeletonJson* reader = snSkeletonJson_create(loader);
        reader->scale = scale;
        data = snSkeletonJson_readSkeletonDataFile(reader, skeletonDataFile.c_str());
        if (!data) {
            fw::log("Sinew: %s", reader->error ? reader->error : "cannot read the skeleton file");
        }
        snSkeletonJson_dispose(reader);
    }
    if (!data) {
        // The loader was built on the atlas, so it goes first.
        snAttachmentLoader_dispose(loader);
        snAtlas_dispose(atlas);
        return false;
    }
    _atlas = atlas;
    _attachmentLoader = loader;
    _skeleton = snSkeleton_create(data);
    // The data was made here and nobody else holds it, so the node always owns it, unlike in
    // initWithData().
    _ownsSkeletonData = true;
    initialize();
    return true;
}

bool SkeletonRenderer::initWithJsonFile(const std::string& skeletonDataFile, snAtlas* atlas, float scale)
{
    return initWithFile(skeletonDataFile, atlas, scale, false);
}

bool SkeletonRenderer::initWithBinaryFile(const std::string& skeletonDataFile, snAtlas* atlas, float scale)
{
    return initWithFile(skeletonDataFile, atlas, scale, true);
}

namespace {
snAtlas* readAtlas(const std::string& atlasFile)
{
    snAtlas* atlas = snAtlas_createFromFile(atlasFile.c_str(), nullptr);
    if (!atlas) {
        fw::log("Sinew: cannot read the atlas %s", atlasFile.c_str());
    }
    return atlas;
}
} // namespace

bool SkeletonRenderer::initWithJsonFile(const std::string& skeletonDataFile, const std::string& atlasFile, float scale)
{
    snAtlas* atlas = readAtlas(atlasFile);
    // With no atlas the skeleton file is not even opened; readAtlas() has already logged the
    // reason. Otherwise initWithFile() takes over the new atlas, including its disposal on
    // failure.
    return atlas && initWithFile(skeletonDataFile, atlas, scale, false);
}

bool SkeletonRenderer::initWithBinaryFile(const std::string& skeletonDataFile, const std::string& atlasFile,
                                          float scale)
{
    snAtlas* atlas = readAtlas(atlasFile);
    return atlas && initWithFile(skeletonDataFile, atlas, scale, true);
}

// The init methods call this after setting _skeleton, so that the setup pose gets placed. Calling
// it again also resets the blend function, the program and the premultiplied alpha setting to
// their defaults, so custom values have to be set afterwards.
void SkeletonRenderer::initialize()
{
    // A region needs 4 corners of 2 floats each. worldVerticesOf() writes those 8 without
    // reserving, relying on this call.
    reserveWorldVertices(8);
    _blendFunc = fw::BlendFunc::ALPHA_PREMULTIPLIED;
    setOpacityModifyRGB(true);
    setGLProgramState(
        fw::GLProgramState::getOrCreateWithGLProgramName(fw::GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP));
    // Attachments of the setup pose are placed before the first frame.
    if (_skeleton) {
        snSkeleton_updateWorldTransform(_skeleton);
    }
}

// Old contents are not copied when the buffer grows, so call this before computing vertices, never
// between computing and reading them. A failed allocation keeps the old buffer and capacity
// intact.
bool SkeletonRenderer::reserveWorldVertices(int floats)
{
    if (floats <= _worldVerticesCapacity) {
        return true;
    }
    // Growth at least doubles, with a floor of 1000 floats, to keep reallocations rare. The first
    // request for 8 gives 1000; a later one for 1200 gives max(1200, 2000) = 2000.
    int capacity = std::max(floats, std::max(1000, _worldVerticesCapacity * 2));
    float* grown = SN_MALLOC(float, capacity);
    if (!grown) {
        return false;
    }
    SN_FREE(_worldVertices);
    _worldVertices = grown;
    _worldVerticesCapacity = capacity;
    return true;
}

AttachmentVertices* SkeletonRenderer::getAttachmentVertices(snRegionAttachment* attachment) const
{
    // The cast holds only for attachments that passed FwAttachmentLoader_madeVertices(), which
    // worldVerticesOf() checks first. Being virtual, this lets a subclass supply other vertices
    // for the same attachment.
    return static_cast<AttachmentVertices*>(attachment->rendererObject);
}

AttachmentVertices* SkeletonRenderer::getAttachmentVertices(snMeshAttachment* attachment) const
{
    return static_cast<AttachmentVertices*>(attachment->rendererObject);
}

// On a null result *floats is left untouched, so callers start it at 0. On success the values lie
// in _worldVertices as x, y pairs until the next call overwrites them.
AttachmentVertices* SkeletonRenderer::worldVerticesOf(snSlot* slot, int* floats)
{
    snAttachment* attachment = slot->attachment;
    // Vertices are only known for attachments our loader configured.
    if (!attachment || !FwAttachmentLoader_madeVertices(attachment)) {
        return nullptr;
    }
    if (attachment->type == SN_ATTACHMENT_REGION) {
        auto* region = reinterpret_cast<snRegionAttachment*>(attachment);
        snRegionAttachment_computeWorldVertices(region, slot->bone, _worldVertices);
        *floats = 8;
        return getAttachmentVertices(region);
    }
    if (attachment->type == SN_ATTACHMENT_MESH) {
        auto* mesh = reinterpret_cast<snMeshAttachment*>(attachment);
        // Mesh sizes vary, so room is made first. This may replace _worldVertices, so no pointer
        // to the buffer may be held across calls.
        if (!reserveWorldVertices(mesh->super.worldVerticesLength)) {
            return nullptr;
        }
        snMeshAttachment_computeWorldVertices(mesh, slot, _worldVertices);
        *floats = mesh->super.worldVerticesLength;
        return getAttachmentVertices(mesh);
    }
    return nullptr;
}

void SkeletonRenderer::update(float deltaTime)
{
    if (_skeleton) {
        // The time scale stretches the frame time: at 0.5, a frame of 0.02 s counts as 0.01 s.
        // World transforms are not recomputed here; that takes updateWorldTransform().
        snSkeleton_update(_skeleton, deltaTime * _timeScale);
    }
}

void SkeletonRenderer::draw(fw::Renderer* renderer, const fw::Mat4& transform, uint32_t transformFlags)
{
    if (!_skeleton) {
        return;
    }
    SkeletonBatch* batch = SkeletonBatch::getInstance();
    // The node's own colour, not the cascaded one; the cascaded opacity.
    const float skeletonR = _realColor.r / 255.0f;
    const float skeletonG = _realColor.g / 255.0f;
    const float skeletonB = _realColor.b / 255.0f;
    const float skeletonA = _displayedOpacity / 255.0f;

    // Walks drawOrder rather than slots, because commands are added back to front and later ones
    // cover earlier ones.
    for (int i = 0; i < _skeleton->slotsCount; ++i) {
        snSlot* slot = _skeleton->drawOrder[i];
        int floats = 0;
        AttachmentVertices* vertices = worldVerticesOf(slot, &floats);
        if (!vertices || !vertices->_texture) {
            continue;
        }
        float r, g, b, a;
        if (slot->attachment->type == SN_ATTACHMENT_REGION) {
            auto* region = reinterpret_cast<snRegionAttachment*>(slot->attachment);
            r = region->r, g = region->g, b = region->b, a = region->a;
        } else {
            // Anything that is not a region is a mesh here, since worldVerticesOf() gives null for
            // other types.
            auto* mesh = reinterpret_cast<snMeshAttachment*>(slot->attachment);
            r = mesh->r, g = mesh->g, b = mesh->b, a = mesh->a;
        }
        // Attachment, node and slot tints multiply together, and with premultiplied textures the
        // colour channels take in the alpha as well. With attachment alpha 0.5, red 0.5 and all
        // else 1, alpha is 127.5, stored as 127; red becomes 0.5 * 127.5, stored as 63, or 127
        // when not premultiplied.
        const float alpha = a * skeletonA * slot->a * 255;
        const float multiplier = _premultipliedAlpha ? alpha : 255;
        fw::Color4B color;
        color.r = static_cast<GLubyte>(r * skeletonR * slot->r * multiplier);
        color.g = static_cast<GLubyte>(g * skeletonG * slot->g * multiplier);
        color.b = static_cast<GLubyte>(b * skeletonB * slot->b * multiplier);
        color.a = static_cast<GLubyte>(alpha);

        fw::TrianglesCommand::Triangles& triangles = *vertices->_triangles;
        // Two floats make one vertex, so a region's 8 floats give 4. Taking the smaller count
        // keeps the loop inside both the triangles' vertices and the computed values.
        const int count = std::min(triangles.vertCount, floats / 2);
        for (int v = 0; v < count; ++v) {
            triangles.verts[v].vertices.x = _worldVertices[2 * v];
            triangles.verts[v].vertices.y = _worldVertices[2 * v + 1];
            triangles.verts[v].colors = color;
        }

        fw::BlendFunc blend;
        // For additive and normal blending the source factor follows the texture kind:
        // premultiplied colours already contain their alpha and use GL_ONE, others are multiplied
        // by it through GL_SRC_ALPHA. Multiply and screen use the same factors for both kinds.
        switch (slot->data->blendMode) {
        case SN_BLEND_MODE_ADDITIVE:
            blend = {static_cast<GLenum>(_premultipliedAlpha ? GL_ONE : GL_SRC_ALPHA), GL_ONE};
            break;
        case SN_BLEND_MODE_MULTIPLY:
            blend = {GL_DST_COLOR, GL_ONE_MINUS_SRC_ALPHA};
            break;
        case SN_BLEND_MODE_SCREEN:
            blend = {GL_ONE, GL_ONE_MINUS_SRC_COLOR};
            break;
        default:
            blend = {static_cast<GLenum>(_premultipliedAlpha ? GL_ONE : GL_SRC_ALPHA), GL_ONE_MINUS_SRC_ALPHA};
        }
        batch->addCommand(renderer, _globalZOrder, vertices->_texture->getName(), _glProgramState, blend, triangles,
                          transform, transformFlags);
    }
    if (_debugSlots || _debugBones) {
        drawDebug(renderer, transform, transformFlags);
    }
}

void SkeletonRenderer::drawDebug(fw::Renderer* renderer, const fw::Mat4& transform, uint32_t transformFlags)
{
    if (!_skeleton) {
        return;
    }
    fw::Director* director = fw::Director::getInstance();
    // The push must stay paired with the pop at the end, or the altered model-view matrix would
    // leak into whatever is drawn next.
    director->pushMatrix(fw::MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
    director->loadMatrix(fw::MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW, transform);

    fw::DrawNode* drawNode = fw::DrawNode::create(2);
    if (_debugSlots) {
        drawNode->setLineWidth(1);
        for (int i = 0; i < _skeleton->slotsCount; ++i) {
            snSlot* slot = _skeleton->drawOrder[i];
            if (!slot->attachment || slot->attachment->type != SN_ATTACHMENT_REGION) {
                continue;
            }
            // A local array is enough for four corners, so the outlines need neither the scratch
            // buffer nor vertices made by the loader.
            float corners[8];
            snRegionAttachment_computeWorldVertices(reinterpret_cast<snRegionAttachment*>(slot->attachment), slot->bone,
                                                    corners);
            const fw::Vec2 points[4] = {
                {corners[0], corners[1]}, {corners[2], corners[3]}, {corners[4], corners[5]}, {corners[6], corners[7]}};
            drawNode->drawPoly(points, 4, true, fw::Color4F(0, 0, 1, 1));
        }
    }
    if (_debugBones) {
        drawNode->setLineWidth(2);
        for (int i = 0; i < _skeleton->bonesCount; ++i) {
            snBone* bone = _skeleton->bones[i];
            // The tip is the bone's local point (length, 0) taken through its world matrix, so
            // only a and c matter. With length 10, a 0, c 1 and origin (5, 5), the tip is (5, 15).
            const float x = bone->data->length * bone->a + bone->worldX;
            const float y = bone->data->length * bone->c + bone->worldY;
            drawNode->drawLine(fw::Vec2(bone->worldX, bone->worldY), fw::Vec2(x, y), fw::Color4F(1, 0, 0, 1));
        }
        // A second pass puts the joints after all the bone lines, so that lines do not cover them.
        // The first bone gets a blue point, the others green ones.
        for (int i = 0; i < _skeleton->bonesCount; ++i) {
            snBone* bone = _skeleton->bones[i];
            drawNode->drawPoint(fw::Vec2(bone->worldX, bone->worldY), 4,
                                i == 0 ? fw::Color4F(0, 0, 1, 1) : fw::Color4F(0, 1, 0, 1));
        }
    }
    drawNode->draw(renderer, transform, transformFlags);
    director->popMatrix(fw::MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
}

// Gives the box around the current pose, scaled by the node's own scale and shifted by its
// position. Vertices spanning x from -10 to 30, at scale 2 and position 100, give a left edge of
// 80 and a width of 80.
fw::Rect SkeletonRenderer::getBoundingBox() const
{
    if (!_skeleton) {
        return fw::Rect(getPosition().x, getPosition().y, 0, 0);
    }
    // Computing vertices fills, and may grow, the scratch buffer, which a const method could not
    // do directly.
    auto* self = const_cast<SkeletonRenderer*>(this);
    float minX = std::numeric_limits<float>::max(), minY = minX;
    float maxX = -minX, maxY = -minX;
    const float scaleX = getScaleX(), scaleY = getScaleY();
    bool seen = false;
    for (int i = 0; i < _skeleton->slotsCount; ++i) {
        snSlot* slot = _skeleton->slots[i];
        int floats = 0;
        if (!self->worldVerticesOf(slot, &floats)) {
            continue;
        }
        for (int v = 0; v + 1 < floats; v += 2) {
            // Scaling comes before the comparison, so a negative scale, which swaps left and
            // right, still gives a positive width.
            const float x = _worldVertices[v] * scaleX;
            const float y = _worldVertices[v + 1] * scaleY;
            minX = std::min(minX, x);
            minY = std::min(minY, y);
            maxX = std::max(maxX, x);
            maxY = std::max(maxY, y);
            seen = true;
        }
    }
    // With no vertices the limits still hold their extreme start values; zeroing them gives an
    // empty box at the node's position.
    if (!seen) {
        minX = minY = maxX = maxY = 0;
    }
    return fw::Rect(getPosition().x + minX, getPosition().y + minY, maxX - minX, maxY - minY);
}

void SkeletonRenderer::onEnter()
{
    Node::onEnter();
    scheduleUpdate();
}

void SkeletonRenderer::onExit()
{
    Node::onExit();
    unscheduleUpdate();
}

void SkeletonRenderer::updateWorldTransform()
{
    if (_skeleton) {
        snSkeleton_updateWorldTransform(_skeleton);
    }
}

void SkeletonRenderer::setToSetupPose()
{
    if (_skeleton) {
        snSkeleton_setToSetupPose(_skeleton);
    }
}

void SkeletonRenderer::setBonesToSetupPose()
{
    if (_skeleton) {
        snSkeleton_setBonesToSetupPose(_skeleton);
    }
}

void SkeletonRenderer::setSlotsToSetupPose()
{
    if (_skeleton) {
        snSkeleton_setSlotsToSetupPose(_skeleton);
    }
}

snBone* SkeletonRenderer::findBone(const std::string& boneName) const
{
    return _skeleton ? snSkeleton_findBone(_skeleton, boneName.c_str()) : nullptr;
}

snSlot* SkeletonRenderer::findSlot(const std::string& slotName) const
{
    return _skeleton ? snSkeleton_findSlot(_skeleton, slotName.c_str()) : nullptr;
}

bool SkeletonRenderer::setSkin(const std::string& skinName)
{
    // Null is what clears the skin, so an empty string is turned into it. A string literal, even
    // "", picks the const char* overload instead and is passed on unchanged.
    return setSkin(skinName.empty() ? nullptr : skinName.c_str());
}

bool SkeletonRenderer::setSkin(const char* skinName)
{
    if (!_skeleton) {
        return false;
    }
    return snSkeleton_setSkinByName(_skeleton, skinName) != 0;
}

snAttachment* SkeletonRenderer::getAttachment(const std::string& slotName, const std::string& attachmentName) const
{
    return _skeleton ? snSkeleton_getAttachmentForSlotName(_skeleton, slotName.c_str(), attachmentName.c_str())
                     : nullptr;
}

bool SkeletonRenderer::setAttachment(const std::string& slotName, const std::string& attachmentName)
{
    // As with setSkin(), the empty name becomes null to clear the slot, and only when it arrives
    // as a std::string.
    return setAttachment(slotName, attachmentName.empty() ? nullptr : attachmentName.c_str());
}

bool SkeletonRenderer::setAttachment(const std::string& slotName, const char* attachmentName)
{
    if (!_skeleton) {
        return false;
    }
    return snSkeleton_setAttachment(_skeleton, slotName.c_str(), attachmentName) != 0;
}

} // namespace sinew
