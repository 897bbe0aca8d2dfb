/*
 * Sends the open-apps ping and passes its outcome to the debug log alone: a reply as text, an
 * error as its domain.
 */
#include "Network/BQAdsupport.h"

#include "Core/BQDebugLog.h"
#include "Core/BQRedaction.h"
#include "Core/CVJson.h"
#include "Network/BQRequest.h"
#include "Network/BQURLSession.h"

namespace cv {

std::shared_ptr<BQURLSession> BQAdsupport::openApps()
{
    BQRequest request = BQRequest::adOpneApps();
    // Set before the session gets the request: the flag reads as already resent, so a transport
    // failure is final.
    request.setOneRequest(true);
    return BQURLSession::sessionWithRequestComplete(request, [](const Value* reply, const plat::Error* error) {
        if (reply) {
            BQDebugLog::write("BQAdsupport::openApps",
                              writeJson(BQRedaction::redactValue(*reply)).value_or(reply->description()));
        } else if (error) {
            BQDebugLog::write("BQAdsupport::openApps", error->domain);
        }
    });
}

} // namespace cv
