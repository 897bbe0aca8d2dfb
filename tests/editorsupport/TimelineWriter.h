// Writes the animation section of binary layouts for the tests and the fuzz
// seeds: timelines of frames of any kind, the animation list, and a layout
// root that carries them.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "LayoutWriter.h"
#include "editor-support/atelier/loader/LayoutTables_generated.h"

namespace fw::test {

using FrameWriter = std::function<flatbuffers::Offset<atelier::TimelineFrameTable>(flatbuffers::FlatBufferBuilder&)>;

// The two flags leave a field out of the table altogether, which differs from an empty property or
// an empty frame list: those are written and read back as present.
struct TimelineSpec {
    std::string property;
    int actionTag = 0;
    // These run only inside writeAnimatedLayout, in list order, so the order here is the order in
    // the file, sorted or not.
    std::vector<FrameWriter> frames;
    bool withProperty = true;
    bool withFrames = true;
};

struct AnimationSpec {
    std::string name;
    int start = 0;
    int end = 0;
};

// A default spec still writes an action, with duration 0 and an empty timeline list. Clear
// withAction to get a layout whose root has no action.
struct ActionSpec {
    int duration = 0;
    // When false, speed is not stored and a reader gets the schema's default instead.
    bool withSpeed = true;
    float speed = 1.0f;
    std::vector<TimelineSpec> timelines;
    std::vector<AnimationSpec> animations;
    bool withAction = true;
    bool withTimelines = true;
    // The layout's node tree, when it has one.
    const LayoutEntry* tree = nullptr;
};

// FlatBuffers does not allow a table, string or vector to be started while another table is open.
// The buffer is therefore built from the inside out: frames, then timelines, then the action, then
// the root.
inline std::vector<uint8_t> writeAnimatedLayout(const ActionSpec& spec)
{
    flatbuffers::FlatBufferBuilder b;
    std::vector<flatbuffers::Offset<atelier::TimelineTable>> timelines;
    for (const TimelineSpec& t : spec.timelines) {
        std::vector<flatbuffers::Offset<atelier::TimelineFrameTable>> frames;
        for (const FrameWriter& frame : t.frames) {
            frames.push_back(frame(b));
        }
        // A zero offset tells the generated code to leave the field out, and a reader then sees a
        // null pointer.
        auto property = t.withProperty ? b.CreateString(t.property) : flatbuffers::Offset<flatbuffers::String>();
        auto frameVector =
            t.withFrames ? b.CreateVector(frames)
                         : flatbuffers::Offset<flatbuffers::Vector<flatbuffers::Offset<atelier::TimelineFrameTable>>>();
        timelines.push_back(atelier::CreateTimelineTable(b, property, t.actionTag, frameVector));
    }
    // The animation list hangs on the root, not on the action, so it is written even when
    // withAction is false.
    std::vector<flatbuffers::Offset<atelier::AnimationInfoTable>> animations;
    for (const AnimationSpec& a : spec.animations) {
        animations.push_back(atelier::CreateAnimationInfoTableDirect(b, a.name.c_str(), a.start, a.end));
    }
    flatbuffers::Offset<atelier::TimelineActionTable> action;
    if (spec.withAction) {
        // Has to be finished before the builder below opens the action table.
        auto timelineVector =
            spec.withTimelines
                ? b.CreateVector(timelines)
                : flatbuffers::Offset<flatbuffers::Vector<flatbuffers::Offset<atelier::TimelineTable>>>();
        atelier::TimelineActionTableBuilder builder(b);
        builder.add_duration(spec.duration);
        if (spec.withSpeed) {
            builder.add_speed(spec.speed);
        }
        builder.add_timelines(timelineVector);
        action = builder.Finish();
    }
    // Gives the root two string lists that are present but empty.
    std::vector<flatbuffers::Offset<flatbuffers::String>> none;
    auto tree = spec.tree ? writeEntry(b, *spec.tree) : flatbuffers::Offset<atelier::NodeTreeTable>();
    auto root = atelier::CreateLayoutRootTableDirect(b, "2.3.2.3", &none, &none, tree, action, &animations);
    b.Finish(root);
    // Copies the bytes out, because the builder frees its buffer on return. The pointer is valid
    // only after Finish.
    return std::vector<uint8_t>(b.GetBufferPointer(), b.GetBufferPointer() + b.GetSize());
}

// Frame writers, one per member kind.
inline FrameWriter pointFrame(int index, float x, float y)
{
    // Captures by value, since the writer runs later, after the arguments of pointFrame are gone.
    return [=](flatbuffers::FlatBufferBuilder& b) {
        atelier::PointStruct value(x, y);
        // The member table is completed first, and only then is the entry that refers to it
        // opened.
        auto frame = atelier::CreatePointFrameTable(b, index, true, &value);
        atelier::TimelineFrameTableBuilder entry(b);
        entry.add_point_frame(frame);
        return entry.Finish();
    };
}

inline FrameWriter
scaleFrame(int index, float x, float y,
           std::function<flatbuffers::Offset<atelier::EasingTable>(flatbuffers::FlatBufferBuilder&)> easing = nullptr)
{
    return [=](flatbuffers::FlatBufferBuilder& b) {
        // An empty function gives a zero offset, so the frame carries no easing at all. The easing
        // table has to be written here, before the scale frame that refers to it.
        auto easingTable = easing ? easing(b) : flatbuffers::Offset<atelier::EasingTable>();
        atelier::PointStruct value(x, y);
        auto frame = atelier::CreateScaleFrameTable(b, index, true, &value, easingTable);
        atelier::TimelineFrameTableBuilder entry(b);
        entry.add_scale_frame(frame);
        return entry.Finish();
    };
}

inline FrameWriter intFrame(int index, int value, bool withEasing = false)
{
    return [=](flatbuffers::FlatBufferBuilder& b) {
        auto easing = withEasing ? atelier::CreateEasingTable(b, 7) : flatbuffers::Offset<atelier::EasingTable>();
        auto frame = atelier::CreateIntFrameTable(b, index, true, value, easing);
        atelier::TimelineFrameTableBuilder entry(b);
        entry.add_int_frame(frame);
        return entry.Finish();
    };
}

inline FrameWriter textureFrame(int index, const std::string& path, const std::string& plist, int type)
{
    // The copy capture matters for the strings: the writer keeps its own path and plist, so
    // temporaries may be passed in.
    return [=](flatbuffers::FlatBufferBuilder& b) {
        // An empty plist is still written as a string of length zero, because c_str() is never
        // null.
        auto resource = atelier::CreateResourceRefTableDirect(b, path.c_str(), plist.c_str(), type);
        auto frame = atelier::CreateTextureFrameTable(b, index, true, resource);
        atelier::TimelineFrameTableBuilder entry(b);
        entry.add_texture_frame(frame);
        return entry.Finish();
    };
}

// An entry with no member at all: what a frame of an unexpected kind reads as.
inline FrameWriter emptyFrame()
{
    return [](flatbuffers::FlatBufferBuilder& b) { return atelier::TimelineFrameTableBuilder(b).Finish(); };
}

} // namespace fw::test
