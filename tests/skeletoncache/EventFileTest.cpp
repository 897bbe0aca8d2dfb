// The studio's event file: loaded into shared skeleton data, giving each
// listed animation an event timeline, and cleared again. Bad files are
// refused whole and change nothing.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "EventFileWriter.h"
#include "LogCapture.h"
#include "SinewExtention.h"
#include "SkeletonBuilder.h"
#include "editor-support/sinew/Animation.h"
#include "editor-support/sinew/Event.h"
#include "editor-support/sinew/EventData.h"
#include "editor-support/sinew/Extension.h"

namespace skeletoncache_event_file_test {

namespace {

using namespace sinew;
using sinew::test::EventFileWriter;
using Key = EventFileWriter::Key;

// Loads event files from memory into skeleton data built by hand and inspects the timelines and
// definitions that result. A test first adds its animations, since the loader finds them by name
// and turns each key's fraction into a time with their duration; it then composes a file with
// EventFileWriter, loads it and looks at the last timeline of an animation. Several tests load or
// clear more than once on the same data, to show what is replaced, kept or left untouched.
class EventFileTest : public ::testing::Test {
protected:
    snAnimation* animation(const char* name, float duration, int otherTimelines = 0)
    {
        snAnimation* made = snAnimation_create(name, otherTimelines);
        made->duration = duration;
        for (int i = 0; i < otherTimelines; ++i) {
            // These timelines are of another type than events, so a test can tell what the loader
            // adds and what clearing must keep.
            made->timelines[i] = &snAttachmentTimeline_create(1)->super;
        }
        sinew::test::append(skeleton.data->animations, skeleton.data->animationsCount, made);
        return made;
    }
    bool load(const std::vector<uint8_t>& bytes)
    {
        return snSkeletonData_loadEventsFromBuffer(skeleton.data, bytes.data(), bytes.size(), "test");
    }
    static const snEventTimeline* lastEvents(const snAnimation* animation)
    {
        // The loader appends its timeline, so the events are in the last place. The animation must
        // have at least one timeline, or the index would be -1.
        const snTimeline* last = animation->timelines[animation->timelinesCount - 1];
        return last->type == SN_TIMELINE_EVENT ? reinterpret_cast<const snEventTimeline*>(last) : nullptr;
    }

