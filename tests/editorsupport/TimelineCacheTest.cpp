// The timeline cache: which loader a file name selects, one read per file,
// clones handed out, and the animation section of binary layouts turned into
// timelines and frames.
#include <filesystem>

#include "LayoutTestSupport.h"
#include "TimelineWriter.h"
#include "editor-support/atelier/ActionTimeline/ActionTimelineCache.h"
#include "editor-support/atelier/ActionTimeline/AlphaFrame.h"
#include "editor-support/atelier/ActionTimeline/BlendFuncFrame.h"
#include "editor-support/atelier/ActionTimeline/EventFrame.h"
#include "editor-support/atelier/ActionTimeline/InnerActionFrame.h"
#include "editor-support/atelier/ActionTimeline/PositionFrame.h"
#include "editor-support/atelier/ActionTimeline/ScaleFrame.h"
#include "editor-support/atelier/ActionTimeline/TextureFrame.h"

namespace fw::test {
namespace editorsupport_timeline_cache_test {

namespace {

using atelier::timeline::ActionTimeline;
using atelier::timeline::ActionTimelineCache;
using atelier::timeline::Frame;
using atelier::timeline::Timeline;

// What a frame holds before a reader sets anything.
Frame* freshFrame()
{
    // A scale frame stands in for the members every frame shares. Comparing with it lets the
    // easing tests follow the class's own defaults instead of repeating them as numbers.
    return atelier::timeline::ScaleFrame::create();
}

// Starts each test with an empty timeline cache and offers two routes to an action: `cache()` for
// the named entries, and `build` and `onlyFrame` for turning a spec into an action without the
// cache.
class TimelineCacheTest : public LayoutTest {
protected:
    void TearDown() override
    {
        // The cache is a singleton and tests reuse names such as "a.atb", so an entry left behind
        // would answer for the next test's file.
        ActionTimelineCache::destroyInstance();
        LayoutTest::TearDown();
    }
    // Fetched anew on each call instead of being stored, so no test holds a pointer to a destroyed
    // cache.
    static ActionTimelineCache* cache() { return ActionTimelineCache::getInstance(); }

