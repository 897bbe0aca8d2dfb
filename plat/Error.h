// A failure as the system's kits report one: a domain naming where it came
// from, a code within that domain and a dictionary of details.
#pragma once

#include <cstdint>
#include <string>

#include "plat/Value.h"

namespace plat {

struct Error {
    std::string domain;
    int64_t code = 0;
    Value userInfo; // a dictionary, or null

    // The "NSLocalizedDescription" text of the details, else a text made of
    // the domain and code.
    std::string localizedDescription() const
    {
        if (const std::string* text = userInfo.findString("NSLocalizedDescription")) {
            return *text;
        }
        return "The operation couldn't be completed. (" + domain + " error " + std::to_string(code) + ".)";
    }
};

} // namespace plat
