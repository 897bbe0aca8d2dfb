/*
 * Resolves a character map's property list to a full path and reads its image, item size and first
 * character into the struct. No field is written until the image name has been found and accepted,
 * so a failed read leaves the earlier values in place.
 */
#include "2d/CharMapPlist.h"

#include "base/ValueLookup.h"
#include "base/fwLog.h"
#include "platform/AssetName.h"
#include "platform/FileUtils.h"

namespace fw {

using namespace valuelookup;

bool CharMapPlist::read(const std::string& plistFile)
{
    FileUtils* files = FileUtils::getInstance();
    const std::string path = files->fullPathForFilename(plistFile);
    const ValueMap dict = files->getValueMapFromFile(path);
    const Value* texture = findValue(dict, "textureFilename");
    if (!isScalar(texture)) {
        log("CharMapPlist: no character map in '%s'", plistFile.c_str());
        return false;
    }
    // The folder keeps its trailing '/', so "fonts/a.plist" gives "fonts/" and the image name can
    // be appended directly.
    const size_t slash = path.rfind('/');
    const std::string folder = (slash == std::string::npos ? path : path.substr(0, slash)) + "/";
    if (!acceptReferencedName("CharMapPlist", texture->asString(), folder)) {
        return false;
    }
    imagePath = folder + texture->asString();
    itemWidth = intAt(dict, "itemWidth");
    itemHeight = intAt(dict, "itemHeight");
    firstChar = intAt(dict, "firstChar");
    return true;
}

} // namespace fw
