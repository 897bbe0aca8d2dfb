// Servers, store items, messages, enumerations, gift packages and the
// open-apps ping (URL ids 402 to 602 and 901).
#include "Network/BQRequestDraft.h"

namespace cv {

using namespace request;

namespace {

// The server calls sign the same inputs; only the check sends the server code.
std::string serverSignature(const Draft& d, const Text& session, const Text& tok, const Text& game,
                            const Text& appVersion)
{
    // The order of this list is part of the signature: the inputs are joined without separators,
    // so swapping two of them changes the MD5. Platform, comefrom and language are signed here,
    // yet neither caller puts them among its body pairs.
    return d.sign({session, tok, game, platform(), comefrom(), language(), appVersion, d.timestamp()});
}

BQRequest serverRequest(int urlId)
{
    // One Draft serves the whole call, because it takes the timestamp when it is built. A second
    // Draft could hold a later time, and the signed timestamp would then differ from the one in
    // the body.
    Draft d(urlId);
    // Each value is read once and the same local goes into both the signature and the body.
    // Reading the session or token again for the body could pick up a change made in between and
    // leave the two disagreeing.
    const Text session = sessionID(), tok = token(), game = gameCode(), appVersion = version();
    const std::string signature = serverSignature(d, session, tok, game, appVersion);
    return d.finish({{"sessionid", session},
                     {"token", tok},
                     {"gamecode", game},
                     {"version", appVersion},
                     {"signature", signature},
                     {"timestamp", d.timestamp()}});
}

} // namespace

BQRequest BQRequest::assignServerRequest()
{
    return serverRequest(402);
}
BQRequest BQRequest::serverListRequest()
{
    return serverRequest(403);
}

// The code goes into the body only. The signature follows the same rule as calls 402 and 403, so
// two checks made with different codes at the same timestamp carry the same signature.
BQRequest BQRequest::serverCheckRequest(const Text& code)
{
    Draft d(404);
    const Text session = sessionID(), tok = token(), game = gameCode(), appVersion = version();
    const std::string signature = serverSignature(d, session, tok, game, appVersion);
    return d.finish({{"sessionid", session},
                     {"gamecode", game},
                     {"token", tok},
                     {"version", appVersion},
                     {"servercode", code},
                     {"signature", signature},
                     {"timestamp", d.timestamp()}});
}

BQRequest BQRequest::payitemRequest(const Text& itemId)
{
    Draft d(406);
    const Text session = sessionID(), tok = token(), game = gameCode(), server = serverCode(), appVersion = version();
    const Text channel = std::string("ios");
    // Server and channel are signed here, while the role and the item id are not. The optional
    // pairs added below can therefore come and go without touching the signature.
    const std::string signature =
        d.sign({session, tok, game, server, appVersion, language(), platform(), comefrom(), channel, d.timestamp()});
    Fields fields = {{"sessionid", session},   {"token", tok},          {"gamecode", game},
                     {"servercode", server},   {"version", appVersion}, {"timestamp", d.timestamp()},
                     {"signature", signature}, {"channel", channel}};
    // This tests whether a value is present, not whether it has content: a missing role adds no
    // pair, but an empty one is still sent. The item id below follows the same rule.
    if (const Text role = roleID()) {
        fields.emplace_back("roleid", role);
    }
    if (itemId) {
        fields.emplace_back("proItemid", itemId);
    }
    return d.finish(fields);
}

BQRequest BQRequest::getStoreOrderListRequestAndPageSizeAndStatusAndStartTimeAndEndTime(
    const Text& pageId, const Text& pageSize, const Text& status, const Text& startTime, const Text& endTime)
{
    Draft d(407);
    const Text session = sessionID(), tok = token(), game = gameCode();
    // Paging, status and the time range stay out of the signature. A new filter needs only another
    // body pair, while any change to this list changes the digest.
    const std::string signature = d.sign({session, tok, game, platform(), comefrom(), d.timestamp()});
    return d.finish({{"sessionid", session},
                     {"token", tok},
                     {"gamecode", game},
                     {"timestamp", d.timestamp()},
                     {"signature", signature},
                     {"pageId", pageId},
                     {"pageSize", pageSize},
                     {"status", status},
                     {"startTime", startTime},
                     {"endTime", endTime}});
}

BQRequest BQRequest::getGameMessageRequest()
{
    Draft d(408);
    const Text session = sessionID(), tok = token(), game = gameCode();
    // The language is signed but is not one of the pairs below, so it affects the request only
    // through the digest.
    const std::string signature = d.sign({session, tok, game, language(), d.timestamp()});
    return d.finish({{"sessionid", session},
                     {"token", tok},
                     {"signature", signature},
                     {"timestamp", d.timestamp()},
                     {"gamecode", game}});
}

BQRequest BQRequest::phoneAreaRequest()
{
    Draft d(409);
    // No session, token or signature is sent, so the request can be built before anyone has signed
    // in.
    return d.finish({{"timestamp", d.timestamp()}});
}

BQRequest BQRequest::qaTypeRequest()
{
    Draft d(410);
    return d.finish({{"timestamp", d.timestamp()}});
}

BQRequest BQRequest::getGamePackageRequest()
{
    Draft d(601);
    const Text session = sessionID(), tok = token(), game = gameCode(), appVersion = version();
    const std::string signature = d.sign({session, tok, game, appVersion, d.timestamp()});
    return d.finish({{"sessionid", session},
                     {"token", tok},
                     {"signature", signature},
                     {"timestamp", d.timestamp()},
                     {"version", appVersion},
                     {"gamecode", game}});
}

BQRequest BQRequest::getGamePackageNumRequest(const Text& packageId)
{
    Draft d(602);
    const Text session = sessionID(), tok = token(), game = gameCode(), server = serverCode();
    // The package id is signed just before the timestamp and travels as "id". With no id the text
    // "(null)" is signed in its place. The role added below is not signed.
    const std::string signature = d.sign({session, tok, game, server, packageId, d.timestamp()});
    Fields fields = {{"sessionid", session}, {"token", tok},     {"signature", signature}, {"timestamp", d.timestamp()},
                     {"servercode", server}, {"gamecode", game}, {"id", packageId}};
    if (const Text role = roleID()) {
        fields.emplace_back("roleid", role);
    }
    return d.finish(fields);
}

BQRequest BQRequest::adOpneApps()
{
    Draft d(901);
    // These values describe the game and the device, not the user, and nothing is signed.
    return d.finish({{"gamecode", gameCode()},
                     {"advertisingId", idfa()},
                     {"machineid", machineID()},
                     {"timestamp", d.timestamp()}});
}

} // namespace cv
