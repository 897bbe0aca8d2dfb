/*
 * Joins a service's base to a call's path. matchingURLOfType sends the three legal pages to their
 * own functions and looks other ids up in kUrls; the method of each call builds the same address
 * without the lookup. Bases come from domainName, which turns to the region's host set only when
 * there is no override file. The legal pages make the same choice for themselves, but find whole
 * addresses in the file.
 */
#include "Categories/BQMatchingURL.h"

#include <sys/stat.h>

#include <optional>

#include "Foundation/BQLanguage.h"
#include "Foundation/BQParameters.h"
#include "plat/Log.h"
#include "plat/PropertyList.h"

namespace cv {

namespace {

struct UrlRow {
    int id;
    HostRole role;
    const char* path;
};

// Expanded from the same table as the methods further down, so one new row in CV_URL_TABLE gives
// both the id and its method. The search stops at the first match, so a repeated id would hide the
// later row.
const UrlRow kUrls[] = {
#define CV_URL_ROW(id, name, role, path) {id, HostRole::role, path},
    CV_URL_TABLE(CV_URL_ROW)
#undef CV_URL_ROW
};

// The keys must match the entries of the override file. The switch has no default, so a compiler
// that checks enum switches can point out a new role without a key.
const char* overrideKey(HostRole role)
{
    switch (role) {
    case HostRole::User:
        return "UserDomain";
    case HostRole::Service:
        return "ServiceDomain";
    case HostRole::Config:
        return "ConfigDomain";
    case HostRole::Active:
        return "ActiveDomain";
    case HostRole::Pay:
        return "PayDomain";
    case HostRole::Ad:
        return "AdDomain";
    case HostRole::ErrorLog:
        return "ErrorLogDomain";
    case HostRole::NormalLog:
        return "NormalLogDomain";
    }
    return "";
}

// The override file's entries when the file exists, whatever it holds: its
// presence alone retires the built-in sets. Nothing when there is no file.
std::optional<Value> hostOverride()
{
    const std::string path = BQParameters::httpDomainPath();
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) {
        return std::nullopt;
    }
    Value entries;
    std::string error;
    // A file that cannot be read still yields an empty dictionary, not nothing. Callers then see
    // the file as present, find no entry and do not fall back to the built-in hosts. The error
    // text may be empty when the file was read but holds something other than a dictionary.
    if (!plat::readPropertyListFile(path, &entries, &error, plat::kMaxSettingsFileBytes) || !entries.isDict()) {
        plat::log("BQMatchingURL: the host override file cannot be read as a dictionary: %s", error.c_str());
        return Value::dict({});
    }
    return entries;
}

// Only https addresses are taken from the file: anything else would send
// passwords and sessions readable on the way.
Text overrideAddress(const Value& entries, const char* key)
{
    // A missing entry gives nothing without a log line; only an address that is present and
    // refused is logged.
    Text address = textOf(entries.find(key));
    if (address && !BQHostSets::isSecureAddress(*address)) {
        plat::log("BQMatchingURL: %s of the host override file is not an https address; refused", key);
        return std::nullopt;
    }
    return address;
}

HostSet regionSet(const Text& area)
{
    // A missing area equals none of these names and so ends in the default set.
    if (area == "TW" || area == "Ferrasol") {
        return HostSet::TW;
    }
    if (area == "Talvaro") {
        return HostSet::Talvaro;
    }
    return HostSet::Default;
}

std::string languageFolder(const std::string& area, bool koreanPages)
{
    if (area == "zh-Hans" || area == "zh-Hant") {
        return "CH";
    }
    if (area == "th") {
        return "TH";
    }
    // Without Korean pages "ko" goes on to the English folder, as does any language not named
    // here.
    if (area == "ko" && koreanPages) {
        return "KR";
    }
    return "EN";
}

// Privacy and service terms share their rules.
Text legalPage(const char* overrideName, const char* file)
{
    // The file's entry is the whole address: neither the page's file name nor a language folder is
    // added to it.
    if (auto entries = hostOverride()) {
        return overrideAddress(*entries, overrideName);
    }
    const Text area = BQParameters::getSDK_area();
    if (area == "Talvaro") {
        return BQHostSets::webSite() + "/CH/" + file;
    }
    if (area == "Ferrasol") {
        return BQHostSets::regionalWebSite() + "/QY/" + file;
    }
    // For the language area "th" and "privacy.html" this is the web site followed by
    // "/TH/privacy.html".
    return BQHostSets::webSite() + "/" + languageFolder(BQLanguage::languageArea(), true) + "/" + file;
}

std::string addressOf(HostRole role, const char* path)
{
    // A missing base is printed as text by describe, so the result is always a string and a caller
    // cannot tell from its type that the base was missing.
    return describe(BQMatchingURL::domainName(role)) + path;
}

} // namespace

Text BQMatchingURL::domainName(HostRole role)
{
    if (auto entries = hostOverride()) {
        return overrideAddress(*entries, overrideKey(role));
    }
    return BQHostSets::domain(regionSet(BQParameters::getSDK_area()), role);
}

Text BQMatchingURL::matchingURLOfType(int urlId, const std::string& receiver)
{
    Text address;
    // The legal pages can come back as nothing when the override file lacks them; an id found in
    // the table always gives an address.
    switch (urlId) {
    case 801:
        address = BQPrivacypolicyURL();
        break;
    case 802:
        address = BQServicetermURL();
        break;
    case 803:
        address = BQStandingrulesURL();
        break;
    default:
        for (const UrlRow& row : kUrls) {
            if (row.id == urlId) {
                address = addressOf(row.role, row.path);
                break;
            }
        }
        break;
    }
    // The receiver is added as it stands, so it must bring its own "/" or "?". A missing address
    // stays missing and does not become the receiver alone.
    if (address && !receiver.empty()) {
        *address += receiver;
    }
    return address;
}

#define CV_URL_DEFINITION(id, name, role, path)                                                                        \
    std::string BQMatchingURL::name()                                                                                  \
    {                                                                                                                  \
        return addressOf(HostRole::role, path);                                                                        \
    }
// Row 101, for one, becomes BQLogin_tourLogin(), which returns the User base followed by
// "/user/tourLogin".
CV_URL_TABLE(CV_URL_DEFINITION)
#undef CV_URL_DEFINITION

Text BQMatchingURL::BQPrivacypolicyURL()
{
    return legalPage("PrivacypolicyURL", "privacy.html");
}
Text BQMatchingURL::BQServicetermURL()
{
    return legalPage("ServicetermURL", "serviceterms.html");
}

Text BQMatchingURL::BQStandingrulesURL()
{
    if (auto entries = hostOverride()) {
        return overrideAddress(*entries, "StandingrulesURL");
    }
    const Text area = BQParameters::getSDK_area();
    // Both regions share this page on the main web site, unlike in legalPage, where Ferrasol has
    // the regional one.
    if (area == "Talvaro" || area == "Ferrasol") {
        return BQHostSets::webSite() + "/CH/suratcara.html";
    }
    // There is no Korean standing-rules page.
    return BQHostSets::webSite() + "/" + languageFolder(BQLanguage::languageArea(), false) + "/suratcara.html";
}

} // namespace cv
