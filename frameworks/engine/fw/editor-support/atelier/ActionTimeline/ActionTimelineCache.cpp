/*
 * Turns the animation data of a layout into an action and keeps it by file name. A create call
 * goes through the matching load call, which looks the name up first, otherwise builds and stores
 * the action, and then the caller gets a clone. Binary data from a file, from memory or from a
 * converted XML layout meets in one builder, which verifies the buffer, walks from the action to
 * its timelines and their frames, and gives up by exception at the first missing member. The
 * converted XML path skips both the map and the clone. The map holds one reference per entry,
 * dropped on removal, replacement or purge.
 */
#include "editor-support/atelier/ActionTimeline/ActionTimelineCache.h"

#include <map>
#include <vector>

#include <rapidjson/document.h>

#include "base/Data.h"
#include "editor-support/atelier/ActionTimeline/AlphaFrame.h"
#include "editor-support/atelier/ActionTimeline/AnchorPointFrame.h"
#include "editor-support/atelier/ActionTimeline/BlendFuncFrame.h"
#include "editor-support/atelier/ActionTimeline/ColorFrame.h"
#include "editor-support/atelier/ActionTimeline/EventFrame.h"
#include "editor-support/atelier/ActionTimeline/InnerActionFrame.h"
#include "editor-support/atelier/ActionTimeline/PositionFrame.h"
#include "editor-support/atelier/ActionTimeline/RotationSkewFrame.h"
#include "editor-support/atelier/ActionTimeline/ScaleFrame.h"
#include "editor-support/atelier/ActionTimeline/TextureFrame.h"
#include "editor-support/atelier/ActionTimeline/VisibleFrame.h"
#include "editor-support/atelier/ActionTimeline/ZOrderFrame.h"
#include "editor-support/atelier/json/JsonValueAccess.h"
#include "editor-support/atelier/loader/LayoutTables_generated.h"
#include "editor-support/atelier/loader/LayoutXmlConverter.h"
#include "platform/AssetName.h"
#include "platform/FileUtils.h"