    static ActionTimeline* build(const ActionSpec& spec)
    {
        // The bytes end with this function while the action is used afterwards, so the action must
        // not depend on them.
        const std::vector<uint8_t> bytes = writeAnimatedLayout(spec);
        return ActionTimelineCache::buildActionFromBinary(bytes.data(), bytes.size());
    }
    // The one frame of a one-timeline action.
    static Frame* onlyFrame(const std::string& property, const FrameWriter& frame)
    {
        ActionSpec spec;
        spec.timelines = {{property, 1, {frame}}};
        ActionTimeline* action = build(spec);
        // The order matters: the action is checked for null first, and both counts before `at(0)`
        // is used. A null result passes through the callers' `dynamic_cast` as null and is caught
        // by their ASSERT_NE.
        if (!action || action->getTimelines().size() != 1 || action->getTimelines().at(0)->getFrames().size() != 1) {
            return nullptr;
        }
        return action->getTimelines().at(0)->getFrames().at(0);
    }
    static std::vector<std::string> propertiesOf(const ActionTimeline* action)
    {
        std::vector<std::string> tags;
        for (Timeline* timeline : action->getTimelines()) {
            // Despite the name, the list holds action tags. The test using it gives each timeline
            // its own tag, so the tags show the order and which timelines were dropped.
            tags.push_back(std::to_string(timeline->getActionTag()));
        }
        return tags;
    }
};

TEST_F(TimelineCacheTest, TheExtensionAfterTheLastDotChoosesTheLoaderExactly)
{
    ActionSpec spec;
    // The binary files last 12 frames and the JSON ones 7, so the duration tells which loader has
    // read the file.
    spec.duration = 12;
    const std::vector<uint8_t> binary = writeAnimatedLayout(spec);
    const std::string json = R"({"action":{"duration":7,"speed":0.5}})";
    // "atb" has no dot, and the whole name counts as the extension. "dir.x/c.ExportJson" and
    // "g.atb.bak" show that the last dot decides, and "d.ATB" and "e.exportjson" that letter case
    // does.
    const struct {
        const char* name;
        int duration; // -1: no action
    } cases[] = {
        {"a.atb", 12}, {"atb", 12},          {"b.json", 7}, {"dir.x/c.ExportJson", 7},
        {"d.ATB", -1}, {"e.exportjson", -1}, {"f.png", -1}, {"g.atb.bak", -1},
    };
    for (const auto& c : cases) {
        const std::string name = c.name;
        // Needed for "dir.x/c.ExportJson", whose folder does not exist yet.
        std::filesystem::create_directories(std::filesystem::path(full(name)).parent_path());
        // Names resembling a binary layout get valid layout bytes and the others valid JSON. A
        // null action for "d.ATB" or "g.atb.bak" is therefore due to the name and not to the
        // content.
        const bool binaryFile =
            name == "atb" || name.find(".atb") != std::string::npos || name.find(".ATB") != std::string::npos;
        if (binaryFile) {
            writeFile(name, binary);
        } else {
            writeFile(name, json);
        }
        ActionTimeline* action = cache()->createAction(name);
        if (c.duration < 0) {
            EXPECT_EQ(action, nullptr) << name;
        } else {
            ASSERT_NE(action, nullptr) << name;
            EXPECT_EQ(action->getDuration(), c.duration) << name;
        }
    }
}

TEST_F(TimelineCacheTest, ABinaryFileIsReadOnceAndEachCreateGetsItsOwnClone)
{
    ActionSpec spec;
    spec.duration = 30;
    spec.timelines = {{"Position", 3, {pointFrame(0, 1, 2)}}};
    writeFile("walk.atb", writeAnimatedLayout(spec));

    ActionTimeline* first = cache()->createActionWithFlatBuffersFile("walk.atb");
    ASSERT_NE(first, nullptr);
    // With the file gone, the second create can succeed only from the cache.
    std::filesystem::remove(full("walk.atb"));
    ActionTimeline* second = cache()->createActionWithFlatBuffersFile("walk.atb");
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    EXPECT_EQ(second->getDuration(), 30);
    // The clone carries the timelines too, not just the duration.
    EXPECT_EQ(second->getTimelines().size(), 1u);

    // The load call returns the cached action itself, the same pointer each time, while the create
    // calls return copies. Changing a loaded action would therefore change what later clones start
    // from.
    ActionTimeline* cached = cache()->loadAnimationActionWithFlatBuffersFile("walk.atb");
    EXPECT_EQ(cached, cache()->loadAnimationActionWithFlatBuffersFile("walk.atb"));
    EXPECT_NE(cached, first);
    EXPECT_NE(cached, second);
}

TEST_F(TimelineCacheTest, RemovingAnEntryMakesTheNextRequestReadTheFileAgain)
{
    ActionSpec spec;
    spec.duration = 5;
    writeFile("a.atb", writeAnimatedLayout(spec));
    ASSERT_NE(cache()->createActionWithFlatBuffersFile("a.atb"), nullptr);

    spec.duration = 9;
    writeFile("a.atb", writeAnimatedLayout(spec));
    // The file on disk already says 9, but the cached entry still answers with 5.
    EXPECT_EQ(cache()->createActionWithFlatBuffersFile("a.atb")->getDuration(), 5);
    // Removing an unknown name must do no harm and must leave "a.atb" cached, so the next line is
    // what makes the file be read again.
    cache()->removeAction("never cached");
    cache()->removeAction("a.atb");
    EXPECT_EQ(cache()->createActionWithFlatBuffersFile("a.atb")->getDuration(), 9);

    // The file is removed before the purge, so a null result shows that the entry was dropped and
    // the disk was tried again.
    std::filesystem::remove(full("a.atb"));
    cache()->purge();
    EXPECT_EQ(cache()->createActionWithFlatBuffersFile("a.atb"), nullptr);
}

TEST_F(TimelineCacheTest, ContentUnderACachedNameIsIgnoredUntilTheEntryIsRemoved)
{
    EXPECT_EQ(cache()->createActionFromContent("x", R"({"action":{"duration":3}})")->getDuration(), 3);
    // The name alone decides: the new content with duration 4 is not looked at while "x" is
    // cached.
    EXPECT_EQ(cache()->createActionFromContent("x", R"({"action":{"duration":4}})")->getDuration(), 3);
    ActionSpec spec;
    spec.duration = 8;
    const std::vector<uint8_t> bytes = writeAnimatedLayout(spec);
    // Text and bytes share one set of names, so an entry made from JSON also answers for binary
    // data.
    EXPECT_EQ(cache()->createActionFromBytes(bytes.data(), bytes.size(), "x")->getDuration(), 3);
    cache()->removeAction("x");
    EXPECT_EQ(cache()->createActionFromBytes(bytes.data(), bytes.size(), "x")->getDuration(), 8);
}

TEST_F(TimelineCacheTest, TimelinesAreSortedByPropertyKeepingFileOrderWithinOne)
{
    ActionSpec spec;
    // The tags number the timelines in file order. Sorting by property moves tag 3 to the front
    // and tag 1 to the end, while the two "Position" timelines must stay as 2, then 4.
    spec.timelines = {
        {"Scale", 1, {}}, {"Position", 2, {}}, {"Alpha", 3, {}}, {"Position", 4, {}}, {"", 5, {}}, {"Mystery", 6, {}},
    };
    ActionTimeline* action = build(spec);
    ASSERT_NE(action, nullptr);
    // Alpha, Mystery, Position (file order), Scale; the empty property is dropped.
    EXPECT_EQ(propertiesOf(action), (std::vector<std::string>{"3", "6", "2", "4", "1"}));
}

TEST_F(TimelineCacheTest, SpeedDefaultsDifferBetweenBinaryAndJson)
{
    ActionSpec spec;
    // Leaves the speed field out of the table altogether. FlatBuffers then reads its default,
    // which gives 0 here, while the JSON form below falls back to 1.
    spec.withSpeed = false;
    spec.duration = 4;
    spec.animations = {{"idle", 0, 10}, {"run", 11, 20}};
    ActionTimeline* binary = build(spec);
    ASSERT_NE(binary, nullptr);
    EXPECT_EQ(binary->getTimeSpeed(), 0.0f);
    EXPECT_EQ(binary->getAnimationInfo("run").startIndex, 11);
    EXPECT_EQ(binary->getAnimationInfo("run").endIndex, 20);
    EXPECT_TRUE(binary->IsAnimationInfoExists("idle"));

    ActionTimeline* json = cache()->loadAnimationActionWithContent(
        "j", R"({"action":{"duration":6,"timelines":[{"frameType":"PositionFrame","actionTag":1,"frames":[]}]}})");
    ASSERT_NE(json, nullptr);
    EXPECT_EQ(json->getTimeSpeed(), 1.0f);
    EXPECT_EQ(json->getDuration(), 6);
    // The JSON timeline with an empty frame list does not appear in the action, whereas binary
    // timelines without frames are kept, as the sorting test shows.
    EXPECT_TRUE(json->getTimelines().empty());
}

TEST_F(TimelineCacheTest, JsonThatDoesNotParseGivesTheDefaultActionEvenWhenDeeplyNested)
{
    // 200,000 bytes of nested arrays: a parser that recurses would need one stack level for each
    // open bracket.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    for (const std::string& text : {std::string("{not json"), std::string(""), deep}) {
        // The first 12 characters serve as the cache name, which keeps the name of the deep case
        // short.
        ActionTimeline* action = cache()->createActionFromContent(text.substr(0, 12), text);
        // Unreadable JSON still yields an action, with duration 0 and speed 1. Unreadable binary
        // data gives null instead.
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->getDuration(), 0);
        EXPECT_EQ(action->getTimeSpeed(), 1.0f);
        // Clears the entry just made, so each text is read under a cache that holds nothing.
        cache()->purge();
    }
}

TEST_F(TimelineCacheTest, FrameValuesFollowTheirProperty)
{
    auto* alpha = dynamic_cast<atelier::timeline::AlphaFrame*>(onlyFrame("Alpha", intFrame(2, 300, true)));
    ASSERT_NE(alpha, nullptr);
    // Alpha is kept in one byte, so 300 wraps around: 300 - 256 = 44.
    EXPECT_EQ(alpha->getAlpha(), 44);
    EXPECT_EQ(alpha->getFrameIndex(), 2u);
    EXPECT_EQ(alpha->getTweenType(), freshFrame()->getTweenType()) << "an alpha frame's easing is not read";

    auto* blend =
        dynamic_cast<atelier::timeline::BlendFuncFrame*>(onlyFrame("BlendFunc", [](flatbuffers::FlatBufferBuilder& b) {
            // The inner table is finished before the entry builder starts, because FlatBuffers
            // does not allow one table to be built inside another. The other frame lambdas keep
            // the same order.
            auto frame = atelier::CreateBlendFrameTable(b, 0, false);
            atelier::TimelineFrameTableBuilder entry(b);
            entry.add_blend_frame(frame);
            return entry.Finish();
        }));
    ASSERT_NE(blend, nullptr);
    // Neither blend factor was written above, so 1 and 771 are the defaults for absent fields.
    EXPECT_EQ(blend->getBlendFunc().src, 1u);
    EXPECT_EQ(blend->getBlendFunc().dst, 771u);
    EXPECT_FALSE(blend->isTween());

    auto* inner = dynamic_cast<atelier::timeline::InnerActionFrame*>(
        onlyFrame("ActionValue", [](flatbuffers::FlatBufferBuilder& b) {
            // In order: frame index 4, tween on, inner action type 2, the animation name and
            // single frame index 6. The distinct numbers reveal any two fields being swapped.
            auto frame = atelier::CreateInnerActionFrameTableDirect(b, 4, true, 2, "jump", 6);
            atelier::TimelineFrameTableBuilder entry(b);
            entry.add_inner_action_frame(frame);
            return entry.Finish();
        }));
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->getInnerActionType(), 2);
    EXPECT_EQ(inner->getSingleFrameIndex(), 6);
    EXPECT_EQ(inner->getAnimationName(), "jump");
    EXPECT_EQ(inner->getFrameIndex(), 4u);

