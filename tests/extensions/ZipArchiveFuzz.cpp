// Unpacks arbitrary bytes as a downloaded archive, and holds the unpacking
// to its promise: nothing is written outside the archive's folder.
#include <unistd.h>
#include <zip.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "FuzzSeeds.h"
#include "extensions/assets-manager/ZipArchive.h"

namespace {

// <scratch>/update/pack.zip; the scratch folder holds nothing else. It goes
// when the program ends.
class Scratch {
public:
    // mkdtemp replaces the six X's in place, so it needs a writable buffer, and path is taken from
    // pattern only after the call. Without a folder nothing could be checked, so failure ends the
    // program.
    Scratch()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "fw-unzip-fuzz-XXXXXX").string();
        if (!mkdtemp(pattern.data())) {
            std::abort();
        }
        // The trailing slash lets callers add a name by plain concatenation.
        path = pattern + "/";
    }
    ~Scratch()
    {
        // With an error code, remove_all reports a failed removal there and does not throw it out
        // of the destructor.
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    std::string path;
};

// The folder is made on the first call and shared by the seeds and the fuzz inputs. It is removed
// on a normal exit; std::abort runs no destructors, so a failing input leaves its folder on disk.
const std::string& scratch()
{
    static const Scratch folder;
    return folder.path;
}

// Builds the archive on disk and reads it back as bytes. The file has to be removed again, because
// the fuzz target aborts on anything in the scratch folder that is not "update".
std::string zipOf(const std::vector<std::pair<std::string, std::string>>& entries)
{
    std::string path = scratch() + "seed.zip";
    zipFile zip = zipOpen(path.c_str(), APPEND_STATUS_CREATE);
    for (const auto& entry : entries) {
        zip_fileinfo info{};
        zipOpenNewFileInZip(zip, entry.first.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                            Z_DEFAULT_COMPRESSION);
        zipWriteInFileInZip(zip, entry.second.data(), static_cast<unsigned>(entry.second.size()));
        zipCloseFileInZip(zip);
    }
    // Closing writes the archive's central directory, so the file is complete only after this and
    // must not be read earlier.
    zipClose(zip, nullptr);
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::remove(path.c_str());
    return bytes;
}

} // namespace

namespace fw::test {
std::vector<std::vector<uint8_t>> fuzzSeeds()
{
    // An ordinary tree, a name that climbs out at once, one that climbs out after a good entry,
    // and an entry with no name.
    const std::vector<std::vector<std::pair<std::string, std::string>>> archives = {
        {{"res/", ""}, {"res/a.txt", "alpha"}, {"b/c/d.bin", std::string(3000, 'd')}},
        {{"../escape.txt", "x"}},
        {{"ok.txt", "fine"}, {"a/../../escape.txt", "x"}},
        {{"", "nameless"}, {"ok.txt", "fine"}},
    };
    std::vector<std::vector<uint8_t>> seeds;
    for (const auto& entries : archives) {
        std::string bytes = zipOf(entries);
        seeds.emplace_back(bytes.begin(), bytes.end());
    }
    return seeds;
}
} // namespace fw::test

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Made anew for each input and removed at the end, so one input never sees what an earlier one
    // unpacked.
    const std::string folder = scratch() + "update/";
    std::filesystem::create_directories(folder);
    {
        // The inner scope closes the stream, which flushes the bytes before the archive is opened
        // for unpacking.
        std::ofstream out(folder + "pack.zip", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    // Both ways of taking a nameless entry.
    fw::extension::unzipArchive(folder + "pack.zip");
    // Both results are dropped: arbitrary bytes may unpack or fail, and only where files land is
    // judged. This call runs in the same folder, over whatever the first one left.
    fw::extension::unzipArchive(folder + "pack.zip", fw::extension::EmptyEntryNames::Skip);
    // "../escape.txt" would land beside "update", directly in the scratch folder, so listing that
    // one level shows it.
    for (const auto& entry : std::filesystem::directory_iterator(scratch())) {
        if (entry.path().filename() != "update") {
            std::abort();
        }
    }
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return 0;
}
