// The animation state: tracks, queues, crossfades, and what listeners hear
// (and may do) while the state runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "SkeletonBuilder.h"
#include "editor-support/sinew/AnimationState.h"
#include "editor-support/sinew/Skeleton.h"

namespace sinew_animation_state_test {

namespace {

using namespace sinew;
using sinew::test::SkeletonBuilder;

// What the state's listener heard: "start walk", "event hit", "complete 2".
struct Heard {
    std::vector<std::string> lines;
    // Runs after the line is recorded, so whatever it does to the state, nested notifications
    // included, lands later in `lines` than the notification that caused it.
    std::function<void(snAnimationState*, int, int, snEvent*)> action;
};

// The state offers only its `rendererObject` to get back to the test, so that field must point to
// a `Heard` before the first notification. The name comes from the track's current entry at that
// moment, which is why an end is recorded under the old animation's name: the new entry is not yet
// in place.
void listen(snAnimationState* state, int track, int type, snEvent* event, int loopCount)
{
    auto* heard = static_cast<Heard*>(state->rendererObject);
    const snTrackEntry* current = snAnimationState_getCurrent(state, track);
    const std::string name = current ? current->animation->name : "-";
    switch (type) {
    case SN_ANIMATION_START:
        heard->lines.push_back("start " + name);
        break;
    case SN_ANIMATION_END:
        heard->lines.push_back("end " + name);
        break;
    case SN_ANIMATION_COMPLETE:
        heard->lines.push_back("complete " + std::to_string(loopCount));
        break;
    // Any type other than the three above is taken for an event, and `event` is dereferenced. For
    // those three it is not touched.
    default:
        heard->lines.push_back(std::string("event ") + event->data->name);
        break;
    }
    if (heard->action) {
        heard->action(state, track, type, event);
    }
}

// One bone moved along x by animations of different speed, so a single number tells which
// animation posed the skeleton and how far in it was. Walk gives 5 units a second, run 20 and jump
// 30.
class SinewAnimationState : public ::testing::Test {
protected:
    SinewAnimationState()
    {
        b.bone("root", nullptr);
        // Must come before any call to `animation` with event times, since each key made there
        // refers to `hit`.
        hit = snEventData_create("hit");
        sinew::test::append(b.data->events, b.data->eventsCount, hit);
        walk = animation("walk", 2, 10);
        run = animation("run", 1, 20);
        jump = animation("jump", 1, 30);
        // Made after the bone and the animations are in the data, because the skeleton's bones
        // come from it.
        skeleton = snSkeleton_create(b.data);
        stateData = snAnimationStateData_create(b.data);
        state = snAnimationState_create(stateData);
        state->listener = listen;
        state->rendererObject = &heard;
    }
    ~SinewAnimationState() override
    {
        // Taken down in reverse order of creation. The builder `b` is a member, so it is destroyed
        // only after this body has run and the data outlasts all three.
        snAnimationState_dispose(state);
        snAnimationStateData_dispose(stateData);
        snSkeleton_dispose(skeleton);
    }

    // Moves the root bone to x over the duration; `events` keys of "hit".
    snAnimation* animation(const char* name, float duration, float x, std::vector<float> events = {})
    {
        // The timeline count is fixed here and both slots are filled below: slot 0 with the
        // movement, slot 1 only when there are event times.
        snAnimation* a = snAnimation_create(name, events.empty() ? 1 : 2);
        a->duration = duration;
        snTranslateTimeline* move = snTranslateTimeline_create(2);
        snTranslateTimeline_setFrame(move, 0, 0, 0, 0);
        // Two keys, at 0 and at the duration, give a straight line from 0 to x. Walk at 0.5 of its
        // 2 seconds stands at 10 * 0.25 = 2.5.
        snTranslateTimeline_setFrame(move, 1, duration, x, 0);
        a->timelines[0] = &move->super.super;
        if (!events.empty()) {
            snEventTimeline* keys = snEventTimeline_create(static_cast<int>(events.size()));
            for (size_t i = 0; i < events.size(); ++i) {
                snEventTimeline_setFrame(keys, static_cast<int>(i), snEvent_create(events[i], hit));
            }
            a->timelines[1] = &keys->super;
        }
        sinew::test::append(b.data->animations, b.data->animationsCount, a);
        return a;
    }