    auto* event =
        dynamic_cast<atelier::timeline::EventFrame*>(onlyFrame("FrameEvent", [](flatbuffers::FlatBufferBuilder& b) {
            // The Direct form writes the string "boom" into the buffer itself, so no separate
            // string offset is needed.
            auto frame = atelier::CreateEventFrameTableDirect(b, 1, true, "boom");
            atelier::TimelineFrameTableBuilder entry(b);
            entry.add_event_frame(frame);
            return entry.Finish();
        }));
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(event->getEvent(), "boom");
}

TEST_F(TimelineCacheTest, TextureFramesNameAFileASheetFrameOrNothing)
{
    // Placeholder bytes are enough, because the name depends on whether the file exists and not on
    // what it contains.
    writeFile("hero.png", std::string("png"));
    writeFile("sheet.plist", std::string("plist"));
    // Type 0 needs the image file and gives its full path. Type 1 needs the sheet file and keeps
    // the plain frame name, which is looked up later. Type 2 gives no name even though both files
    // exist.
    const struct {
        const char* path;
        const char* plist;
        int type;
        std::string name;
    } cases[] = {
        {"hero.png", "", 0, full("hero.png")},
        {"absent.png", "", 0, ""},
        {"hero_run_1.png", "sheet.plist", 1, "hero_run_1.png"},
        {"hero_run_1.png", "absent.plist", 1, ""},
        {"hero.png", "sheet.plist", 2, ""},
    };
    for (const auto& c : cases) {
        auto* frame = dynamic_cast<atelier::timeline::TextureFrame*>(
            onlyFrame("FileData", textureFrame(0, c.path, c.plist, c.type)));
        // A frame is made even when its resource is missing: it then has an empty name instead of
        // being left out.
        ASSERT_NE(frame, nullptr) << c.path;
        EXPECT_EQ(frame->getTextureName(), c.name) << c.path << " type " << c.type;
    }
}

