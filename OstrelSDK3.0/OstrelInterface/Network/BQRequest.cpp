/*
 * Holds what the publisher's calls share: the defaults of a request, the encoding of its form body
 * and the shrinking of photos for upload. sethttpUrlBodyString() finishes a request, setting
 * address and body together from the pairs it is given.
 */
#include "Network/BQRequest.h"

#include <algorithm>
#include <climits>

#include "Categories/BQImageExt.h"
#include "Core/BQDebugLog.h"
#include "Core/BQRedaction.h"
#include "Foundation/BQHostSets.h"
#include "Foundation/BQLanguage.h"
#include "Foundation/BQParameters.h"
#include "Foundation/BQPublicFunction.h"
#include "Network/BQAnswerLimits.h"
#include "plat/Log.h"

namespace cv {

namespace {

const size_t kPhotoBlock = 1024000;

} // namespace

BQRequest::BQRequest()
{
    setHTTPMethod("POST");
    setTimeoutInterval(30.0);
    setMaximumAnswerBytes(BQAnswerLimits::kReplyBytes);
    setDeadlineInterval(BQAnswerLimits::kReplySeconds);
    setCachePolicy(CachePolicy::ReloadIgnoringLocalCacheData);
    // Sessions, tokens and receipts never follow a redirect to another server.
    setRedirectPolicy(RedirectPolicy::SameServer);
}

// Keeps the order of the pairs and any repeated names. For example a = "x y" and a missing b give
// "a=x%20y&b=%28null%29".
std::string BQRequest::formEncode(const Fields& fields)
{
    std::string body;
    for (const auto& field : fields) {
        if (!body.empty()) {
            body += '&';
        }
        body += BQPublicFunction::encodeToPercentEscapeString(field.first);
        body += '=';
        body += BQPublicFunction::encodeToPercentEscapeString(describe(field.second));
    }
    return body;
}

void BQRequest::sethttpUrlBodyString(const Text& url, const Fields& body)
{
    Fields all = body;
    all.emplace_back("language", BQLanguage::languageArea());
    all.emplace_back("comefrom", BQParameters::comefrom());
    all.emplace_back("platform", BQParameters::platform());
    std::string encoded = formEncode(all);

    if (BQDebugLog::isOn()) {
        BQDebugLog::write("BQRequest::sethttpUrlBodyString",
                          describe(url) + "?" + BQRedaction::redactFormBody(encoded));
    }
    if (url && BQHostSets::isSecureAddress(*url)) {
        setURL(url);
    } else {
        plat::log("BQRequest: URL id %s has no https address; it will not be sent", _urlID.c_str());
        // A refused address is cleared rather than left alone, so one set earlier on this request
        // cannot go out with the new body.
        setURL(std::nullopt);
    }
    setHTTPBody(std::move(encoded));
}

int BQRequest::photoScaleDivisor(size_t jpegLength)
{
    if (jpegLength < kPhotoBlock) {
        return 1;
    }
    // 1,024,000 bytes give 2; 2,500,000 bytes hold two whole blocks and give 4. The cap keeps the
    // cast to int from overflowing.
    return static_cast<int>(std::min<size_t>(2 * (jpegLength / kPhotoBlock), INT_MAX));
}

// The size is measured on a full-quality JPEG, not on the pixels: a 4000 by 3000 photo whose JPEG
// takes 2,500,000 bytes goes out as 1000 by 750. The smaller JPEG is not measured again, and an
// empty one leaves the first in place.
std::string BQRequest::photoUploadJPEG(const plat::ui::Image& photo)
{
    std::string jpeg = photo.encodeJPEG(1.0);
    const int divisor = photoScaleDivisor(jpeg.size());
    if (divisor > 1) {
        const plat::Size size = photo.size();
        const plat::Size smaller{size.width / divisor, size.height / divisor};
        // A photo that cannot be scaled is sent as it is rather than lost.
        if (auto scaled = BQImageExt::imageByScalingAndCroppingForSize(photo, smaller)) {
            std::string encoded = scaled->encodeJPEG(1.0);
            if (!encoded.empty()) {
                jpeg = std::move(encoded);
            }
        }
    }
    return jpeg;
}

} // namespace cv