namespace atelier {
namespace timeline {

namespace {

// The class befriends LazyInstance because its constructor and destructor are private.
fw::LazyInstance<ActionTimelineCache> s_cache;

// Bounds the work of a hostile buffer: the verifier's own limits, with room
// for layouts of many thousands of frames.
constexpr flatbuffers::uoffset_t kMaxTables = 4000000;
constexpr flatbuffers::uoffset_t kMaxDepth = 64;

// A frame's table was missing what its property needs: the whole animation
// is refused rather than played with invented values.
struct Malformed {};

// Control points are flattened to x, y pairs in file order, so (0.1, 0.2) and (0.3, 0.4) become
// 0.1, 0.2, 0.3, 0.4. A missing easing table leaves the frame's own tween type and parameters
// alone, and missing points leave just the parameters alone.
void readEasing(Frame* frame, const EasingTable* easing)
{
    if (!easing) {
        return;
    }
    frame->setTweenType(easing->type());
    if (const auto* points = easing->points()) {
        std::vector<float> params;
        params.reserve(points->size() * 2);
        for (const PointStruct* point : *points) {
            params.push_back(point->x());
            params.push_back(point->y());
        }
        frame->setEasingParams(params);
    }
}

// The frame-table fields every kind but the inner action shares.
template <typename Table>
void readCommon(Frame* frame, const Table* table, bool withEasing)
{
    frame->setFrameIndex(static_cast<unsigned int>(table->frame_index()));
    frame->setTween(table->tween());
    // Alpha and BlendFunc pass false, so an easing stored with them is left unread.
    if (withEasing) {
        readEasing(frame, table->easing());
    }
}

// An absent FlatBuffers table, string or vector reads as null even in a buffer that passed the
// verifier. Throwing here saves the nested readers from handing a failure upwards one by one;
// buildActionFromBinary catches it. Use it before dereferencing a member the format requires.
template <typename Table>
const Table* need(const Table* table)
{
    if (!table) {
        throw Malformed{};
    }
    return table;
}

// Gives the name a texture frame will show, or an empty string when the reference is refused, its
// file does not exist or its type is neither 0 nor 1. An empty result does not refuse the
// animation: the frame is still built with that name.
std::string textureName(const ResourceRefTable* resource)
{
    fw::FileUtils* files = fw::FileUtils::getInstance();
    const std::string path = resource->path()->str();
    switch (resource->resource_type()) {
    case 0:
        return !path.empty() && fw::acceptReferencedName("ATLoader", path) && files->isFileExist(path)
                   ? files->fullPathForFilename(path)
                   : std::string();
    // The check is made on the sheet, since the path here names a sprite frame and not a file of
    // its own.
    case 1: {
        // A sprite frame's name; the sheet is loaded by whoever shows it.
        const std::string sheet = resource->plist_file()->str();
        return !sheet.empty() && fw::acceptReferencedName("ATLoader", sheet) && files->isFileExist(sheet)
                   ? path
                   : std::string();
    }
    default:
        return std::string();
    }
}

// The frame a property's member describes; null for a property no frame
// class animates.
Frame* buildFrame(const std::string& property, const TimelineFrameTable* entry)
{
    // Each branch fetches its required members before it creates the frame, so a malformed entry
    // throws before any frame object exists.
    if (property == "VisibleForFrame") {
        const auto* table = need(entry->bool_frame());
        auto* frame = VisibleFrame::create();
        frame->setVisible(table->value());
        readCommon(frame, table, true);
        return frame;
    }
    if (property == "Position") {
        const auto* table = need(entry->point_frame());
        const PointStruct* value = need(table->value());
        auto* frame = PositionFrame::create();
        frame->setPosition(fw::Vec2(value->x(), value->y()));
        readCommon(frame, table, true);
        return frame;
    }
    // These three share one table kind, a pair of floats whose meaning depends on the property:
    // (2, 3) is scale x 2 and y 3, skew x 2 and y 3, or the anchor point (2, 3).
    if (property == "Scale" || property == "RotationSkew" || property == "AnchorPoint") {
        const auto* table = need(entry->scale_frame());
        const PointStruct* value = need(table->value());
        Frame* frame = nullptr;
        if (property == "Scale") {
            auto* scale = ScaleFrame::create();
            scale->setScaleX(value->x());
            scale->setScaleY(value->y());
            frame = scale;
        } else if (property == "RotationSkew") {
            auto* skew = RotationSkewFrame::create();
            skew->setSkewX(value->x());
            skew->setSkewY(value->y());
            frame = skew;
        } else {
            auto* anchor = AnchorPointFrame::create();
            anchor->setAnchorPoint(fw::Vec2(value->x(), value->y()));
            frame = anchor;
        }
        readCommon(frame, table, true);
        return frame;
    }
    if (property == "CColor") {
        const auto* table = need(entry->color_frame());
        const ColorStruct* value = need(table->value());
        auto* frame = ColorFrame::create();
        frame->setColor(fw::Color3B(value->r(), value->g(), value->b()));
        readCommon(frame, table, true);
        return frame;
    }
    if (property == "FrameEvent") {
        const auto* table = need(entry->event_frame());
        const auto* value = need(table->value());
        auto* frame = EventFrame::create();
        // An empty event name is accepted and leaves the frame's default event in place, whereas
        // an absent one has already thrown above.
        if (value->size() > 0) {
            frame->setEvent(value->str());
        }
        readCommon(frame, table, true);
        return frame;
    }
    if (property == "FileData") {
        const auto* table = need(entry->texture_frame());
        const ResourceRefTable* value = need(table->texture_file());
        auto* frame = TextureFrame::create();
        frame->setTextureName(textureName(value));
        readCommon(frame, table, true);
        return frame;
    }
    if (property == "Alpha") {
        const auto* table = need(entry->int_frame());
        auto* frame = AlphaFrame::create();
        // Keeps the low eight bits of the stored int: 255 stays 255, while 256 becomes 0.
        frame->setAlpha(static_cast<uint8_t>(table->value() & 0xff));
        readCommon(frame, table, false);
        return frame;
    }
    if (property == "ZOrder") {
        const auto* table = need(entry->int_frame());
        auto* frame = ZOrderFrame::create();
        frame->setZOrder(table->value());
        readCommon(frame, table, true);
        return frame;
    }
    if (property == "ActionValue") {
        // The shared fields are read one by one here because readCommon does not serve this table.
        // The animation name is required, but it may be empty.
        const auto* table = need(entry->inner_action_frame());
        const auto* name = need(table->current_animation_name());
        auto* frame = InnerActionFrame::create();
        frame->setFrameIndex(static_cast<unsigned int>(table->frame_index()));
        frame->setTween(table->tween());
        frame->setInnerActionType(table->inner_action_type());
        frame->setSingleFrameIndex(table->single_frame_index());
        frame->setEnterWithName(true);
        frame->setAnimationName(name->str());
        readEasing(frame, table->easing());
        return frame;
    }
    if (property == "BlendFunc") {
        const auto* table = need(entry->blend_frame());
        fw::BlendFunc blend{1, 771};
        // The blend pair is optional, unlike the values of other kinds: without it the frame takes
        // 1 and 771 instead of refusing the animation.
        if (const BlendFuncStruct* value = table->blend_func()) {
            blend = fw::BlendFunc{static_cast<uint32_t>(value->src()), static_cast<uint32_t>(value->dst())};
        }
        auto* frame = BlendFuncFrame::create();
        frame->setBlendFunc(blend);
        readCommon(frame, table, false);
        return frame;
    }
    // buildTimeline filters by knownProperty first, so this is reached when a name is listed there
    // but has no branch above; its entries then add no frame.
    return nullptr;
}

// The names must match the branches of buildFrame. A property handled there but not listed here
// would lose its frames, because buildTimeline returns before reading them.
bool knownProperty(const std::string& property)
{
    static const char* const names[] = {"VisibleForFrame", "Position",   "Scale",       "RotationSkew",
                                        "CColor",          "FrameEvent", "FileData",    "Alpha",
                                        "AnchorPoint",     "ZOrder",     "ActionValue", "BlendFunc"};
    for (const char* name : names) {
        if (property == name) {
            return true;
        }
    }
    return false;
}

// Null for a timeline with an empty property (dropped, as the editor never
// writes one); throws Malformed when a member the format requires is absent.
Timeline* buildTimeline(const TimelineTable* table)
{
    // Property and frames are both required before the empty-name test, so a timeline with an
    // empty property but no frame list still refuses the whole animation.
    const std::string property = need(need(table)->property())->str();
    const auto* frames = need(table->frames());
    if (property.empty()) {
        return nullptr;
    }
    auto* timeline = Timeline::create();
    timeline->setActionTag(table->action_tag());
    // A property unknown here gives a timeline with its tag and no frames. Its entries are not
    // looked at, so a missing one among them does not refuse the animation.
    if (!knownProperty(property)) {
        return timeline;
    }
    for (const TimelineFrameTable* entry : *frames) {
        if (Frame* frame = buildFrame(property, need(entry))) {
            timeline->addFrame(frame);
        }
    }
    return timeline;
}

} // namespace

ActionTimelineCache* ActionTimelineCache::getInstance()
{
    return s_cache.get();
}

void ActionTimelineCache::destroyInstance()
{
    s_cache.destroy();
}

ActionTimelineCache::~ActionTimelineCache()
{
    purge();
}

void ActionTimelineCache::purge()
{
    // The map is emptied before any release, so code run by an action's destruction finds an empty
    // cache and cannot disturb this loop. The clear is needed because a moved-from map has no
    // guaranteed content.
    auto actions = std::move(_actions);
    _actions.clear();
    for (auto& entry : actions) {
        entry.second->release();
    }
}

void ActionTimelineCache::removeAction(const std::string& fileName)
{
    auto it = _actions.find(fileName);
    if (it == _actions.end()) {
        return;
    }
    ActionTimeline* action = it->second;
    // Erased before the release, so the map at no point holds a pointer to a deleted action.
    _actions.erase(it);
    action->release();
}

ActionTimeline* ActionTimelineCache::cached(const std::string& fileName) const
{
    auto it = _actions.find(fileName);
    return it == _actions.end() ? nullptr : it->second;
}

void ActionTimelineCache::store(const std::string& fileName, ActionTimeline* action)
{
    // Retaining first matters when the same action is stored again under its name: its count goes
    // up by one and back down, where the reverse order could delete it in between.
    action->retain();
    ActionTimeline*& slot = _actions[fileName];
    ActionTimeline* previous = slot;
    slot = action;
    if (previous) {
        previous->release();
    }
}

ActionTimeline* ActionTimelineCache::createAction(const std::string& fileName)
{
    // For "ui/main.atb" the last dot is at 7 and the suffix is "atb". A name without a dot is
    // compared whole, so a file called just "json" is read as JSON. Case counts: "ATB" gives null.
    const size_t dot = fileName.rfind('.');
    const std::string suffix = dot == std::string::npos ? fileName : fileName.substr(dot + 1);
    if (suffix == "atb") {
        return createActionWithFlatBuffersFile(fileName);
    }
    if (suffix == "json" || suffix == "ExportJson") {
        return createActionFromJson(fileName);
    }
    return nullptr;
}

namespace {

// Lets a failed load pass through as null instead of being cloned.
ActionTimeline* cloneOf(ActionTimeline* action)
{
    return action ? action->clone() : nullptr;
}

} // namespace

ActionTimeline* ActionTimelineCache::createActionWithFlatBuffersFile(const std::string& fileName)
{
    return cloneOf(loadAnimationActionWithFlatBuffersFile(fileName));
}

ActionTimeline* ActionTimelineCache::createActionFromJson(const std::string& fileName)
{
    // Looked up here as well because loadAnimationActionWithFile reads the file before the cache
    // is consulted; this spares the read on a hit.
    if (ActionTimeline* action = cached(fileName)) {
        return action->clone();
    }
    return cloneOf(loadAnimationActionWithFile(fileName));
}

// The content counts only while the name is not cached. To replace an action with new content
// under the same name, call removeAction first.
ActionTimeline* ActionTimelineCache::createActionFromContent(const std::string& fileName, const std::string& content)
{
    return cloneOf(loadAnimationActionWithContent(fileName, content));
}

// As with text content, a cached name wins and the bytes are then ignored.
ActionTimeline* ActionTimelineCache::createActionFromBytes(const unsigned char* bytes, size_t size,
                                                           const std::string& fileName)
{
    return cloneOf(loadActionFromBytes(bytes, size, fileName));
}

ActionTimeline* ActionTimelineCache::loadAnimationActionWithFile(const std::string& fileName)
{
    fw::FileUtils* files = fw::FileUtils::getInstance();
    const std::string content = files->getStringFromFile(files->fullPathForFilename(fileName));
    return loadAnimationActionWithContent(fileName, content);
}

ActionTimeline* ActionTimelineCache::loadAnimationActionWithContent(const std::string& fileName,
                                                                    const std::string& content)
{
    if (ActionTimeline* action = cached(fileName)) {
        return action;
    }
    rapidjson::Document document;
    // Iterative, so deeply nested text cannot exhaust the stack; text that
    // does not parse reads as an empty document.
    document.Parse<rapidjson::kParseIterativeFlag>(content.c_str(), content.size());
    // A failed parse can leave the document part filled, so it is set to null before any member is
    // looked up.
    if (document.HasParseError()) {
        document.SetNull();
    }
    const JsonValueAccess* json = JsonValueAccess::getInstance();
    const rapidjson::Value& root = document;
    const rapidjson::Value& actionValue = json->objectMember(root, "action");

    auto* action = ActionTimeline::create();
    // The fallbacks are a duration of 0 and a speed of 1.0.
    action->setDuration(json->intMember(actionValue, "duration", 0));
    action->setTimeSpeed(json->floatMember(actionValue, "speed", 1.0f));
    // No frame reader reads the JSON frame kinds, so every timeline entry
    // yields no timeline: a JSON action carries its duration and speed only.
    store(fileName, action);
    return action;
}

ActionTimeline* ActionTimelineCache::loadAnimationActionWithFlatBuffersFile(const std::string& fileName)
{
    if (ActionTimeline* action = cached(fileName)) {
        return action;
    }
    fw::FileUtils* files = fw::FileUtils::getInstance();
    fw::Data data = files->getDataFromFile(files->fullPathForFilename(fileName));
    if (data.isNull()) {
        return nullptr;
    }
    ActionTimeline* action = buildActionFromBinary(data.getBytes(), static_cast<size_t>(data.getSize()));
    // A failed build is not stored, so the next call reads the file again; store would also
    // dereference the null.
    if (action) {
        store(fileName, action);
    }
    return action;
}

ActionTimeline* ActionTimelineCache::loadActionFromBytes(const unsigned char* bytes, size_t size,
                                                         const std::string& fileName)
{
    if (ActionTimeline* action = cached(fileName)) {
        return action;
    }
    ActionTimeline* action = buildActionFromBinary(bytes, size);
    if (action) {
        store(fileName, action);
    }
    return action;
}

ActionTimeline* ActionTimelineCache::createActionWithFlatBuffersForSimulator(const std::string& fileName)
{
    LayoutXmlConverter* converter = LayoutXmlConverter::getInstance();
    // Set before the conversion, as the converter is a shared instance that takes this option from
    // its member.
    converter->forSimulator = true;
    flatbuffers::FlatBufferBuilder* builder = converter->convertXmlLayoutInMemory(fileName);
    ActionTimeline* action = builder ? buildActionFromBinary(builder->GetBufferPointer(), builder->GetSize()) : nullptr;
    // The bytes belong to the builder, so it is released after the action has been built from
    // them. This runs after a failed conversion too.
    converter->releaseBuilder();
    return action;
}

ActionTimeline* ActionTimelineCache::buildActionFromBinary(const unsigned char* bytes, size_t size)
{
    if (!bytes || size == 0) {
        return nullptr;
    }
    flatbuffers::Verifier::Options options;
    options.max_depth = kMaxDepth;
    options.max_tables = kMaxTables;
    // The limits cover the whole layout, not just its animation: nesting beyond 64 or more than
    // 4,000,000 tables gives null. Verification must come before GetLayoutRootTable, which follows
    // offsets in the buffer without checking them.
    flatbuffers::Verifier verifier(bytes, size, options);
    if (!VerifyLayoutRootTableBuffer(verifier)) {
        return nullptr;
    }
    const LayoutRootTable* root = GetLayoutRootTable(bytes);
    try {
        const TimelineActionTable* table = need(root->action());
        const auto* timelines = need(table->timelines());
        // The list must be present but may be empty, which gives an action without named
        // animations.
        const auto* animations = need(root->animation_list());

        auto* action = ActionTimeline::create();
        action->setDuration(table->duration());
        action->setTimeSpeed(table->speed());
        for (const AnimationInfoTable* info : *animations) {
            const auto* name = need(need(info)->name());
            action->addAnimationInfo(AnimationInfo(name->str(), info->start_index(), info->end_index()));
        }
        // Sorted by property, byte by byte; equal properties keep file order.
        std::multimap<std::string, Timeline*> sorted;
        for (const TimelineTable* entry : *timelines) {
            if (Timeline* timeline = buildTimeline(entry)) {
                // The property can be read without need here, because buildTimeline has thrown if
                // it was null. Properties in the file order Scale, Alpha, Scale are added as
                // Alpha, Scale, Scale, the first Scale staying ahead of the second.
                sorted.emplace(entry->property()->str(), timeline);
            }
        }
        for (auto& entry : sorted) {
            action->addTimeline(entry.second);
        }
        return action;
    } catch (const Malformed&) {
        // One missing member, even in the last frame read, refuses the whole animation, including
        // the timelines already built.
        return nullptr;
    }
}

} // namespace timeline
} // namespace atelier