TEST_F(TimelineCacheTest, EasingSetsTheTypeAndSetsParametersOnlyWhenPointsArePresent)
{
    using Easing = std::function<flatbuffers::Offset<atelier::EasingTable>(flatbuffers::FlatBufferBuilder&)>;
    // A missing point list leaves the frame's parameters as they were, while a list that is
    // present but empty clears them. A missing type reads as -1, which is not the same as having
    // no easing table, where the frame keeps its own type.
    const struct {
        const char* what;
        Easing easing;
        int type;
        std::vector<float> params;
    } cases[] = {
        {"no easing", nullptr, freshFrame()->getTweenType(), freshFrame()->getEasingParams()},
        {"empty points",
         [](flatbuffers::FlatBufferBuilder& b) {
             // Passing a pointer to an empty vector writes the field with length 0. A null pointer
             // would leave the field out, which is the "no points" case.
             std::vector<atelier::PointStruct> none;
             return atelier::CreateEasingTableDirect(b, 26, &none);
         },
         26,
         {}},
        {"no points", [](flatbuffers::FlatBufferBuilder& b) { return atelier::CreateEasingTable(b, 3); }, 3,
         freshFrame()->getEasingParams()},
        {"no type", [](flatbuffers::FlatBufferBuilder& b) { return atelier::EasingTableBuilder(b).Finish(); }, -1,
         freshFrame()->getEasingParams()},
        {"points",
         [](flatbuffers::FlatBufferBuilder& b) {
             // The points are flattened in order, x before y, so two points become four
             // parameters.
             std::vector<atelier::PointStruct> points{{0.1f, 0.2f}, {0.8f, 0.9f}};
             return atelier::CreateEasingTableDirect(b, 26, &points);
         },
         26,
         {0.1f, 0.2f, 0.8f, 0.9f}},
    };
    for (const auto& c : cases) {
        Frame* frame = onlyFrame("Scale", scaleFrame(0, 2, 3, c.easing));
        ASSERT_NE(frame, nullptr) << c.what;
        EXPECT_EQ(frame->getTweenType(), c.type) << c.what;
        EXPECT_EQ(frame->getEasingParams(), c.params) << c.what;
    }
}

