// A request to the publisher's servers: a POST whose body is a form that
// ends with the language area, comefrom and platform, and that nearly always
// carries a timestamp and an MD5 signature proving it comes from the SDK.
// It knows the URL id of its call and carries two flags for the network
// session. One class builder per server call returns the finished request;
// the callers only pick the builder and send what it returns.
//
// Every name and value is form-encoded here, so free text (questions,
// account names, order data) reaches the server as one intact field;
// signatures are taken over the raw values. A missing value goes out as
// "(null)", the text the servers expect for it. Only https addresses are
// accepted: a request built on any other address has none and is never sent.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "Core/CVValue.h"
#include "plat/StoreProduct.h"
#include "plat/URLRequest.h"
#include "plat/ui/Image.h"

namespace cv {

class BQRequest : public plat::URLRequest {
public:
    // Form pairs in the order they are sent.
    using Fields = std::vector<std::pair<std::string, Text>>;

    // POST, 30 seconds without data, a reply's size and deadline
    // (BQAnswerLimits), never answered from a local cache, redirects
    // followed on its own server only.
    BQRequest();

    // The call's URL id as decimal text ("101").
    const std::string& urlID() const { return _urlID; }
    void setUrlID(std::string urlID) { _urlID = std::move(urlID); }
    // Set by the network session once it has resent the request after a
    // transport failure, and beforehand by calls that must not be resent.
    bool oneRequest() const { return _oneRequest; }
    void setOneRequest(bool oneRequest) { _oneRequest = oneRequest; }
    // The purchase step trail of a store call, for the failure record.
    const Text& paySteps() const { return _paySteps; }
    void setPaySteps(Text steps) { _paySteps = std::move(steps); }

    // Finishes the request: the body is the pairs followed by language,
    // comefrom and platform (also when the pairs already hold one of these
    // names), form-encoded, as UTF-8 bytes. The address is kept only when it
    // is https. Writes a debug line of address and body, secrets masked.
    void sethttpUrlBodyString(const Text& url, const Fields& body);

    // name=value pairs joined by "&", each name and value percent-escaped
    // (UTF-8; everything but letters, digits and "-", "_", ".", "~").
    static std::string formEncode(const Fields& fields);

    // Sign-in and account calls.
    static BQRequest tourLoginRequest();                                                    // 101
    static BQRequest facebookLoginRequestWithFacebookID(const Text& facebookId);            // 102
    static BQRequest requestWithAccountPassword(const Text& account, const Text& password); // 103
    static BQRequest freeLoginCheckRequest();                                               // 104
    // A saved login record: its "sessionid" and "currentType" are sent.
    static BQRequest switchLoginWithUser(const Value& record); // 104
    // A missing password is not sent (it is never signed).
    static BQRequest emailBindPassword(const Text& email, const Text& password);        // 201
    static BQRequest mobileSMSRequestAreacode(const Text& phone, const Text& areaCode); // 202
    static BQRequest mobileBindRequestPhoneNumberPassWord(const Text& smsCode, const Text& phone,
                                                          const Text& password); // 203
    static BQRequest forgotNMobileBindRequestUidRandomPwdPhoneNumberPassWord(const Text& smsCode, const Text& uid,
                                                                             const Text& randomPwd, const Text& phone,
                                                                             const Text& password); // 204
    // The verify code is not sent.
    static BQRequest forgotNEmailBindRequestUidRandomPwdEmailPassWord(const Text& verifyCode, const Text& uid,
                                                                      const Text& randomPwd, const Text& email,
                                                                      const Text& password); // 205
    static BQRequest forgotPwdRequestPassWordValidCode(const Text& account, const Text& password,
                                                       const Text& validCode);                                   // 207
    static BQRequest changePwdRequestNewPwd(const Text& oldPwd, const Text& newPwd);                             // 208
    static BQRequest checkUIDRequestAndRecoverCode(const Text& uid, const Text& recoverCode);                    // 209
    static BQRequest verifyCodeWithPhoneAndAreaCode(const Text& phone, const Text& areaCode);                    // 210
    static BQRequest checkSMSCodeWithPhoneAndArea(const Text& smsCode, const Text& phone, const Text& areaCode); // 211
    static BQRequest verifyCodeForgetEmail(const Text& email);                                                   // 212
    static BQRequest checkEmailCodeWithEmail(const Text& code, const Text& email);                               // 213
    // The login type is not sent.
    static BQRequest FacebookBindRequestWittFacebookIDWithLoginType(const Text& facebookId,
                                                                    const Text& loginType); // 214

