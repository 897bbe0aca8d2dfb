#include "Share/CVLineShare.h"

#include "Foundation/BQPublicFunction.h"
#include "plat/SystemApplication.h"

namespace cv {

const char* const CVLineShare::kAppStorePage = "https://apps.apple.com/app/line/id443904275";

bool CVLineShare::LineShareWithContentMessage(const std::string& message)
{
    const std::string url = "line://msg/text/" + BQPublicFunction::encodeURLString(message);
    if (plat::SystemApplication::openExternalURL(url)) {
        return true;
    }
    plat::SystemApplication::openExternalURL(kAppStorePage);
    return false;
}

} // namespace cv
