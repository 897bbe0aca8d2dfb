/*
 * Runs a store purchase from the item's record to the server's confirmation, with a set of
 * switches for the points where the handles built on it differ. startBuyProduct requests an order,
 * the order's reply starts the product request, the matching product is put on the payment queue,
 * and the queue's updates lead through payback to confirmationAnswered. Product id, order number,
 * matched product and price are members shared by these steps, so the engine follows one purchase
 * at a time. A transaction is recorded on the device before it is finished, because the queue does
 * not deliver it again afterwards. Outcomes leave through report, directly or by way of
 * reportLater.
 */
#include "Store/BQPurchaseEngine.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

#include "Core/BQDebugLog.h"
#include "Foundation/BQPublicFunction.h"
#include "Foundation/BQUserInfoCenter.h"
#include "Log/BQLogHandle.h"
#include "Network/BQRequest.h"
#include "Store/BQStoreHandle.h"
#include "Views/BQLoading.h"
#include "plat/MainLoop.h"

namespace cv {

namespace {

using plat::StoreTransactionState;

void hideLoading()
{
    BQLoading::sharedManager().hideLoading();
}

// An item's id as the order sends it: a whole number in decimal.
Text decimalText(const Value* value)
{
    // A number such as 1001 is sent as "1001"; other values go through textOf, and a missing id
    // stays empty.
    if (value != nullptr && value->isNumber()) {
        return std::to_string(value->integerValue());
    }
    return textOf(value);
}

// The item's amount as "%.2lf"; nothing without one.
Text priceText(const Value* value)
{
    const Text text = textOf(value);
    if (!text) {
        return std::nullopt;
    }
    char buffer[64];
    // An amount of "4.9" becomes "4.90"; text that does not start with a number becomes "0.00",
    // not an empty value.
    std::snprintf(buffer, sizeof buffer, "%.2lf", std::strtod(text->c_str(), nullptr));
    return std::string(buffer);
}

// Meant for the states the queue update neither confirms nor fails; whatever is not Purchasing or
// Restored is named Deferred.
const char* waitingStateName(StoreTransactionState state)
{
    switch (state) {
    case StoreTransactionState::Purchasing:
        return "SKPaymentTransactionStatePurchasing";
    case StoreTransactionState::Restored:
        return "SKPaymentTransactionStateRestored";
    default:
        return "SKPaymentTransactionStateDeferred";
    }
}

std::string stateNumber(StoreTransactionState state)
{
    return std::to_string(static_cast<int>(state));
}

} // namespace

// Only the product request is cancelled by hand: the handlers of the order and confirmation
// sessions hold the engine weakly and do nothing once it is gone.
BQPurchaseEngine::~BQPurchaseEngine()
{
    if (_productsRequest) {
        _productsRequest->cancel();
    }
}

// Builds the method label used in logs and steps, for example "-[BQProItemStoreHandle
// startBuyProduct:]"; the class name comes from the switches, so shared code is logged under the
// handle that ran it.
std::string BQPurchaseEngine::name(const char* operation) const
{
    return std::string("-[") + _d.className + " " + operation + "]";
}

void BQPurchaseEngine::addListen()
{
    // Needs an engine already owned by a shared_ptr, so this cannot be called from a constructor.
    plat::StorePaymentQueue::defaultQueue().addTransactionObserver(shared_from_this());
}

void BQPurchaseEngine::stopObserving()
{
    plat::StorePaymentQueue::defaultQueue().removeTransactionObserver(this);
}

void BQPurchaseEngine::reportLater(Outcome outcome, std::optional<Value> reply, std::optional<plat::Error> error)
{
    // After the handler that produced it has returned.
    std::weak_ptr<BQPurchaseEngine> weak = weak_from_this();
    // The reply and error are moved into the task as values, since the handler's pointers need not
    // outlive it; report then gets pointers to these copies, valid only during its call.
    plat::MainLoop::post([weak, outcome, reply = std::move(reply), error = std::move(error)] {
        if (auto self = weak.lock()) {
            self->report(outcome, reply ? &*reply : nullptr, error ? &*error : nullptr);
        }
    });
}

void BQPurchaseEngine::startBuyProduct(const Value& item)
{
    if (_d.showsOverlayOnBuy) {
        BQLoading::sharedManager().showLoading();
    }
    const Text productId = textOf(item.find("productId"));
    const Text payType = textOf(item.find("gameItemId"));
    // The only step recorded with the clean flag: it empties the trail, so the steps of the last
    // purchase do not run into this one.
    recordStepsWithIsCleanWithIsEndWithSendLog(name("startBuyProduct:") + "::productID:" + describe(productId) +
                                                   " PayType:" + describe(payType),
                                               true, false, false);
    if (!hasText(productId)) {
        hideLoading();
        report(Outcome::NoProductId, nullptr, nullptr);
    } else if (!plat::StorePaymentQueue::canMakePayments()) {
        hideLoading();
        report(Outcome::NotAllowed, nullptr, nullptr);
    } else {
        // The old order number goes before anything else changes. Until the new order is answered,
        // a purchase delivered by the queue then finds no number and cannot be confirmed against
        // the previous order.
        _bqOrderNumber.reset();
        _productID = productId;
        removeFinishProduct();
        _currency = textOf(item.find("currency"));
        _productPrice = priceText(item.find("amount"));
        requestBrisqaOrderID(item);
    }
    BQLogHandle::recordStartBuyLogWithProductIDPriceCurrencySteps(_productID, _productPrice, _currency, _steps);
}

void BQPurchaseEngine::requestBrisqaOrderID(const Value& item)
{
    // Raised before the order is requested and not lowered on the failure paths below; ending the
    // purchase is what clears it.
    BQPublicFunction::set_store_ing(true);
    const Text payType = textOf(item.find("gameItemId"));
    recordStepsWithIsCleanWithIsEndWithSendLog(name("requestBrisqaOrderID:") +
                                                   "::productID:" + describe(textOf(item.find("productId"))) +
                                                   " PayType:" + describe(payType),
                                               false, false, false);
    BQRequest request = BQRequest::getPayOrderWithPayTypeAndPid(payType, decimalText(item.find("id")));
    request.setOneRequest(true);
    std::weak_ptr<BQPurchaseEngine> weak = weak_from_this();
    _orderSession =
        BQURLSession::sessionWithRequestComplete(request, [weak](const Value* reply, const plat::Error* error) {
            auto self = weak.lock();
            if (!self) {
                return;
            }
            if (error != nullptr) {
                hideLoading();
                self->reportLater(Outcome::OrderTransport, std::nullopt, *error);
                return;
            }
            // A reply without a code is refused like one with another code. The reply is copied
            // along, as the refusal's message is read from it later.
            if (textOf(reply->find("code")) != std::string("1000")) {
                hideLoading();
                self->reportLater(Outcome::OrderRefused, *reply, std::nullopt);
                return;
            }
            // The number is stored before the products are requested, so it is in place before
            // this purchase can put a payment on the queue.
            self->_bqOrderNumber = textOf(reply->find("cvOrderid"));
            self->_productsRequest = plat::StoreProductsRequest::create({self->_productID.value_or("")});
            self->_productsRequest->setDelegate(self);
            self->_productsRequest->start();
        });
}

void BQPurchaseEngine::productsRequestDidReceiveResponse(plat::StoreProductsRequest&,
                                                         const plat::StoreProductsResponse& response)
{
    const std::string method = name("productsRequest:didReceiveResponse:");
    // This variant records the first product the store returned, even if it turns out not to be
    // the one wanted; the other variant, further down, records only the matched product.
    if (_d.productStepBeforeMatch && !response.products.empty()) {
        recordStepsWithIsCleanWithIsEndWithSendLog(method + "::products:" + response.products.front().productIdentifier,
                                                   false, false, false);
    }
    if (response.products.empty()) {
        hideLoading();
        recordStepsWithIsCleanWithIsEndWithSendLog(method + "::productsListNull", false, true, _d.sendsErrorLogs);
        report(Outcome::NoProducts, nullptr, nullptr);
        return;
    }
    // Cleared before the search so that a product matched in an earlier purchase cannot be paid
    // for when this response lacks the wanted id. The comparison is exact, including case.
    _skproduct.reset();
    for (const plat::StoreProduct& product : response.products) {
        BQDebugLog::write(method.c_str(), product.productIdentifier);
        if (_productID && product.productIdentifier == *_productID) {
            _skproduct = product;
            break;
        }
    }
    if (!_skproduct) {
        hideLoading();
        recordStepsWithIsCleanWithIsEndWithSendLog(method + "::productNoFind", false, true, _d.sendsErrorLogs);
        report(Outcome::NoMatch, nullptr, nullptr);
        return;
    }
    if (!_d.productStepBeforeMatch) {
        recordStepsWithIsCleanWithIsEndWithSendLog(method + "::products:" + _skproduct->productIdentifier, false, false,
                                                   false);
    }
    plat::StorePayment payment;
    payment.productIdentifier = _skproduct->productIdentifier;
    const Text user = BQUserInfoCenter::getCurrentUserID();
    payment.applicationUsername = BQPublicFunction::hashedValueForAccountName(user.value_or("")).value_or("");
    plat::StorePaymentQueue::defaultQueue().addPayment(payment);
}

void BQPurchaseEngine::requestDidFailWithError(plat::StoreProductsRequest&, const plat::Error& error)
{
    recordStepsWithIsCleanWithIsEndWithSendLog(
        name("request:didFailWithError:") + "::Error:" + error.localizedDescription(), false, true, _d.sendsErrorLogs);
    hideLoading();
    report(Outcome::ProductRequestFailed, nullptr, &error);
}

void BQPurchaseEngine::paymentQueueUpdatedTransactions(plat::StorePaymentQueue&,
                                                       const plat::StoreTransactions& transactions)
{
    const std::string method = name("paymentQueue:updatedTransactions:");
    for (const auto& transaction : transactions) {
        const StoreTransactionState state = transaction->transactionState();
        // Updates go into the step trail only while both a product id and an order number are
        // held, so transactions left over from before the first purchase do not appear in it.
        if (_productID && _bqOrderNumber) {
            recordStepsWithIsCleanWithIsEndWithSendLog(method + "::State:" + stateNumber(state), false, false, false);
        }
        switch (state) {
        case StoreTransactionState::Purchased:
            paymentTransactionStatePurchased(transaction);
            break;
        case StoreTransactionState::Failed:
            paymentTransactionStateFailed(transaction);
            break;
        default:
            BQDebugLog::write(method.c_str(), waitingStateName(state));
            // While the state is Purchasing the overlay stays; Restored and Deferred take it down
            // if the switch is set, as no confirmation follows from them here.
            if (_d.hidesOverlayWhileWaiting && state != StoreTransactionState::Purchasing) {
                hideLoading();
            }
            break;
        }
    }
}

void BQPurchaseEngine::paymentQueueRemovedTransactions(plat::StorePaymentQueue&, const plat::StoreTransactions&)
{
    if (_productID) {
        recordStepsWithIsCleanWithIsEndWithSendLog(name("paymentQueue:removedTransactions:"), false, false, false);
    }
}

void BQPurchaseEngine::paymentTransactionStatePurchased(const std::shared_ptr<plat::StoreTransaction>& transaction)
{
    plat::StorePaymentQueue& queue = plat::StorePaymentQueue::defaultQueue();
    const std::string method = name("paymentTransactionStatePurchased:");
    const int64_t state = static_cast<int64_t>(transaction->transactionState());
    // Decides whether the transaction belongs to the running purchase. With
    // needsProductForPurchase off, a stored product id is enough, and the product may still be
    // missing; that is why the price fields further down are optional. The transaction's own
    // product id is not compared.
    const bool current = _productID && (_skproduct || !_d.needsProductForPurchase);
    if (!current) {
        // Returning without finishing keeps the transaction in the queue, where another observer
        // can still take it.
        if (!_d.leftoverPurchasesAreMissed) {
            return; // not this handle's: left for the store handle
        }
        const Text error = transaction->error() ? Text(transaction->error()->localizedDescription()) : std::nullopt;
        recordStepsWithIsCleanWithIsEndWithSendLog(method + " payerror:" + describe(error), false, true,
                                                   _d.sendsErrorLogs);
        // Saved before the transaction is finished: after that, this record is what remains of the
        // purchase on the device.
        BQUserInfoCenter::saveReissueInfoWithProductIdPaymentStatusAppleOrder(
            transaction->payment().productIdentifier, state, transaction->transactionIdentifier());
        queue.finishTransaction(transaction);
        return;
    }
    recordStepsWithIsCleanWithIsEndWithSendLog(method, false, false, false);
    if (!_bqOrderNumber) {
        // A product held from an earlier purchase but no order: nothing
        // could confirm it, so it is reported as a missed order instead.
        BQUserInfoCenter::saveReissueInfoWithProductIdPaymentStatusAppleOrder(
            transaction->payment().productIdentifier, state, transaction->transactionIdentifier());
        BQStoreHandle::shared().timerRepaybackWithIsReissue(true);
        queue.finishTransaction(transaction);
        return;
    }
    // The order of the three calls matters: the record is written first, so that the
    // confirmation's answer finds it to delete and a failed confirmation leaves it to resend; the
    // transaction is finished last, once the record exists.
    BQUserInfoCenter::savePaybackInfoOrderNumberAppleOrderAndPriceLocaleAndPayPriceProductIDCurrencyProductPrice(
        state, _bqOrderNumber, transaction->transactionIdentifier(),
        _skproduct ? Text(_skproduct->priceLocaleIdentifier) : std::nullopt,
        _skproduct ? Text(_skproduct->price) : std::nullopt, _productID, _currency, _productPrice);
    payback(state, false, transaction->transactionIdentifier());
    queue.finishTransaction(transaction);
}

void BQPurchaseEngine::paymentTransactionStateFailed(const std::shared_ptr<plat::StoreTransaction>& transaction)
{
    plat::StorePaymentQueue& queue = plat::StorePaymentQueue::defaultQueue();
    const Text error = transaction->error() ? Text(transaction->error()->localizedDescription()) : std::nullopt;
    if (!_productID) {
        // Nothing to confirm; finished, or the store hands it over again at
        // every launch.
        BQDebugLog::write(name("paymentTransactionStateFailed:").c_str(), describe(error));
        queue.finishTransaction(transaction);
        return;
    }
    recordStepsWithIsCleanWithIsEndWithSendLog(name("paymentTransactionStateFailed:") + " witherror:" + describe(error),
                                               false, false, false);
    const int64_t state = static_cast<int64_t>(transaction->transactionState());
    const Text storeId = transaction->transactionIdentifier();
    // The store's transaction id goes either into the record or into the request, never both: with
    // failedRecordKeepsStoreId set, the record holds it and payback below gets none; otherwise it
    // is the other way round.
    BQUserInfoCenter::savePaybackInfoOrderNumberAppleOrderAndPriceLocaleAndPayPriceProductIDCurrencyProductPrice(
        state, _bqOrderNumber, _d.failedRecordKeepsStoreId ? storeId : std::nullopt,
        _skproduct ? Text(_skproduct->priceLocaleIdentifier) : std::nullopt,
        _skproduct ? Text(_skproduct->price) : std::nullopt, _productID, _currency, _productPrice);
    payback(state, false, _d.failedRecordKeepsStoreId ? std::nullopt : storeId);
    queue.finishTransaction(transaction);
}

void BQPurchaseEngine::payback(int64_t status, bool secondTime, const Text& appleOrder)
{
    recordStepsWithIsCleanWithIsEndWithSendLog(
        name("payback:secondTime:andAppleOrder:") + "::State:" + std::to_string(status), false, true, false);
    // Without an order number there is nothing to confirm: the trail is closed, but no request is
    // sent and no outcome is reported.
    if (!_bqOrderNumber) {
        return;
    }
    const std::string token = BQUserInfoCenter::receiptToken();
    BQRequest request = BQRequest::paybackWithTokenAndOrderIdAndStatusServerCodeAndAppleOrderAndSKProduct(
        token, _bqOrderNumber, status, BQUserInfoCenter::getCurrentServerCode(), appleOrder,
        _skproduct ? &*_skproduct : nullptr);
    request.setOneRequest(true);
    request.setPaySteps(_steps);
    // The observer goes before the request is sent, and the callers finish the transaction only
    // after payback returns.
    if (_d.stopsObservingBeforeConfirm) {
        stopObserving();
    }
    std::weak_ptr<BQPurchaseEngine> weak = weak_from_this();
    // The order number and token are captured as sent. A new purchase may reset the member before
    // the answer comes, and the answer must still delete the record of its own order.
    const Text order = _bqOrderNumber;
    _paybackSession = BQURLSession::sessionWithRequestComplete(
        request, [weak, status, secondTime, appleOrder, order, token](const Value* reply, const plat::Error* error) {
            if (auto self = weak.lock()) {
                self->confirmationAnswered(status, secondTime, appleOrder, order, token, reply, error);
            }
        });
}

void BQPurchaseEngine::confirmationAnswered(int64_t status, bool secondTime, const Text& appleOrder, const Text& order,
                                            const std::string& token, const Value* reply, const plat::Error* error)
{
    BQDebugLog::writeResult(name("payback:secondTime:andAppleOrder:").c_str(), reply, error);
    const Text code = reply != nullptr ? textOf(reply->find("code")) : std::nullopt;
    const bool confirmed = code == std::string("1000");
    // The overlay is left up in one case only: a confirmed order with overlayStaysAfterConfirmed
    // set. Errors, refusals and a coming second attempt all take it down.
    if (!(confirmed && _d.overlayStaysAfterConfirmed)) {
        hideLoading();
    }
    if (error != nullptr) {
        // The pending record stays; the store handle sends it again.
        report(status == 2 ? Outcome::FailedPaymentTransport : Outcome::ConfirmTransport, nullptr, error);
        // False, since a payback record is pending here; the calls that follow a saved reissue
        // record pass true.
        BQStoreHandle::shared().timerRepaybackWithIsReissue(false);
        return;
    }
    // Status 2 is a failed payment. Any answer from the server settles it, whatever its code, so
    // the record is dropped and the code is not looked at.
    if (status == 2) {
        BQUserInfoCenter::deletePaybackInfo(order);
        report(Outcome::FailedPaymentAnswered, reply, nullptr);
        return;
    }
    // Code 2502 earns one more attempt, and only if a receipt token was sent. The retry passes
    // secondTime as true, so a second 2502 falls through to the refusal below instead of looping.
    // It reads the token afresh and reports nothing yet.
    if (code == std::string("2502") && !token.empty() && !secondTime) {
        // The record stays until the second confirmation is answered: a
        // failure of that one leaves it for the resend.
        payback(1, true, appleOrder);
        return;
    }
    // From here the server has given its final answer, and a refusal removes the record just as a
    // confirmation does, so neither is sent again.
    BQUserInfoCenter::deletePaybackInfo(order);
    if (confirmed) {
        // Posted, so the pay log below is written first, from the members of this purchase; a
        // listener that starts the next one at once would overwrite them.
        reportLater(Outcome::Confirmed, *reply, std::nullopt);
        BQLogHandle::recordUserPayLogWithProductIDPriceCurrencyReceiptOrder(_productID, _productPrice, _currency, token,
                                                                            order);
        return;
    }
    reportLater(Outcome::ConfirmRefused, *reply, std::nullopt);
}

void BQPurchaseEngine::removeFinishProduct()
{
    plat::StorePaymentQueue& queue = plat::StorePaymentQueue::defaultQueue();
    // The loop runs over a local copy of the list, as finishing a transaction changes the queue.
    const plat::StoreTransactions transactions = queue.transactions();
    // A single transaction is left alone. With two, say one Purchased and one Failed, the
    // purchased one is saved for reissue and finished, the failed one is just finished.
    if (transactions.size() < 2) {
        return;
    }
    for (const auto& transaction : transactions) {
        if (transaction->transactionState() == StoreTransactionState::Purchased) {
            // The paid transaction is recorded before it is finished, and its resend is started,
            // so clearing the queue for the new purchase does not lose it.
            BQUserInfoCenter::saveReissueInfoWithProductIdPaymentStatusAppleOrder(
                transaction->payment().productIdentifier, static_cast<int64_t>(transaction->transactionState()),
                transaction->transactionIdentifier());
            BQStoreHandle::shared().timerRepaybackWithIsReissue(true);
            queue.finishTransaction(transaction);
            recordStepsWithIsCleanWithIsEndWithSendLog(
                name("removeFinishProduct") + "::TransactionID:" + describe(transaction->transactionIdentifier()),
                false, false, false);
        } else {
            queue.finishTransaction(transaction);
        }
    }
}

void BQPurchaseEngine::recordStepsWithIsCleanWithIsEndWithSendLog(const Text& step, bool clean, bool end, bool sendLog)
{
    if (clean) {
        _steps = std::string();
    }
    // Without a trail, which the first clean step creates, steps are dropped. Step A followed by a
    // closing step B gives "| A | --> | B | --> End". Closing does not empty the trail: later
    // steps are added after "End" until the next clean one.
    if (step && _steps) {
        *_steps += "| " + *step + (end ? " | --> End" : " | --> ");
    }
    if (!end) {
        return;
    }
    // The trail is handed over before the error log is sent. The log goes out only with a closing
    // step, since sendLog is not looked at otherwise.
    BQPublicFunction::setSDKSteps(_steps);
    if (sendLog) {
        BQLogMessage record;
        record.type = std::string("2");
        BQLogHandle::sendErrorLogInfoComplete(std::move(record), [](const Value*, const plat::Error*) {});
    }
}

} // namespace cv
