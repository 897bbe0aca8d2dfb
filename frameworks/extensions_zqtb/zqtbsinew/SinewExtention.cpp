/*
 * Loads animation events for a skeleton from a separate big-endian file. The bytes are first
 * parsed and checked as a whole into an EventFile, so a refused file leaves the skeleton's present
 * events alone. Only then are the old definitions and event timelines dropped and new ones built
 * from the parsed data. Checks made while parsing are what let the building step index strings,
 * definitions and frames without testing again.
 */
#include "SinewExtention.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/fwLog.h"
#include "editor-support/sinew/Animation.h"
#include "editor-support/sinew/AtlasGlue.h"
#include "editor-support/sinew/Event.h"
#include "editor-support/sinew/EventData.h"
#include "editor-support/sinew/Extension.h"
#include "editor-support/sinew/SkeletonData.h"

namespace sinew {

namespace {

// Tested as a bit, so any reference from 0x8000 up means that the key has no string.
constexpr uint16_t kNoString = 0x8000;
// The bytes of one key as parse reads them: four 4-byte fields and a 2-byte string reference, 4 *
// 4 + 2 = 18.
constexpr size_t kKeySize = 18;

// Big-endian reads that never pass the end of the buffer.
class Reader {
public:
    Reader(const unsigned char* bytes, size_t length) : _bytes(bytes), _length(length) {}

