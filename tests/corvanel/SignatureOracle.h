// What the publisher's servers check before they answer: the "signature" of a
// signed call is the MD5 of its inputs in the call's own order, joined
// without separators, then the signing key. The orders are typed here from
// the servers' side, by form name (a literal is written "=cv"); a value the
// body lacks joins as "(null)". A request signed in another order, with
// another key or over other values fails the check.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "FormDecoding.h"

namespace cvtest {

class SignatureOracle {
public:
    // Knows every signed call of the request builders.
    explicit SignatureOracle(std::string key);

    // Adds or replaces the order of a path.
    void expect(const std::string& path, std::vector<std::string> inputs, bool withKey = true);

    // Nothing for a path that carries no signature; else whether the body's
    // "signature" is the one its inputs give.
    std::optional<bool> check(const std::string& path, const FormPairs& form) const;

    bool isSigned(const std::string& path) const { return _orders.count(path) != 0; }
    std::vector<std::string> signedPaths() const;

private:
    struct Order {
        std::vector<std::string> inputs;
        bool withKey;
    };
    std::string _key;
    std::map<std::string, Order> _orders;
};

} // namespace cvtest