TEST_F(TimelineCacheTest, AnAnimationMissingARequiredMemberGivesNoActionAndIsNotCached)
{
    // Each spec is whole except for one member. The lambdas are called on the spot, so the table
    // holds finished specs.
    const struct {
        const char* what;
        ActionSpec spec;
    } cases[] = {
        {"no action",
         [] {
             ActionSpec s;
             s.withAction = false;
             return s;
         }()},
        {"no timelines",
         [] {
             ActionSpec s;
             s.withTimelines = false;
             return s;
         }()},
        {"no property",
         [] {
             ActionSpec s;
             s.timelines = {{"Position", 1, {}}};
             s.timelines[0].withProperty = false;
             return s;
         }()},
        {"no frames",
         [] {
             ActionSpec s;
             s.timelines = {{"Position", 1, {}}};
             s.timelines[0].withFrames = false;
             return s;
         }()},
        {"frame of another kind",
         [] {
             ActionSpec s;
             // The property asks for a point frame, but the entry holds none, so the whole action
             // is refused and not just this frame.
             s.timelines = {{"Position", 1, {emptyFrame()}}};
             return s;
         }()},
        {"point without value",
         [] {
             ActionSpec s;
             s.timelines = {{"Position", 1, {[](flatbuffers::FlatBufferBuilder& b) {
                                 // The null pointer leaves the position out of an otherwise
                                 // complete point frame.
                                 auto frame = atelier::CreatePointFrameTable(b, 0, true, nullptr);
                                 atelier::TimelineFrameTableBuilder entry(b);
                                 entry.add_point_frame(frame);
                                 return entry.Finish();
                             }}}};
             return s;
         }()},
        {"inner action without name",
         [] {
             ActionSpec s;
             s.timelines = {{"ActionValue", 1, {[](flatbuffers::FlatBufferBuilder& b) {
                                 // The fifth argument is the string offset of the name, and 0
                                 // means that the field is not written.
                                 auto frame = atelier::CreateInnerActionFrameTable(b, 0, true, 0, 0);
                                 atelier::TimelineFrameTableBuilder entry(b);
                                 entry.add_inner_action_frame(frame);
                                 return entry.Finish();
                             }}}};
             return s;
         }()},
    };
    for (const auto& c : cases) {
        const std::vector<uint8_t> bytes = writeAnimatedLayout(c.spec);
        // All cases share the name "bad", so a failed build that left an entry would also spoil
        // the check after the loop.
        EXPECT_EQ(cache()->createActionFromBytes(bytes.data(), bytes.size(), "bad"), nullptr) << c.what;
    }
    ActionSpec whole;
    whole.duration = 2;
    const std::vector<uint8_t> bytes = writeAnimatedLayout(whole);
    // A whole layout under the same name is accepted, which shows that none of the failures above
    // was cached.
    EXPECT_EQ(cache()->loadActionFromBytes(bytes.data(), bytes.size(), "bad")->getDuration(), 2);

    // A property no frame class animates keeps its timeline, and ignores its frames.
    ActionSpec spec;
    // The same empty entry that ruined the "Position" timeline is harmless here, because frames of
    // an unknown property are not examined.
    spec.timelines = {{"Mystery", 1, {emptyFrame()}}};
    ActionTimeline* action = build(spec);
    ASSERT_NE(action, nullptr);
    ASSERT_EQ(action->getTimelines().size(), 1u);
    EXPECT_TRUE(action->getTimelines().at(0)->getFrames().empty());
}

