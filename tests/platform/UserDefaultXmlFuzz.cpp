// Fuzz target: migrating values out of a legacy "UserDefault.xml".
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "FuzzSeeds.h"
#include "base/fwLog.h"
#include "plat/DeviceDirectories.h"
#include "platform/UserDefault.h"

namespace {

// Drops log lines, since malformed input could otherwise fill the fuzzer's output.
void quiet(const char*, size_t)
{
}

// Constructed before setUp() registers removeScratch(), so the string still exists when that exit
// handler reads it.
std::string s_dir;

// Runs after the store's exit-time save (registered before the store
// exists), so nothing is left in the temporary folder.
void removeScratch()
{
    // The error_code overload reports failure without throwing; an exception leaving an exit
    // handler would end the process through std::terminate.
    std::error_code ec;
    std::filesystem::remove_all(s_dir, ec);
}

fw::UserDefault* setUp()
{
    // The lambda runs on the first input alone. Both directories must be set before getInstance()
    // so that the store works inside the scratch folder.
    static fw::UserDefault* ud = [] {
        char dir[] = "/tmp/fwudfuzz.XXXXXX";
        // mkdtemp fills in the X characters in place, so the template has to be a writable array.
        if (::mkdtemp(dir) == nullptr) {
            std::abort();
        }
        s_dir = dir;
        std::atexit(removeScratch);
        plat::DeviceDirectories::setCachesDirectory(dir);
        plat::DeviceDirectories::setDocumentsDirectory(std::string(dir) + "/Documents");
        fw::setLogSink(quiet);
        return fw::UserDefault::getInstance();
    }();
    return ud;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fw::UserDefault* ud = setUp();
    const std::string& path = fw::UserDefault::getXMLFilePath();
    FILE* fp = std::fopen(path.c_str(), "wb");
    if (fp == nullptr) {
        return 0;
    }
    if (size > 0) {
        std::fwrite(data, 1, size, fp);
    }
    std::fclose(fp);
    // The keys b, i, s, d and f match the element names in the first seed, so mutations of it stay
    // close to what these calls look up.
    ud->getBoolForKey("b", false);
    ud->getIntegerForKey("i", 0);
    ud->getStringForKey("s", "");
    ud->getDataForKey("d", fw::Data());
    ud->setFloatForKey("f", 1.0f);
    // Takes the file away so that it cannot outlast this input.
    std::remove(path.c_str());
    return 0;
}

namespace fw::test {

std::vector<std::vector<uint8_t>> fuzzSeeds()
{
    const std::string docs[] = {
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<userDefaultRoot><b>true</b><i>12</i><s>text &amp; more</s>"
        "<d>TWFu</d><f>2.5</f></userDefaultRoot>\n",
        "<?xml version=\"1.0\"?><root><d>T===</d><s/></root>",
        "<root/>",
    };
    std::vector<std::vector<uint8_t>> seeds;
    for (const auto& d : docs) {
        seeds.emplace_back(d.begin(), d.end());
    }
    return seeds;
}

} // namespace fw::test
