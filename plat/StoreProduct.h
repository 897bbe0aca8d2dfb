// A product of the application store as the store describes it: what the
// purchase and confirmation calls send about it.
#pragma once

#include <string>

namespace plat {

struct StoreProduct {
    std::string productIdentifier;
    // The price as the store prints its decimal number ("0.99").
    std::string price;
    // The identifier of the locale the price is given in ("en_US@currency=USD").
    std::string priceLocaleIdentifier;
};

} // namespace plat