TEST_F(TimelineCacheTest, BytesThatAreNotALayoutGiveNoAction)
{
    ActionSpec spec;
    spec.timelines = {{"Position", 1, {pointFrame(0, 1, 2)}}};
    const std::vector<uint8_t> good = writeAnimatedLayout(spec);
    // The cuts run from less than the 4-byte root offset to a single missing byte, so truncation
    // has to be noticed wherever it falls.
    for (size_t cut : {size_t(1), size_t(8), good.size() / 2, good.size() - 1}) {
        EXPECT_EQ(ActionTimelineCache::buildActionFromBinary(good.data(), cut), nullptr) << cut;
    }
    // The root offset reads as 0xffffffff, far outside the 64 bytes, and must be rejected before
    // it is followed.
    std::vector<uint8_t> garbage(64, 0xff);
    EXPECT_EQ(ActionTimelineCache::buildActionFromBinary(garbage.data(), garbage.size()), nullptr);
    EXPECT_EQ(cache()->createActionWithFlatBuffersFile("absent.atb"), nullptr);
}

// The format by hand: a layout root whose animation has one "Alpha" timeline
// of one frame; no speed field, so the speed reads 0.
TEST_F(TimelineCacheTest, AHandAssembledAnimationReads)
{
    // clang-format off
    const std::vector<uint8_t> bytes = {
        20, 0, 0, 0,                                      // 0: root table at 20
        16, 0, 16, 0, 0, 0, 4, 0, 0, 0, 0, 0, 8, 0, 12, 0, // 4: root vtable: textures +4, action +8, animations +12
        16, 0, 0, 0,                                      // 20: root table, vtable at 4
        12, 0, 0, 0,                                      // 24: textures at 36
        28, 0, 0, 0,                                      // 28: action at 56
        8, 0, 0, 0,                                       // 32: animations at 40
        0, 0, 0, 0,                                       // 36: no textures
        0, 0, 0, 0,                                       // 40: no animations
        10, 0, 12, 0, 4, 0, 0, 0, 8, 0, 0, 0,             // 44: action vtable: duration +4, timelines +8
        12, 0, 0, 0,                                      // 56: action table, vtable at 44
        30, 0, 0, 0,                                      // 60: duration 30
        4, 0, 0, 0,                                       // 64: timelines at 68
        1, 0, 0, 0, 16, 0, 0, 0,                          // 68: one timeline, at 88
        10, 0, 16, 0, 4, 0, 8, 0, 12, 0, 0, 0,            // 76: timeline vtable: property, tag, frames
        12, 0, 0, 0,                                      // 88: timeline table, vtable at 76
        12, 0, 0, 0,                                      // 92: property at 104
        7, 0, 0, 0,                                       // 96: action tag 7
        16, 0, 0, 0,                                      // 100: frames at 116
        5, 0, 0, 0, 'A', 'l', 'p', 'h', 'a', 0, 0, 0,     // 104: "Alpha"
        1, 0, 0, 0, 20, 0, 0, 0,                          // 116: one frame entry, at 140
        16, 0, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 0,  // 124: entry vtable: member 5 (int frame) +4
        16, 0, 0, 0,                                      // 140: entry table, vtable at 124
        16, 0, 0, 0,                                      // 144: int frame at 160
        10, 0, 12, 0, 4, 0, 0, 0, 8, 0, 0, 0,             // 148: int frame vtable: index +4, value +8
        12, 0, 0, 0,                                      // 160: int frame table, vtable at 148
        3, 0, 0, 0,                                       // 164: frame index 3
        44, 1, 0, 0,                                      // 168: value 300
    };
    // clang-format on
    ActionTimeline* action = ActionTimelineCache::buildActionFromBinary(bytes.data(), bytes.size());
    // Everything below is reached through offsets in the array. Inserting or removing a byte
    // shifts all later positions, so the offsets and the position notes would have to be changed
    // together.
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->getDuration(), 30);
    // The second entry of the action vtable is 0, which marks the field as absent.
    EXPECT_EQ(action->getTimeSpeed(), 0.0f);
    ASSERT_EQ(action->getTimelines().size(), 1u);
    Timeline* timeline = action->getTimelines().at(0);
    EXPECT_EQ(timeline->getActionTag(), 7);
    ASSERT_EQ(timeline->getFrames().size(), 1u);
    auto* alpha = dynamic_cast<atelier::timeline::AlphaFrame*>(timeline->getFrames().at(0));
    ASSERT_NE(alpha, nullptr);
    EXPECT_EQ(alpha->getFrameIndex(), 3u);
    // The int frame vtable has 0 for its second field, so the tween flag is absent and reads as
    // its default, true.
    EXPECT_TRUE(alpha->isTween());
    // The stored bytes 44, 1 are 44 + 1 * 256 = 300, and keeping the low byte leaves 44 again.
    EXPECT_EQ(alpha->getAlpha(), 44);
}

