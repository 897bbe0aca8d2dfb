#include "PublisherFacade.h"

#include "base/fwLog.h"

namespace {
PublisherFacade* s_installed = nullptr;
} // namespace

PublisherFacade* PublisherFacade::shareInstance()
{
    static StandInPublisherFacade standIn;
    return s_installed ? s_installed : &standIn;
}

void PublisherFacade::setInstance(PublisherFacade* facade)
{
    s_installed = facade;
}

void StandInPublisherFacade::corvanelStartWithSuperView(PublisherView*, Completion completion)
{
    if (completion) {
        completion(plat::Value::dict({{"code", "1000"}, {"message", "finish load message"}}), plat::Value());
    }
}

void StandInPublisherFacade::corvanelLoginWithSuperView(PublisherView*, Completion)
{
    fw::log("The publisher's sign-in is not part of this build: no sign-in screen opens.");
}
