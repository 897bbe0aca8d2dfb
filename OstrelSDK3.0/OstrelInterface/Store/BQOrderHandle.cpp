/*
 * Asks for the order list and turns the answer into at most one delegate call. A new request first
 * drops the session held from the one before, then raises the loading overlay; the completion
 * lowers the overlay before it sorts the reply by its "code". The month helpers use no request
 * state: they give the first and last day of a month, the form in which the range is asked for.
 */
#include "Store/BQOrderHandle.h"

#include <cstdio>

#include "Core/BQDebugLog.h"
#include "Core/BQRedaction.h"
#include "Network/BQRequest.h"
#include "Views/BQLoading.h"

namespace cv {

namespace {

// "yyyy-MM" of the date in the device's time zone, with the year and month.
std::string yearMonth(std::time_t date, int& year, int& month)
{
    std::tm parts{};
    localtime_r(&date, &parts);
    // tm counts years from 1900 and months from 0: 124 and 1 become 2024 and 2, giving "2024-02".
    year = parts.tm_year + 1900;
    month = parts.tm_mon + 1;
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d", year, month);
    return text;
}

} // namespace

BQOrderHandle::~BQOrderHandle()
{
    closeHandle();
}

void BQOrderHandle::getStoreOrderListData(const Text& pageId, const Text& pageSize, const Text& status,
                                          const Text& startTime, const Text& endTime)
{
    if (_dataSession) {
        _dataSession->cancelSession();
        _dataSession.reset();
    }
    BQLoading::sharedManager().showLoading();
    // The session outlives neither the handle's interest nor its delegate:
    // closeHandle cancels it, and the delegate is looked up when it answers.
    std::weak_ptr<BQOrderHandleDelegate> delegate = _delegate;
    // The completion captures the weak delegate and not this, so it uses no member of the handle.
    _dataSession = BQURLSession::sessionWithRequestComplete(
        BQRequest::getStoreOrderListRequestAndPageSizeAndStatusAndStartTimeAndEndTime(pageId, pageSize, status,
                                                                                      startTime, endTime),
        [delegate](const Value* reply, const plat::Error* error) {
            BQLoading::sharedManager().hideLoading();
            auto target = delegate.lock();
            if (reply == nullptr) {
                if (target) {
                    target->getDateFail(nullptr, error);
                }
                return;
            }
            if (BQDebugLog::isOn()) {
                BQDebugLog::write("-[BQOrderHandle getStoreOrderListData:andPageSize:andStatus:andStartTime:"
                                  "andEndTime:]",
                                  BQRedaction::redactValue(*reply).description());
            }
            if (!target) {
                return;
            }
            // A reply without a "code" counts as a failure too; it is passed on whole, so the
            // delegate can show its message.
            const Value* code = reply->find("code");
            if (code != nullptr && code->integerValue() == kSuccessCode) {
                target->getDateSuccess(*reply);
            } else {
                target->getDateFail(reply, nullptr);
            }
        });
}

void BQOrderHandle::closeHandle()
{
    // The session stays held after it has answered, so this branch also runs for a finished
    // request.
    if (_dataSession) {
        _dataSession->cancelSession();
        _dataSession.reset();
        // A cancelled request never reaches its completion, which would
        // have hidden the overlay: left up, it would take every tap.
        BQLoading::sharedManager().hideLoading();
    }
}

std::string BQOrderHandle::monthStartDate(std::time_t date)
{
    int year = 0, month = 0;
    return yearMonth(date, year, month) + "-01";
}

std::string BQOrderHandle::monthEndDate(std::time_t date)
{
    int year = 0, month = 0;
    const std::string prefix = yearMonth(date, year, month);
    // February 2024 gives "2024-02" and 29, so "2024-02-29".
    return prefix + "-" + std::to_string(daysInMonth(year, month));
}

int BQOrderHandle::daysInMonth(int year, int month)
{
    static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) {
        return 0;
    }
    // 2024 and 2000 are leap years, 1900 is not: a century must divide by 400.
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[month - 1];
}

} // namespace cv
