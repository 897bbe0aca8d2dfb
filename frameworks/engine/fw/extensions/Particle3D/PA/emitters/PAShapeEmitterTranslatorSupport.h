// What the type translators of emitters, affectors, observers and handlers
// share: the value readers, the reader of a setting by its names, and the
// reader of a whole table of settings (the component a property belongs to
// is sectionOwnerOf's).
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <type_traits>

#include "extensions/Particle3D/PA/script/PAScriptTranslator.h"
#include "extensions/Particle3D/PA/system/PAComponentSupport.h"

namespace fw::shape_translation {

// The one real of a property, when it has exactly that.
inline bool readReal(PAScriptTranslator& translator, PAScriptCompiler* compiler, PAPropertyAbstractNode* prop,
                     float* value)
{
    return translator.passValidateProperty(compiler, prop, prop->name, PAValidateType::REAL) &&
           PAScriptTranslator::getFloat(*prop->values.front(), value);
}

inline bool readBool(PAScriptTranslator& translator, PAScriptCompiler* compiler, PAPropertyAbstractNode* prop,
                     bool* value)
{
    return translator.passValidateProperty(compiler, prop, prop->name, PAValidateType::BOOL) &&
           PAScriptTranslator::getBoolean(*prop->values.front(), value);
}

inline bool readVector3(PAScriptTranslator& translator, PAScriptCompiler* compiler, PAPropertyAbstractNode* prop,
                        Vec3* value)
{
    return translator.passValidateProperty(compiler, prop, prop->name, PAValidateType::VECTOR3) &&
           PAScriptTranslator::getVector3(prop->values.begin(), prop->values.end(), value);
}

// The one real of prop as a new constant attribute the caller owns, or null
// when the value does not pass its check.
inline PADynamicAttribute* readFixed(PAScriptTranslator& translator, PAScriptCompiler* compiler,
                                     PAPropertyAbstractNode* prop)
{
    float value = 0.0f;
    return readReal(translator, compiler, prop, &value) ? pa_component::fixedAttribute(value) : nullptr;
}

inline bool readValue(PAScriptTranslator& translator, PAScriptCompiler* compiler, PAPropertyAbstractNode* prop,
                      float* value)
{
    return readReal(translator, compiler, prop, value);
}

inline bool readValue(PAScriptTranslator& translator, PAScriptCompiler* compiler, PAPropertyAbstractNode* prop,
                      bool* value)
{
    return readBool(translator, compiler, prop, value);
}

inline bool readValue(PAScriptTranslator& translator, PAScriptCompiler* compiler, PAPropertyAbstractNode* prop,
                      Vec3* value)
{
    return readVector3(translator, compiler, prop, value);
}

inline bool readValue(PAScriptTranslator& translator, PAScriptCompiler* compiler, PAPropertyAbstractNode* prop,
                      Quaternion* value)
{
    return translator.passValidateProperty(compiler, prop, prop->name, PAValidateType::QUATERNION) &&
           PAScriptTranslator::getQuaternion(prop->values.begin(), prop->values.end(), value);
}

// The settings of four reals are colours: three or four channels.
inline bool readValue(PAScriptTranslator& translator, PAScriptCompiler* compiler, PAPropertyAbstractNode* prop,
                      Vec4* value)
{
    return translator.passValidateProperty(compiler, prop, prop->name, PAValidateType::COLOUR) &&
           PAScriptTranslator::getVector4(prop->values.begin(), prop->values.end(), value);
}

// A real for a setting held in double precision.
inline bool readValue(PAScriptTranslator& translator, PAScriptCompiler* compiler, PAPropertyAbstractNode* prop,
                      double* value)
{
    float real = 0.0f;
    if (!readReal(translator, compiler, prop, &real)) {
        return false;
    }
    *value = real;
    return true;
}

inline bool readValue(PAScriptTranslator& translator, PAScriptCompiler* compiler, PAPropertyAbstractNode* prop,
                      unsigned int* value)
{
    return translator.passValidateProperty(compiler, prop, prop->name, PAValidateType::UINT) &&
           PAScriptTranslator::getUInt(*prop->values.front(), value);
}

// A count for a 16-bit setting: only the low bits of a larger number count,
// as the setting holds them.
inline bool readValue(PAScriptTranslator& translator, PAScriptCompiler* compiler, PAPropertyAbstractNode* prop,
                      uint16_t* value)
{
    unsigned int count = 0;
    if (!readValue(translator, compiler, prop, &count)) {
        return false;
    }
    *value = static_cast<uint16_t>(count & 0xFFFFu);
    return true;
}

inline bool readValue(PAScriptTranslator& translator, PAScriptCompiler* compiler, PAPropertyAbstractNode* prop,
                      std::string* value)
{
    return translator.passValidateProperty(compiler, prop, prop->name, PAValidateType::STRING) &&
           PAScriptTranslator::getString(*prop->values.front(), value);
}

// When prop is named one of names: reads its value (the kind set takes; a
// dynamic attribute reads as a constant one) and hands it to owner through
// set, answering whether it read. Otherwise answers nothing, so the caller
// tries its next setting.
template <class Owner, class Target, class Value>
std::optional<bool> readSetting(PAScriptTranslator& translator, PAScriptCompiler* compiler,
                                PAPropertyAbstractNode* prop, std::initializer_list<const char*> names, Owner* owner,
                                void (Target::*set)(Value))
{
    if (!PAScriptTranslator::isAny(prop->name, names)) {
        return std::nullopt;
    }
    using Stored = std::remove_cv_t<std::remove_reference_t<Value>>;
    if constexpr (std::is_same_v<Stored, PADynamicAttribute*>) {
        PADynamicAttribute* attribute = readFixed(translator, compiler, prop);
        if (!attribute) {
            return false;
        }
        (owner->*set)(attribute);
    } else {
        Stored value{};
        if (!readValue(translator, compiler, prop, &value)) {
            return false;
        }
        (owner->*set)(value);
    }
    return true;
}

// A word a setting of a fixed set of words may take, and what it stands for.
template <class Value>
struct WordChoice {
    const char* word;
    Value value;
};

// When prop is named one of names: reads its one word and, when it is one of
// choices, hands that choice's value to owner through set, answering whether
// it did. Otherwise answers nothing, so the caller tries its next setting.
template <class Owner, class Target, class Value>
std::optional<bool> readChoice(PAScriptTranslator& translator, PAScriptCompiler* compiler, PAPropertyAbstractNode* prop,
                               std::initializer_list<const char*> names,
                               std::initializer_list<WordChoice<std::decay_t<Value>>> choices, Owner* owner,
                               void (Target::*set)(Value))
{
    if (!PAScriptTranslator::isAny(prop->name, names)) {
        return std::nullopt;
    }
    std::string word;
    if (!translator.passValidateProperty(compiler, prop, prop->name, PAValidateType::STRING) ||
        !PAScriptTranslator::getString(*prop->values.front(), &word)) {
        return false;
    }
    for (const auto& choice : choices) {
        if (word == choice.word) {
            (owner->*set)(choice.value);
            return true;
        }
    }
    return false;
}

// As readSetting, for the emitters: a property of the setting's names counts
// as read even when its value does not read. True when prop was one of them.
template <class Owner, class Target, class Value>
bool takeSetting(PAScriptTranslator& translator, PAScriptCompiler* compiler, PAPropertyAbstractNode* prop,
                 std::initializer_list<const char*> names, Owner* owner, void (Target::*set)(Value))
{
    return readSetting(translator, compiler, prop, names, owner, set).has_value();
}

// A row of a type translator's table of settings: the names a property of
// the setting goes by and the setter its value goes to (read as readSetting
// reads it).
template <class Target, class Value>
struct SettingRow {
    std::initializer_list<const char*> names;
    void (Target::*set)(Value);
};
template <class Target, class Value>
SettingRow(std::initializer_list<const char*>, void (Target::*)(Value)) -> SettingRow<Target, Value>;

// A row for a setting of a fixed set of words (read as readChoice reads it).
template <class Target, class Value>
struct ChoiceRow {
    std::initializer_list<const char*> names;
    std::initializer_list<WordChoice<std::decay_t<Value>>> choices;
    void (Target::*set)(Value);
};
template <class Target, class Value>
ChoiceRow(std::initializer_list<const char*>, std::initializer_list<WordChoice<std::decay_t<Value>>>,
          void (Target::*)(Value)) -> ChoiceRow<Target, Value>;

// A row for a setting kept in a public field rather than behind a setter.
template <class Target, class Value>
struct FieldRow {
    std::initializer_list<const char*> names;
    Value Target::*field;
};
template <class Target, class Value>
FieldRow(std::initializer_list<const char*>, Value Target::*) -> FieldRow<Target, Value>;

// A row for a setting whose value has a reader of its own: read answers
// whether the value read and went to the owner.
template <class Target>
struct ReaderRow {
    std::initializer_list<const char*> names;
    bool (*read)(PAScriptTranslator& translator, PAScriptCompiler* compiler, PAPropertyAbstractNode* prop,
                 Target* owner);
};

template <class Owner, class Target, class Value>
std::optional<bool> readRow(PAScriptTranslator& translator, PAScriptCompiler* compiler, PAPropertyAbstractNode* prop,
                            Owner* owner, const SettingRow<Target, Value>& row)
{
    return readSetting(translator, compiler, prop, row.names, owner, row.set);
}

template <class Owner, class Target, class Value>
std::optional<bool> readRow(PAScriptTranslator& translator, PAScriptCompiler* compiler, PAPropertyAbstractNode* prop,
                            Owner* owner, const ChoiceRow<Target, Value>& row)
{
    return readChoice(translator, compiler, prop, row.names, row.choices, owner, row.set);
}

template <class Owner, class Target, class Value>
std::optional<bool> readRow(PAScriptTranslator& translator, PAScriptCompiler* compiler, PAPropertyAbstractNode* prop,
                            Owner* owner, const FieldRow<Target, Value>& row)
{
    if (!PAScriptTranslator::isAny(prop->name, row.names)) {
        return std::nullopt;
    }
    Value value{};
    if (!readValue(translator, compiler, prop, &value)) {
        return false;
    }
    owner->*row.field = value;
    return true;
}

template <class Owner, class Target>
std::optional<bool> readRow(PAScriptTranslator& translator, PAScriptCompiler* compiler, PAPropertyAbstractNode* prop,
                            Owner* owner, const ReaderRow<Target>& row)
{
    if (!PAScriptTranslator::isAny(prop->name, row.names)) {
        return std::nullopt;
    }
    return row.read(translator, compiler, prop, owner);
}

// When prop is one that one of rows names: the first such row reads it into
// owner, answering whether its value read. Otherwise answers nothing, so
// the caller tries its own or its base's.
template <class Owner, class... Rows>
std::optional<bool> readRows(PAScriptTranslator& translator, PAScriptCompiler* compiler, PAPropertyAbstractNode* prop,
                             Owner* owner, const Rows&... rows)
{
    std::optional<bool> read;
    static_cast<void>(((read = readRow(translator, compiler, prop, owner, rows)).has_value() || ...));
    return read;
}

// As readRows, when node is a property of an Owner's section.
template <class Owner, class... Rows>
std::optional<bool> readSettings(PAScriptTranslator& translator, PAScriptCompiler* compiler, PAAbstractNode* node,
                                 const Rows&... rows)
{
    auto [owner, prop] = sectionPropertyOf<Owner>(node);
    if (!prop) {
        return std::nullopt;
    }
    return readRows(translator, compiler, prop, owner, rows...);
}

} // namespace fw::shape_translation
