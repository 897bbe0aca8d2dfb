// The request side of the order inquiry: asks the publisher for the orders
// of a month range (call 407) under the loading overlay and tells its
// delegate the reply or the failure. At most one request runs; a new one
// or closeHandle cancels the one before, which then reports nothing.
// Main thread only.
#pragma once

#include <ctime>
#include <memory>
#include <string>

#include "Core/CVValue.h"
#include "Network/BQURLSession.h"
#include "plat/Error.h"

namespace cv {

class BQOrderHandleDelegate {
public:
    virtual ~BQOrderHandleDelegate() = default;
    // The whole reply of a request whose "code" is 1000.
    virtual void getDateSuccess(const Value& reply) = 0;
    // Exactly one is given: the reply with another code, or the transport
    // error (its domain the player-readable message).
    virtual void getDateFail(const Value* reply, const plat::Error* error) = 0;
};

class BQOrderHandle {
public:
    // The record states the inquiry compares as decimal text.
    static constexpr int64_t kSuccessCode = 1000;

    BQOrderHandle() = default;
    // Ends a running request: nothing reports once the handle is gone.
    ~BQOrderHandle();
    BQOrderHandle(const BQOrderHandle&) = delete;
    BQOrderHandle& operator=(const BQOrderHandle&) = delete;

    void getStoreOrderListData(const Text& pageId, const Text& pageSize, const Text& status, const Text& startTime,
                               const Text& endTime);
    // Cancels the request in flight and hides the overlay it showed.
    void closeHandle();

    // "yyyy-MM-01" and "yyyy-MM-<last day>" of the date's month in the
    // device's time zone.
    static std::string monthStartDate(std::time_t date);
    static std::string monthEndDate(std::time_t date);
    // Days of the month (1 to 12) of the Gregorian year.
    static int daysInMonth(int year, int month);

    // Held weakly: a delegate that is gone hears nothing.
    void setDelegate(std::weak_ptr<BQOrderHandleDelegate> delegate) { _delegate = std::move(delegate); }
    std::shared_ptr<BQOrderHandleDelegate> delegate() const { return _delegate.lock(); }
    const std::shared_ptr<BQURLSession>& dataSession() const { return _dataSession; }

private:
    std::shared_ptr<BQURLSession> _dataSession;
    std::weak_ptr<BQOrderHandleDelegate> _delegate;
};

} // namespace cv
