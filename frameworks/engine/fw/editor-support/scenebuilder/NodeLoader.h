// The base of the loaders that make and fill the node of one editor class.
// A loader reads a node's property list: each property's value is decoded by
// the decoder of its kind and handed, with its name, to the applier of that
// kind. The base knows what every node has (position, anchor point, size,
// scale, rotation, skew, tag, visibility) and keeps unknown floats,
// integers, booleans and strings as the node's custom properties; subclasses
// override the factory and list the properties their class adds in a table
// (see NodeProperty), read before the tables of the loaders they build on.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

#include "base/Ref.h"
#include "base/Value.h"
#include "editor-support/scenebuilder/SBSelectorResolver.h"
#include "math/BlendFunc.h"
#include "math/Color.h"
#include "math/Geometry.h"
#include "math/Vec2.h"

namespace fw {
class Animation;
class Node;
class SpriteFrame;
class Texture2D;
} // namespace fw

namespace scenebuilder {

class SBReader;

// The kind number stored before every property of a document.
enum class PropertyKind : int32_t {
    Position = 0,
    Size = 1,
    Point = 2,
    LockedPoint = 3,
    Scale = 4,
    Degrees = 5,
    Integer = 6,
    Float = 7,
    FloatRange = 8,
    Bool = 9,
    SpriteFrame = 10,
    Texture = 11,
    Byte = 12,
    Color = 13,
    ColorRange = 14,
    Flip = 15,
    Blend = 16,
    FontFile = 17,
    Text = 18,
    FontName = 19,
    Choice = 20,
    Callback = 21,
    Animation = 22,
    SubFile = 23,
    String = 24,
    ControlCallback = 25,
    ScaledFloat = 26,
    FloatPair = 27,
};

// A menu item's resolved handler and the object it is called on.
struct CallbackBlock {
    SEL_MenuHandler handler = nullptr;
    fw::Ref* target = nullptr;
};

// A control's resolved handler, its object and the events it answers.
struct ControlCallbackBlock {
    SEL_ControlHandler handler = nullptr;
    fw::Ref* target = nullptr;
    int32_t controlEvents = 0;
};

using FloatPair = std::pair<float, float>;
using BoolPair = std::pair<bool, bool>;
using ColorRange = std::pair<fw::Color4F, fw::Color4F>;

// How a setter of a loader's table takes a value: numbers and objects by
// value, anything larger by reference.
template <class Value>
using SetterParam = std::conditional_t<std::is_arithmetic_v<Value> || std::is_pointer_v<Value>, Value, const Value&>;

// The value types the decoders give; a decoded value travels to the tables
// by address, and a setter of a table takes one of them.
template <class... Values>
struct DecodedTypes {
    using Address = std::variant<const Values*...>;
    template <class NodeType>
    using Setter = std::variant<void (*)(NodeType*, SetterParam<Values>)...>;
};
using PropertyTypes = DecodedTypes<fw::Vec2, fw::Size, FloatPair, float, int, bool, unsigned char, fw::SpriteFrame*,
                                   fw::Texture2D*, fw::Animation*, fw::Node*, fw::Color3B, ColorRange, BoolPair,
                                   fw::BlendFunc, std::string, std::optional<CallbackBlock>, ControlCallbackBlock>;
using PropertyValue = PropertyTypes::Address;

// One property a node class takes: the kind and name the document gives it
// and what sets its value on a node of the class.
template <class NodeType>
struct NodeProperty {
    PropertyKind kind;
    const char* name;
    PropertyTypes::Setter<NodeType> set;
};

// Calls the setter with the value when the value is of the setter's type.
template <class NodeType, class Param>
bool callNodeSetter(void (*set)(NodeType*, Param), NodeType* node, const PropertyValue& value)
{
    using Value = std::remove_cv_t<std::remove_reference_t<Param>>;
    const Value* const* address = std::get_if<const Value*>(&value);
    if (address == nullptr) {
        return false;
    }
    set(node, **address);
    return true;
}

// Sets the property of that kind and name the table lists, on a node of the
// table's class; false (nothing set) for a node of another class, a property
// the table does not list or a setter of another value type.
template <class NodeType, std::size_t Count>
bool applyNodeProperty(const NodeProperty<NodeType> (&table)[Count], fw::Node* node, PropertyKind kind,
                       const std::string& name, const PropertyValue& value)
{
    auto* typed = dynamic_cast<NodeType*>(node);
    if (typed == nullptr) {
        return false;
    }
    for (const NodeProperty<NodeType>& property : table) {
        if (property.kind == kind && name == property.name) {
            return std::visit([&](auto set) { return callNodeSetter(set, typed, value); }, property.set);
        }
    }
    return false;
}

// What a loader's own properties are set by: one table's routine.
using PropertyApplier = bool (*)(fw::Node* node, PropertyKind kind, const std::string& name,
                                 const PropertyValue& value);

// The routine of one table, kept as a PropertyApplier.
template <const auto& Table>
bool applyPropertyTable(fw::Node* node, PropertyKind kind, const std::string& name, const PropertyValue& value)
{
    return applyNodeProperty(Table, node, kind, name, value);
}

// Whether a choice lies in the enumeration it picks from; one the editor
// wrote outside it is logged, and ignored rather than cast.
bool choiceInRange(const char* name, int value, int first, int last);

class NodeLoader : public fw::Ref {
public:
    NodeLoader() = default;
    ~NodeLoader() override = default;

