// Stands in for the outside services' client libraries that the publisher's
// SDK and the studio's SDK layer feed: attribution, app analytics, game
// analytics with its ad tracking, conversion tracking, advertising,
// the social network's client (sign-in, app events, its launch and
// open-address hooks) and the system's review prompt. Each call is kept as a
// record, the latest kMaxRecords, for whoever looks (tests, a debug screen);
// nothing leaves the machine. Keys handed to a client are kept in its record
// but never logged. Results the real clients would give are scripted.
// Safe from any thread.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "plat/Value.h"

namespace plat {

// GameAnalytics and AdTracking are the studio's game-analytics client and its
// ad-tracking interface.
enum class OutsideClient {
    Attribution,
    AppAnalytics,
    ConversionTracking,
    Advertising,
    SocialNetwork,
    StoreReview,
    GameAnalytics,
    AdTracking
};

struct OutsideCall {
    OutsideClient client;
    std::string call; // what was asked: "start", "trackEvent", "logEvent", "requestReview" ...
    std::string name; // the event's name, when the call has one
    Value values;     // the call's arguments (a dictionary, or null)
};

class OutsideClients {
public:
    static constexpr size_t kMaxRecords = 200;

    static void record(OutsideClient client, std::string call, std::string name = std::string(),
                       Value values = Value());
    static std::vector<OutsideCall> calls();
    static std::vector<OutsideCall> calls(OutsideClient client);

    // Hears every record as it is made; one observer, null removes it.
    using Observer = std::function<void(const OutsideCall&)>;
    static void setObserver(Observer observer);

    // Whether the system can show its review prompt (true by default).
    static void setReviewAvailable(bool available);
    static bool reviewAvailable();

    // Nothing recorded, nothing scripted (tests).
    static void reset();
};

} // namespace plat
