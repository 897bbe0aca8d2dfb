// How base reads files without depending on the file utilities above it: the
// file utilities install these readers when they are created. Until then a
// read answers empty, as for a missing file.
#pragma once

#include <string>

#include "base/Value.h"

namespace fw {

struct FileReaders {
    std::string (*getStringFromFile)(const std::string& filename) = nullptr;
    ValueVector (*getValueVectorFromFile)(const std::string& filename) = nullptr;
};

// Safe against readers on other threads (the thread-safe array factory).
void setFileReaders(const FileReaders& readers);
FileReaders getFileReaders();

std::string readStringFromFile(const std::string& filename);
ValueVector readValueVectorFromFile(const std::string& filename);

} // namespace fw
