#include "YKSDK.h"

#include "PublisherFacade.h"
#include "ZQHandlerHelper.h"

void YKSDK::login()
{
    // The record goes to the studio's service for checking once that service
    // is reached from here; nothing reaches the scripts before that.
    PublisherFacade::shareInstance()->corvanelLoginWithSuperView(nullptr, nullptr);
}

void YKSDK::logout()
{
    ZQHandlerHelper::getInstance()->sendEvent(ZQEvent::LOGOUT, "");
}
