/*
 * Holds one process-wide set of service pointers that publish overwrites as a whole; both getters
 * return a reference to it, so a kept reference shows later publishes too.
 */
#include "2d/core/FrameServices.h"

#include "2d/core/Director.h"

namespace fw {

namespace {
FrameServices s_published;
} // namespace

const FrameServices& FrameServices::current()
{
    if (!s_published.director) {
        // Starting the director publishes its services.
        Director::getInstance();
    }
    return s_published;
}

const FrameServices& FrameServices::published()
{
    return s_published;
}

void FrameServices::publish(const FrameServices& services)
{
    s_published = services;
}

} // namespace fw
