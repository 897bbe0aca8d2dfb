// Root of every engine object: a reference count plus the bookkeeping the
// script host needs to find an object's script-side peer.
#pragma once

#include <cstdint>

namespace fw {

class Ref {
public:
    void retain();
    // Deletes the object when the count reaches zero. Releasing an object whose
    // count is already zero is a caller error.
    void release();
    // Hands the object to the current autorelease pool; the count is unchanged.
    Ref* autorelease();
    unsigned int getReferenceCount() const { return _referenceCount; }

    virtual ~Ref();

    // Script-host bookkeeping. The script id is unique per object and never
    // reused; the Lua id is 0 until the object is pushed to Lua.
    unsigned int _ID = 0;
    int _luaID = 0;
    void* _scriptObject = nullptr;
    bool _rooted = false;

protected:
    Ref();

    unsigned int _referenceCount = 1;
};

// The next script id that will be handed out (the last one given plus one).
unsigned int peekNextScriptId();

} // namespace fw