    // One frame, in the order the state needs: update moves time on and may switch entries, then
    // apply poses the skeleton and reports the events and completions passed. Tests that call
    // update alone do so to see the switch without a new pose.
    void step(float delta)
    {
        snAnimationState_update(state, delta);
        snAnimationState_apply(state, skeleton);
    }

    float x() const { return skeleton->bones[0]->x; }

    SkeletonBuilder b;
    snEventData* hit;
    snAnimation *walk, *run, *jump;
    snSkeleton* skeleton;
    snAnimationStateData* stateData;
    snAnimationState* state;
    Heard heard;
};

TEST_F(SinewAnimationState, WithoutAMixANewAnimationReplacesTheOldAtOnce)
{
    snAnimationState_setAnimation(state, 0, walk, 1);
    step(0.5f);
    snAnimationState_setAnimation(state, 0, run, 1);
    // The end comes before the start, and each carries its own name, so the old entry is still
    // current while its end is heard.
    EXPECT_EQ(heard.lines, (std::vector<std::string>{"start walk", "end walk", "start run"}));
    // No mix time was set for this pair, so nothing is kept to fade from.
    EXPECT_EQ(snAnimationState_getCurrent(state, 0)->previous, nullptr);
    step(0.5f);
    EXPECT_FLOAT_EQ(x(), 10); // run alone, half way to 20
}

TEST_F(SinewAnimationState, ACrossfadeMixesFromTheEntryThatIsFurtherIn)
{
    snAnimationStateData_setMixByName(stateData, "walk", "run", 1);
    snAnimationStateData_setMixByName(stateData, "run", "jump", 1);
    // No animation has this name, so the call must leave the table as it was and not fail.
    snAnimationStateData_setMixByName(stateData, "walk", "nobody", 5); // ignored
    EXPECT_FLOAT_EQ(snAnimationStateData_getMix(stateData, walk, run), 1);
    // Mix times have a direction: walk to run was set, run to walk was not and stays at 0.
    EXPECT_FLOAT_EQ(snAnimationStateData_getMix(stateData, run, walk), 0);
    // Run barely in: jump mixes from walk; run half way in: from run.
    for (float progress : {0.25f, 0.5f}) {
        // Each round starts from an empty track, so no entry or fade of the round before can end
        // up as `previous`.
        snAnimationState_clearTracks(state);
        snAnimationState_setAnimation(state, 0, walk, 1);
        step(0.1f);
        snAnimationState_setAnimation(state, 0, run, 1);
        // The fade from walk to run lasts 1 second, so this progress is also its mixed share: 0.25
        // leaves walk dominant, 0.5 is enough for run to count as the one further in.
        snAnimationState_update(state, progress);
        snTrackEntry* entry = snAnimationState_setAnimation(state, 0, jump, 1);
        ASSERT_NE(entry, nullptr);
        ASSERT_NE(entry->previous, nullptr);
        EXPECT_EQ(entry->previous->animation, progress < 0.5f ? walk : run) << progress;
        // Only one entry is kept to mix from. Whichever of walk and run is not chosen must be let
        // go rather than chained behind the other.
        EXPECT_EQ(entry->previous->previous, nullptr);
    }
    // Half way through the fade the pose is half of each.
    snAnimationState_clearTracks(state);
    snAnimationState_setAnimation(state, 0, walk, 1);
    // Applies walk at time 0, so half a second later it stands at 2.5.
    step(0);
    snAnimationState_setAnimation(state, 0, run, 1);
    step(0.5f);
    // Walk at 0.5 gives 2.5, run at 0.5 gives 10, and the fade is at 0.5 of its 1 second, so x is
    // 6.25.
    EXPECT_FLOAT_EQ(x(), 2.5f + (10 - 2.5f) * 0.5f);
    step(0.5f); // the fade completes and lets walk go
    EXPECT_EQ(snAnimationState_getCurrent(state, 0)->previous, nullptr);
}

TEST_F(SinewAnimationState, AQueuedEntryStartsItsMixBeforeTheEntryAheadEnds)
{
    snAnimationStateData_setMix(stateData, walk, run, 0.25f);
    snAnimationState_setAnimation(state, 0, walk, 0);
    // A delay of 0 asks for the start to be worked out from the entry ahead: walk's duration 2
    // less the mix of 0.25 gives 1.75.
    snTrackEntry* queued = snAnimationState_addAnimation(state, 0, run, 1, 0);
    EXPECT_FLOAT_EQ(queued->delay, 1.75f);
    step(1.0f);
    // Brings walk to 1.74, just short of the delay. The switch is judged in update by the time
    // last applied, so it comes one step after the time itself has passed 1.75.
    step(0.74f);
    EXPECT_EQ(snAnimationState_getCurrent(state, 0)->animation, walk);
    step(0.02f); // walk's last applied time is now 1.74: not yet
    EXPECT_EQ(snAnimationState_getCurrent(state, 0)->animation, walk);
    step(0.02f); // 1.76 >= 1.75
    EXPECT_EQ(snAnimationState_getCurrent(state, 0)->animation, run);
    EXPECT_EQ(heard.lines.back(), "start run");
}

TEST_F(SinewAnimationState, AnEntryAddedToAnEmptyTrackStartsSilently)
{
    // With nothing ahead of it the entry becomes current at once. The given delay of 3 is kept as
    // it is, since only the 0 of the test above is worked out.
    snTrackEntry* entry = snAnimationState_addAnimation(state, 2, walk, 1, 3);
    EXPECT_EQ(snAnimationState_getCurrent(state, 2), entry);
    EXPECT_FLOAT_EQ(entry->delay, 3);
    // A track number beyond those in use, or below zero, reads as an empty track.
    EXPECT_EQ(snAnimationState_getCurrent(state, 7), nullptr);
    EXPECT_EQ(snAnimationState_getCurrent(state, -1), nullptr);
    // A negative track and a missing animation are both turned down with null, before any listener
    // is told.
    EXPECT_EQ(snAnimationState_setAnimation(state, -1, walk, 1), nullptr);
    EXPECT_EQ(snAnimationState_addAnimation(state, 0, nullptr, 1, 0), nullptr);
    EXPECT_TRUE(heard.lines.empty());
}

TEST_F(SinewAnimationState, ANonLoopingEntryHoldsItsLastFrameUntilTheUpdateAfterItsEnd)
{
    snAnimationState_setAnimation(state, 0, run, 0);
    step(0.6f);
    // Time is now 1.2 in an animation of 1 second, and the pose is held at its last key, 20,
    // instead of running on to 24.
    step(0.6f); // past the end: posed at the end, complete heard
    EXPECT_FLOAT_EQ(x(), 20);
    EXPECT_EQ(heard.lines.back(), "complete 1");
    ASSERT_NE(snAnimationState_getCurrent(state, 0), nullptr);
    // Update alone, with no apply, shows that the removal and its end notification belong to
    // update. The caller thus gets one full frame in the final pose first.
    snAnimationState_update(state, 0.01f);
    EXPECT_EQ(snAnimationState_getCurrent(state, 0), nullptr);
    EXPECT_EQ(heard.lines.back(), "end run");
}

TEST_F(SinewAnimationState, ALoopingEntryCompletesOncePerWrapWithItsLoopCount)
{
    snAnimationState_setAnimation(state, 0, run, 1);
    // Eleven steps of 0.3 reach 3.3 and pass the ends at 1, 2 and 3. Whatever rounding makes of
    // the tenth step near 3.0, the eleventh is clearly beyond it.
    for (int i = 0; i < 11; ++i) {
        step(0.3f);
    }
    std::vector<std::string> completes;
    for (const std::string& line : heard.lines) {
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test.
        if (line.rfind("complete", 0) == 0) {
            completes.push_back(line);
        }
    }
    EXPECT_EQ(completes, (std::vector<std::string>{"complete 1", "complete 2", "complete 3"}));
}

TEST_F(SinewAnimationState, EveryEventFiresEvenAHundredAtOneTime)
{
    // A hundred keys share the time 0.5. Any fixed limit on the events collected in one apply
    // would show as a smaller count below.
    snAnimation* burst = animation("burst", 1, 0, std::vector<float>(100, 0.5f));
    snAnimationState_setAnimation(state, 0, burst, 1);
    step(0.6f);
    EXPECT_EQ(std::count(heard.lines.begin(), heard.lines.end(), "event hit"), 100);
    // Across the wrap (0.6 to 1.55): nothing after 0.6, then the head.
    step(0.95f);
    // Time 1.55 is 0.55 into the second round. The stretch from 0.6 to the end holds no key, and
    // the one from 0 to 0.55 holds all hundred again, so the total is 200 and not 300.
    EXPECT_EQ(std::count(heard.lines.begin(), heard.lines.end(), "event hit"), 200);
}

TEST_F(SinewAnimationState, AListenerReplacingTheEntryDuringAnEventStopsThatEntrysWork)
{
    // The second key and the end of the animation both lie behind the first key, so there is work
    // left to cancel when the listener steps in.
    snAnimation* twice = animation("twice", 1, 0, {0.2f, 0.3f});
    snAnimationState_setAnimation(state, 0, twice, 0);
    heard.action = [this](snAnimationState* s, int track, int type, snEvent*) {
        if (type == SN_ANIMATION_EVENT) {
            heard.action = nullptr;
            // Called from inside apply, while the events of `twice` are still being handed out.
            snAnimationState_setAnimation(s, track, run, 1);
        }
    };
    step(1.5f); // both keys and the end are due
    // Neither a second "event hit" nor a "complete 1" may follow: both belong to the entry that
    // was replaced.
    EXPECT_EQ(heard.lines, (std::vector<std::string>{"start twice", "event hit", "end twice", "start run"}));
}

TEST_F(SinewAnimationState, ListenersMayClearOrSetTheTrackFromAnEndNotification)
{
    // The track array, made once and kept.
    snAnimationState_setAnimation(state, 0, walk, 1);
    // Gets the track array allocated before the hooks start counting. It outlives the loop, so it
    // would otherwise look like an allocation never released.
    snAnimationState_clearTracks(state);
    for (bool set : {false, true}) {
        sinew::test::AllocationHooks hooks;
        snAnimationState_setAnimation(state, 0, walk, 1);
        // The queued jump must go with walk in both rounds. Its delay of 5 keeps it from starting
        // by itself.
        snAnimationState_addAnimation(state, 0, jump, 1, 5);
        // Drops the "start walk" already heard, so the lists below begin at the replacement.
        heard.lines.clear();
        heard.action = [this, set](snAnimationState* s, int track, int type, snEvent*) {
            if (type == SN_ANIMATION_END) {
                heard.action = nullptr;
                if (set) {
                    snAnimationState_setAnimation(s, track, jump, 1);
                } else {
                    snAnimationState_clearTrack(s, track);
                }
            }
        };
        // The listener's wish stands over the replacement that ended walk.
        EXPECT_EQ(snAnimationState_setAnimation(state, 0, run, 1), nullptr);
        if (set) {
            EXPECT_EQ(heard.lines, (std::vector<std::string>{"end walk", "start jump"}));
            ASSERT_NE(snAnimationState_getCurrent(state, 0), nullptr);
            EXPECT_EQ(snAnimationState_getCurrent(state, 0)->animation, jump);
            // The queued jump has the same animation as the listener's, so an empty queue behind
            // the current entry helps show that the old queue was dropped.
            EXPECT_EQ(snAnimationState_getCurrent(state, 0)->next, nullptr);
        } else {
            EXPECT_EQ(heard.lines, (std::vector<std::string>{"end walk"}));
            EXPECT_EQ(snAnimationState_getCurrent(state, 0), nullptr);
        }
        snAnimationState_clearTracks(state);
        // Everything made in the round must be gone by now: walk, the queued jump, the run entry
        // that never started and the listener's own jump.
        EXPECT_EQ(hooks.allocations(), hooks.releases()) << set;
    }
}

TEST_F(SinewAnimationState, ClearingATrackEndsItsEntryAndDropsItsQueue)
{
    snAnimationState_setAnimation(state, 1, walk, 1);
    // Run never starts, so it is dropped without a start or an end of its own.
    snAnimationState_addAnimation(state, 1, run, 1, 0);
    heard.action = [](snAnimationState* s, int track, int type, snEvent*) {
        if (type == SN_ANIMATION_END) {
            snAnimationState_clearTrack(s, track); // again, from inside: no effect
        }
    };
    snAnimationState_clearTrack(state, 1);
    // A single "end walk" shows that the nested clear does not end the entry a second time or
    // recurse.
    EXPECT_EQ(heard.lines, (std::vector<std::string>{"start walk", "end walk"}));
    EXPECT_EQ(snAnimationState_getCurrent(state, 1), nullptr);
    // A track that was never used may be cleared too; nothing happens.
    snAnimationState_clearTrack(state, 9);
}

} // namespace

} // namespace sinew_animation_state_test
