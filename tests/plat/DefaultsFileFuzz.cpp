// The defaults file as found on disk: any bytes load into a store (or are set
// aside), and what loads survives a save and a second load.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "FuzzSeeds.h"
#include "plat/DefaultsStore.h"
#include "plat/Log.h"

namespace {
// Kept for the whole run (and removed at exit), so it outlives every static.
const std::string& scratch()
{
    static const std::string* dir = [] {
        auto* made = new std::string((std::filesystem::temp_directory_path() / "platdefaults.XXXXXX").string());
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

void write(const std::string& path, const uint8_t* data, size_t size)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = scratch() + "/Preferences.xml";
    std::remove((path + ".damaged").c_str());
    write(path, data, size);
    std::optional<plat::Value> before;
    {
        plat::DefaultsStore store(path);
        before = store.get("k");
        // A change makes the store save what it loaded.
        store.setInt("\x01 touched", 1);
        store.synchronize();
    }
    plat::DefaultsStore again(path);
    if (again.get("k") != before) {
        std::abort();
    }
    return 0;
}

namespace fw::test {

std::vector<std::vector<uint8_t>> fuzzSeeds()
{
    const std::string file = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<defaults>\n"
                             "\t<dict key=\"k\">\n\t\t<array key=\"a\">\n\t\t\t<int>1</int>\n\t\t\t<null/>\n"
                             "\t\t</array>\n\t\t<string key64=\"AQ==\" encoding=\"base64\">AAE=</string>\n"
                             "\t\t<float key=\"f\">0.5</float>\n\t\t<data key=\"d\">AAE=</data>\n\t</dict>\n"
                             "\t<bool key=\"b\">true</bool>\n</defaults>\n";
    return {std::vector<uint8_t>(file.begin(), file.end())};
}

} // namespace fw::test
