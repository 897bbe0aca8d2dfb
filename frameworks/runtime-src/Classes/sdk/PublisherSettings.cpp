#include "PublisherSettings.h"

#include <sys/stat.h>

#include "plat/AtomicFile.h"
#include "plat/PropertyList.h"
#include "plat/Value.h"

namespace {

// The game's values at the publisher: its code, the SDK version it was
// given, its region (which picks the publisher's servers), its platform
// and where its players come from.
const char* const kConfigKeys[] = {"GameCode", "SDKVersion", "SDKArea", "Platform", "Comefrom"};
// The application's identity as the publisher's records carry it.
const char* const kInfoKeys[] = {"CFBundleIdentifier", "CFBundleDisplayName", "CFBundleShortVersionString"};

// Whether anything stands at the path, a link to nothing included: a game
// folder that means to ship the settings but ships them broken is told so.
bool present(const std::string& path)
{
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

PublisherSettings::Check invalid(const std::string& file, std::string problem)
{
    PublisherSettings::Check check;
    check.state = PublisherSettings::State::Invalid;
    check.file = file;
    check.problem = std::move(problem);
    return check;
}

// Empty when the file holds a dictionary with every key as a non-empty text;
// else what is wrong, naming the key.
template <size_t N>
std::string problemOf(const std::string& path, const char* const (&keys)[N])
{
    plat::Value dict;
    std::string error;
    struct stat info {};
    if (!present(path)) {
        return "is missing";
    }
    if (::stat(path.c_str(), &info) != 0) {
        return "is a link to nothing";
    }
    if (!S_ISREG(info.st_mode)) {
        return "is not a file";
    }
    // The reader looks again at what it opens, so a FIFO put in the file's
    // place since is refused without waiting, and refuses a file larger than
    // a settings file may be before reading it.
    std::string text;
    if (!plat::readWholeFile(path, &text, &error, plat::kMaxSettingsFileBytes)) {
        // Its reason names the file first, as the log line does already.
        return error.compare(0, path.size() + 1, path + " ") == 0 ? error.substr(path.size() + 1)
                                                                  : "cannot be read: " + error;
    }
    plat::PropertyListReading how;
    how.source = path;
    if (!plat::readPropertyList(text, &dict, &error, how) || !dict.isDict()) {
        return "is not a property-list dictionary";
    }
    for (const char* key : keys) {
        const plat::Value* value = dict.find(key);
        if (!value) {
            return std::string("has no key \"") + key + "\"";
        }
        if (!value->isString() || value->string().empty()) {
            return std::string("has a key \"") + key + "\" that is not a non-empty text";
        }
    }
    return std::string();
}

} // namespace

PublisherSettings::Check PublisherSettings::check(const std::string& gameFolder)
{
    const std::string config = gameFolder + "/" + kConfigFile;
    if (!present(config)) {
        return Check();
    }
    std::string problem = problemOf(config, kConfigKeys);
    if (!problem.empty()) {
        return invalid(config, problem);
    }
    const std::string info = gameFolder + "/" + kInfoFile;
    problem = problemOf(info, kInfoKeys);
    if (!problem.empty()) {
        return invalid(info, problem);
    }
    Check valid;
    valid.state = State::Valid;
    return valid;
}

std::string PublisherSettings::describe(const Check& check)
{
    return "farrowind: the publisher's settings file " + check.file + " " + check.problem +
           ": the publisher's SDK is not started and the stand-in runs";
}
