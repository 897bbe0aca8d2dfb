// The component that gives a node of an editor-made scene a set of named
// values: values that code sets on it, over the members of a JSON file that
// the scene names.
#pragma once

#include <rapidjson/document.h>

#include <string>

#include "base/Value.h"
#include "editor-support/atelier/EditorComponent.h"

namespace atelier {

class ComAttribute : public EditorComponent<ComAttribute> {
public:
    static const std::string COMPONENT_NAME; // "FWComAttribute"

    // Reads a scene file's entry (a SceneComponentData) and parses the JSON
    // file it names.
    bool serialize(void* data) override;

    // Each replaces what the key held among the set values.
    void setInt(const std::string& key, int value);
    void setFloat(const std::string& key, float value);
    void setBool(const std::string& key, bool value);
    void setString(const std::string& key, const std::string& value);

    // A set value wins (converted to the getter's type, whatever was set);
    // then a member of the parsed file, null counting as 0, false or "";
    // then the default.
    int getInt(const std::string& key, int defaultValue = 0) const;
    float getFloat(const std::string& key, float defaultValue = 0.0f) const;
    bool getBool(const std::string& key, bool defaultValue = false) const;
    std::string getString(const std::string& key, const std::string& defaultValue = "") const;

    // Parses the file's whole text as the document; false, keeping the
    // document it had, when the text does not parse (an unreadable file is
    // the empty text).
    bool parse(const std::string& jsonFile);

private:
    const fw::Value* setValue(const std::string& key) const;
    // The document's member of that name, or null.
    const rapidjson::Value* documentMember(const std::string& key) const;

    fw::ValueMap _dict;
    rapidjson::Document _doc;
};

} // namespace atelier
