/*
 * Loads the item list, turns the purchase engine's outcomes into integer codes for the store
 * window, and resends stored payment records the server has not answered. A window first attaches
 * its view through sharedManagerWithView and then hands its completion to
 * startListenWithCompletion; list replies and purchase outcomes meet in call, which runs that
 * completion, while answers about failed payments become alerts instead. The two resend paths need
 * no window: they read the lists in BQUserInfoCenter and delete a record once its reply has come.
 * Session and timer callbacks hold the handle weakly or carry only copied values, so a pending
 * request does not keep it alive.
 */
#include "Store/BQStoreHandle.h"

#include <cerrno>
#include <cstdlib>
#include <string>
#include <utility>

#include "Categories/BQViewLayoutConstraint.h"
#include "Core/BQDebugLog.h"
#include "Core/CVSharedSlot.h"
#include "Foundation/BQLanguage.h"
#include "Foundation/BQPublicFunction.h"
#include "Foundation/BQUserInfoCenter.h"
#include "Log/BQLogHandle.h"
#include "Network/BQRequest.h"
#include "Network/BQURLSession.h"
#include "Views/BQAlertView.h"
#include "Views/BQLoading.h"
#include "plat/Log.h"

namespace cv {

namespace {

Text field(const Value& record, const char* name)
{
    return textOf(record.find(name));
}

// The stored state of a record ("1", "2"); false when it is not a number.
bool readStatus(const Value& record, int64_t* status)
{
    const Text text = field(record, "status");
    // Empty text has to be refused here: strtoll would convert nothing, leave end at the
    // terminator and pass the checks below as status 0.
    if (!text || text->empty()) {
        return false;
    }
    // strtoll sets errno only on failure, so a leftover value would look like an overflow. "2"
    // gives 2, "2x" stops at the x and is refused, and a number too large for long long sets
    // ERANGE and is refused; status stays untouched on refusal.
    errno = 0;
    char* end = nullptr;
    const long long value = std::strtoll(text->c_str(), &end, 10);
    if (errno != 0 || end == nullptr || *end != '\0') {
        return false;
    }
    *status = value;
    return true;
}

// The removal has already happened when this runs: callers pass the count it returned. Zero logs
// nothing, so an ordinary resend stays quiet.
void dropUnanswerable(const char* list, size_t removed)
{
    if (removed > 0) {
        plat::log("BQStoreHandle: dropped %zu %s that no reply could ever remove", removed, list);
    }
}

} // namespace

// The initializer is positional and all but the first value are bools, so a swapped pair would
// still compile; keep the order of the fields in Differences.
BQStoreHandle::BQStoreHandle()
    : BQPurchaseEngine(Differences{"BQStoreHandle", /*showsOverlayOnBuy*/ true, /*sendsErrorLogs*/ true,
                                   /*productStepBeforeMatch*/ false, /*hidesOverlayWhileWaiting*/ false,
                                   /*needsProductForPurchase*/ true, /*leftoverPurchasesAreMissed*/ true,
                                   /*failedRecordKeepsStoreId*/ false, /*stopsObservingBeforeConfirm*/ false,
                                   /*overlayStaysAfterConfirmed*/ true})
{
}

BQStoreHandle& BQStoreHandle::shared()
{
    return sharedObject<BQStoreHandle>();
}

// The handle holds the view strongly until the next call replaces it, so a closing window has to
// pass null to be let go. A view not owned by a shared_ptr locks to null and counts as no view.
BQStoreHandle& BQStoreHandle::sharedManagerWithView(plat::ui::View* view)
{
    BQStoreHandle& handle = shared();
    handle._handleView = view != nullptr ? view->weak_from_this().lock() : nullptr;
    return handle;
}

void BQStoreHandle::destroyInstance()
{
    if (auto handle = takeSharedObject<BQStoreHandle>()) {
        handle->removeListen();
        // Stopped here as well as in the destructor, because a callback that has locked the handle
        // can put the destructor off.
        if (handle->_timer) {
            handle->_timer->invalidate();
        }
    }
}

BQStoreHandle::~BQStoreHandle()
{
    if (_timer) {
        _timer->invalidate();
    }
}

void BQStoreHandle::startListenWithCompletion(Callback callback)
{
    _callback = std::move(callback);
    // Trail and order number go before the queue is observed, so that addOrderId cannot attach the
    // previous window's order to a new failure.
    _steps.reset();
    _bqOrderNumber.reset();
    addListen();
    startLoadingView(true);
}

void BQStoreHandle::startLoadingView(bool spinner)
{
    if (spinner && _handleView) {
        BQViewLayoutConstraint::showActivity(*_handleView);
    }
    std::weak_ptr<BQPurchaseEngine> weak = weak_from_this();
    _itemSession = BQURLSession::sessionWithRequestComplete(
        BQRequest::payitemRequest(), [weak](const Value* reply, const plat::Error* error) {
            auto self = std::static_pointer_cast<BQStoreHandle>(weak.lock());
            if (!self) {
                return;
            }
            if (self->_handleView) {
                // Both indicators are cleared before the outcome is known, so neither a failed nor
                // a refused request leaves the window covered.
                BQViewLayoutConstraint::hideActivity(*self->_handleView);
            }
            BQLoading::sharedManager().hideLoading();
            BQDebugLog::writeResult("-[BQStoreHandle startLoadingView:]", reply, error);
            if (error != nullptr) {
                self->call(Value::dict({{"message", error->domain}}), 1);
                return;
            }
            const bool loaded = textOf(reply->find("code")) == std::string("1000");
            const Value* data = reply->find("data");
            // A reply of 1000 whose data is missing or not an array still counts as loaded, with
            // an empty list, so code 0 always carries an array.
            const Value result = loaded ? (data != nullptr && data->isArray() ? *data : Value(Value::Array()))
                                        : Value::dict({{"message", describe(textOf(reply->find("message")))}});
            plat::MainLoop::post([weak, result, loaded] {
                if (auto handle = std::static_pointer_cast<BQStoreHandle>(weak.lock())) {
                    handle->call(result, loaded ? 0 : 1);
                }
            });
        });
}

void BQStoreHandle::removeListen()
{
    if (_itemSession) {
        _itemSession->cancelSession();
        _itemSession.reset();
    }
    stopObserving();
}

// A result that is not a dictionary is replaced by an empty one, since only a dictionary can carry
// the number. With order "A17", {message} becomes {message, orderID: "A17"}; with no current order
// the copy goes back without an addition.
Value BQStoreHandle::addOrderId(const Value& result) const
{
    Value copy = result.isDict() ? result : Value(Value::Dict());
    if (_bqOrderNumber) {
        copy.set("orderID", *_bqOrderNumber);
    }
    return copy;
}

// Nothing is queued: a result that comes before any window has given its completion is dropped.
void BQStoreHandle::call(const Value& result, int code)
{
    if (_callback) {
        // A copy: the window may replace the completion while it runs.
        Callback callback = _callback;
        callback(result, code);
    }
}

// The refused, confirmed and answered outcomes dereference reply, so the engine must pass one with
// them; a missing error only yields an empty message.
void BQStoreHandle::report(Outcome outcome, const Value* reply, const plat::Error* error)
{
    auto message = [](const std::string& text) { return Value::dict({{"message", text}}); };
    auto language = [&message](const char* key) { return message(BQLanguage::languageStringWithKey(key)); };
    // Answers about failed payments bypass the completion and show directly on the attached view,
    // which is null once the window has closed.
    auto alert = [this](const std::string& text) {
        auto view = BQAlertView::initWithTitle(text);
        view->showInView(_handleView.get());
    };
    const std::string errorText = error != nullptr ? error->domain : std::string();
    switch (outcome) {
    case Outcome::NoProductId:
        return call(language("noOrderId"), 3);
    case Outcome::NotAllowed:
        return call(language("deviceNotSupport"), 5);
    case Outcome::OrderTransport:
        return call(message(errorText), 3);
    case Outcome::OrderRefused:
        return call(message(describe(textOf(reply->find("message")))), 3);
    case Outcome::ProductRequestFailed:
        return call(language("appleProductInfoError"), 6);
    case Outcome::NoProducts:
        return call(addOrderId(language("noPaymentList")), 3);
    case Outcome::NoMatch:
        return call(addOrderId(language("notMatchProductID")), 3);
    case Outcome::Confirmed:
        // The window hears of the confirmation first, then the list reloads. No spinner is asked
        // for, as the purchase overlay is still up.
        call(*reply, 2);
        // Its completion hides the overlay the purchase left.
        return startLoadingView(false);
    case Outcome::ConfirmTransport:
        return call(addOrderId(message(errorText)), 3);
    case Outcome::ConfirmRefused:
        return call(addOrderId(*reply), 3);
    case Outcome::FailedPaymentAnswered:
        return alert(describe(textOf(reply->find("message"))));
    case Outcome::FailedPaymentTransport:
        return alert(errorText);
    }
}

void BQStoreHandle::repayback()
{
    // Replies delete records by order number, so a record without one would be sent again on each
    // resend; such records go before the list is read.
    dropUnanswerable("pending confirmations", BQUserInfoCenter::removePaybackInfoWithoutOrderNumber());
    const auto list = BQUserInfoCenter::getPaybackArray();
    if (!list || !list->isArray()) {
        return;
    }
    size_t unreadable = 0;
    for (const Value& record : list->arrayItems()) {
        int64_t status = 0;
        if (!readStatus(record, &status)) {
            ++unreadable; // kept: the record is not lost, only not sent
            continue;
        }
        const Text orderNum = field(record, "orderNum");
        const Text token = field(record, "token");
        const BQRequest request =
            BQRequest::paybackWithTokenAndOrderIdAndStatusServerCodeAndAppleOrderAndPriceLocaleAndPayPrice(
                token, orderNum, status, field(record, "servercode"), field(record, "appleorder"),
                field(record, "priceLocale"), field(record, "payPrice"));
        const Text productID = field(record, "productID");
        const Text price = field(record, "productPrice");
        const Text currency = field(record, "currency");
        // Each request runs on its own session, which lives until it is done.
        BQURLSession::sessionWithRequestComplete(
            request, [orderNum, token, productID, price, currency](const Value* reply, const plat::Error* error) {
                BQDebugLog::writeResult("-[BQStoreHandle repayback]", reply, error);
                // The reply decides, not the error: without one the record stays in the list, and
                // this method does not arm the timer itself.
                if (reply == nullptr) {
                    return; // waits for the next resend
                }
                BQLogHandle::recordUserActivityType(BQLogHandle::kActivityPaybackResent);
                BQUserInfoCenter::deletePaybackInfo(orderNum);
                if (textOf(reply->find("code")) == std::string("1000")) {
                    BQLogHandle::recordUserPayLogWithProductIDPriceCurrencyReceiptOrder(productID, price, currency,
                                                                                        token, orderNum);
                }
            });
    }
    if (unreadable > 0) {
        plat::log("BQStoreHandle: %zu pending confirmations have no readable status; kept, not sent", unreadable);
    }
}

void BQStoreHandle::reissueRequestAction()
{
    dropUnanswerable("missed orders", BQUserInfoCenter::removeReissueInfoWithoutAppleOrder());
    const auto list = BQUserInfoCenter::getReissueArray();
    // Records without an apple order are dropped even when this check ends the call; the others
    // wait in the list until a server code is known.
    if (!list || !list->isArray() || list->arrayItems().empty() || !hasText(BQUserInfoCenter::getCurrentServerCode())) {
        return;
    }
    size_t unreadable = 0;
    for (const Value& record : list->arrayItems()) {
        int64_t status = 0;
        if (!readStatus(record, &status)) {
            ++unreadable;
            continue;
        }
        const Text appleOrder = field(record, "appleorder");
        const BQRequest request = BQRequest::reSendPaymentTransactionInfoWithStatusAppleOrderPayTokenProductID(
            status, appleOrder, field(record, "token"), field(record, "productid"));
        BQURLSession::sessionWithRequestComplete(request, [appleOrder](const Value* reply, const plat::Error* error) {
            BQDebugLog::writeResult("-[BQStoreHandle reissueRequestAction]", reply, error);
            if (reply == nullptr) {
                return;
            }
            BQUserInfoCenter::deleteReissueinfo(appleOrder);
            BQLogHandle::recordUserActivityType(BQLogHandle::kActivityReissueResent);
        });
    }
    if (unreadable > 0) {
        plat::log("BQStoreHandle: %zu missed orders have no readable status; kept, not sent", unreadable);
    }
}

// The last call wins: arming with true and then with false inside the 30 seconds runs only
// repayback. The kind is also captured by the block, so a firing does what it was armed for.
void BQStoreHandle::timerRepaybackWithIsReissue(bool isReissue)
{
    if (_timer) {
        _timer->invalidate();
        _timer.reset();
    }
    std::weak_ptr<BQPurchaseEngine> weak = weak_from_this();
    _timerIsReissue = isReissue;
    _timer = plat::Timer::scheduleInDefaultMode(kResendDelay, false, [weak, isReissue](plat::Timer& fired) {
        auto handle = std::static_pointer_cast<BQStoreHandle>(weak.lock());
        if (!handle) {
            return;
        }
        // The slot is emptied before the resend runs, and only if it still holds the timer that
        // fired, so a newer timer is not forgotten.
        if (handle->_timer.get() == &fired) {
            handle->_timer.reset();
        }
        if (isReissue) {
            handle->reissueRequestAction();
        } else {
            handle->repayback();
        }
    });
}

} // namespace cv
