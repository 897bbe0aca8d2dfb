// Holds a reference-counted object for a scope: a downloader report or a
// delegate call may let go of the object that is handling it.
#pragma once

#include "base/Ref.h"

namespace fw::extension {

class KeepAlive {
public:
    explicit KeepAlive(Ref* object) : _object(object) { _object->retain(); }
    ~KeepAlive() { _object->release(); }
    KeepAlive(const KeepAlive&) = delete;
    KeepAlive& operator=(const KeepAlive&) = delete;

private:
    Ref* _object;
};

} // namespace fw::extension
