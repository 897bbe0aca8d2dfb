// What the SDK keeps about accounts between runs: the current login record
// (the session), the list of accounts that signed in on this device, the
// chosen server and role, the Facebook and QQ ids, the guest picture marker,
// recovery bind data, read message ids, and the two queues of purchases still
// to report to the payment server. Nothing is held in memory: every call
// reads or writes the user defaults, and each write is synchronised at once.
//
// The password-type fields of login records ("randomPwd", "token",
// "sessionid") are not written to the defaults: they go to the secure store,
// keyed by the record's "showname" for the saved accounts, and are merged
// back into the records on every read. The stored current record names the
// secrets that are its own ("secretsPairing", never shown by a read), so a
// process killed while switching accounts leaves the old account with its
// secrets or the new one with its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "Core/CVValue.h"

namespace cv {

class BQUserInfoCenter {
public:
    // The current login record; setting merges the record over the stored
    // one (the new values win, keys only the stored one has stay) and drops
    // "code" and "message".
    static std::optional<Value> getCurrentUserInfo();
    static void setCurrentUserInfo(const Value& record);
    static void cleanCurrentUserInfo();

    static Text getUserCurrentType();
    static Text getUserType();
    static Text getCurrentUserSessionID();
    static Text getCurrentUserToken();
    static Text getCurrentUserID();
    static Text getCurrentUserShowID();
    static Text getCurrentUserShowName();
    static Text getCurrentUserRandomPwd();

    // Updates of one field of the current record, which the saved-account
    // list then follows. Without a current record nothing changes.
    static void setCurrentUserServerInfo(const std::optional<Value>& server);
    static std::optional<Value> getCurrentUserServerInfo();
    static Text getCurrentServerCode();
    static Text getCurrentServerName();
    static void setCurrentUserRoleName(const Text& name);
    static void setCurrentUserRoleID(const Text& roleId);
    static void setCurrentUserRoleLevel(const Text& level);
    static Text getCurrentUserRoleName();
    static Text getCurrentUserRoleID();
    static Text getCurrentUserRoleLevel();
    // Only a present, non-empty list replaces the bind list.
    static void setCurrentUserBindInfo(const std::optional<Value>& binds);
    static std::optional<Value> getCurrentUserBindInfo();
    // The "username" of the first bind entry of type 4 (phone) or 3 (e-mail).
    static Text getCurrentUserPhone();
    static Text getCurrentUserEmail();

    // The saved accounts, one per "showname", the most recently stored last.
    static std::optional<Value> getUserListInfo();
    static std::optional<Value> getLastUserLoginInfo();
    static void addToUserListInfo(const Value& record);
    static void deleteUser(const Text& showname);
    // The older saved-account list, read as it is.
    static std::optional<Value> getUserListArray();

    static void setFacebookId(const std::optional<Value>& facebookId);
    static std::optional<Value> getFacebookId();
    static void setqqOpenID(const std::optional<Value>& openId);
    static std::optional<Value> getqqOpenID();
    static void visitorAccountInfoSaveSuccess(bool saved);
    static bool visitorAccoountInfoAlreadySaved();
    static void setRecoverBindData(const std::optional<Value>& data);
    static std::optional<Value> getRecoverBindData();
    static void setReadedNews(int64_t messageId);
    static std::optional<Value> getReadedNewsArray();

    // Pending purchase confirmations. The entry holds token, status,
    // servercode, orderNum, appleorder, priceLocale, payPrice, productID,
    // currency and productPrice; a missing value leaves out its key only.
    static void savePaybackInfoOrderNumberAppleOrderAndPriceLocaleAndPayPriceProductIDCurrencyProductPrice(
        int64_t status, const Text& orderNumber, const Text& appleOrder, const Text& priceLocale, const Text& payPrice,
        const Text& productID, const Text& currency, const Text& productPrice);
    static void addToPaybackArray(const Value& entry);
    static void deletePaybackInfo(const Text& orderNumber);
    static std::optional<Value> getPaybackArray();
    // Drops the entries without an order number (and anything that is not
    // an entry): no reply can ever remove them. Answers how many.
    static size_t removePaybackInfoWithoutOrderNumber();

    // Missed orders to resend, one per "appleorder" and none for a
    // transaction a pending confirmation holds: status, appleorder,
    // productid, token, a missing value leaving out its key.
    static void saveReissueInfoWithProductIdPaymentStatusAppleOrder(const Text& productId, int64_t status,
                                                                    const Text& appleOrder);
    static void addToReissueArray(const Value& entry);
    static void deleteReissueinfo(const Text& appleOrder);
    static std::optional<Value> getReissueArray();
    // The same for missed orders without a transaction id.
    static size_t removeReissueInfoWithoutAppleOrder();

    // The application's purchase receipt in Base64; empty without one.
    static std::string receiptToken();
};

} // namespace cv
