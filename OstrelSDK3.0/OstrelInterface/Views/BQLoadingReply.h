// The answer to a request sent while the loading overlay is up: the window
// that sent it hears the answer if it still lives, and the overlay comes
// down either way, so a closed window never leaves the screen blocked.
#pragma once

#include "Core/CVValue.h"
#include "Views/BQLoading.h"
#include "Views/BQTapAction.h"
#include "plat/Error.h"

namespace cv {

// Whether the overlay comes down before the window hears the answer or only
// once the window has acted on it.

enum class OverlayDown { BeforeAnswer, AfterAnswer };

template <class Owner, class Class>
auto answerUnderLoading(Owner& owner, void (Class::*handler)(const Value*, const plat::Error*), OverlayDown when)
{
    return [hear = whileAlive(owner, handler), when](const Value* reply, const plat::Error* error) {
        if (when == OverlayDown::BeforeAnswer) {
            BQLoading::sharedManager().hideLoading();
        }
        hear(reply, error);
        if (when == OverlayDown::AfterAnswer) {
            BQLoading::sharedManager().hideLoading();
        }
    };
}

} // namespace cv
