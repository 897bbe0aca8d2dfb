// The edition's platform bridge, the class of the process-wide bridge: the
// device's bridge plus the publisher road. Sign-in, sign-out and purchase go
// through the edition's adapter, made by the first onEnter and kept for the
// process's life (before it they do nothing); named commands (invoke) with
// JSON arguments reach the publisher's facade, its sharing and the studio's
// SDK layer, and answer as events named by the command.
#pragma once

#include <memory>
#include <string>

#include "IOSPlatform.h"

class NV_Adapter;

class RQPlatform : public IOSPlatform {
public:
    RQPlatform() = default;

    void onEnter() override;
    void login() override;
    void logout() override;
    void recharge(const std::string& order, Callback callback) override;
    // The arguments' members are found without regard to letter case; a
    // member that is absent, or not a JSON string, takes the command's
    // default. The callback is not used: answers go out as events.
    void invoke(const std::string& command, const std::string& arguments, Callback callback) override;

    // The process-wide adapter, null before the first onEnter.
    static const std::shared_ptr<NV_Adapter>& adapter();
    // Forgets the adapter (tests).
    static void resetAdapter();
};

// Makes RQPlatform the class of the process-wide bridge (IPlatform::setMaker);
// the start-up calls it before anything asks for the bridge.
void installEditionPlatform();
