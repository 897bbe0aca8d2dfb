// Builds the timeline animation of editor layouts (binary ".atb" layouts and
// JSON layouts) and keeps each built action under its file name, so a file is
// read and parsed once; the create operations hand out clones, so the cached
// action itself is never run.
#pragma once

#include <cstddef>
#include <string>
#include <unordered_map>

#include "base/SharedInstance.h"
#include "editor-support/atelier/ActionTimeline/ActionTimeline.h"

namespace atelier {

struct TimelineTable;
struct EasingTable;
struct LayoutRootTable;

namespace timeline {

class ActionTimelineCache {
    friend class fw::LazyInstance<ActionTimelineCache>;

public:
    // Made empty on first use.
    static ActionTimelineCache* getInstance();
    // Releases every cached action and deletes the cache.
    static void destroyInstance();

    void init() {}
    void purge();
    // Nothing when the name is not cached.
    void removeAction(const std::string& fileName);

    // By the extension after the last ".", exactly: "atb" binary, "json" or
    // "ExportJson" JSON; any other gives null.
    ActionTimeline* createAction(const std::string& fileName);
    // Clones, autoreleased; null when the file cannot be read or its
    // animation is malformed.
    ActionTimeline* createActionWithFlatBuffersFile(const std::string& fileName);
    ActionTimeline* createActionFromJson(const std::string& fileName);
    ActionTimeline* createActionFromContent(const std::string& fileName, const std::string& content);
    ActionTimeline* createActionFromBytes(const unsigned char* bytes, size_t size, const std::string& fileName);
    // The animation of an editor XML layout, converted in memory; new and
    // autoreleased, never cached. Null when the file holds no layout or no
    // whole animation.
    ActionTimeline* createActionWithFlatBuffersForSimulator(const std::string& fileName);

    // The cached actions themselves (owned by the cache; never run them).
    ActionTimeline* loadAnimationActionWithFile(const std::string& fileName);
    ActionTimeline* loadAnimationActionWithContent(const std::string& fileName, const std::string& content);
    ActionTimeline* loadAnimationActionWithFlatBuffersFile(const std::string& fileName);
    ActionTimeline* loadActionFromBytes(const unsigned char* bytes, size_t size, const std::string& fileName);

    // A new autoreleased action from a binary layout buffer, checked whole
    // first; null when the buffer is not a layout or its animation lacks a
    // member the format requires.
    static ActionTimeline* buildActionFromBinary(const unsigned char* bytes, size_t size);

private:
    ActionTimelineCache() = default;
    ~ActionTimelineCache();
    ActionTimelineCache(const ActionTimelineCache&) = delete;
    ActionTimelineCache& operator=(const ActionTimelineCache&) = delete;

    ActionTimeline* cached(const std::string& fileName) const;
    // Retains the new action before releasing any it replaces.
    void store(const std::string& fileName, ActionTimeline* action);

    std::unordered_map<std::string, ActionTimeline*> _actions;
};

} // namespace timeline
} // namespace atelier