    // Makes the node of one record and empties the custom properties.
    virtual fw::Node* buildNode(fw::Node* parent, SBReader* reader);
    // Reads the node's property list from the reader and applies it.
    virtual void readProperties(fw::Node* node, fw::Node* parent, SBReader* reader);
    // The custom properties of the node read last.
    virtual fw::ValueMap& getCustomPropertyMap() { return _customProperties; }

protected:
    // The bare node; the base makes a plain fw::Node.
    virtual fw::Node* makeNode(fw::Node* parent, SBReader* reader);

    virtual fw::Vec2 decodePosition(fw::Node* node, fw::Node* parent, SBReader* reader, const std::string& name);
    virtual fw::Vec2 decodePoint(fw::Node* node, fw::Node* parent, SBReader* reader);
    virtual fw::Vec2 decodeLockedPoint(fw::Node* node, fw::Node* parent, SBReader* reader);
    virtual fw::Size decodeSize(fw::Node* node, fw::Node* parent, SBReader* reader);
    virtual FloatPair decodeScale(fw::Node* node, fw::Node* parent, SBReader* reader, const std::string& name);
    virtual float decodeFloat(fw::Node* node, fw::Node* parent, SBReader* reader);
    virtual float decodeDegrees(fw::Node* node, fw::Node* parent, SBReader* reader, const std::string& name);
    virtual float decodeScaledFloat(fw::Node* node, fw::Node* parent, SBReader* reader);
    virtual int decodeInteger(fw::Node* node, fw::Node* parent, SBReader* reader);
    virtual int decodeChoice(fw::Node* node, fw::Node* parent, SBReader* reader);
    virtual FloatPair decodeFloatRange(fw::Node* node, fw::Node* parent, SBReader* reader);
    virtual bool decodeBool(fw::Node* node, fw::Node* parent, SBReader* reader, const std::string& name);
    virtual fw::SpriteFrame* decodeSpriteFrame(fw::Node* node, fw::Node* parent, SBReader* reader,
                                               const std::string& name);
    virtual fw::Animation* decodeAnimation(fw::Node* node, fw::Node* parent, SBReader* reader);
    virtual fw::Texture2D* decodeTexture(fw::Node* node, fw::Node* parent, SBReader* reader);
    virtual unsigned char decodeByte(fw::Node* node, fw::Node* parent, SBReader* reader, const std::string& name);
    virtual fw::Color3B decodeColor(fw::Node* node, fw::Node* parent, SBReader* reader, const std::string& name);
    virtual ColorRange decodeColorRange(fw::Node* node, fw::Node* parent, SBReader* reader);
    virtual BoolPair decodeFlip(fw::Node* node, fw::Node* parent, SBReader* reader);
    virtual fw::BlendFunc decodeBlend(fw::Node* node, fw::Node* parent, SBReader* reader);
    virtual std::string decodeFontFile(fw::Node* node, fw::Node* parent, SBReader* reader);
    virtual std::string decodeString(fw::Node* node, fw::Node* parent, SBReader* reader);
    virtual std::string decodeText(fw::Node* node, fw::Node* parent, SBReader* reader);
    virtual std::string decodeFontName(fw::Node* node, fw::Node* parent, SBReader* reader);
    virtual std::optional<CallbackBlock> decodeCallback(fw::Node* node, fw::Node* parent, SBReader* reader);
    virtual std::optional<ControlCallbackBlock> decodeControlCallback(fw::Node* node, fw::Node* parent,
                                                                      SBReader* reader);
    // The root of the nested document, or null when it cannot be read.
    virtual fw::Node* decodeSubFile(fw::Node* node, fw::Node* parent, SBReader* reader);
    virtual FloatPair decodeFloatPair(fw::Node* node, fw::Node* parent, SBReader* reader);

