/*
 * Answers a configured identifier if there is one, else the one kept in a file, and only when that
 * is absent or malformed makes and stores a new one. One mutex covers both the configured value
 * and the file.
 */
#include "plat/DeviceIdentifier.h"

#include <mutex>

#include <uuid/uuid.h>

#include "plat/AtomicFile.h"
#include "plat/DeviceDirectories.h"
#include "plat/Log.h"

namespace plat {

namespace {
std::mutex s_identifierMutex;
std::optional<std::string> s_configured;

// uuid_parse stops at a NUL, so the size test also refuses text with further bytes after one.
bool looksLikeUUID(const std::string& text)
{
    uuid_t parsed;
    return text.size() == 36 && uuid_parse(text.c_str(), parsed) == 0;
}
} // namespace

std::string DeviceIdentifier::makeUUID()
{
    uuid_t id;
    uuid_generate_random(id);
    char text[37];
    uuid_unparse_upper(id, text);
    return text;
}

std::string DeviceIdentifier::value()
{
    // Held across the read and the write, so that concurrent first calls cannot store different
    // identifiers.
    std::lock_guard<std::mutex> lock(s_identifierMutex);
    if (s_configured) {
        return *s_configured;
    }
    const std::string path = DeviceDirectories::getLibraryDirectory() + "/DeviceIdentifier";
    std::string kept;
    if (readWholeFile(path, &kept) && looksLikeUUID(kept)) {
        return kept;
    }
    std::string fresh = makeUUID();
    if (std::string why; !writeFileAtomically(path, fresh.data(), fresh.size(), 0600, &why)) {
        log("DeviceIdentifier: cannot keep the identifier: %s", why.c_str());
    }
    return fresh;
}

void DeviceIdentifier::setConfigured(std::optional<std::string> identifier)
{
    std::lock_guard<std::mutex> lock(s_identifierMutex);
    s_configured = std::move(identifier);
}

} // namespace plat