TEST_F(TimelineCacheTest, TheLoaderChoosesTheTimelineBySuffix)
{
    ActionSpec spec;
    spec.duration = 11;
    writeFile("a.atb", writeAnimatedLayout(spec));
    writeFile("a.json", std::string(R"({"action":{"duration":12}})"));
    // Holds the same bytes as "a.atb", so on a file system that ignores case the second write
    // changes nothing. The null expected below is then due to the spelling of the suffix.
    writeFile("a.ATB", writeAnimatedLayout(spec));
    EXPECT_EQ(ATLoader::createTimeline("a.atb")->getDuration(), 11);
    EXPECT_EQ(ATLoader::createTimeline("a.json")->getDuration(), 12);
    EXPECT_EQ(ATLoader::createTimeline("a.ATB"), nullptr);

    // Layout bytes: JSON text is exactly the data's bytes, with no terminator.
    const std::string text = R"({"action":{"duration":13}})";
    // The size passed is exactly the text's length, so a reader running on to a terminating zero
    // would leave the data.
    Data json;
    json.copy(reinterpret_cast<const unsigned char*>(text.data()), static_cast<ssize_t>(text.size()));
    EXPECT_EQ(ATLoader::createTimelineFromData(json, "b.ExportJson")->getDuration(), 13);
    const std::vector<uint8_t> bytes = writeAnimatedLayout(spec);
    Data binary;
    binary.copy(bytes.data(), static_cast<ssize_t>(bytes.size()));
    EXPECT_EQ(ATLoader::createTimelineFromData(binary, "c.atb")->getDuration(), 11);
    // The very bytes that loaded as "c.atb" are refused here, so the name is what decides for
    // in-memory data too.
    EXPECT_EQ(ATLoader::createTimelineFromData(binary, "c.bin"), nullptr);
}

