#include "editor-support/scenebuilder/SBSequence.h"

#include <new>

#include "editor-support/scenebuilder/SBSequenceProperty.h"

namespace scenebuilder {

namespace {

void replaceRetained(SBSequenceProperty*& slot, SBSequenceProperty* channel)
{
    if (channel != nullptr) {
        channel->retain();
    }
    if (slot != nullptr) {
        slot->release();
    }
    slot = channel;
}

} // namespace

SBSequence* SBSequence::create()
{
    auto* sequence = new (std::nothrow) SBSequence();
    if (sequence != nullptr) {
        sequence->autorelease();
    }
    return sequence;
}

SBSequence::~SBSequence()
{
    replaceRetained(_callbackChannel, nullptr);
    replaceRetained(_soundChannel, nullptr);
}

void SBSequence::setCallbackChannel(SBSequenceProperty* channel)
{
    replaceRetained(_callbackChannel, channel);
}

void SBSequence::setSoundChannel(SBSequenceProperty* channel)
{
    replaceRetained(_soundChannel, channel);
}

} // namespace scenebuilder
