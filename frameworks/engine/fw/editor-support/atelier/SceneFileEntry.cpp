/*
 * Turns a scene component's record into one plain entry, whichever form the scene file had. The
 * JSON value is tried first and the binary members only when there is none. Each reader makes all
 * its checks before its first write, so a refused entry leaves the caller's structure as it was.
 * Both pass the file's path through the same lookup.
 */
#include "editor-support/atelier/SceneFileEntry.h"

#include "editor-support/atelier/container/AtelierLoader.h"
#include "editor-support/atelier/json/JsonValueAccess.h"
#include "editor-support/atelier/scene/SceneComponentData.h"
#include "platform/AssetName.h"

namespace atelier {

namespace {

bool readJson(const rapidjson::Value& value, SceneFileEntry* out)
{
    const JsonValueAccess* json = JsonValueAccess::getInstance();
    if (!json) {
        return false;
    }
    const char* className = json->textMember(value, "classname", nullptr);
    if (!className) {
        return false;
    }
    const char* name = json->textMember(value, "name", nullptr);
    const rapidjson::Value& fileData = json->objectMember(value, "fileData");
    if (fileData.IsNull()) {
        return false;
    }
    const char* path = json->textMember(fileData, "path", nullptr);
    // A missing resource type reads as -1 and so is refused just like a wrong one.
    if (!path || json->intMember(fileData, "resourceType", -1) != 0) {
        return false;
    }
    out->className = className;
    out->name = name ? name : "";
    // A file outside the game's folders is read as a missing one.
    out->path = fw::referencedFileName("SceneReader", path);
    out->binary = false;
    out->loop = json->intMember(value, "loop", 0) != 0;
    return true;
}

bool readBinary(AtelierLoader* loader, stExpAtelierNode* members, int count, int fileDataIndex, SceneFileEntry* out)
{
    // Member 1 is the class name, so at least two members are needed. With a count of 4, a
    // fileDataIndex of 3 passes and 4 is refused.
    if (!members || count <= 1 || fileDataIndex >= count) {
        return false;
    }
    stExpAtelierNode& fileData = members[fileDataIndex];
    const int fileCount = fileData.getChildNum();
    stExpAtelierNode* fileMembers = fileData.getChildArray(loader);
    // The resource type (member 2) is required: an entry without one is
    // refused rather than read past its end.
    if (!fileMembers || fileCount < 3) {
        return false;
    }
    if (containerInt(fileMembers[2].getValue(loader)) != 0) {
        return false;
    }
    out->className = members[1].getValue(loader);
    out->name = count > 2 ? members[2].getValue(loader) : "";
    out->path = fw::referencedFileName("SceneReader", fileMembers[0].getValue(loader));
    out->binary = true;
    // The loop flag is optional: an entry of five members ends at index 4 and reads as not
    // looping.
    out->loop = count > 5 && containerInt(members[5].getValue(loader)) != 0;
    return true;
}

} // namespace

bool readSceneFileEntry(const SceneComponentData* record, int fileDataIndex, SceneFileEntry* out)
{
    if (!record || !out) {
        return false;
    }
    if (record->json) {
        return readJson(*record->json, out);
    }
    if (record->node && record->loader) {
        return readBinary(record->loader, record->node, record->memberCount, fileDataIndex, out);
    }
    return false;
}

} // namespace atelier
