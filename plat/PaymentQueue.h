// Stands in for the device's application store: product requests, the
// payment queue with its transactions and observers, and the application's
// receipt. Nothing leaves the machine; the store's answers are scripted
// (StoreSimulator) and default to a bought product.
//
// As on the device, observers hear of transactions later on the main loop,
// never inside addPayment or addTransactionObserver; a transaction stays in
// the queue until it is finished, across runs: the unfinished ones are kept
// in "StoreKit/UnfinishedTransactions.plist" of the library folder. Every
// bought transaction is written into the receipt at
// DeviceDirectories::getAppStoreReceiptPath(), signed with HMAC-SHA256 under
// the simulator's receipt key so that a payment server can check it.
// Main thread only.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "plat/Error.h"
#include "plat/StoreProduct.h"

namespace plat {

// The most the receipt may hold: tens of thousands of purchases' lines.
// A receipt past it is not read (nor added to), and no purchase is added
// that would take it past.
constexpr size_t kMaxReceiptBytes = 1024 * 1024;

struct StorePayment {
    std::string productIdentifier;
    // An opaque id of the player's account, for the store's fraud checks.
    std::string applicationUsername;
    int quantity = 1;
};

// The store's transaction states, numbered as the store numbers them.
enum class StoreTransactionState { Purchasing = 0, Purchased = 1, Failed = 2, Restored = 3, Deferred = 4 };

class StoreTransaction {
public:
    StoreTransaction(StoreTransactionState state, std::optional<std::string> identifier, StorePayment payment,
                     std::optional<Error> error);

    StoreTransactionState transactionState() const { return _state; }
    // Bought and restored transactions have one; others usually none.
    const std::optional<std::string>& transactionIdentifier() const { return _identifier; }
    const StorePayment& payment() const { return _payment; }
    // Why a failed transaction failed.
    const std::optional<Error>& error() const { return _error; }

private:
    friend struct StoreTransactionAccess;
    StoreTransactionState _state;
    std::optional<std::string> _identifier;
    StorePayment _payment;
    std::optional<Error> _error;
};

using StoreTransactions = std::vector<std::shared_ptr<StoreTransaction>>;

class StorePaymentQueue;

class StoreTransactionObserver {
public:
    virtual ~StoreTransactionObserver() = default;
    virtual void paymentQueueUpdatedTransactions(StorePaymentQueue& queue, const StoreTransactions& transactions) = 0;
    virtual void paymentQueueRemovedTransactions(StorePaymentQueue& queue, const StoreTransactions& transactions);
};

class StorePaymentQueue {
public:
    static StorePaymentQueue& defaultQueue();
    // Whether the player may pay (parental controls); scripted.
    static bool canMakePayments();

    // Held weakly. Adding an observer twice keeps one; a new observer hears
    // of every unfinished transaction on the next turn of the main loop.
    void addTransactionObserver(const std::shared_ptr<StoreTransactionObserver>& observer);
    void removeTransactionObserver(const StoreTransactionObserver* observer);
    size_t observerCount() const;

    // Adds a transaction in the purchasing state; observers hear of it and,
    // on a later turn, of its scripted outcome.
    void addPayment(const StorePayment& payment);
    // Takes a transaction that is no longer purchasing off the queue (a
    // purchasing one is refused with a log line, as the store refuses it).
    void finishTransaction(const std::shared_ptr<StoreTransaction>& transaction);
    StoreTransactions transactions() const;

private:
    StorePaymentQueue() = default;
    friend class StoreSimulator;
};

struct StoreProductsResponse {
    std::vector<StoreProduct> products;
    std::vector<std::string> invalidProductIdentifiers;
};

class StoreProductsRequest;

class StoreProductsRequestDelegate {
public:
    virtual ~StoreProductsRequestDelegate() = default;
    virtual void productsRequestDidReceiveResponse(StoreProductsRequest& request,
                                                   const StoreProductsResponse& response) = 0;
    virtual void requestDidFailWithError(StoreProductsRequest& request, const Error& error) = 0;
};

// Asks the store about products; the delegate (held weakly) hears the answer
// on a later turn of the main loop. A started request keeps itself alive
// until it has answered or was cancelled.
class StoreProductsRequest : public std::enable_shared_from_this<StoreProductsRequest> {
public:
    static std::shared_ptr<StoreProductsRequest> create(std::set<std::string> productIdentifiers);
    explicit StoreProductsRequest(std::set<std::string> productIdentifiers);

    void setDelegate(const std::shared_ptr<StoreProductsRequestDelegate>& delegate) { _delegate = delegate; }
    const std::set<std::string>& productIdentifiers() const { return _identifiers; }
    void start();
    void cancel();

private:
    std::set<std::string> _identifiers;
    std::weak_ptr<StoreProductsRequestDelegate> _delegate;
    bool _cancelled = false;
};

// What the store answers, for tests and demos.
class StoreSimulator {
public:
    enum class Outcome { Purchased, Failed, Cancelled, Deferred, Restored };

    // The error code of a payment the player cancelled, as the store gives it.
    static constexpr int64_t kPaymentCancelledCode = 2;
    static constexpr const char* kErrorDomain = "SKErrorDomain";

    static void setProducts(std::vector<StoreProduct> products);
    static void setCanMakePayments(bool allowed);
    // The next payment of the product ends so; without a script it is bought.
    static void scriptOutcome(const std::string& productIdentifier, Outcome outcome);
    // The next product request answers exactly these products, whatever
    // it asked for.
    static void answerNextProductsRequest(std::vector<StoreProduct> products);
    // The next product request fails with the error.
    static void failNextProductsRequest(Error error);
    // Every product request started, in order.
    static std::vector<std::set<std::string>> productRequests();
    // Every payment added, in order.
    static std::vector<StorePayment> payments();

    // The key receipts are signed with; a random one until one is set.
    static void setReceiptKey(const std::string& key);
    // Whether purchases are written into the receipt (true); off, the
    // receipt stays as it is, as when the device has not fetched it yet.
    static void setWritesReceipt(bool writes);
    // The receipt's purchase lines, "<transaction id> <product id>" each.
    static std::vector<std::string> receiptPurchases();

    // Places a transaction straight into the queue, as one left from an
    // earlier run (kept on disk like any other).
    static std::shared_ptr<StoreTransaction> placeTransaction(StoreTransactionState state,
                                                              const std::string& productIdentifier);

    // Forgets the queue and its observers, as a process that starts again:
    // the next use reads the unfinished transactions back from disk. The
    // store's side (products, scripts, the receipt key) stays.
    static void relaunch();
    // relaunch, and back to a store that sells nothing, with no scripts
    // and no unfinished transactions kept.
    static void reset();
    // Where the unfinished transactions are kept, and what went wrong the
    // last time they were read (empty when nothing did).
    static std::string unfinishedTransactionsPath();
    static std::string lastLoadError();
};

} // namespace plat
