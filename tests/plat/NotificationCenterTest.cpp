/*
 * Checks that a post calls the matching observers before it returns, in the order they were added,
 * and that removal takes effect at once. Observers and senders are told apart by address alone, so
 * plain local ints can stand for them. The last test uses the shared default center, because that
 * is where a destroyed view must no longer be registered.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "plat/NotificationCenter.h"
#include "plat/ui/View.h"

using plat::Notification;
using plat::NotificationCenter;
using plat::Value;

namespace {

TEST(NotificationCenter, PostsReachMatchingObserversAtOnceInOrder)
{
    NotificationCenter center;
    std::string seen;
    int a = 0;
    int b = 0;
    int sender = 0;
    int otherSender = 0;
    center.addObserver(&a, "ping", [&](const Notification& n) { seen += "a" + n.userInfo.find("n")->description(); });
    center.addObserver(
        &b, "ping", [&](const Notification&) { seen += "b"; }, &sender);
    center.addObserver(&b, "", [&](const Notification& n) { seen += "*" + n.name; });

    center.post("ping", &otherSender, Value::dict({{"n", 1}}));
    EXPECT_EQ(seen, "a1*ping"); // b asked for the other sender only
    seen.clear();
    center.post("ping", &sender, Value::dict({{"n", 2}}));
    EXPECT_EQ(seen, "a2b*ping");
}

TEST(NotificationCenter, RemovedObserversAreNotCalledEvenMidPost)
{
    NotificationCenter center;
    std::string seen;
    int a = 0;
    int b = 0;
    center.addObserver(&a, "ping", [&](const Notification&) {
        seen += "a";
        // Given no name, the removal covers "pong" as well as "ping", which the isObserving check
        // below confirms.
        center.removeObserver(&b); // b comes later in this same post
    });
    center.addObserver(&b, "ping", [&](const Notification&) { seen += "b"; });
    center.addObserver(&b, "pong", [&](const Notification&) { seen += "B"; });
    center.post("ping");
    EXPECT_EQ(seen, "a");
    EXPECT_FALSE(center.isObserving(&b, "pong"));

    center.addObserver(&b, "pong", [&](const Notification&) { seen += "B"; });
    center.addObserver(&b, "ping", [&](const Notification&) { seen += "b"; });
    // Given a name, it takes away that one registration and leaves "pong" in place.
    center.removeObserver(&b, "ping");
    center.post("pong");
    EXPECT_EQ(seen, "aB");
    EXPECT_TRUE(center.isObserving(&b, "pong"));
}

TEST(NotificationCenter, AViewStopsObservingWhenItGoesAway)
{
    auto& center = NotificationCenter::defaultCenter();
    auto view = std::make_shared<plat::ui::View>();
    int calls = 0;
    center.addObserver(view.get(), "tick", [&](const Notification&) { ++calls; });
    // The address is kept before the view goes and serves only as a key for the lookup; it is not
    // dereferenced afterwards.
    const void* identity = view.get();
    view.reset();
    center.post("tick");
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(center.isObserving(identity, "tick"));
}

} // namespace