    // Customer service. Photos follow the call's own pairs as "file1",
    // "file2" ...: JPEG at the best quality, in Base64; a photo whose JPEG
    // reaches 1,024,000 bytes is sent smaller (photoScaleDivisor).
    static BQRequest questionListRequest();                     // 302
    static BQRequest answerListRequest(const Text& questionId); // 303
    // Signed without the key.
    static BQRequest questionMarkMark(const Text& questionId, const Text& mark); // 304
    static BQRequest questionSaveContentTypeFiles(const Text& title, const Text& content, const Text& type,
                                                  const std::vector<plat::ui::Image>& photos); // 305
    static BQRequest answerSaveContentFiles(const Text& questionId, const Text& content,
                                            const std::vector<plat::ui::Image>& photos); // 306

    // Servers, store items, messages, enumerations and gift packages.
    static BQRequest assignServerRequest();                      // 402
    static BQRequest serverListRequest();                        // 403
    static BQRequest serverCheckRequest(const Text& serverCode); // 404
    static BQRequest payitemRequest(const Text& itemId);         // 406
    static BQRequest payitemRequest() { return payitemRequest(std::nullopt); }
    static BQRequest getStoreOrderListRequestAndPageSizeAndStatusAndStartTimeAndEndTime(const Text& pageId,
                                                                                        const Text& pageSize,
                                                                                        const Text& status,
                                                                                        const Text& startTime,
                                                                                        const Text& endTime); // 407
    static BQRequest getGameMessageRequest();                                                                 // 408
    static BQRequest phoneAreaRequest();                                                                      // 409
    static BQRequest qaTypeRequest();                                                                         // 410
    static BQRequest getGamePackageRequest();                                                                 // 601
    static BQRequest getGamePackageNumRequest(const Text& packageId);                                         // 602
    static BQRequest adOpneApps();                                                                            // 901

    // Purchases. The order is signed; the confirmation and the missed-order
    // resend carry an "authorization" value instead.
    static BQRequest getPayOrderWithPayTypeAndPid(const Text& payType, const Text& itemId); // 701
    // With a product, its price locale and price are sent; without one, the
    // price locale and pay price given (each only when present).
    static BQRequest paybackWithTokenAndOrderIdAndStatusServerCodeAndAppleOrderAndPriceLocaleAndPayPriceAndSKProduct(
        const Text& token, const Text& orderId, int64_t status, const Text& serverCode, const Text& appleOrder,
        const Text& priceLocale, const Text& payPrice, const plat::StoreProduct* product); // 702
    static BQRequest paybackWithTokenAndOrderIdAndStatusServerCodeAndAppleOrderAndSKProduct(
        const Text& token, const Text& orderId, int64_t status, const Text& serverCode, const Text& appleOrder,
        const plat::StoreProduct* product);
    // For confirmations sent again from the stored list.
    static BQRequest paybackWithTokenAndOrderIdAndStatusServerCodeAndAppleOrderAndPriceLocaleAndPayPrice(
        const Text& token, const Text& orderId, int64_t status, const Text& serverCode, const Text& appleOrder,
        const Text& priceLocale, const Text& payPrice);
    static BQRequest reSendPaymentTransactionInfoWithStatusAppleOrderPayTokenProductID(int64_t status,
                                                                                       const Text& appleOrder,
                                                                                       const Text& token,
                                                                                       const Text& productId); // 703

    // How much smaller a photo is sent: 1 (as it is) while its JPEG is
    // shorter than 1,024,000 bytes, else twice the whole number of
    // 1,024,000-byte blocks it holds; width and height are divided by it.
    static int photoScaleDivisor(size_t jpegLength);
    // The JPEG bytes a photo is uploaded as.
    static std::string photoUploadJPEG(const plat::ui::Image& photo);

private:
    std::string _urlID;
    bool _oneRequest = false;
    Text _paySteps;
};

} // namespace cv
