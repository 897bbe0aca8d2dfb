/*
 * Buys a single item by its id: fetches the item's record, passes it to the purchase steps
 * inherited from BQPurchaseEngine, and turns the outcome they report into a call of the
 * completion. The entry point stores the completion, starts observing the payment queue and sends
 * the item request; report then maps each outcome to a result or an error, and finish delivers it.
 * There is one shared handle with one completion slot, so starting a purchase replaces the
 * completion of the one before. removeListen ends a run and clears the store flag after a delay.
 */
#include "Store/BQProItemStoreHandle.h"

#include <utility>

#include "Core/BQDebugLog.h"
#include "Core/BQRedaction.h"
#include "Core/CVSharedSlot.h"
#include "Debug/BQDebugHandle.h"
#include "Foundation/BQLanguage.h"
#include "Foundation/BQPublicFunction.h"
#include "Network/BQRequest.h"
#include "Store/BQStoreHandle.h"
#include "Views/BQLoading.h"
#include "plat/MainLoop.h"

namespace cv {

// The switches that set this handle apart in the engine. The overlay is not shown on buy because
// the item request has already shown it. An unknown purchase is neither recorded nor finished
// here, and a known one is accepted on the product id alone, without the store's product.
// Observation stops before each confirmation and starts again with the next purchase.
BQProItemStoreHandle::BQProItemStoreHandle()
    : BQPurchaseEngine(Differences{"BQProItemStoreHandle", /*showsOverlayOnBuy*/ false, /*sendsErrorLogs*/ false,
                                   /*productStepBeforeMatch*/ true, /*hidesOverlayWhileWaiting*/ true,
                                   /*needsProductForPurchase*/ false, /*leftoverPurchasesAreMissed*/ false,
                                   /*failedRecordKeepsStoreId*/ true, /*stopsObservingBeforeConfirm*/ true,
                                   /*overlayStaysAfterConfirmed*/ false})
{
}

BQProItemStoreHandle& BQProItemStoreHandle::sharedManager()
{
    return sharedObject<BQProItemStoreHandle>();
}

void BQProItemStoreHandle::destroyInstance()
{
    // The handle is taken out of its shared slot first and then wound down; with none there,
    // nothing happens. Invalidating the timer also drops a flag clearing that is still pending.
    if (auto handle = takeSharedObject<BQProItemStoreHandle>()) {
        handle->stopObserving();
        if (handle->_itemSession) {
            handle->_itemSession->cancelSession();
        }
        if (handle->_stopTimer) {
            handle->_stopTimer->invalidate();
        }
    }
}

plat::Error BQProItemStoreHandle::storeError(const std::string& text)
{
    return storeErrorAndCode(text, kStoreErrorCode);
}

plat::Error BQProItemStoreHandle::storeErrorAndCode(const std::string& text, int64_t code)
{
    return plat::Error{text, code, Value::dict({{"message", text}})};
}

void BQProItemStoreHandle::storeWithProItemidAndCompletion(const std::string& itemId, Completion completion)
{
    BQDebugHandle::apiRuningWithName("BQ_store", "特殊品项ID：" + itemId);
    BQStoreHandle& store = BQStoreHandle::sharedManagerWithView(nullptr);
    store.repayback();
    store.reissueRequestAction();

    BQLoading::sharedManager().showLoading();
    _callback = std::move(completion);
    addListen();
    store.removeListen();

    // The handler holds the handle weakly, so a reply arriving after destroyInstance is dropped
    // instead of keeping the handle alive.
    std::weak_ptr<BQPurchaseEngine> weak = weak_from_this();
    _itemSession = BQURLSession::sessionWithRequestComplete(
        BQRequest::payitemRequest(itemId), [weak, itemId](const Value* reply, const plat::Error* error) {
            auto self = std::static_pointer_cast<BQProItemStoreHandle>(weak.lock());
            if (!self) {
                return;
            }
            if (BQDebugLog::isOn()) {
                BQDebugLog::write("-[BQProItemStoreHandle storeWithProItemid:andCompletion:]",
                                  reply != nullptr ? BQRedaction::redactValue(*reply).description()
                                                   : error->localizedDescription());
            }
            if (error != nullptr) {
                BQLoading::sharedManager().hideLoading();
                return self->finish(nullptr, error);
            }
            // A missing code counts as a refusal too. The item id is appended to the server's
            // message: "Sold out" for item 42 reaches the completion as "Sold out(42)".
            if (textOf(reply->find("code")) != std::string("1000")) {
                BQLoading::sharedManager().hideLoading();
                const plat::Error refused = storeError(describe(textOf(reply->find("message"))) + "(" + itemId + ")");
                return self->finish(nullptr, &refused);
            }
            const Value* data = reply->find("data");
            // The data must be a list whose first entry is a dictionary; that entry alone is
            // bought, and further entries are ignored.
            if (data == nullptr || !data->isArray() || data->arrayItems().empty() ||
                !data->arrayItems().front().isDict()) {
                const plat::Error unknown = storeError("error proItemid");
                return self->finish(nullptr, &unknown);
            }
            self->startBuyProduct(data->arrayItems().front());
        });
}

void BQProItemStoreHandle::removeListen()
{
    BQLoading::sharedManager().hideLoading();
    if (_itemSession) {
        _itemSession->cancelSession();
        _itemSession.reset();
    }
    stopObserving();
    // A timer still running is replaced, so the delay counts from the latest call: with calls at 0
    // and 0.4 seconds the flag is cleared at 1.4. The task captures nothing and so does not depend
    // on the handle.
    if (_stopTimer) {
        _stopTimer->invalidate();
    }
    _stopTimer = plat::MainLoop::postDelayed(kStopStoreDelay, [] { BQPublicFunction::set_store_ing(false); });
}

void BQProItemStoreHandle::finish(const Value* result, const plat::Error* error)
{
    if (_callback) {
        // A copy: the game may start the next purchase from it.
        Completion callback = _callback;
        callback(result, error);
    }
}

void BQProItemStoreHandle::report(Outcome outcome, const Value* reply, const plat::Error* error)
{
    // The error lives on the stack of this lambda, so the pointer given to the completion is valid
    // only during the call.
    auto fail = [this](const std::string& text) {
        const plat::Error failure = storeError(text);
        finish(nullptr, &failure);
    };
    auto language = [](const char* key) { return BQLanguage::languageStringWithKey(key); };
    switch (outcome) {
    case Outcome::NoProductId:
        return fail(language("noOrderId"));
    case Outcome::NotAllowed:
        return fail(language("deviceNotSupport"));
    case Outcome::ProductRequestFailed:
        return fail(language("appleProductInfoError"));
    case Outcome::NoProducts:
        return fail(language("noPaymentList"));
    case Outcome::NoMatch:
        return fail(language("notMatchProductID"));
    // The refusals arrive with a reply and no error, the transport outcomes below with an error
    // and no reply; the engine has to keep to this, as the reply is read here without a check.
    case Outcome::OrderRefused:
    case Outcome::ConfirmRefused:
        return fail(describe(textOf(reply->find("message"))));
    case Outcome::OrderTransport:
    case Outcome::ConfirmTransport:
    case Outcome::FailedPaymentTransport:
        return finish(nullptr, error);
    case Outcome::Confirmed:
        return finish(reply, nullptr);
    case Outcome::FailedPaymentAnswered: {
        const plat::Error failed = storeErrorAndCode("SKPaymentTransactionStateFailed", kPaymentFailedCode);
        return finish(nullptr, &failed);
    }
    }
}

} // namespace cv
