/*
 * Makes autoreleased sequences and swaps the two channels they retain; the destructor clears both
 * through the same setters, so a channel's reference is given back in one way, on replacement and
 * at the end.
 */
#include "editor-support/scenebuilder/SBSequence.h"

#include <new>

#include "base/RefAssign.h"
#include "base/fwCreate.h"
#include "editor-support/scenebuilder/SBSequenceProperty.h"

namespace scenebuilder {

SBSequence* SBSequence::create()
{
    return fw::createAutoreleased<SBSequence>();
}

SBSequence::~SBSequence()
{
    setCallbackChannel(nullptr);
    setSoundChannel(nullptr);
}

void SBSequence::setCallbackChannel(SBSequenceProperty* channel)
{
    fw::assignRetained(_callbackChannel, channel);
}

void SBSequence::setSoundChannel(SBSequenceProperty* channel)
{
    fw::assignRetained(_soundChannel, channel);
}

} // namespace scenebuilder
