/*
 * Swaps the thread-local OpenAL context, so a scope must end on the thread that began it.
 */
#include "audio/ALContextScope.h"

#define AL_ALEXT_PROTOTYPES
#include <AL/alext.h>

namespace fw {
namespace experimental {

ALContextScope::ALContextScope(ALCcontext* context)
{
    if (context == nullptr) {
        return;
    }
    _previous = alcGetThreadContext();
    _set = alcSetThreadContext(context) == ALC_TRUE;
}

ALContextScope::~ALContextScope()
{
    if (_set) {
        // A null _previous puts the thread back on the process-wide context.
        alcSetThreadContext(_previous);
    }
}

} // namespace experimental
} // namespace fw
