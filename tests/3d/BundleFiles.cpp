/*
 * Writes named test files into one temporary folder, which is made on the first call and removed
 * with its contents at program exit.
 */
#include "BundleFiles.h"

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace fw::test {

namespace {

class Scratch {
public:
    Scratch()
    {
        // mkdtemp replaces the six X characters in place, so the pattern has to be a writable
        // string.
        std::string pattern = (std::filesystem::temp_directory_path() / "fw-bundle-XXXXXX").string();
        if (!mkdtemp(pattern.data())) {
            std::abort();
        }
        path = pattern + "/";
    }
    ~Scratch()
    {
        // The error_code overload reports failure without throwing out of the destructor.
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    std::string path;
};

} // namespace

std::string writeBundleFile(const std::string& name, const std::string& text)
{
    static const Scratch folder;
    const std::string path = folder.path + name;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    return path;
}

std::string writeBundleFile(const std::string& name, const std::vector<uint8_t>& bytes)
{
    return writeBundleFile(name, std::string(bytes.begin(), bytes.end()));
}

} // namespace fw::test
