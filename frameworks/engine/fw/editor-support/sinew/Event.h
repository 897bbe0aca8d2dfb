// An event key: which event fires, when, and the values it carries.
#pragma once

#include "EventData.h"

namespace sinew {

struct snEvent {
    snEventData* data;
    float time;
    int intValue;
    float floatValue;
    const char* stringValue; // owned, or null
};

// Only the data and time are set; the reader fills the values.
snEvent* snEvent_create(float time, snEventData* data);
void snEvent_dispose(snEvent* self);

} // namespace sinew
