// The store's one purchase handle: it watches the application store's
// payment queue from launch on, keeps the trail of a purchase's steps for
// the error log, and sends the payments the payment server has not yet
// acknowledged again: the pending confirmations (call 702) and the missed
// orders (call 703), kept in BQUserInfoCenter's two lists, once when asked
// and 30 seconds after a failure through its one resend timer.
//
// A purchased transaction that reaches it outside a purchase (one left from
// an earlier run, delivered at launch) becomes a missed order and is
// finished. Main thread only.
#pragma once

#include <memory>

#include "Core/CVValue.h"
#include "plat/MainLoop.h"
#include "plat/PaymentQueue.h"
#include "plat/ui/View.h"

namespace cv {

class BQStoreHandle : public plat::StoreTransactionObserver, public std::enable_shared_from_this<BQStoreHandle> {
public:
    // Seconds from a failed confirmation (or a found leftover) to its resend.
    static constexpr double kResendDelay = 30.0;

    // The one handle, made on first use; the view (the store window, or
    // null) becomes the view its list request spins on.
    static BQStoreHandle& sharedManagerWithView(plat::ui::View* view);
    // Stops the timer, stops observing and forgets the handle (tests).
    static void destroyInstance();

    // Observes the default payment queue, or stops.
    void addListen();
    void removeListen();

    // Sends every pending confirmation again, all at once; each reply,
    // whatever its code, removes its record.
    void repayback();
    // Sends every missed order again while the player has a server code;
    // each reply removes its record.
    void reissueRequestAction();
    // Arms the one resend timer (30 s, main loop, default mode only),
    // replacing whatever was armed: YES resends the missed orders, NO the
    // pending confirmations.
    void timerRepaybackWithIsReissue(bool isReissue);
    // The clean-up before a purchase: with two or more transactions in the
    // queue, the purchased ones become missed orders (and arm the timer),
    // and every one is finished.
    void removeFinishProduct();

    // The step trail: "| step | --> " per step, "| step | --> End" for the
    // last, which also stores the trail and, with sendLog, uploads an error
    // log of type "2". With clean, the trail starts again first.
    void recordStepsWithIsCleanWithIsEndWithSendLog(const Text& step, bool clean, bool end, bool sendLog);
    const Text& steps() const { return _steps; }
    // The armed resend timer (null when none), and which resend it runs.
    const std::shared_ptr<plat::Timer>& timer() const { return _timer; }
    bool timerIsReissue() const { return _timerIsReissue; }
    plat::ui::View* handleView() const { return _handleView.get(); }

    // The payment queue's observer calls.
    void paymentQueueUpdatedTransactions(plat::StorePaymentQueue& queue,
                                         const plat::StoreTransactions& transactions) override;
    void paymentQueueRemovedTransactions(plat::StorePaymentQueue& queue,
                                         const plat::StoreTransactions& transactions) override;
    void paymentTransactionStatePurchased(const std::shared_ptr<plat::StoreTransaction>& transaction);
    void paymentTransactionStateFailed(const std::shared_ptr<plat::StoreTransaction>& transaction);

    BQStoreHandle() = default;
    ~BQStoreHandle() override;

private:
    std::shared_ptr<plat::ui::View> _handleView;
    Text _steps;
    // The purchase under way; none outside one.
    Text _productID;
    Text _bqOrderNumber;
    std::shared_ptr<plat::Timer> _timer;
    bool _timerIsReissue = false;
};

} // namespace cv
