// A fresh app sandbox for one test: a new temporary folder laid out as the
// device's (Bundle, Documents, Library, Library/Caches, tmp), removed again
// when the test ends. The defaults and secure stores follow it.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

#include "plat/DefaultsStore.h"
#include "plat/DeviceDirectories.h"

namespace fwtest {

class SandboxRoot {
public:
    SandboxRoot()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "sandbox.XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("mkdtemp failed");
        }
        _root = pattern;
        plat::DeviceDirectories::setRoot(_root);
    }
    ~SandboxRoot()
    {
        // Written now, while the folder is there, not when the store moves on.
        plat::DefaultsStore::standard().synchronize();
        std::error_code ec;
        std::filesystem::remove_all(_root, ec);
    }
    SandboxRoot(const SandboxRoot&) = delete;
    SandboxRoot& operator=(const SandboxRoot&) = delete;

    const std::string& path() const { return _root; }
    std::string bundle() const { return _root + "/Bundle"; }
    std::string documents() const { return _root + "/Documents"; }
    std::string library() const { return _root + "/Library"; }

    // Writes the bytes, making missing folders.
    static void write(const std::string& path, const std::string& bytes)
    {
        std::filesystem::path p(path);
        std::filesystem::create_directories(p.parent_path());
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    static std::string read(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

private:
    std::string _root;
};

} // namespace fwtest
