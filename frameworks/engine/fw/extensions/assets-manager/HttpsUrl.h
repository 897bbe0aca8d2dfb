// The hot-update managers fetch scripts, so they fetch only over https,
// where the downloader always verifies the server.
#pragma once

#include <strings.h>

#include <string>

namespace fw::extension {

inline bool isHttpsUrl(const std::string& url)
{
    return strncasecmp(url.c_str(), "https://", 8) == 0;
}

} // namespace fw::extension
