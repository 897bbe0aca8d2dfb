// Fuzz target: reading one member of a zip archive (hot-update packages).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <unistd.h>
#include <zip.h>

#include "FuzzSeeds.h"
#include "platform/FileUtils.h"

namespace {

// The process id keeps parallel fuzzing processes from overwriting each other's archive; the
// static keeps one path per process.
std::string scratchPath()
{
    static std::string path = [] {
        std::string p = "/tmp/fwzipfuzz." + std::to_string(::getpid()) + ".zip";
        return p;
    }();
    return path;
}

void writeBytes(const std::string& path, const uint8_t* data, size_t size)
{
    // If the open fails nothing is written, and the caller goes on to read whatever is, or is not,
    // at that path.
    FILE* fp = std::fopen(path.c_str(), "wb");
    if (fp != nullptr) {
        if (size > 0) {
            std::fwrite(data, 1, size, fp);
        }
        std::fclose(fp);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = scratchPath();
    writeBytes(path, data, size);
    ssize_t length = 0;
    // Both names exist in the seeds, one at the top level and one in a subfolder. The returned
    // buffer belongs to the caller, and free() accepts null for a member that was not read.
    for (const char* member : {"a.txt", "dir/b.bin"}) {
        unsigned char* bytes = fw::FileUtils::getInstance()->getFileDataFromZip(path, member, &length);
        std::free(bytes);
    }
    std::remove(path.c_str());
    return 0;
}

namespace fw::test {

std::vector<std::vector<uint8_t>> fuzzSeeds()
{
    std::vector<std::vector<uint8_t>> seeds;
    // Method 0 stores the bytes as they are and Z_DEFLATED compresses them, giving one seed for
    // each kind of member.
    for (int method : {0, Z_DEFLATED}) {
        std::string path = scratchPath() + ".seed";
        zipFile zf = zipOpen(path.c_str(), APPEND_STATUS_CREATE);
        const std::pair<const char*, std::string> members[] = {{"a.txt", "hello hello hello"},
                                                               {"dir/b.bin", std::string(300, '\x07')}};
        for (const auto& m : members) {
            zipOpenNewFileInZip(zf, m.first, nullptr, nullptr, 0, nullptr, 0, nullptr, method, Z_DEFAULT_COMPRESSION);
            zipWriteInFileInZip(zf, m.second.data(), static_cast<unsigned>(m.second.size()));
            zipCloseFileInZip(zf);
        }
        // Closing writes the archive's central directory, so the file must not be read back before
        // this.
        zipClose(zf, nullptr);
        FILE* fp = std::fopen(path.c_str(), "rb");
        std::vector<uint8_t> bytes;
        int c;
        // An int keeps EOF apart from a data byte of 0xFF.
        while (fp != nullptr && (c = std::fgetc(fp)) != EOF) {
            bytes.push_back(static_cast<uint8_t>(c));
        }
        if (fp != nullptr) {
            std::fclose(fp);
        }
        std::remove(path.c_str());
        seeds.push_back(bytes);
    }
    return seeds;
}

} // namespace fw::test
