// The log files and the crash handlers' record file as found on the device:
// any bytes are read or refused, never crash the reader, and a file of
// records comes back as records.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "FuzzSeeds.h"
#include "Log/BQCatchCrashHandle.h"
#include "Log/BQLogHandle.h"
#include "plat/DeviceDirectories.h"

namespace {

// Makes the folder on the first call only; later calls return the same path. That first call also
// points the documents directory at it, so it has to come before a log path is asked for.
const std::filesystem::path& workFolder()
{
    static const std::filesystem::path folder = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "cvlogs-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            std::abort();
        }
        // The exit handler can capture nothing, so the path needs static storage. A plain array
        // has no destructor and is still readable at exit, while the folder object is destroyed
        // before the handler runs, as its construction ends after the handler is registered.
        static char made[4096];
        std::snprintf(made, sizeof made, "%s", pattern.c_str());
        std::atexit([] { std::filesystem::remove_all(made); });
        plat::DeviceDirectories::setDocumentsDirectory(pattern);
        return std::filesystem::path(pattern);
    }();
    return folder;
}

void writeFile(const std::string& path, const uint8_t* data, size_t size)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    workFolder();
    if (!cv::BQLogHandle::createLogDirectory()) {
        std::abort();
    }
    writeFile(cv::BQLogHandle::filePath(cv::BQCatchCrashHandle::kPendingFile), data, size);
    cv::BQCatchCrashHandle::collectPendingRecords();
    writeFile(cv::BQLogHandle::filePath(cv::BQLogHandle::kOstrelUserDaileLogFile), data, size);
    // No value means the bytes were refused, which is a good outcome. Only a list holding
    // something other than dictionaries fails here.
    if (const std::optional<cv::Value> records =
            cv::BQLogHandle::readLogFile(cv::BQLogHandle::kOstrelUserDaileLogFile)) {
        for (const cv::Value& record : records->arrayItems()) {
            if (!record.isDict()) {
                std::abort();
            }
        }
    }
    // Clears the files of this input, so that the next one starts from an empty log folder and its
    // result depends on its own bytes.
    std::filesystem::remove_all(workFolder() / cv::BQLogHandle::kOstrelLogDirectoryPath);
    return 0;
}

namespace fw::test {

std::vector<std::vector<uint8_t>> fuzzSeeds()
{
    std::vector<std::vector<uint8_t>> seeds;
    // The literals are split after the escape because B and E are hex digits and would otherwise
    // be read as part of it.
    for (const std::string& text :
         {std::string("\x1e"
                      "BQCRASH\nname\nreason\nframe\n\x1e"
                      "END\n"),
          std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><array><dict><key>type</key>"
                      "<string>1</string></dict></array></plist>\n")}) {
        seeds.emplace_back(text.begin(), text.end());
    }
    return seeds;
}

} // namespace fw::test
