#include "editor-support/scenebuilder/SBSequence.h"

#include <new>

#include "base/fwCreate.h"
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
    return fw::createAutoreleased<SBSequence>();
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
