#include "platform/AssetName.h"

#include "base/fwLog.h"

namespace fw {

bool isPlainRelative(const std::string& name)
{
    if (name.empty() || name[0] == '/' || name[0] == '\\' || name.find(':') != std::string::npos) {
        return false;
    }
    size_t start = 0;
    while (true) {
        const size_t end = name.find_first_of("/\\", start);
        const size_t length = (end == std::string::npos ? name.size() : end) - start;
        if (length == 2 && name.compare(start, 2, "..") == 0) {
            return false;
        }
        if (end == std::string::npos) {
            return true;
        }
        start = end + 1;
    }
}

bool acceptReferencedName(const char* reader, const std::string& name)
{
    if (isPlainRelative(name)) {
        return true;
    }
    log("%s: the file name '%s' is refused: not a relative path inside the game's folders", reader, name.c_str());
    return false;
}

std::string referencedFileName(const char* reader, const std::string& name)
{
    return !name.empty() && acceptReferencedName(reader, name) ? name : std::string();
}

} // namespace fw
