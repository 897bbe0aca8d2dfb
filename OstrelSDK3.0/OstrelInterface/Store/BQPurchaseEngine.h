// One purchase through the application store, shared by the store window's
// handle (BQStoreHandle) and the game's purchase of one item
// (BQProItemStoreHandle): the order at the payment server, the product
// request, the payment, the pending confirmation and its confirmation (with
// one second try when the server asks for it), and the step trail of it all.
// What differs between the two is data (Differences) and how outcomes reach
// the caller (report); the steps are written once, here.
//
// Every payment the server has not answered stays in the pending lists and
// is resent by the store handle's timer. Main thread only.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "Core/CVValue.h"
#include "Network/BQURLSession.h"
#include "plat/Error.h"
#include "plat/PaymentQueue.h"

namespace cv {

class BQPurchaseEngine : public plat::StoreTransactionObserver,
                         public plat::StoreProductsRequestDelegate,
                         public std::enable_shared_from_this<BQPurchaseEngine> {
public:
    // Where a purchase ends, for the handle to tell its caller.
    enum class Outcome {
        NoProductId,            // the item has no store product id
        NotAllowed,             // this device may not pay
        OrderTransport,         // the order request failed (error)
        OrderRefused,           // the order reply was not 1000 (reply)
        ProductRequestFailed,   // the store's product request failed
        NoProducts,             // the store knows none of the products
        NoMatch,                // ... none with the item's id
        Confirmed,              // the payment server confirmed (reply)
        ConfirmTransport,       // the confirmation failed without a reply (error)
        ConfirmRefused,         // the confirmation reply was not 1000 (reply)
        FailedPaymentAnswered,  // the server answered a failed payment (reply)
        FailedPaymentTransport, // ... failed without a reply (error)
    };

    // How the two handles differ, beside their reports.
    struct Differences {
        const char* className;            // names the steps: "-[<class> <operation>]"
        bool showsOverlayOnBuy;           // the item purchase shows it earlier
        bool sendsErrorLogs;              // of the trail's end steps
        bool productStepBeforeMatch;      // the first product of the answer, before matching
        bool hidesOverlayWhileWaiting;    // on restored and deferred transactions
        bool needsProductForPurchase;     // a bought transaction counts only with a product held
        bool leftoverPurchasesAreMissed;  // else they are left alone
        bool failedRecordKeepsStoreId;    // else the confirmation carries it
        bool stopsObservingBeforeConfirm; // the store handle observes again then
        bool overlayStaysAfterConfirmed;  // until the reloaded list arrives
    };

    explicit BQPurchaseEngine(Differences differences) : _d(differences) {}
    ~BQPurchaseEngine() override;

    // Starts buying the item record ("productId", "gameItemId", "id",
    // "currency", "amount").
    void startBuyProduct(const Value& item);
    void requestBrisqaOrderID(const Value& item);
    void payback(int64_t status, bool secondTime, const Text& appleOrder);
    void removeFinishProduct();

    // With clean, a new trail first; a step is appended as "| step | --> ",
    // an end step as "| step | --> End", which then stores the trail and,
    // with sendLog, uploads an error log of type "2".
    void recordStepsWithIsCleanWithIsEndWithSendLog(const Text& step, bool clean, bool end, bool sendLog);
    const Text& steps() const { return _steps; }

    // Observes the default payment queue, or stops.
    void addListen();
    void stopObserving();

    const Text& productID() const { return _productID; }
    const Text& bqOrderNumber() const { return _bqOrderNumber; }
    const std::optional<plat::StoreProduct>& skproduct() const { return _skproduct; }

    // The payment queue's and the product request's calls.
    void paymentQueueUpdatedTransactions(plat::StorePaymentQueue& queue,
                                         const plat::StoreTransactions& transactions) override;
    void paymentQueueRemovedTransactions(plat::StorePaymentQueue& queue,
                                         const plat::StoreTransactions& transactions) override;
    void productsRequestDidReceiveResponse(plat::StoreProductsRequest& request,
                                           const plat::StoreProductsResponse& response) override;
    void requestDidFailWithError(plat::StoreProductsRequest& request, const plat::Error& error) override;
    void paymentTransactionStatePurchased(const std::shared_ptr<plat::StoreTransaction>& transaction);
    void paymentTransactionStateFailed(const std::shared_ptr<plat::StoreTransaction>& transaction);

protected:
    // Tells the caller; reply and error as the outcome says.
    virtual void report(Outcome outcome, const Value* reply, const plat::Error* error) = 0;
    // "-[<class> <operation>]".
    std::string name(const char* operation) const;

    Text _steps;
    Text _bqOrderNumber;
    Text _productID;
    Text _currency;
    Text _productPrice;
    std::optional<plat::StoreProduct> _skproduct;
    std::shared_ptr<BQURLSession> _orderSession;
    std::shared_ptr<BQURLSession> _paybackSession;
    std::shared_ptr<plat::StoreProductsRequest> _productsRequest;

private:
    void reportLater(Outcome outcome, std::optional<Value> reply, std::optional<plat::Error> error);
    void confirmationAnswered(int64_t status, bool secondTime, const Text& appleOrder, const Text& order,
                              const std::string& token, const Value* reply, const plat::Error* error);

    Differences _d;
};

} // namespace cv
