// An event's definition: the values an event key copies unless it overrides
// them.
#pragma once

namespace sinew {

struct snEventData {
    const char* name;
    int intValue;
    float floatValue;
    const char* stringValue;
};

snEventData* snEventData_create(const char* name);
void snEventData_dispose(snEventData* self);

} // namespace sinew
