// The secure store's file as found on disk: any bytes load into a store (or
// are set aside), and the items that load survive a save and a second load.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "FuzzSeeds.h"
#include "plat/Log.h"
#include "plat/PropertyList.h"
#include "plat/SecureStore.h"

namespace {
// The directory is made on the first call and shared by every later input in the process. The
// string is never deleted, so the exit handler can still read the name when it removes the
// directory.
const std::string& scratch()
{
    static const std::string* dir = [] {
        auto* made = new std::string((std::filesystem::temp_directory_path() / "platsecure.XXXXXX").string());
        if (::mkdtemp(made->data()) == nullptr) {
            std::abort();
        }
        plat::setLogSink([](const std::string&) {});
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(*dir, ec);
        });
        return made;
    }();
    return *dir;
}

// Matches the entry built in fuzzSeeds() (genp, "s", "a"), so the unchanged seed loads "secret"
// and exercises the comparison of data, not just of statuses.
const plat::SecureStore::Query kItem{plat::SecureStore::ItemClass::GenericPassword, "s", "a"};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = scratch() + "/keychain.plist";
    // Frees the name, so that what an earlier input had set aside does not carry over into this
    // one.
    std::remove((path + ".damaged").c_str());
    {
        // The block closes the stream, so the bytes are flushed to the file before the store opens
        // it.
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    std::string before;
    plat::SecureStore::Status found;
    {
        plat::SecureStore store(path);
        found = store.load(kItem, &before);
        // A change makes the store save what it loaded.
        store.add({plat::SecureStore::ItemClass::InternetPassword, "touched", "touched"}, "x",
                  plat::SecureStore::Accessibility::Always);
    }
    std::string after;
    // A new store has to read the file again, so this compares what is on disk with what the first
    // store loaded. An input without the item passes too, provided both loads give the same
    // status.
    if (plat::SecureStore(path).load(kItem, &after) != found || after != before) {
        std::abort();
    }
    return 0;
}

namespace fw::test {

std::vector<std::vector<uint8_t>> fuzzSeeds()
{
    std::string text;
    plat::writePropertyList(plat::Value::array({plat::Value::dict({{"class", "genp"},
                                                                   {"service", "s"},
                                                                   {"account", "a"},
                                                                   {"accessible", "ck"},
                                                                   {"data", plat::Value::data("secret")}})}),
                            &text);
    return {std::vector<uint8_t>(text.begin(), text.end())};
}

} // namespace fw::test
