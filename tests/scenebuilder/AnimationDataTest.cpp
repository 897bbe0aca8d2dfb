// The timeline records: what a new one holds and how they keep what they
// point to.
#include <gtest/gtest.h>

#include "SceneBuilderTestSupport.h"

namespace fw::test {
namespace scenebuilder_animation_data_test {

namespace {

using scenebuilder::SBKeyframe;
using scenebuilder::SBSequence;
using scenebuilder::SBSequenceProperty;

// Each record starts with the one reference that new gives it, and a single release() ends it.
TEST(AnimationDataTest, NewRecordsAreEmpty)
{
    auto* s = new SBSequence();
    EXPECT_EQ(s->getDuration(), 0.0f);
    EXPECT_EQ(s->getName(), "");
    EXPECT_EQ(s->getSequenceId(), 0);
    EXPECT_EQ(s->getNextSequenceId(), 0);
    EXPECT_EQ(s->getCallbackChannel(), nullptr);
    EXPECT_EQ(s->getSoundChannel(), nullptr);
    s->release();

    auto* p = new SBSequenceProperty();
    EXPECT_EQ(p->getName(), "");
    EXPECT_EQ(p->getPropertyKind(), 0);
    EXPECT_TRUE(p->getKeyframes().empty());
    p->release();

    auto* k = new SBKeyframe();
    EXPECT_TRUE(k->getValue().isNull());
    EXPECT_EQ(k->getObject(), nullptr);
    EXPECT_EQ(k->getTime(), 0.0f);
    EXPECT_EQ(k->getEasingKind(), 0);
    EXPECT_EQ(k->getEasingOption(), 0.0f);
    k->release();
}

TEST(AnimationDataTest, SequenceHoldsItsChannelsUntilReplacedOrDestroyed)
{
    auto* s = new SBSequence();
    auto* callbacks = new SBSequenceProperty();
    auto* sounds = new SBSequenceProperty();
    auto* other = new SBSequenceProperty();

    // The test holds one reference to each channel and the sequence adds one, giving 2. Setting
    // the same channel twice must neither add a third nor drop the one held.
    s->setCallbackChannel(callbacks);
    s->setCallbackChannel(callbacks);
    s->setSoundChannel(sounds);
    EXPECT_EQ(callbacks->getReferenceCount(), 2u) << "setting the same channel again changes nothing";
    EXPECT_EQ(sounds->getReferenceCount(), 2u);

    s->setSoundChannel(other);
    EXPECT_EQ(sounds->getReferenceCount(), 1u);
    EXPECT_EQ(s->getSoundChannel(), other);

    // Destroying the sequence drops its hold on the current channels only. The replaced sound
    // channel was let go earlier, so all three are back at the test's own reference.
    s->release();
    EXPECT_EQ(callbacks->getReferenceCount(), 1u);
    EXPECT_EQ(other->getReferenceCount(), 1u);
    callbacks->release();
    sounds->release();
    other->release();
}

TEST(AnimationDataTest, KeyframeHoldsItsObjectAndCopiesItsValue)
{
    auto* k = new SBKeyframe();
    auto* frame = new SBKeyframe(); // any reference-counted object
    auto* next = new SBKeyframe();

    // The object follows the same rule as a channel: setting it again leaves the count at 2, and
    // replacing it returns the old one to 1.
    k->setObject(frame);
    k->setObject(frame);
    EXPECT_EQ(frame->getReferenceCount(), 2u);
    k->setObject(next);
    EXPECT_EQ(frame->getReferenceCount(), 1u);
    EXPECT_EQ(next->getReferenceCount(), 2u);

    // The keyframe must have its own copy of the vector. Writing 9 into the local value after
    // setValue() leaves the stored first element at 1.
    Value value = pairValue(1, 2);
    k->setValue(value);
    value.asValueVector()[0] = Value(9.0f);
    EXPECT_EQ(k->getValue().asValueVector()[0].asFloat(), 1.0f);

    // Releases the object still held, so next falls to 1. The frame was already given up when next
    // replaced it.
    k->release();
    EXPECT_EQ(next->getReferenceCount(), 1u);
    frame->release();
    next->release();
}

} // namespace
} // namespace scenebuilder_animation_data_test

} // namespace fw::test