TEST_F(TimelineCacheTest, DestroyingTheLoaderEmptiesTheTimelineCache)
{
    ActionSpec spec;
    writeFile("a.atb", writeAnimatedLayout(spec));
    ASSERT_NE(ATLoader::createTimeline("a.atb"), nullptr);
    std::filesystem::remove(full("a.atb"));
    // Still succeeds without the file, which proves that the entry was cached before the loader is
    // destroyed.
    ASSERT_NE(ATLoader::createTimeline("a.atb"), nullptr);
    ATLoader::destroyInstance();
    // With the cache gone, the missing file has to be read again, and that fails.
    EXPECT_EQ(ATLoader::createTimeline("a.atb"), nullptr);
}

TEST_F(TimelineCacheTest, ANestedLayoutWaitsOnItsFirstFrameAtTheEntrysSpeed)
{
    const LayoutEntry innerRoot = LayoutEntry::named("Node", "inner root");
    ActionSpec inner;
    inner.duration = 40;
    // The spec holds just a pointer, so `innerRoot` must stay alive until `writeAnimatedLayout`
    // has run.
    inner.tree = &innerRoot;
    writeFile("inner.atb", writeAnimatedLayout(inner));

    LayoutEntry entry = LayoutEntry::named("ProjectNode", "entry");
    entry.nestedFile = "inner.atb";
    // Differs from the usual speed of 1, so the check below can tell that the entry's value was
    // applied to the nested timeline.
    entry.innerActionSpeed = 0.5f;
    LayoutEntry missing = LayoutEntry::named("ProjectNode", "missing");
    missing.nestedFile = "absent.atb";
    Node* root = load(writeLayout(LayoutEntry::named("Node", "root", {entry, missing})));
    ASSERT_NE(root, nullptr);

    Node* nested = root->getChildByName("entry");
    ASSERT_NE(nested, nullptr);
    // The nested layout's timeline runs on the node under the node's own tag, so that tag is what
    // finds it.
    auto* timeline = dynamic_cast<ActionTimeline*>(nested->getActionByTag(nested->getTag()));
    ASSERT_NE(timeline, nullptr);
    EXPECT_EQ(timeline->getTimeSpeed(), 0.5f);
    EXPECT_EQ(timeline->getDuration(), 40);
    // The timeline is attached but paused at frame 0, and something else has to start it.
    EXPECT_EQ(timeline->getCurrentFrame(), 0);
    EXPECT_FALSE(timeline->isPlaying());

    // A nested file that cannot be read still leaves the entry's node in the tree, with no action
    // running on it.
    Node* empty = root->getChildByName("missing");
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->getNumberOfRunningActions(), 0);
    // The action manager holds the running timeline and its node until cleanup.
    root->cleanup();
}

} // namespace
} // namespace editorsupport_timeline_cache_test

} // namespace fw::test
