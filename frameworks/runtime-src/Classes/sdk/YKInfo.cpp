/*
 * Turns role and payment events into dictionaries: each toDictionary pairs key names with member
 * pointers in a static table, and textsOf walks that table over the object. A field missing from
 * the table stays out of the dictionary.
 */
#include "YKInfo.h"

#include <cstddef>

namespace {

// The key a text field goes under in an event's dictionary.
template <class Info>
struct TextKey {
    const char* key;
    YKText Info::*field;
};

// A dictionary of the info's texts under their keys, each only when set.
template <class Info, size_t N>
plat::Value textsOf(const Info& info, const TextKey<Info> (&keys)[N])
{
    plat::Value dict = plat::Value::dict({});
    for (const TextKey<Info>& key : keys) {
        // Tests whether the optional is set, not whether its text is empty: a roleName of "" is
        // still written, while an unset one leaves no key.
        if (const YKText& text = info.*key.field) {
            dict.set(key.key, *text);
        }
    }
    return dict;
}

} // namespace

plat::Value YKRoleEventInfo::toDictionary() const
{
    static const TextKey<YKRoleEventInfo> kKeys[] = {
        {"roleID", &YKRoleEventInfo::roleID},       {"roleName", &YKRoleEventInfo::roleName},
        {"roleLevel", &YKRoleEventInfo::roleLevel}, {"roleVIPLevel", &YKRoleEventInfo::roleVIPLevel},
        {"serverID", &YKRoleEventInfo::serverID},   {"serverName", &YKRoleEventInfo::serverName},
        {"sociaty", &YKRoleEventInfo::sociaty},
    };
    return textsOf(*this, kKeys);
}

plat::Value YKPayEventInfo::toDictionary() const
{
    static const TextKey<YKPayEventInfo> kKeys[] = {
        {"roleID", &YKPayEventInfo::roleID},           {"orderID", &YKPayEventInfo::orderID},
        {"productID", &YKPayEventInfo::productID},     {"currencyType", &YKPayEventInfo::currencyType},
        {"paymentType", &YKPayEventInfo::paymentType},
    };
    plat::Value dict = textsOf(*this, kKeys);
    // A plain float has no unset state, so even an amount of 0 is written.
    dict.set("currencyAmount", static_cast<double>(currencyAmount));
    return dict;
}
