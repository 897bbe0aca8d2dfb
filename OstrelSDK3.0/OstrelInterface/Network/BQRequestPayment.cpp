// Purchase calls (URL ids 701 to 703).
#include "Network/BQRequestDraft.h"

namespace cv {

using namespace request;

namespace {

// What the payment server checks instead of a signature: game, server, order,
// version, comefrom and platform joined by ":", in Base64.
Text authorization(const Text& game, const Text& server, const Text& order)
{
    // Game "g1", server "s2" and order "o3" give "g1:s2:o3:" followed by version, comefrom and
    // platform. A missing part is written as "(null)" instead of being skipped, so the later parts
    // keep their positions.
    std::string text = describe(game);
    for (const Text& part : {server, order, version(), comefrom(), platform()}) {
        text += ':' + describe(part);
    }
    return BQPublicFunction::base64Encoding(text);
}

// The stored receipt validation text, sent with orders when there is one.
void addValidation(BQRequest::Fields& fields)
{
    if (const Text validation = BQParameters::getValidation()) {
        fields.emplace_back("extendData1", validation);
    }
}

} // namespace

BQRequest BQRequest::getPayOrderWithPayTypeAndPid(const Text& payType, const Text& itemId)
{
    Draft d(701);
    const Text machine = machineID(), session = sessionID(), tok = token(), game = gameCode(), server = serverCode();
    // The item id is signed, but the pay type, role, idfa and validation text are not. Comefrom is
    // signed without being sent as a pair.
    const std::string signature = d.sign({machine, session, tok, itemId, game, server, comefrom(), d.timestamp()});
    Fields fields = {{"sessionid", session}, {"token", tok},     {"signature", signature}, {"timestamp", d.timestamp()},
                     {"gamecode", game},     {"itemid", itemId}, {"machineid", machine},   {"idfa", idfa()}};
    if (const Text role = roleID()) {
        fields.emplace_back("roleid", role);
    }
    // A server code the record keeps as the text of a missing value is none.
    if (hasText(server) && *server != "null" && *server != "(null)") {
        // Only the pair depends on this test. The signature above has already taken the server
        // value as it stood, so a missing code is signed as "(null)" even though no servercode is
        // sent.
        fields.emplace_back("servercode", server);
    }
    if (hasText(payType)) {
        fields.emplace_back("payType", payType);
    }
    // The validation text is added after signing and is not covered by the signature.
    addValidation(fields);
    return d.finish(fields);
}

// Both shorter forms below end up here, so the pairs of call 702 are decided in this one place.
BQRequest BQRequest::paybackWithTokenAndOrderIdAndStatusServerCodeAndAppleOrderAndPriceLocaleAndPayPriceAndSKProduct(
    const Text& payToken, const Text& orderId, int64_t status, const Text& code, const Text& appleOrder,
    const Text& priceLocale, const Text& payPrice, const plat::StoreProduct* product)
{
    // The Draft only supplies the address and builds the request here: its timestamp is not sent,
    // and the authorization text takes the place of a signature.
    Draft d(702);
    // The server in the authorization is the one the caller passes, not the current one, so a
    // report can still name the order's server after the user has moved to another.
    Fields fields = {{"authorization", authorization(gameCode(), code, orderId)},
                     {"sdkStatus", std::to_string(status)},
                     {"cvOrderid", orderId},
                     {"iosOrderid", appleOrder}};
    if (hasText(payToken)) {
        fields.emplace_back("sdkToken", payToken);
    }
    // A product takes precedence: both price pairs come from it and the two text arguments are
    // ignored. Without a product each text is judged separately, so a locale with no price sends
    // priceLocale alone.
    if (product != nullptr) {
        fields.emplace_back("priceLocale", product->priceLocaleIdentifier);
        fields.emplace_back("payPrice", product->price);
    } else {
        if (priceLocale) {
            fields.emplace_back("priceLocale", priceLocale);
        }
        if (payPrice) {
            fields.emplace_back("payPrice", payPrice);
        }
    }
    return d.finish(fields);
}

BQRequest BQRequest::paybackWithTokenAndOrderIdAndStatusServerCodeAndAppleOrderAndSKProduct(
    const Text& payToken, const Text& orderId, int64_t status, const Text& code, const Text& appleOrder,
    const plat::StoreProduct* product)
{
    // With both texts missing, a null product leads to a report without any price pairs.
    return paybackWithTokenAndOrderIdAndStatusServerCodeAndAppleOrderAndPriceLocaleAndPayPriceAndSKProduct(
        payToken, orderId, status, code, appleOrder, std::nullopt, std::nullopt, product);
}

BQRequest BQRequest::paybackWithTokenAndOrderIdAndStatusServerCodeAndAppleOrderAndPriceLocaleAndPayPrice(
    const Text& payToken, const Text& orderId, int64_t status, const Text& code, const Text& appleOrder,
    const Text& priceLocale, const Text& payPrice)
{
    // The null product is what makes the two price texts count.
    return paybackWithTokenAndOrderIdAndStatusServerCodeAndAppleOrderAndPriceLocaleAndPayPriceAndSKProduct(
        payToken, orderId, status, code, appleOrder, priceLocale, payPrice, nullptr);
}

BQRequest BQRequest::reSendPaymentTransactionInfoWithStatusAppleOrderPayTokenProductID(int64_t status,
                                                                                       const Text& appleOrder,
                                                                                       const Text& payToken,
                                                                                       const Text& productId)
{
    Draft d(703);
    // Here the Apple order fills the third place of the authorization, where call 702 puts the
    // cvOrderid, and the server is the current one. The role is listed without a presence test,
    // unlike in call 701.
    Fields fields = {{"authorization", authorization(gameCode(), serverCode(), appleOrder)},
                     {"iosOrderid", appleOrder},
                     {"sdkToken", payToken},
                     {"sdkStatus", std::to_string(status)},
                     {"machineid", machineID()},
                     {"sessionid", sessionID()},
                     {"token", token()},
                     {"roleid", roleID()},
                     {"timestamp", d.timestamp()},
                     {"idfa", idfa()},
                     {"productid", productId}};
    addValidation(fields);
    return d.finish(fields);
}

} // namespace cv
