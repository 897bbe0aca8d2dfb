// Makes one OpenAL context current for the calling thread only, and puts the
// thread's previous choice back at the end of the scope. Two engines with a
// context each live side by side in this process: the process-wide current
// context belongs to the playback engine, so the others never touch it.
#pragma once

#include <AL/alc.h>

namespace fw {
namespace experimental {

class ALContextScope {
public:
    // A null context makes nothing current, and ok() is false.
    explicit ALContextScope(ALCcontext* context);
    ~ALContextScope();
    ALContextScope(const ALContextScope&) = delete;
    ALContextScope& operator=(const ALContextScope&) = delete;

    bool ok() const { return _set; }

private:
    ALCcontext* _previous = nullptr;
    bool _set = false;
};

} // namespace experimental
} // namespace fw
