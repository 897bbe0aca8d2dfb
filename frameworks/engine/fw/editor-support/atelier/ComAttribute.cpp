/*
 * Looks up named values in two layers, the map that the setters write and the JSON document that
 * parse fills, and falls back to the caller's default when neither has the key. The layers never
 * mix: parse leaves the map alone and the setters leave the document alone, so a set value goes on
 * hiding a member of the same name after another file is parsed.
 */
#include "editor-support/atelier/ComAttribute.h"

#include <new>
#include <utility>

#include "base/fwCreate.h"
#include "editor-support/atelier/SceneFileEntry.h"
#include "editor-support/atelier/json/JsonValueAccess.h"
#include "platform/FileUtils.h"

namespace atelier {

const std::string ComAttribute::COMPONENT_NAME = "FWComAttribute";

void ComAttribute::setInt(const std::string& key, int value)
{
    _dict[key] = fw::Value(value);
}

void ComAttribute::setFloat(const std::string& key, float value)
{
    _dict[key] = fw::Value(value);
}

void ComAttribute::setBool(const std::string& key, bool value)
{
    _dict[key] = fw::Value(value);
}

void ComAttribute::setString(const std::string& key, const std::string& value)
{
    _dict[key] = fw::Value(value);
}

// Only reads, whatever its name suggests. The pointer leads into the map itself, so the getters
// use it at once and do not keep it.
const fw::Value* ComAttribute::setValue(const std::string& key) const
{
    auto it = _dict.find(key);
    return it == _dict.end() ? nullptr : &it->second;
}

const rapidjson::Value* ComAttribute::documentMember(const std::string& key) const
{
    // FindMember needs an object, and the document is null until a file is parsed and may have an
    // array or a number at its root.
    if (!_doc.IsObject()) {
        return nullptr;
    }
    auto it = _doc.FindMember(rapidjson::StringRef(key.data(), static_cast<rapidjson::SizeType>(key.size())));
    return it == _doc.MemberEnd() ? nullptr : &it->value;
}

int ComAttribute::getInt(const std::string& key, int defaultValue) const
{
    if (const fw::Value* value = setValue(key)) {
        return value->asInt();
    }
    // Only the presence of the member is tested here; the conversion has its own fallback of 0.
    // With "hp" present as null, getInt("hp", 5) gives 0, and 5 only when "hp" is missing.
    if (documentMember(key)) {
        return JsonValueAccess::getInstance()->intMember(_doc, key.c_str(), 0);
    }
    return defaultValue;
}

float ComAttribute::getFloat(const std::string& key, float defaultValue) const
{
    if (const fw::Value* value = setValue(key)) {
        return value->asFloat();
    }
    if (documentMember(key)) {
        return JsonValueAccess::getInstance()->floatMember(_doc, key.c_str(), 0.0f);
    }
    return defaultValue;
}

bool ComAttribute::getBool(const std::string& key, bool defaultValue) const
{
    if (const fw::Value* value = setValue(key)) {
        return value->asBool();
    }
    if (documentMember(key)) {
        return JsonValueAccess::getInstance()->boolMember(_doc, key.c_str(), false);
    }
    return defaultValue;
}

std::string ComAttribute::getString(const std::string& key, const std::string& defaultValue) const
{
    if (const fw::Value* value = setValue(key)) {
        return value->asString();
    }
    if (documentMember(key)) {
        return JsonValueAccess::getInstance()->textMember(_doc, key.c_str(), "");
    }
    return defaultValue;
}

bool ComAttribute::parse(const std::string& jsonFile)
{
    const std::string text = fw::FileUtils::getInstance()->getStringFromFile(jsonFile);
    // Parsing goes into a local document that is swapped in on success, so a failed parse cannot
    // disturb the one in use.
    rapidjson::Document parsed;
    parsed.Parse(text.c_str(), text.size());
    if (parsed.HasParseError()) {
        return false;
    }
    _doc.Swap(parsed);
    return true;
}

bool ComAttribute::serialize(void* data)
{
    SceneFileEntry entry;
    if (!readSceneFileEntry(static_cast<const SceneComponentData*>(data), 3, &entry)) {
        return false;
    }
    // The name is set before the parse, so it changes even when the file does not parse and the
    // result is false.
    setName(entry.name.empty() ? entry.className : entry.name);
    // An empty path reads as the empty text, which does not parse.
    return parse(fw::FileUtils::getInstance()->fullPathForFilename(entry.path));
}

} // namespace atelier