    sinew::test::SkeletonBuilder skeleton;
};

TEST_F(EventFileTest, KeysGetTheirTimeFromTheFractionAndMayLengthenTheAnimation)
{
    snAnimation* walk = animation("walk", 2, 1);
    EventFileWriter w;
    w.definition("step").definition("land");
    // Definitions and free strings share one table: step is 0, land is 1 and left is 2.
    uint16_t text = w.string("left");
    w.animation("walk", {{0, 0.5f, 7, 1.5f, text}, {1, 1.5f}});
    ASSERT_TRUE(load(w.bytes()));

    ASSERT_EQ(skeleton.data->eventsCount, 2);
    EXPECT_STREQ(skeleton.data->events[1]->name, "land");
    ASSERT_EQ(walk->timelinesCount, 2);
    const snEventTimeline* events = lastEvents(walk);
    ASSERT_NE(events, nullptr);
    ASSERT_EQ(events->framesCount, 2);
    // The fraction is taken of the duration: 0.5 * 2 = 1.
    EXPECT_FLOAT_EQ(events->frames[0], 1.0f);
    EXPECT_EQ(events->events[0]->data, skeleton.data->events[0]);
    EXPECT_EQ(events->events[0]->intValue, 7);
    EXPECT_FLOAT_EQ(events->events[0]->floatValue, 1.5f);
    EXPECT_STREQ(events->events[0]->stringValue, "left");
    // A fraction above 1 lies past the end: 1.5 * 2 = 3, and the duration of 2 grows to 3 to hold
    // the key.
    EXPECT_FLOAT_EQ(events->frames[1], 3.0f);
    EXPECT_FLOAT_EQ(walk->duration, 3.0f);
}

TEST_F(EventFileTest, AReferenceWithTheTopBitSetGivesNoStringEvenWhenTheDefinitionHasOne)
{
    snAnimation* walk = animation("walk", 1);
    EventFileWriter w;
    w.definition("step");
    w.animation("walk", {{0, 0, 0, 0, 0xFFFF}});
    ASSERT_TRUE(load(w.bytes()));
    // The definition owns its string, so the old one is freed before a copy takes its place.
    SN_FREE(skeleton.data->events[0]->stringValue);
    skeleton.data->events[0]->stringValue = snString_copy("default");
    EXPECT_EQ(lastEvents(walk)->events[0]->stringValue, nullptr);
}

TEST_F(EventFileTest, AnUnknownAnimationStopsReadingAndKeepsWhatCameBefore)
{
    snAnimation* first = animation("first", 1);
    snAnimation* third = animation("third", 1);
    EventFileWriter w;
    w.definition("hit");
    w.animation("first", {{0, 0.25f}}).animation("missing", {{0, 0}}).animation("third", {{0, 0}});

    testing::internal::CaptureStdout();
    // An unknown name is no refusal: the load still succeeds and only reports the name on standard
    // output.
    EXPECT_TRUE(load(w.bytes()));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Sinew: Animation not found: missing  !!!\n");
    ASSERT_EQ(first->timelinesCount, 1);
    EXPECT_FLOAT_EQ(lastEvents(first)->frames[0], 0.25f);
    // third exists but stands after the unknown name in the file, so it is not reached. The
    // definitions stand before all animations and are therefore complete.
    EXPECT_EQ(third->timelinesCount, 0);
    EXPECT_EQ(skeleton.data->eventsCount, 1);
}

TEST_F(EventFileTest, ClearingRemovesOnlyEventTimelinesAndAllDefinitions)
{
    snAnimation* onlyEvents = animation("only", 1);
    snAnimation* mixed = animation("mixed", 1, 2);
    snTimeline* kept0 = mixed->timelines[0];
    snTimeline* kept1 = mixed->timelines[1];
    EventFileWriter w;
    w.definition("hit");
    w.animation("only", {{0, 0}}).animation("mixed", {{0, 1}});
    ASSERT_TRUE(load(w.bytes()));
    // The two timelines made above and the one for events.
    ASSERT_EQ(mixed->timelinesCount, 3);

    snSkeletonData_clearEvents(skeleton.data);
    EXPECT_EQ(onlyEvents->timelinesCount, 0);
    ASSERT_EQ(mixed->timelinesCount, 2);
    // The kept timelines are the same objects in the same order, not copies.
    EXPECT_EQ(mixed->timelines[0], kept0);
    EXPECT_EQ(mixed->timelines[1], kept1);
    EXPECT_EQ(skeleton.data->eventsCount, 0);
    EXPECT_EQ(skeleton.data->events, nullptr);
}

TEST_F(EventFileTest, LoadingAgainReplacesTheEventsInsteadOfAddingToThem)
{
    snAnimation* walk = animation("walk", 1);
    EventFileWriter w;
    w.definition("a").definition("b");
    w.animation("walk", {{1, 0.5f}});
    ASSERT_TRUE(load(w.bytes()));
    ASSERT_TRUE(load(w.bytes()));
    // Two definitions and one timeline, not four and two. The event has to point at the definition
    // of the second load, as the first load's are gone.
    EXPECT_EQ(skeleton.data->eventsCount, 2);
    ASSERT_EQ(walk->timelinesCount, 1);
    EXPECT_EQ(lastEvents(walk)->events[0]->data, skeleton.data->events[1]);
}

// The layout pinned by hand: string table at 38; one definition "e"; one
// animation "walk" with one key (definition 0, fraction 0.5, int 3, float
// 0.25, string "e").
TEST_F(EventFileTest, ReadsAFileAssembledByHand)
{
    snAnimation* walk = animation("walk", 4);
    // clang-format off
    const std::vector<uint8_t> bytes = {
        0, 0, 0, 38,                               // string table position
        0, 0, 0, 1, 0, 0,                          // E = 1, name: string 0
        0, 0, 0, 1, 0, 1, 0, 0, 0, 1,              // A = 1, "walk", N = 1
        0, 0, 0, 0, 0x3F, 0, 0, 0, 0, 0, 0, 3,     // definition 0, 0.5, 3
        0x3E, 0x80, 0, 0, 0, 0,                    // 0.25, string 0
        0, 0, 0, 2, 0, 1, 'e', 0, 0, 4, 'w', 'a', 'l', 'k', 0, // S = 2
    };
    // clang-format on
    ASSERT_TRUE(load(bytes));
    const snEvent* event = lastEvents(walk)->events[0];
    // Half of the duration of 4.
    EXPECT_FLOAT_EQ(event->time, 2.0f);
    EXPECT_EQ(event->intValue, 3);
    EXPECT_FLOAT_EQ(event->floatValue, 0.25f);
    EXPECT_STREQ(event->stringValue, "e");
    EXPECT_STREQ(skeleton.data->events[0]->name, "e");
}

TEST_F(EventFileTest, MalformedFilesAreRefusedWholeAndChangeNothing)
{
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    // Makes a file that is valid except for what change does to its one key, which is written only
    // after change has run.
    auto build = [](auto change) {
        EventFileWriter w;
        w.definition("hit");
        Key key{0, 0.5f};
        change(w, key);
        w.animation("walk", {key});
        return w.bytes();
    };
    std::vector<uint8_t> truncated = build([](EventFileWriter&, Key&) {});
    // Cuts into the last string: of walk and its closing byte, only the first two letters remain.
    truncated.resize(truncated.size() - 3);
    std::vector<uint8_t> farTable = build([](EventFileWriter&, Key&) {});
    // Sets the highest byte of the big-endian table position, which then points far past the end.
    farTable[0] = 0x7F;
    // A string reference of 0x7FFF has its top bit clear, so it counts as a real index and lies
    // past the two strings. The last two files are spelled out because the writer cannot make
    // them: it gives each definition a name and counts truthfully, while the last file claims
    // 0x7F000000 definitions in 16 bytes.
    const std::vector<Case> cases = {
        {"empty", {}},
        {"truncated string table", truncated},
        {"table position past the end", farTable},
        {"definition index past the end", build([](EventFileWriter&, Key& k) { k.definition = 1; })},
        {"negative definition index", build([](EventFileWriter&, Key& k) { k.definition = -1; })},
        {"string reference past the table", build([](EventFileWriter&, Key& k) { k.string = 0x7FFF; })},
        {"animation without keys",
         [] {
             EventFileWriter w;
             w.definition("hit");
             w.animation("walk", {});
             return w.bytes();
         }()},
        {"definition without a name", {0, 0, 0, 10, 0, 0, 0, 1, 0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"huge definition count", {0, 0, 0, 12, 0x7F, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    // Events from a good file are in place first, so a refused load that cleared or replaced them
    // would be noticed.
    snAnimation* walk = animation("walk", 2);
    EventFileWriter good;
    good.definition("old");
    good.animation("walk", {{0, 0.5f}});
    ASSERT_TRUE(load(good.bytes()));

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fw::test::LogCapture log;
        EXPECT_FALSE(load(c.bytes));
        // One line for each refusal, however many things are wrong with the file.
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_NE(log.lines()[0].find("Sinew: refused the event file"), std::string::npos);
        ASSERT_EQ(skeleton.data->eventsCount, 1);
        EXPECT_STREQ(skeleton.data->events[0]->name, "old");
        EXPECT_EQ(walk->timelinesCount, 1);
    }
}

TEST_F(EventFileTest, AMissingFileIsRefusedWithItsPath)
{
    fw::test::LogCapture log;
    EXPECT_FALSE(snSkeletonData_loadEvents(skeleton.data, "no/such/events.bin"));
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("no/such/events.bin"), std::string::npos);
}

} // namespace

} // namespace skeletoncache_event_file_test