    virtual void applyPosition(fw::Node* node, fw::Node* parent, const std::string& name, const fw::Vec2& position,
                               SBReader* reader);
    virtual void applyPoint(fw::Node* node, fw::Node* parent, const std::string& name, const fw::Vec2& point,
                            SBReader* reader);
    virtual void applyLockedPoint(fw::Node* node, fw::Node* parent, const std::string& name, const fw::Vec2& point,
                                  SBReader* reader);
    virtual void applySize(fw::Node* node, fw::Node* parent, const std::string& name, const fw::Size& size,
                           SBReader* reader);
    virtual void applyScale(fw::Node* node, fw::Node* parent, const std::string& name, const FloatPair& scale,
                            SBReader* reader);
    virtual void applyFloat(fw::Node* node, fw::Node* parent, const std::string& name, float value, SBReader* reader);
    virtual void applyDegrees(fw::Node* node, fw::Node* parent, const std::string& name, float degrees,
                              SBReader* reader);
    virtual void applyScaledFloat(fw::Node* node, fw::Node* parent, const std::string& name, float value,
                                  SBReader* reader);
    virtual void applyInteger(fw::Node* node, fw::Node* parent, const std::string& name, int value, SBReader* reader);
    virtual void applyChoice(fw::Node* node, fw::Node* parent, const std::string& name, int value, SBReader* reader);
    virtual void applyFloatRange(fw::Node* node, fw::Node* parent, const std::string& name, const FloatPair& range,
                                 SBReader* reader);
    virtual void applyFloatPair(fw::Node* node, fw::Node* parent, const std::string& name, const FloatPair& pair,
                                SBReader* reader);
    virtual void applyBool(fw::Node* node, fw::Node* parent, const std::string& name, bool value, SBReader* reader);
    virtual void applySpriteFrame(fw::Node* node, fw::Node* parent, const std::string& name, fw::SpriteFrame* frame,
                                  SBReader* reader);
    virtual void applyAnimation(fw::Node* node, fw::Node* parent, const std::string& name, fw::Animation* animation,
                                SBReader* reader);
    virtual void applyTexture(fw::Node* node, fw::Node* parent, const std::string& name, fw::Texture2D* texture,
                              SBReader* reader);
    virtual void applyByte(fw::Node* node, fw::Node* parent, const std::string& name, unsigned char value,
                           SBReader* reader);
    virtual void applyColor(fw::Node* node, fw::Node* parent, const std::string& name, const fw::Color3B& color,
                            SBReader* reader);
    virtual void applyColorRange(fw::Node* node, fw::Node* parent, const std::string& name, const ColorRange& range,
                                 SBReader* reader);
    virtual void applyFlip(fw::Node* node, fw::Node* parent, const std::string& name, const BoolPair& flip,
                           SBReader* reader);
    virtual void applyBlend(fw::Node* node, fw::Node* parent, const std::string& name, const fw::BlendFunc& blend,
                            SBReader* reader);
    virtual void applyFontFile(fw::Node* node, fw::Node* parent, const std::string& name, const std::string& path,
                               SBReader* reader);
    virtual void applyString(fw::Node* node, fw::Node* parent, const std::string& name, const std::string& value,
                             SBReader* reader);
    virtual void applyText(fw::Node* node, fw::Node* parent, const std::string& name, const std::string& text,
                           SBReader* reader);
    virtual void applyFontName(fw::Node* node, fw::Node* parent, const std::string& name, const std::string& fontName,
                               SBReader* reader);
    // Called with nothing when no handler was resolved.
    virtual void applyCallback(fw::Node* node, fw::Node* parent, const std::string& name,
                               const std::optional<CallbackBlock>& callback, SBReader* reader);
    // Called only with a resolved handler.
    virtual void applyControlCallback(fw::Node* node, fw::Node* parent, const std::string& name,
                                      const ControlCallbackBlock& callback, SBReader* reader);
    virtual void applySubFile(fw::Node* node, fw::Node* parent, const std::string& name, fw::Node* subFile,
                              SBReader* reader);

    // Sets a property the loader's tables list: a loader reads its own table
    // and then calls the one of the loader it builds on; the base lists what
    // every node has. False leaves the property unknown.
    virtual bool applyListedProperty(fw::Node* node, PropertyKind kind, const std::string& name,
                                     const PropertyValue& value);

    // Logs a property this loader does not know; its value was consumed.
    static void unexpectedProperty(const std::string& name);

private:
    // Decodes one property of `kind` and, when `applies`, applies it to
    // `target`. False for a kind no decoder knows.
    bool readProperty(int kind, const std::string& name, bool applies, fw::Node* target, fw::Node* parent,
                      SBReader* reader);
    // A listed property, or else one logged as unknown.
    template <class Value>
    void applyOrReport(fw::Node* node, PropertyKind kind, const std::string& name, const Value& value)
    {
        if (!applyListedProperty(node, kind, name, &value)) {
            unexpectedProperty(name);
        }
    }
    // A listed property, or else one kept as a custom property.
    template <class Value>
    void applyOrKeep(fw::Node* node, PropertyKind kind, const std::string& name, const Value& value)
    {
        if (!applyListedProperty(node, kind, name, &value)) {
            _customProperties[name] = fw::Value(value);
        }
    }

    fw::ValueMap _customProperties;
};

} // namespace scenebuilder
