// The game's purchase of one item by the publisher's item id, without a
// window: the item's record from the configuration server, then the same
// order, store and confirmation steps as the store window's purchase,
// reported through one completion (the confirmation reply, or an error).
// While it runs, it observes the payment queue in place of the store
// handle; a failed confirmation is resent by the store handle's timer.
// Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "Store/BQPurchaseEngine.h"
#include "plat/MainLoop.h"

namespace cv {

class BQProItemStoreHandle : public BQPurchaseEngine {
public:
    // Exactly one of the two is given.
    using Completion = std::function<void(const Value* result, const plat::Error* error)>;

    // The code of the handle's own failures, and of a failed or cancelled
    // payment the server has answered.
    static constexpr int64_t kStoreErrorCode = 2000;
    static constexpr int64_t kPaymentFailedCode = 2001;
    // Seconds from the end of a purchase to clearing the store flag.
    static constexpr double kStopStoreDelay = 1.0;

    static BQProItemStoreHandle& sharedManager();
    // Forgets the handle (tests).
    static void destroyInstance();

    // Resends what is pending, then fetches the item and buys it.
    void storeWithProItemidAndCompletion(const std::string& itemId, Completion completion);
    // Hides the overlay, cancels the item request, stops observing the
    // queue, and a second later clears the store-in-progress flag.
    void removeListen();

    // The errors of the completion: the text is the domain and "message".
    static plat::Error storeError(const std::string& text);
    static plat::Error storeErrorAndCode(const std::string& text, int64_t code);

    BQProItemStoreHandle();

protected:
    void report(Outcome outcome, const Value* reply, const plat::Error* error) override;

private:
    void finish(const Value* result, const plat::Error* error);

    Completion _callback;
    std::shared_ptr<BQURLSession> _itemSession;
    std::shared_ptr<plat::Timer> _stopTimer;
};

} // namespace cv
