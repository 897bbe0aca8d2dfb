#include "Store/BQStoreHandle.h"

#include <cerrno>
#include <cstdlib>
#include <string>
#include <utility>

#include "Core/BQDebugLog.h"
#include "Core/BQRedaction.h"
#include "Foundation/BQPublicFunction.h"
#include "Foundation/BQUserInfoCenter.h"
#include "Log/BQLogHandle.h"
#include "Network/BQRequest.h"
#include "Network/BQURLSession.h"
#include "plat/Log.h"

namespace cv {

namespace {

using plat::StoreTransactionState;

std::shared_ptr<BQStoreHandle>& instance()
{
    static std::shared_ptr<BQStoreHandle> handle;
    return handle;
}

bool hasText(const Text& text)
{
    return text && !text->empty();
}

Text field(const Value& record, const char* name)
{
    return textOf(record.find(name));
}

// The stored state of a record ("1", "2"); false when it is not a number.
bool readStatus(const Value& record, int64_t* status)
{
    const Text text = field(record, "status");
    if (!text || text->empty()) {
        return false;
    }
    errno = 0;
    char* end = nullptr;
    const long long value = std::strtoll(text->c_str(), &end, 10);
    if (errno != 0 || end == nullptr || *end != '\0') {
        return false;
    }
    *status = value;
    return true;
}

// A reply or error as a debug line, secrets masked.
void debugResult(const char* method, const Value* reply, const plat::Error* error)
{
    if (!BQDebugLog::isOn()) {
        return;
    }
    BQDebugLog::write(method, reply != nullptr ? BQRedaction::redactValue(*reply).description()
                                               : error->localizedDescription());
}

void dropUnanswerable(const char* list, size_t removed)
{
    if (removed > 0) {
        plat::log("BQStoreHandle: dropped %zu %s that no reply could ever remove", removed, list);
    }
}

const char* stateName(StoreTransactionState state)
{
    switch (state) {
    case StoreTransactionState::Purchasing:
        return "SKPaymentTransactionStatePurchasing";
    case StoreTransactionState::Restored:
        return "SKPaymentTransactionStateRestored";
    case StoreTransactionState::Deferred:
        return "SKPaymentTransactionStateDeferred";
    case StoreTransactionState::Purchased:
        return "SKPaymentTransactionStatePurchased";
    case StoreTransactionState::Failed:
        return "SKPaymentTransactionStateFailed";
    }
    return "";
}

std::string stateNumber(StoreTransactionState state)
{
    return std::to_string(static_cast<int>(state));
}

} // namespace

BQStoreHandle& BQStoreHandle::sharedManagerWithView(plat::ui::View* view)
{
    if (!instance()) {
        instance() = std::make_shared<BQStoreHandle>();
    }
    instance()->_handleView = view != nullptr ? view->weak_from_this().lock() : nullptr;
    return *instance();
}

void BQStoreHandle::destroyInstance()
{
    if (auto handle = std::move(instance())) {
        plat::StorePaymentQueue::defaultQueue().removeTransactionObserver(handle.get());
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

void BQStoreHandle::addListen()
{
    plat::StorePaymentQueue::defaultQueue().addTransactionObserver(shared_from_this());
}

void BQStoreHandle::removeListen()
{
    plat::StorePaymentQueue::defaultQueue().removeTransactionObserver(this);
}

void BQStoreHandle::repayback()
{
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
                debugResult("-[BQStoreHandle repayback]", reply, error);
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
            debugResult("-[BQStoreHandle reissueRequestAction]", reply, error);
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

void BQStoreHandle::timerRepaybackWithIsReissue(bool isReissue)
{
    if (_timer) {
        _timer->invalidate();
        _timer.reset();
    }
    std::weak_ptr<BQStoreHandle> weak = weak_from_this();
    _timerIsReissue = isReissue;
    _timer = plat::Timer::scheduleInDefaultMode(kResendDelay, false, [weak, isReissue](plat::Timer& fired) {
        auto handle = weak.lock();
        if (!handle) {
            return;
        }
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

void BQStoreHandle::removeFinishProduct()
{
    plat::StorePaymentQueue& queue = plat::StorePaymentQueue::defaultQueue();
    const plat::StoreTransactions transactions = queue.transactions();
    if (transactions.size() < 2) {
        return;
    }
    for (const auto& transaction : transactions) {
        if (transaction->transactionState() == StoreTransactionState::Purchased) {
            BQUserInfoCenter::saveReissueInfoWithProductIdPaymentStatusAppleOrder(
                transaction->payment().productIdentifier, static_cast<int64_t>(transaction->transactionState()),
                transaction->transactionIdentifier());
            timerRepaybackWithIsReissue(true);
            queue.finishTransaction(transaction);
            recordStepsWithIsCleanWithIsEndWithSendLog("-[BQStoreHandle removeFinishProduct]::TransactionID:" +
                                                           describe(transaction->transactionIdentifier()),
                                                       false, false, false);
        } else {
            queue.finishTransaction(transaction);
        }
    }
}

void BQStoreHandle::recordStepsWithIsCleanWithIsEndWithSendLog(const Text& step, bool clean, bool end, bool sendLog)
{
    if (clean) {
        _steps = std::string();
    }
    if (step && _steps) {
        *_steps += "| " + *step + (end ? " | --> End" : " | --> ");
    }
    if (!end) {
        return;
    }
    BQPublicFunction::setSDKSteps(_steps);
    if (sendLog) {
        BQLogMessage record;
        record.type = std::string("2");
        BQLogHandle::sendErrorLogInfoComplete(std::move(record), [](const Value*, const plat::Error*) {});
    }
}

void BQStoreHandle::paymentQueueUpdatedTransactions(plat::StorePaymentQueue&,
                                                    const plat::StoreTransactions& transactions)
{
    for (const auto& transaction : transactions) {
        const StoreTransactionState state = transaction->transactionState();
        if (_productID && _bqOrderNumber) {
            recordStepsWithIsCleanWithIsEndWithSendLog(
                "-[BQStoreHandle paymentQueue:updatedTransactions:]::State:" + stateNumber(state), false, false, false);
        }
        switch (state) {
        case StoreTransactionState::Purchased:
            paymentTransactionStatePurchased(transaction);
            break;
        case StoreTransactionState::Failed:
            paymentTransactionStateFailed(transaction);
            break;
        default:
            BQDebugLog::write("-[BQStoreHandle paymentQueue:updatedTransactions:]", stateName(state));
            break;
        }
    }
}

void BQStoreHandle::paymentQueueRemovedTransactions(plat::StorePaymentQueue&, const plat::StoreTransactions&)
{
    if (_productID) {
        recordStepsWithIsCleanWithIsEndWithSendLog("-[BQStoreHandle paymentQueue:removedTransactions:]", false, false,
                                                   false);
    }
}

void BQStoreHandle::paymentTransactionStatePurchased(const std::shared_ptr<plat::StoreTransaction>& transaction)
{
    // Outside a purchase (a transaction left from an earlier run): a missed
    // order, reported with the next missed-order resend.
    const Text error = transaction->error() ? Text(transaction->error()->localizedDescription()) : std::nullopt;
    recordStepsWithIsCleanWithIsEndWithSendLog(
        "-[BQStoreHandle paymentTransactionStatePurchased:] payerror:" + describe(error), false, true, true);
    BQUserInfoCenter::saveReissueInfoWithProductIdPaymentStatusAppleOrder(
        transaction->payment().productIdentifier, static_cast<int64_t>(transaction->transactionState()),
        transaction->transactionIdentifier());
    plat::StorePaymentQueue::defaultQueue().finishTransaction(transaction);
}

void BQStoreHandle::paymentTransactionStateFailed(const std::shared_ptr<plat::StoreTransaction>& transaction)
{
    // A failed payment outside a purchase has nothing to confirm; finished,
    // so that the store does not hand it over again at every launch.
    BQDebugLog::write("-[BQStoreHandle paymentTransactionStateFailed:]",
                      transaction->error() ? transaction->error()->localizedDescription() : std::string("(null)"));
    plat::StorePaymentQueue::defaultQueue().finishTransaction(transaction);
}

} // namespace cv
