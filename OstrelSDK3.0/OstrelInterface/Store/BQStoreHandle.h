// The store window's purchase handle, one per process: it loads the store's
// items, buys one through the shared purchase engine and reports each end to
// the window as an integer code (0 list loaded, 1 list not loaded, 2
// confirmed, 3 ended without a confirmed payment, 5 payments not allowed, 6
// the store's product request failed). It watches the payment queue from
// launch on, so a bought transaction left from an earlier run becomes a
// missed order and is finished.
//
// It also sends the payments the payment server has not yet acknowledged
// again: the pending confirmations (call 702) and the missed orders (call
// 703), kept in BQUserInfoCenter's two lists, once when asked and 30 seconds
// after a failure through its one resend timer. Main thread only.
#pragma once

#include <functional>
#include <memory>

#include "Store/BQPurchaseEngine.h"
#include "plat/MainLoop.h"
#include "plat/ui/View.h"

namespace cv {

class BQStoreHandle : public BQPurchaseEngine {
public:
    // The window's completion: the list (code 0) or a dictionary.
    using Callback = std::function<void(const Value& result, int code)>;

    // Seconds from a failed confirmation (or a found leftover) to its resend.
    static constexpr double kResendDelay = 30.0;

    // The one handle, made on first use; the view (the store window, or
    // null) becomes the view its list request spins on.
    static BQStoreHandle& sharedManagerWithView(plat::ui::View* view);
    // The same handle, its view left as it is.
    static BQStoreHandle& shared();
    // Stops the timer, stops observing and forgets the handle (tests).
    static void destroyInstance();

    // A store window opens: keeps the completion, starts a new trail and
    // order, observes the queue and loads the list with the spinner.
    void startListenWithCompletion(Callback callback);
    // Loads the store's items; with spinner, on the handle's view.
    void startLoadingView(bool spinner);
    // Cancels the list request (its completion never comes) and stops
    // observing the queue.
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

    // A copy with "orderID" set to the current order number.
    Value addOrderId(const Value& result) const;

    // The armed resend timer (null when none), and which resend it runs.
    const std::shared_ptr<plat::Timer>& timer() const { return _timer; }
    bool timerIsReissue() const { return _timerIsReissue; }
    plat::ui::View* handleView() const { return _handleView.get(); }

    BQStoreHandle();
    ~BQStoreHandle() override;

protected:
    void report(Outcome outcome, const Value* reply, const plat::Error* error) override;

private:
    void call(const Value& result, int code);

    Callback _callback;
    std::shared_ptr<plat::ui::View> _handleView;
    std::shared_ptr<BQURLSession> _itemSession;
    std::shared_ptr<plat::Timer> _timer;
    bool _timerIsReissue = false;
};

} // namespace cv