    // Refusing positions past the end keeps `_position` at or below `_length`, so the subtraction
    // in remaining() cannot wrap. A failed seek or read moves nothing.
    bool seek(size_t position)
    {
        if (position > _length) {
            return false;
        }
        _position = position;
        return true;
    }
    size_t remaining() const { return _length - _position; }
    bool u16(uint16_t& value)
    {
        if (remaining() < 2) {
            return false;
        }
        // The bytes 12 34 give 0x1234.
        value = static_cast<uint16_t>(_bytes[_position] << 8 | _bytes[_position + 1]);
        _position += 2;
        return true;
    }
    bool u32(uint32_t& value)
    {
        if (remaining() < 4) {
            return false;
        }
        // Each byte is widened before the shift, since a byte of 0x80 or more shifted by 24 would
        // not fit a signed int.
        value = static_cast<uint32_t>(_bytes[_position]) << 24 | static_cast<uint32_t>(_bytes[_position + 1]) << 16 |
                static_cast<uint32_t>(_bytes[_position + 2]) << 8 | static_cast<uint32_t>(_bytes[_position + 3]);
        _position += 4;
        return true;
    }
    bool i32(int32_t& value)
    {
        uint32_t bits = 0;
        if (!u32(bits)) {
            return false;
        }
        value = static_cast<int32_t>(bits);
        return true;
    }
    bool f32(float& value)
    {
        uint32_t bits = 0;
        if (!u32(bits)) {
            return false;
        }
        static_assert(sizeof(float) == sizeof(uint32_t));
        // Copies the bits instead of converting the number: 3F 80 00 00 becomes 1.0.
        std::memcpy(&value, &bits, sizeof value);
        return true;
    }
    bool text(size_t length, std::string& value)
    {
        if (remaining() < length) {
            return false;
        }
        value.assign(reinterpret_cast<const char*>(_bytes + _position), length);
        _position += length;
        return true;
    }

private:
    const unsigned char* _bytes;
    size_t _length;
    size_t _position = 0;
};

// `definition` indexes the file's event definitions and `string` its string table. `fraction` is a
// share of the animation's duration, not a time in seconds.
struct Key {
    int32_t definition;
    float fraction;
    int32_t intValue;
    float floatValue;
    uint16_t string;
};

struct Entry {
    uint16_t name;
    std::vector<Key> keys;
};

struct EventFile {
    std::vector<std::string> strings;
    std::vector<uint16_t> definitions;
    std::vector<Entry> entries;
};

// Reads and checks the whole file; null text on success, else what is wrong.
const char* parse(const unsigned char* bytes, size_t length, EventFile& file)
{
    Reader reader(bytes, length);
    uint32_t tablePosition = 0;
    int32_t stringsCount = 0;
    // The file begins with the position of its string table. The strings are read first because
    // everything after that position field refers to them by index.
    if (!reader.u32(tablePosition) || !reader.seek(tablePosition) || !reader.i32(stringsCount)) {
        return "no string table";
    }
    // A string takes at least 3 bytes, a 2-byte length and a terminator. With 2000 bytes left, a
    // count above 666 is refused before any memory is reserved for it.
    if (stringsCount < 0 || static_cast<size_t>(stringsCount) > reader.remaining() / 3) {
        return "bad string count";
    }
    file.strings.resize(static_cast<size_t>(stringsCount));
    for (std::string& text : file.strings) {
        uint16_t textLength = 0;
        std::string terminator;
        if (!reader.u16(textLength) || textLength >= 0x8000 || !reader.text(textLength, text) ||
            !reader.text(1, terminator)) {
            return "string past the end";
        }
    }
    auto validString = [&](uint16_t reference) { return reference < file.strings.size(); };

    // Back to just behind the table position. This cannot fail, as the first read has shown that 4
    // bytes exist.
    reader.seek(4);
    int32_t definitionsCount = 0;
    if (!reader.i32(definitionsCount) || definitionsCount < 0 ||
        static_cast<size_t>(definitionsCount) > reader.remaining() / 2) {
        return "bad event definition count";
    }
    file.definitions.resize(static_cast<size_t>(definitionsCount));
    for (uint16_t& name : file.definitions) {
        // The result needs no test: the count check above guarantees 2 bytes for each definition.
        reader.u16(name);
        if (!validString(name)) {
            return "event definition without a name";
        }
    }
    int32_t entriesCount = 0;
    // An entry is at least a name, a count and one key.
    if (!reader.i32(entriesCount) || entriesCount < 0 ||
        static_cast<size_t>(entriesCount) > reader.remaining() / (6 + kKeySize)) {
        return "bad animation count";
    }
    file.entries.resize(static_cast<size_t>(entriesCount));
    for (Entry& entry : file.entries) {
        int32_t keysCount = 0;
        if (!reader.u16(entry.name) || !reader.i32(keysCount)) {
            return "animation entry past the end";
        }
        if (!validString(entry.name)) {
            return "animation entry without a name";
        }
        // Zero keys are refused too, because the loader later reads the last frame of each
        // timeline. The upper bound covers the unchecked key reads below: 40 bytes left allow 2
        // keys.
        if (keysCount <= 0 || static_cast<size_t>(keysCount) > reader.remaining() / kKeySize) {
            return "bad event key count";
        }
        entry.keys.resize(static_cast<size_t>(keysCount));
        for (Key& key : entry.keys) {
            reader.i32(key.definition);
            reader.f32(key.fraction);
            reader.i32(key.intValue);
            reader.f32(key.floatValue);
            reader.u16(key.string);
            if (key.definition < 0 || key.definition >= definitionsCount) {
                return "event key with an unknown event";
            }
            if (!(key.string & kNoString) && !validString(key.string)) {
                return "event key with an unknown string";
            }
        }
    }
    return nullptr;
}

// Grows the array by one and takes over `timeline`. The old array is freed only after its pointers
// are copied; the timelines themselves stay.
void appendTimeline(snAnimation* animation, snTimeline* timeline)
{
    snTimeline** timelines = SN_CALLOC(snTimeline*, animation->timelinesCount + 1);
    for (int i = 0; i < animation->timelinesCount; ++i) {
        timelines[i] = animation->timelines[i];
    }
    timelines[animation->timelinesCount] = timeline;
    SN_FREE(animation->timelines);
    animation->timelines = timelines;
    ++animation->timelinesCount;
}

} // namespace

bool snSkeletonData_loadEvents(snSkeletonData* self, const char* path)
{
    int length = 0;
    char* bytes = path ? _spUtil_readFile(path, &length) : nullptr;
    if (!bytes) {
        fw::log("Sinew: cannot read the event file %s", path ? path : "(none)");
        return false;
    }
    bool loaded = snSkeletonData_loadEventsFromBuffer(self, reinterpret_cast<const unsigned char*>(bytes),
                                                      static_cast<size_t>(length), path);
    // The buffer can go whatever the result was, because parse copies the strings and numbers it
    // keeps.
    SN_FREE(bytes);
    return loaded;
}

bool snSkeletonData_loadEventsFromBuffer(snSkeletonData* self, const unsigned char* bytes, size_t length,
                                         const char* what)
{
    if (!self) {
        return false;
    }
    EventFile file;
    if (const char* error = parse(bytes, length, file)) {
        fw::log("Sinew: refused the event file %s: %s", what ? what : "", error);
        return false;
    }
    // The old definitions are what the old event timelines point at: both go.
    snSkeletonData_clearEvents(self);

    // Without definitions no key could have passed the parser, so there are no entries either and
    // the skeleton simply ends up without events.
    if (!file.definitions.empty()) {
        self->events = SN_CALLOC(snEventData*, file.definitions.size());
        for (uint16_t name : file.definitions) {
            self->events[self->eventsCount++] = snEventData_create(file.strings[name].c_str());
        }
    }
    for (const Entry& entry : file.entries) {
        const std::string& name = file.strings[entry.name];
        snAnimation* animation = snSkeletonData_findAnimation(self, name.c_str());
        if (!animation) {
            std::printf("Sinew: Animation not found: %s  !!!\n", name.c_str());
            std::fflush(stdout);
            // Ends the loop: entries before this one stay applied, later ones are not, and the
            // load still returns true.
            break;
        }
        snEventTimeline* timeline = snEventTimeline_create(static_cast<int>(entry.keys.size()));
        for (size_t j = 0; j < entry.keys.size(); ++j) {
            const Key& key = entry.keys[j];
            // With a duration of 2.0 and a fraction of 0.25 the event falls at 0.5. The duration
            // changes only after this loop, so all keys of an entry share one scale.
            snEvent* event = snEvent_create(animation->duration * key.fraction, self->events[key.definition]);
            event->intValue = key.intValue;
            event->floatValue = key.floatValue;
            if (!(key.string & kNoString)) {
                event->stringValue = snString_copy(file.strings[key.string].c_str());
            }
            snEventTimeline_setFrame(timeline, static_cast<int>(j), event);
        }
        appendTimeline(animation, &timeline->super);
        // A fraction above 1 puts an event past the end: 1.5 of 2.0 is 3.0, and the animation is
        // lengthened to reach it. The last key in file order decides.
        float last = timeline->frames[timeline->framesCount - 1];
        if (last > animation->duration) {
            animation->duration = last;
        }
    }
    return true;
}

void snSkeletonData_clearEvents(snSkeletonData* self)
{
    if (!self) {
        return;
    }
    for (int i = 0; i < self->eventsCount; ++i) {
        snEventData_dispose(self->events[i]);
    }
    // Pointer and count are reset together, so the loader can count up from zero and a repeated
    // call finds nothing to dispose.
    SN_FREE(self->events);
    self->events = nullptr;
    self->eventsCount = 0;
    for (int i = 0; i < self->animationsCount; ++i) {
        snAnimation_clearEventTimelines(self->animations[i]);
    }
}

void snAnimation_clearEventTimelines(snAnimation* self)
{
    if (!self) {
        return;
    }
    // Compacts in place and keeps the order: of rotate, event, scale the first and third stay and
    // `kept` ends at 2. `kept` never passes `i`, so no unread slot is overwritten.
    int kept = 0;
    for (int i = 0; i < self->timelinesCount; ++i) {
        snTimeline* timeline = self->timelines[i];
        if (timeline && timeline->type == SN_TIMELINE_EVENT) {
            snTimeline_dispose(timeline);
        } else {
            self->timelines[kept++] = timeline;
        }
    }
    // Clears the slots behind the kept ones, which would otherwise still hold moved or disposed
    // pointers. The array keeps its size until appendTimeline replaces it.
    for (int i = kept; i < self->timelinesCount; ++i) {
        self->timelines[i] = nullptr;
    }
    self->timelinesCount = kept;
}

} // namespace sinew
