/*
 * Turns the property records of a scene document into calls on the nodes being built. For each
 * record readProperties reads the kind, name and platform, and readProperty then decodes the value
 * and passes it to the applier of its kind, which looks it up in the loader's tables from the most
 * specific to the common one. Decoders always consume the whole value, even one that is not
 * applied, because the next record starts right after it. They also give animated properties'
 * values to the animation manager, and decodeSubFile reads a nested document through a reader of
 * its own.
 */
#include "editor-support/scenebuilder/NodeLoader.h"

#include <cmath>
#include <memory>

#include "2d/Animation.h"
#include "2d/AnimationCache.h"
#include "2d/Node.h"
#include "2d/SpriteFrame.h"
#include "2d/SpriteFrameCache.h"
#include "2d/core/Director.h"
#include "base/fwArray.h"
#include "base/fwLog.h"
#include "base/fwString.h"
#include "editor-support/scenebuilder/SBAnimationManager.h"
#include "editor-support/scenebuilder/SBDefinitions.h"
#include "editor-support/scenebuilder/SBFile.h"
#include "editor-support/scenebuilder/SBReader.h"
#include "platform/AssetName.h"
#include "platform/FileUtils.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"

namespace scenebuilder {

namespace {

// Percent of a container side as whole points, truncated toward zero
// (trunc rather than an integer cast, which is undefined out of range).
float percentOf(float side, float percent)
{
    // Half of a side of 333 is 166.5 and becomes 166; a negative result of -166.5 becomes -166.
    return std::trunc(side * percent / 100.0f);
}

// Decoders ask this to decide whether the animation manager also needs the value they read, as the
// property's starting point.
bool isAnimated(SBReader* reader, const std::string& name)
{
    return reader->getAnimatedPropertyNames().count(name) != 0;
}

// Whether the root's list of exposed property names holds `name`.
bool exposes(fw::Node* root, const std::string& name)
{
    // The list lives in the root's user object. A root without one, or with an object of another
    // type, exposes nothing, as the cast then gives null.
    auto* names = dynamic_cast<fw::__Array*>(root->getUserObject());
    if (names == nullptr) {
        return false;
    }
    for (int64_t i = 0; i < names->count(); ++i) {
        auto* text = dynamic_cast<fw::__String*>(names->getObjectAtIndex(i));
        if (text != nullptr && text->compare(name.c_str()) == 0) {
            return true;
        }
    }
    return false;
}

// Adds `name` to the root's list of exposed property names.
void expose(fw::Node* root, const std::string& name)
{
    auto* names = dynamic_cast<fw::__Array*>(root->getUserObject());
    // Anything else held as the root's user object is replaced by the new list, so document roots
    // cannot use that slot for other data.
    if (names == nullptr) {
        names = fw::__Array::create();
        root->setUserObject(names);
    }
    names->addObject(fw::__String::create(name));
}

// A callback a script resolves later: kept with the document root's, or else
// with the owner's.
void recordScriptCallback(SBReader* reader, fw::Node* node, int kind, const std::string& selector, int events)
{
    // Node, name and events go into three parallel lists and belong together by index, so all
    // three have to be added for each callback.
    if (kind == static_cast<int>(TargetKind::DocumentRoot)) {
        reader->addDocumentCallbackNode(node);
        reader->addDocumentCallbackName(selector);
        reader->addDocumentCallbackControlEvents(events);
    } else {
        reader->addOwnerCallbackNode(node);
        reader->addOwnerCallbackName(selector);
        reader->addOwnerCallbackControlEvents(events);
    }
}

// The handler a callback names, asked of its target first and then of the
// reader's resolver; null when there is no target, name or handler.
template <class Handler>
Handler resolveCallback(SBReader* reader, int kind, const std::string& selector,
                        Handler (SBSelectorResolver::*resolve)(fw::Ref*, const char*), fw::Ref** target)
{
    *target = nullptr;
    // Any other kind leaves the target null and ends in the test below.
    if (kind == static_cast<int>(TargetKind::DocumentRoot)) {
        *target = reader->getAnimationManager()->getRootNode();
    } else if (kind == static_cast<int>(TargetKind::Owner)) {
        *target = reader->getOwner();
    }
    if (*target == nullptr || selector.empty()) {
        return nullptr;
    }
    Handler handler = nullptr;
    // A target that can resolve selectors itself has precedence, and the reader's resolver is only
    // asked when it finds nothing. The member pointer lets the same search serve menu and control
    // handlers.
    if (auto* own = dynamic_cast<SBSelectorResolver*>(*target)) {
        handler = (own->*resolve)(*target, selector.c_str());
    }
    if (handler == nullptr && reader->getSelectorResolver() != nullptr) {
        handler = (reader->getSelectorResolver()->*resolve)(*target, selector.c_str());
    }
    return handler;
}

} // namespace

// Makes the node and empties the custom properties, since a loader can build many nodes and values
// kept for the previous one must not show up on this one.
fw::Node* NodeLoader::buildNode(fw::Node* parent, SBReader* reader)
{
    fw::Node* node = makeNode(parent, reader);
    _customProperties.clear();
    return node;
}

// The default for loaders that name no class of their own; MadeLoader and MenuLoader override it.
fw::Node* NodeLoader::makeNode(fw::Node* /*parent*/, SBReader* /*reader*/)
{
    return fw::Node::create();
}

void NodeLoader::readProperties(fw::Node* node, fw::Node* parent, SBReader* reader)
{
    const uint32_t regularCount = static_cast<uint32_t>(reader->readInt(false));
    const uint32_t extraCount = static_cast<uint32_t>(reader->readInt(false));
    // Added in 64 bits, because two large 32-bit counts would wrap: 4294967295 and 1 would give 0
    // and skip every record.
    const uint64_t total = static_cast<uint64_t>(regularCount) + extraCount;
    // The failure test also bounds the loop: a huge count stops as soon as the data runs out.
    for (uint64_t i = 0; i < total && !reader->hasFailed(); ++i) {
        const int kind = reader->readInt(false);
        const std::string name = reader->readIndexedString();
        const unsigned char platform = reader->readByte();
        if (reader->hasFailed()) {
            return;
        }
        // Records for other platforms are still decoded below, to get past their value, but not
        // applied.
        bool applies = platform == 0 || platform == 1;
        fw::Node* target = node;
        // With 3 regular and 2 extra records, indices 3 and 4 are the extra ones. They come last,
        // so the regular "sbFile" record has already set the embedded node they are aimed at.
        if (i >= regularCount) {
            auto* file = dynamic_cast<SBFile*>(node);
            if (file != nullptr && file->getEmbeddedNode() != nullptr) {
                target = file->getEmbeddedNode();
                // The embedded root's list was filled when its own document was read, by the
                // expose call below; a name missing from it is read and ignored.
                applies = applies && exposes(target, name);
            } else if (file == nullptr && node == reader->getAnimationManager()->getRootNode()) {
                expose(node, name);
            }
        }
        // False means that the kind is unknown, not that the name is; an unknown name has its
        // value consumed and reading goes on.
        if (!readProperty(kind, name, applies, target, parent, reader)) {
            fw::log("Unexpected property type: '%d'!\n", kind);
            // The value's size is unknown, so the rest of the record
            // cannot be found.
            reader->fail();
            return;
        }
    }
}

// Decodes one value by its kind and applies it if the record counts on this platform. Each case
// calls the decoder outside the macro, so the bytes are consumed whether or not the value is used.
// The target may be the embedded root of a nested document instead of the node that owns the
// record.
bool NodeLoader::readProperty(int kind, const std::string& name, bool applies, fw::Node* target, fw::Node* parent,
                              SBReader* reader)
{
    // A value read past the end of the document is never applied.
#define FW_SB_APPLY(call)                                                                                              \
    if (applies && !reader->hasFailed()) {                                                                             \
        call;                                                                                                          \
    }
    // There is no default case: a number outside the enumeration matches nothing and falls through
    // to the false at the end.
    switch (static_cast<PropertyKind>(kind)) {
    case PropertyKind::Position: {
        const fw::Vec2 v = decodePosition(target, parent, reader, name);
        FW_SB_APPLY(applyPosition(target, parent, name, v, reader));
        return true;
    }
    case PropertyKind::Size: {
        const fw::Size v = decodeSize(target, parent, reader);
        FW_SB_APPLY(applySize(target, parent, name, v, reader));
        return true;
    }
    case PropertyKind::Point: {
        const fw::Vec2 v = decodePoint(target, parent, reader);
        FW_SB_APPLY(applyPoint(target, parent, name, v, reader));
        return true;
    }
    case PropertyKind::LockedPoint: {
        const fw::Vec2 v = decodeLockedPoint(target, parent, reader);
        FW_SB_APPLY(applyLockedPoint(target, parent, name, v, reader));
        return true;
    }
    case PropertyKind::Scale: {
        const FloatPair v = decodeScale(target, parent, reader, name);
        FW_SB_APPLY(applyScale(target, parent, name, v, reader));
        return true;
    }
    case PropertyKind::Degrees: {
        const float v = decodeDegrees(target, parent, reader, name);
        FW_SB_APPLY(applyDegrees(target, parent, name, v, reader));
        return true;
    }
    case PropertyKind::Integer: {
        const int v = decodeInteger(target, parent, reader);
        FW_SB_APPLY(applyInteger(target, parent, name, v, reader));
        return true;
    }
    case PropertyKind::Float: {
        const float v = decodeFloat(target, parent, reader);
        FW_SB_APPLY(applyFloat(target, parent, name, v, reader));
        return true;
    }
    case PropertyKind::FloatRange: {
        const FloatPair v = decodeFloatRange(target, parent, reader);
        FW_SB_APPLY(applyFloatRange(target, parent, name, v, reader));
        return true;
    }
    case PropertyKind::Bool: {
        const bool v = decodeBool(target, parent, reader, name);
        FW_SB_APPLY(applyBool(target, parent, name, v, reader));
        return true;
    }
    case PropertyKind::SpriteFrame: {
        fw::SpriteFrame* v = decodeSpriteFrame(target, parent, reader, name);
        FW_SB_APPLY(applySpriteFrame(target, parent, name, v, reader));
        return true;
    }
    case PropertyKind::Texture: {
        fw::Texture2D* v = decodeTexture(target, parent, reader);
        FW_SB_APPLY(applyTexture(target, parent, name, v, reader));
        return true;
    }
    case PropertyKind::Byte: {
        const unsigned char v = decodeByte(target, parent, reader, name);
        FW_SB_APPLY(applyByte(target, parent, name, v, reader));
        return true;
    }
    case PropertyKind::Color: {
        const fw::Color3B v = decodeColor(target, parent, reader, name);
        FW_SB_APPLY(applyColor(target, parent, name, v, reader));
        return true;
    }
    case PropertyKind::ColorRange: {
        const ColorRange v = decodeColorRange(target, parent, reader);
        FW_SB_APPLY(applyColorRange(target, parent, name, v, reader));
        return true;
    }
    case PropertyKind::Flip: {
        const BoolPair v = decodeFlip(target, parent, reader);
        FW_SB_APPLY(applyFlip(target, parent, name, v, reader));
        return true;
    }
    case PropertyKind::Blend: {
        const fw::BlendFunc v = decodeBlend(target, parent, reader);
        FW_SB_APPLY(applyBlend(target, parent, name, v, reader));
        return true;
    }
    case PropertyKind::FontFile: {
        // A font outside the game's folders is read as a missing one.
        const std::string v =
            fw::referencedFileName("SBReader", decodeFontFile(target, parent, reader), reader->getSBRootPath());
        // The root path is put in front only of an accepted name; a refused one stays empty, so
        // the applier can tell it from a real path.
        FW_SB_APPLY(applyFontFile(target, parent, name, v.empty() ? v : reader->getSBRootPath() + v, reader));
        return true;
    }
    case PropertyKind::Text: {
        const std::string v = decodeText(target, parent, reader);
        FW_SB_APPLY(applyText(target, parent, name, v, reader));
        return true;
    }
    case PropertyKind::FontName: {
        const std::string v = decodeFontName(target, parent, reader);
        FW_SB_APPLY(applyFontName(target, parent, name, v, reader));
        return true;
    }
    case PropertyKind::Choice: {
        const int v = decodeChoice(target, parent, reader);
        FW_SB_APPLY(applyChoice(target, parent, name, v, reader));
        return true;
    }
    case PropertyKind::Callback: {
        // The empty optional is passed on, unlike that of a control callback below, so a setter
        // for this kind has to test it.
        const std::optional<CallbackBlock> v = decodeCallback(target, parent, reader);
        FW_SB_APPLY(applyCallback(target, parent, name, v, reader));
        return true;
    }
    case PropertyKind::Animation: {
        fw::Animation* v = decodeAnimation(target, parent, reader);
        FW_SB_APPLY(applyAnimation(target, parent, name, v, reader));
        return true;
    }
    case PropertyKind::SubFile: {
        fw::Node* v = decodeSubFile(target, parent, reader);
        FW_SB_APPLY(applySubFile(target, parent, name, v, reader));
        return true;
    }
    case PropertyKind::String: {
        const std::string v = decodeString(target, parent, reader);
        FW_SB_APPLY(applyString(target, parent, name, v, reader));
        return true;
    }
    case PropertyKind::ControlCallback: {
        const std::optional<ControlCallbackBlock> v = decodeControlCallback(target, parent, reader);
        // Appliers of control callbacks take a plain block, so an unresolved one is dropped here.
        FW_SB_APPLY(if (v) { applyControlCallback(target, parent, name, *v, reader); });
        return true;
    }
    case PropertyKind::ScaledFloat: {
        const float v = decodeScaledFloat(target, parent, reader);
        FW_SB_APPLY(applyScaledFloat(target, parent, name, v, reader));
        return true;
    }
    case PropertyKind::FloatPair: {
        const FloatPair v = decodeFloatPair(target, parent, reader);
        FW_SB_APPLY(applyFloatPair(target, parent, name, v, reader));
        return true;
    }
    }
#undef FW_SB_APPLY
    // Reached only for a kind without a case; nothing of its value has been read.
    return false;
}

// -- Decoders -------------------------------------------------------------------

fw::Vec2 NodeLoader::decodePosition(fw::Node* node, fw::Node* parent, SBReader* reader, const std::string& name)
{
    const float x = reader->readFloat();
    const float y = reader->readFloat();
    const int reference = reader->readInt(false);
    // Checked before the container is looked up and the node moved, so a truncated record leaves
    // the node where it was.
    if (reader->hasFailed()) {
        return fw::Vec2();
    }
    const fw::Size container = reader->getAnimationManager()->getContainerSize(parent);
    const fw::Vec2 position = resolvePosition(fw::Vec2(x, y), static_cast<PositionReference>(reference), container);
    node->setPosition(position);
    if (isAnimated(reader, name)) {
        // The manager gets the raw coordinates with their reference, not the resolved position, in
        // the form the document stores them.
        reader->getAnimationManager()->setBaseValue(
            fw::Value(fw::ValueVector{fw::Value(x), fw::Value(y), fw::Value(reference)}), node, name);
    }
    return position;
}

fw::Vec2 NodeLoader::decodePoint(fw::Node* /*node*/, fw::Node* /*parent*/, SBReader* reader)
{
    // Read into locals first, because C++ leaves the order of evaluation of constructor arguments
    // open and x could otherwise get the value of y. The other decoders of several values do the
    // same.
    const float x = reader->readFloat();
    const float y = reader->readFloat();
    return fw::Vec2(x, y);
}

fw::Vec2 NodeLoader::decodeLockedPoint(fw::Node* /*node*/, fw::Node* /*parent*/, SBReader* reader)
{
    const float x = reader->readFloat();
    const float y = reader->readFloat();
    return fw::Vec2(x, y);
}

// Turns the stored pair into a size in points according to its mode. In a container of 480 by 320,
// a stored 50 and 25 gives 240 by 80 as PercentOfContainer, 430 by 295 as InsetFromContainer, 240
// by 25 as WidthPercent and 50 by 80 as HeightPercent.
fw::Size NodeLoader::decodeSize(fw::Node* /*node*/, fw::Node* parent, SBReader* reader)
{
    float width = reader->readFloat();
    float height = reader->readFloat();
    const int mode = reader->readInt(false);
    if (reader->hasFailed()) {
        return fw::Size();
    }
    // The container's size has to be known by now: for the root of a nested document decodeSubFile
    // sets it before the reading starts.
    const fw::Size container = reader->getAnimationManager()->getContainerSize(parent);
    switch (static_cast<SizeMode>(mode)) {
    case SizeMode::Points:
        break;
    case SizeMode::PercentOfContainer:
        width = percentOf(container.width, width);
        height = percentOf(container.height, height);
        break;
    case SizeMode::InsetFromContainer:
        width = container.width - width;
        height = container.height - height;
        break;
    case SizeMode::WidthPercent:
        width = percentOf(container.width, width);
        break;
    case SizeMode::HeightPercent:
        height = percentOf(container.height, height);
        break;
    case SizeMode::ResolutionScaled:
        // Depends on the resolution scale alone; the container plays no part in this mode.
        width *= SBReader::getResolutionScale();
        height *= SBReader::getResolutionScale();
        break;
    default:
        // An unknown mode is logged and the numbers are taken as points. Reading can go on, since
        // the record has the same length in every mode.
        fw::log("Unknown SB type.");
        break;
    }
    return fw::Size(width, height);
}

// Reads two factors and a mode, scales the node and returns the factors as applyScale needs them.
// With ResolutionScaled and a resolution scale of 2, a stored 0.5 comes back as 1.
FloatPair NodeLoader::decodeScale(fw::Node* node, fw::Node* /*parent*/, SBReader* reader, const std::string& name)
{
    float x = reader->readFloat();
    float y = reader->readFloat();
    const int mode = reader->readInt(false);
    if (reader->hasFailed()) {
        return FloatPair(0.0f, 0.0f);
    }
    // This call and the base value below take the stored factors together with their mode, so the
    // multiplication has to wait until after both; otherwise they would get a scaled pair still
    // marked as to be scaled.
    setNodeScale(node, x, y, static_cast<ScaleMode>(mode));
    if (isAnimated(reader, name)) {
        reader->getAnimationManager()->setBaseValue(
            fw::Value(fw::ValueVector{fw::Value(x), fw::Value(y), fw::Value(mode)}), node, name);
    }
    if (static_cast<ScaleMode>(mode) == ScaleMode::ResolutionScaled) {
        x *= SBReader::getResolutionScale();
        y *= SBReader::getResolutionScale();
    }
    return FloatPair(x, y);
}

float NodeLoader::decodeFloat(fw::Node* /*node*/, fw::Node* /*parent*/, SBReader* reader)
{
    return reader->readFloat();
}

float NodeLoader::decodeDegrees(fw::Node* node, fw::Node* /*parent*/, SBReader* reader, const std::string& name)
{
    const float degrees = reader->readFloat();
    // Without the failure test a made-up value from a truncated document could become the starting
    // point of an animation.
    if (!reader->hasFailed() && isAnimated(reader, name)) {
        reader->getAnimationManager()->setBaseValue(fw::Value(degrees), node, name);
    }
    return degrees;
}

// Multiplies only in the ResolutionScaled mode: a stored 12 at a resolution scale of 2 gives 24,
// and any other mode gives 12. No failure test is needed, as readProperty drops a value whose read
// failed.
float NodeLoader::decodeScaledFloat(fw::Node* /*node*/, fw::Node* /*parent*/, SBReader* reader)
{
    float value = reader->readFloat();
    const int mode = reader->readInt(false);
    if (static_cast<ScaleMode>(mode) == ScaleMode::ResolutionScaled) {
        value *= SBReader::getResolutionScale();
    }
    return value;
}

int NodeLoader::decodeInteger(fw::Node* /*node*/, fw::Node* /*parent*/, SBReader* reader)
{
    // Read with true, where counts, kinds and modes use false; the flag has to agree with the way
    // the document stores the number.
    return reader->readInt(true);
}

int NodeLoader::decodeChoice(fw::Node* /*node*/, fw::Node* /*parent*/, SBReader* reader)
{
    // The number is returned unchecked. A setter that casts it to an enumeration tests it with
    // choiceInRange first, as the scroll view's direction does.
    return reader->readInt(true);
}

FloatPair NodeLoader::decodeFloatRange(fw::Node* /*node*/, fw::Node* /*parent*/, SBReader* reader)
{
    // Value first, then variance; the pair keeps that order up to the setter.
    const float value = reader->readFloat();
    const float variance = reader->readFloat();
    return FloatPair(value, variance);
}

bool NodeLoader::decodeBool(fw::Node* node, fw::Node* /*parent*/, SBReader* reader, const std::string& name)
{
    const bool value = reader->readBool();
    if (!reader->hasFailed() && isAnimated(reader, name)) {
        reader->getAnimationManager()->setBaseValue(fw::Value(value), node, name);
    }
    return value;
}

// Finds the frame a record names, in a sprite sheet or as a whole image. Null stands for an empty
// file name, a refused name, an image that did not load or a failed read, so setters of this kind
// have to be ready for it.
fw::SpriteFrame* NodeLoader::decodeSpriteFrame(fw::Node* node, fw::Node* /*parent*/, SBReader* reader,
                                               const std::string& name)
{
    // Both strings are read before any test, so an early return leaves the reader at the next
    // record.
    std::string sheet = reader->readIndexedString();
    const std::string file = reader->readIndexedString();
    if (reader->hasFailed() || file.empty()) {
        return nullptr;
    }
    // Without a sheet the name is an image file; in a sheet it is a frame's.
    if (!fw::acceptReferencedName("SBReader", sheet.empty() ? file : sheet, reader->getSBRootPath())) {
        return nullptr;
    }
    fw::SpriteFrame* frame = nullptr;
    if (!sheet.empty()) {
        sheet = reader->getSBRootPath() + sheet;
        auto* cache = fw::SpriteFrameCache::getInstance();
        // The insert succeeds only the first time a sheet is met, so many frames of one sheet load
        // it once. The set holds the full path, which is why the root path is added before.
        if (reader->getLoadedSpriteSheets().insert(sheet).second) {
            cache->addSpriteFramesWithFile(sheet);
        }
        // The lookup uses the frame's name alone, without the sheet, so frames of different sheets
        // need different names.
        frame = cache->getSpriteFrameByName(file);
    } else {
        fw::Texture2D* texture =
            fw::Director::getInstance()->getTextureCache()->addImage(reader->getSBRootPath() + file);
        if (texture != nullptr) {
            const fw::Size size = texture->getContentSize();
            // A single image becomes a frame that covers the whole texture, so setters need only
            // one kind of value for both sources.
            frame = fw::SpriteFrame::createWithTexture(texture, fw::Rect(0.0f, 0.0f, size.width, size.height));
        }
    }
    if (frame != nullptr && isAnimated(reader, name)) {
        // Frames are handed over as objects, where numbers and colours go through setBaseValue.
        reader->getAnimationManager()->setObject(frame, node, name);
    }
    return frame;
}

fw::Animation* NodeLoader::decodeAnimation(fw::Node* /*node*/, fw::Node* /*parent*/, SBReader* reader)
{
    const std::string name = reader->readIndexedString();
    const std::string file = SBReader::fileNamePart(reader->getSBRootPath() + name);
    const std::string animation = SBReader::fileNamePart(reader->readIndexedString());
    // Both names have been consumed by now. A missing animation name or a refused file name gives
    // null before the cache is touched.
    if (reader->hasFailed() || animation.empty() ||
        !fw::acceptReferencedName("SBReader", name, reader->getSBRootPath())) {
        return nullptr;
    }
    auto* cache = fw::AnimationCache::getInstance();
    // The file has to be in the cache before the animation can be found there by name.
    cache->addAnimationsWithFile(file);
    return cache->getAnimation(animation);
}

fw::Texture2D* NodeLoader::decodeTexture(fw::Node* /*node*/, fw::Node* /*parent*/, SBReader* reader)
{
    const std::string name = reader->readIndexedString();
    // An empty name means no texture; it is tested before the path is built, because the root path
    // alone would otherwise be taken for an image.
    if (reader->hasFailed() || name.empty() || !fw::acceptReferencedName("SBReader", name, reader->getSBRootPath())) {
        return nullptr;
    }
    const std::string path = reader->getSBRootPath() + name;
    return fw::Director::getInstance()->getTextureCache()->addImage(path);
}

unsigned char NodeLoader::decodeByte(fw::Node* node, fw::Node* /*parent*/, SBReader* reader, const std::string& name)
{
    const unsigned char value = reader->readByte();
    // The byte goes to the manager under the node and the property's name, so two animated byte
    // properties of one node stay apart.
    if (!reader->hasFailed() && isAnimated(reader, name)) {
        reader->getAnimationManager()->setBaseValue(fw::Value(value), node, name);
    }
    return value;
}

fw::Color3B NodeLoader::decodeColor(fw::Node* node, fw::Node* /*parent*/, SBReader* reader, const std::string& name)
{
    const unsigned char r = reader->readByte();
    const unsigned char g = reader->readByte();
    const unsigned char b = reader->readByte();
    if (!reader->hasFailed() && isAnimated(reader, name)) {
        // Stored as a map with the keys "r", "g" and "b", whereas position and scale are stored as
        // lists; whoever reads the base value has to know the form for its property.
        reader->getAnimationManager()->setBaseValue(
            fw::Value(fw::ValueMap{{"r", fw::Value(r)}, {"g", fw::Value(g)}, {"b", fw::Value(b)}}), node, name);
    }
    return fw::Color3B(r, g, b);
}

ColorRange NodeLoader::decodeColorRange(fw::Node* /*node*/, fw::Node* /*parent*/, SBReader* reader)
{
    // Eight floats in a row: the first four make the first colour, the last four the second. The
    // loop fixes the order of the reads, which eight calls as constructor arguments would not.
    float v[8];
    for (float& f : v) {
        f = reader->readFloat();
    }
    return ColorRange(fw::Color4F(v[0], v[1], v[2], v[3]), fw::Color4F(v[4], v[5], v[6], v[7]));
}

BoolPair NodeLoader::decodeFlip(fw::Node* /*node*/, fw::Node* /*parent*/, SBReader* reader)
{
    const bool x = reader->readBool();
    const bool y = reader->readBool();
    return BoolPair(x, y);
}

fw::BlendFunc NodeLoader::decodeBlend(fw::Node* /*node*/, fw::Node* /*parent*/, SBReader* reader)
{
    // Source factor first, then destination. Both are passed on as unsigned numbers without a
    // check of their values.
    const int source = reader->readInt(false);
    const int destination = reader->readInt(false);
    return fw::BlendFunc{static_cast<uint32_t>(source), static_cast<uint32_t>(destination)};
}

std::string NodeLoader::decodeFontFile(fw::Node* /*node*/, fw::Node* /*parent*/, SBReader* reader)
{
    // The bare name as stored; readProperty checks it and adds the root path, so the result of
    // this decoder is not yet a usable path.
    return reader->readIndexedString();
}

std::string NodeLoader::decodeString(fw::Node* /*node*/, fw::Node* /*parent*/, SBReader* reader)
{
    return reader->readIndexedString();
}

std::string NodeLoader::decodeText(fw::Node* /*node*/, fw::Node* /*parent*/, SBReader* reader)
{
    return reader->readIndexedString();
}

std::string NodeLoader::decodeFontName(fw::Node* /*node*/, fw::Node* /*parent*/, SBReader* reader)
{
    return reader->readIndexedString();
}

// Reads a menu callback and finds its handler. The result is empty for the None kind, for a failed
// read, when no handler is found, and for script-controlled documents, where the callback is
// recorded for the script instead. A block that is returned always has both handler and target.
std::optional<CallbackBlock> NodeLoader::decodeCallback(fw::Node* node, fw::Node* /*parent*/, SBReader* reader)
{
    const std::string selector = reader->readIndexedString();
    const int kind = reader->readInt(false);
    if (reader->hasFailed() || kind == static_cast<int>(TargetKind::None)) {
        return std::nullopt;
    }
    if (reader->isScriptControlled()) {
        if (kind == static_cast<int>(TargetKind::DocumentRoot) || kind == static_cast<int>(TargetKind::Owner)) {
            // This record has no event number, so a fixed 1 is given to keep the list of events in
            // step with the nodes and names.
            recordScriptCallback(reader, node, kind, selector, 1);
        }
        return std::nullopt;
    }
    fw::Ref* target = nullptr;
    const SEL_MenuHandler handler =
        resolveCallback(reader, kind, selector, &SBSelectorResolver::resolveMenuItemSelector, &target);
    if (handler == nullptr) {
        return std::nullopt;
    }
    return CallbackBlock{handler, target};
}

// Like decodeCallback, with a third number for the control events that is passed on with the
// handler, or recorded for a script.
std::optional<ControlCallbackBlock> NodeLoader::decodeControlCallback(fw::Node* node, fw::Node* /*parent*/,
                                                                      SBReader* reader)
{
    const std::string selector = reader->readIndexedString();
    const int kind = reader->readInt(false);
    // Read before the None kind is tested, because the number is there for every kind and the next
    // record starts after it.
    const int events = reader->readInt(false);
    if (reader->hasFailed() || kind == static_cast<int>(TargetKind::None)) {
        return std::nullopt;
    }
    if (reader->isScriptControlled()) {
        // Every kind but the document root's goes to the owner here.
        recordScriptCallback(reader, node, kind, selector, events);
        return std::nullopt;
    }
    fw::Ref* target = nullptr;
    const SEL_ControlHandler handler =
        resolveCallback(reader, kind, selector, &SBSelectorResolver::resolveControlSelector, &target);
    if (handler == nullptr) {
        return std::nullopt;
    }
    return ControlCallbackBlock{handler, target, events};
}

// Loads the nested document a record names and returns its root, or null when the name is refused,
// the nesting is too deep or the document gives no root. The nested reader gets its container
// size, data and owner first, because sizes, positions and callbacks are resolved while it reads.
fw::Node* NodeLoader::decodeSubFile(fw::Node* /*node*/, fw::Node* parent, SBReader* reader)
{
    const std::string file = reader->readIndexedString();
    if (reader->hasFailed() ||
        (!file.empty() && !fw::acceptReferencedName("SBReader", file, reader->getSBRootPath()))) {
        return nullptr;
    }
    // A document that embeds itself, directly or through others, would
    // otherwise be read without end.
    if (reader->getDocumentDepth() + 1 >= SBReader::kMaxDocumentDepth) {
        return nullptr;
    }
    fw::FileUtils* files = fw::FileUtils::getInstance();
    // Whatever extension the record has is replaced: "menu.abc" is looked up as "menu.sbi" under
    // the root path.
    const std::string path = SBReader::stripExtension(reader->getSBRootPath() + file) + ".sbi";
    auto data = std::make_shared<fw::Data>(files->getDataFromFile(files->fullPathForFilename(path)));

    auto* nested = new SBReader(reader);
    nested->autorelease();
    // The root of a document has no parent: it fills the document's own
    // container.
    nested->getAnimationManager()->setRootContainerSize(
        parent != nullptr ? parent->getContentSize() : reader->getAnimationManager()->getRootContainerSize());
    nested->setData(std::move(data));
    // Callbacks of the Owner kind ask the nested reader for its owner during the read, so the
    // outer owner has to be in place before readDocument.
    nested->setOwner(reader->getOwner());
    nested->getAnimationManager()->setOwner(reader->getOwner());

    // The outer reader's map of animation managers is passed in, so the nested document works on
    // the same map as the one around it.
    fw::Node* root = nested->readDocument(false, reader->getAnimationManagerMap());
    SBAnimationManager* manager = nested->getAnimationManager();
    // An id of -1 means that no sequence starts by itself. Otherwise it starts at once, with a
    // tween duration of 0.
    if (root != nullptr && manager->getAutoPlaySequenceId() != -1) {
        manager->runAnimationsForSequenceIdTweenDuration(manager->getAutoPlaySequenceId(), 0.0f);
    }
    // With scripts on both sides and no owner to take them, the nested document's owner callbacks
    // and outlets are handed to the outer reader. As this happens at each level, they climb to the
    // outermost reader under these conditions.
    if (root != nullptr && reader->isScriptControlled() && nested->isScriptControlled() &&
        reader->getOwner() == nullptr) {
        const fw::ValueVector callbackNames = nested->getOwnerCallbackNames();
        auto& callbackNodes = nested->getOwnerCallbackNodes();
        if (!callbackNames.empty() && !callbackNodes.empty()) {
            // Names and nodes belong together by index; the loop ends with the shorter list, so no
            // name is passed on without its node.
            for (size_t i = 0; i < callbackNames.size() && i < static_cast<size_t>(callbackNodes.size()); ++i) {
                reader->addOwnerCallbackName(callbackNames[i].asString());
                reader->addOwnerCallbackNode(callbackNodes.at(static_cast<ssize_t>(i)));
            }
        }
        const fw::ValueVector outletNames = nested->getOwnerOutletNames();
        auto& outletNodes = nested->getOwnerOutletNodes();
        if (!outletNames.empty() && !outletNodes.empty()) {
            // Same pairing for the outlets: an index past either list is never used.
            for (size_t i = 0; i < outletNames.size() && i < static_cast<size_t>(outletNodes.size()); ++i) {
                reader->addOwnerOutletName(outletNames[i].asString());
                reader->addOwnerOutletNode(outletNodes.at(static_cast<ssize_t>(i)));
            }
        }
    }
    return root;
}

FloatPair NodeLoader::decodeFloatPair(fw::Node* /*node*/, fw::Node* /*parent*/, SBReader* reader)
{
    // Two plain numbers without a mode, so unlike a scale they are never multiplied by the
    // resolution scale; skew uses this kind.
    const float x = reader->readFloat();
    const float y = reader->readFloat();
    return FloatPair(x, y);
}

// -- Appliers -------------------------------------------------------------------

void NodeLoader::unexpectedProperty(const std::string& name)
{
    // Only logged: the value has already been consumed, so the records after it can still be read.
    fw::log("Unexpected property: '%s'!\n", name.c_str());
}

namespace {

// What every node takes, whatever its loader.
const NodeProperty<fw::Node> kEveryNodeProperties[] = {
    {PropertyKind::Position, "position", [](fw::Node* node, const fw::Vec2& p) { node->setPosition(p); }},
    {PropertyKind::Point, "anchorPoint", [](fw::Node* node, const fw::Vec2& p) { node->setAnchorPoint(p); }},
    {PropertyKind::Size, "contentSize", [](fw::Node* node, const fw::Size& size) { node->setContentSize(size); }},
    {PropertyKind::Scale, "scale",
     [](fw::Node* node, const FloatPair& scale) {
         // The factors already include the resolution scale where the document asked for it, as
         // decodeScale returns them multiplied.
         node->setScaleX(scale.first);
         node->setScaleY(scale.second);
     }},
    {PropertyKind::Degrees, "rotation", [](fw::Node* node, float degrees) { node->setRotation(degrees); }},
    {PropertyKind::Degrees, "rotationX", [](fw::Node* node, float degrees) { node->setRotationSkewX(degrees); }},
    {PropertyKind::Degrees, "rotationY", [](fw::Node* node, float degrees) { node->setRotationSkewY(degrees); }},
    {PropertyKind::Integer, "tag", [](fw::Node* node, int tag) { node->setTag(tag); }},
    {PropertyKind::FloatPair, "skew",
     [](fw::Node* node, const FloatPair& skew) {
         node->setSkewX(skew.first);
         node->setSkewY(skew.second);
     }},
    {PropertyKind::Bool, "visible", [](fw::Node* node, bool visible) { node->setVisible(visible); }},
    {PropertyKind::Bool, "ignoreAnchorPointForPosition",
     [](fw::Node* node, bool ignore) { node->setIgnoreAnchorPointForPosition(ignore); }},
};

} // namespace

// Tells whether a number may be cast to an enumeration whose values run from first to last, both
// included. With 0 and 3 as limits, 3 passes, while 4 and -1 are logged and refused, and the
// caller then leaves the node unchanged.
bool choiceInRange(const char* name, int value, int first, int last)
{
    if (value < first || value > last) {
        fw::log("SBReader: value %d of '%s' is out of range", value, name);
        return false;
    }
    return true;
}

// Last link of the chain: TableLoader overrides try their own table first and come here when
// nothing matched. That is how "contentSize" of a scroll view sets its view size and never reaches
// the entry above.
bool NodeLoader::applyListedProperty(fw::Node* node, PropertyKind kind, const std::string& name,
                                     const PropertyValue& value)
{
    return applyNodeProperty(kEveryNodeProperties, node, kind, name, value);
}

void NodeLoader::applyPosition(fw::Node* node, fw::Node*, const std::string& name, const fw::Vec2& position, SBReader*)
{
    // For a node with only the common entry this sets the same position that decodePosition has
    // already set.
    applyOrReport(node, PropertyKind::Position, name, position);
}

void NodeLoader::applyPoint(fw::Node* node, fw::Node*, const std::string& name, const fw::Vec2& point, SBReader*)
{
    applyOrReport(node, PropertyKind::Point, name, point);
}

void NodeLoader::applyLockedPoint(fw::Node* node, fw::Node*, const std::string& name, const fw::Vec2& point, SBReader*)
{
    // The common table has no entry of this kind, so only a loader with its own table can take
    // one.
    applyOrReport(node, PropertyKind::LockedPoint, name, point);
}

void NodeLoader::applySize(fw::Node* node, fw::Node*, const std::string& name, const fw::Size& size, SBReader*)
{
    // The size is in points by now; the mode was resolved in decodeSize and is not passed along.
    applyOrReport(node, PropertyKind::Size, name, size);
}

void NodeLoader::applyScale(fw::Node* node, fw::Node*, const std::string& name, const FloatPair& scale, SBReader*)
{
    applyOrReport(node, PropertyKind::Scale, name, scale);
}

void NodeLoader::applyFloat(fw::Node* node, fw::Node*, const std::string& name, float value, SBReader*)
{
    // Floats, integers, bools and strings go through applyOrKeep and the remaining kinds through
    // applyOrReport, so a name that no table lists is treated differently for these four.
    applyOrKeep(node, PropertyKind::Float, name, value);
}

void NodeLoader::applyDegrees(fw::Node* node, fw::Node*, const std::string& name, float degrees, SBReader*)
{
    applyOrReport(node, PropertyKind::Degrees, name, degrees);
}

void NodeLoader::applyScaledFloat(fw::Node* node, fw::Node*, const std::string& name, float value, SBReader*)
{
    // A kind of its own, apart from Float: a table has to list a property under the kind the
    // document uses, or the entry does not match.
    applyOrReport(node, PropertyKind::ScaledFloat, name, value);
}

void NodeLoader::applyInteger(fw::Node* node, fw::Node*, const std::string& name, int value, SBReader*)
{
    applyOrKeep(node, PropertyKind::Integer, name, value);
}

void NodeLoader::applyChoice(fw::Node* node, fw::Node*, const std::string& name, int value, SBReader*)
{
    // The range is still unchecked at this point, so the setter in the table has to test it before
    // a cast.
    applyOrReport(node, PropertyKind::Choice, name, value);
}

void NodeLoader::applyFloatRange(fw::Node* node, fw::Node*, const std::string& name, const FloatPair& range, SBReader*)
{
    applyOrReport(node, PropertyKind::FloatRange, name, range);
}

void NodeLoader::applyFloatPair(fw::Node* node, fw::Node*, const std::string& name, const FloatPair& pair, SBReader*)
{
    applyOrReport(node, PropertyKind::FloatPair, name, pair);
}

void NodeLoader::applyBool(fw::Node* node, fw::Node*, const std::string& name, bool value, SBReader*)
{
    applyOrKeep(node, PropertyKind::Bool, name, value);
}

void NodeLoader::applySpriteFrame(fw::Node* node, fw::Node*, const std::string& name, fw::SpriteFrame* frame, SBReader*)
{
    // The frame may be null and is passed on as it is; the button and image item setters skip it
    // and so keep their earlier frame.
    applyOrReport(node, PropertyKind::SpriteFrame, name, frame);
}

void NodeLoader::applyAnimation(fw::Node* node, fw::Node*, const std::string& name, fw::Animation* animation, SBReader*)
{
    // Null when the file was refused or no animation name was given, so a setter has to test for
    // it.
    applyOrReport(node, PropertyKind::Animation, name, animation);
}

void NodeLoader::applyTexture(fw::Node* node, fw::Node*, const std::string& name, fw::Texture2D* texture, SBReader*)
{
    // As with frames, null stands for a missing or refused image and reaches the setter.
    applyOrReport(node, PropertyKind::Texture, name, texture);
}

void NodeLoader::applyByte(fw::Node* node, fw::Node*, const std::string& name, unsigned char value, SBReader*)
{
    applyOrReport(node, PropertyKind::Byte, name, value);
}

void NodeLoader::applyColor(fw::Node* node, fw::Node*, const std::string& name, const fw::Color3B& color, SBReader*)
{
    applyOrReport(node, PropertyKind::Color, name, color);
}

void NodeLoader::applyColorRange(fw::Node* node, fw::Node*, const std::string& name, const ColorRange& range, SBReader*)
{
    applyOrReport(node, PropertyKind::ColorRange, name, range);
}

void NodeLoader::applyFlip(fw::Node* node, fw::Node*, const std::string& name, const BoolPair& flip, SBReader*)
{
    applyOrReport(node, PropertyKind::Flip, name, flip);
}

void NodeLoader::applyBlend(fw::Node* node, fw::Node*, const std::string& name, const fw::BlendFunc& blend, SBReader*)
{
    applyOrReport(node, PropertyKind::Blend, name, blend);
}

void NodeLoader::applyFontFile(fw::Node* node, fw::Node*, const std::string& name, const std::string& path, SBReader*)
{
    // The path already starts with the root path, or is empty for a missing or refused font.
    applyOrReport(node, PropertyKind::FontFile, name, path);
}

void NodeLoader::applyString(fw::Node* node, fw::Node*, const std::string& name, const std::string& value, SBReader*)
{
    applyOrKeep(node, PropertyKind::String, name, value);
}

void NodeLoader::applyText(fw::Node* node, fw::Node*, const std::string& name, const std::string& text, SBReader*)
{
    applyOrReport(node, PropertyKind::Text, name, text);
}

void NodeLoader::applyFontName(fw::Node* node, fw::Node*, const std::string& name, const std::string& fontName,
                               SBReader*)
{
    applyOrReport(node, PropertyKind::FontName, name, fontName);
}

void NodeLoader::applyCallback(fw::Node* node, fw::Node*, const std::string& name,
                               const std::optional<CallbackBlock>& callback, SBReader*)
{
    // The optional may be empty here; the menu item's setter tests it before it installs a
    // handler.
    applyOrReport(node, PropertyKind::Callback, name, callback);
}

void NodeLoader::applyControlCallback(fw::Node* node, fw::Node*, const std::string& name,
                                      const ControlCallbackBlock& callback, SBReader*)
{
    // Only resolved callbacks come this far, as readProperty drops the empty ones.
    applyOrReport(node, PropertyKind::ControlCallback, name, callback);
}

void NodeLoader::applySubFile(fw::Node* node, fw::Node*, const std::string& name, fw::Node* subFile, SBReader*)
{
    applyOrReport(node, PropertyKind::SubFile, name, subFile);
}

} // namespace scenebuilder
