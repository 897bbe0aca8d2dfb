/*
 * Forwards file reads to two function pointers installed from outside. Each read takes its own
 * pointer, and with none installed it logs the name and answers empty.
 */
#include "base/FileReaders.h"

#include <atomic>

#include "base/fwLog.h"

namespace fw {

namespace {

// Null until setFileReaders runs; storing null again brings back the logged, empty answer.
std::atomic<decltype(FileReaders::getStringFromFile)> s_readString{nullptr};
std::atomic<decltype(FileReaders::getValueVectorFromFile)> s_readValueVector{nullptr};

} // namespace

void setFileReaders(const FileReaders& readers)
{
    s_readString.store(readers.getStringFromFile);
    s_readValueVector.store(readers.getValueVectorFromFile);
}

FileReaders getFileReaders()
{
    FileReaders readers;
    readers.getStringFromFile = s_readString.load();
    readers.getValueVectorFromFile = s_readValueVector.load();
    return readers;
}

std::string readStringFromFile(const std::string& filename)
{
    // Loaded once into a local, so the null check and the call use the same pointer even if
    // another thread installs new readers in between.
    const auto read = s_readString.load();
    if (read == nullptr) {
        log("readStringFromFile: no file reader installed, \"%s\" not read", filename.c_str());
        return std::string();
    }
    return read(filename);
}

ValueVector readValueVectorFromFile(const std::string& filename)
{
    const auto read = s_readValueVector.load();
    if (read == nullptr) {
        log("readValueVectorFromFile: no file reader installed, \"%s\" not read", filename.c_str());
        return ValueVector();
    }
    return read(filename);
}

} // namespace fw
