// The windows the member centre opens that other parts of the SDK build
// (binding a phone or an e-mail address, the messages, the debug overlay,
// the event notice, the password change). The order inquiry, the password
// change, the messages and the event notice are built in; the others are
// installed by their parts, and until one is, its button logs and does
// nothing. reset brings back the built-in ones.
// A maker hands over a window not yet placed and how to build it.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "Core/CVValue.h"
#include "plat/ui/View.h"

namespace cv {

struct BQMemberCenterMakers {
    struct Window {
        std::shared_ptr<plat::ui::View> view;
        std::function<void()> initSubViews;
    };

    // Binding a phone from the member centre, told whether an e-mail
    // address is bound.
    std::function<Window(bool emailBound)> bindPhone;
    // Binding an e-mail address, told whether a phone is bound.
    std::function<Window(bool phoneBound)> bindEmail;
    // The message list over the messages of the last list reply.
    std::function<Window(const Value& news)> systemMessage;
    std::function<Window()> debugView;
    std::function<Window()> orderInquiry;
    std::function<Window()> changePassword;
    // Shows the notice page over the parent itself.
    std::function<void(plat::ui::View* parent, const std::string& title, const Text& url)> eventNotice;

    static BQMemberCenterMakers& shared();
    // Forgets every installed maker (tests).
    static void reset();
};

} // namespace cv
