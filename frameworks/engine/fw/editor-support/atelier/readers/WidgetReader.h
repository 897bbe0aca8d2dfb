// The reader of the properties every widget has, in each form the editor
// writes: JSON and editor binary JSON UI files, the editor's XML and binary
// layouts. Every widget reader derives from it for the common properties.
//
// The editor-binary-JSON path keeps scratch values between calls: a begin
// step refreshes only the colour, opacity, position and anchor point, so a
// widget whose options lack the size or percent keys gets the values the
// same reader collected last (the editor writes them for every widget).
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <variant>

#include "base/Ref.h"
#include "editor-support/atelier/loader/LayoutTables_generated.h"
#include "editor-support/atelier/readers/NodeReaderProtocol.h"
#include "editor-support/atelier/readers/ReaderSupport.h"
#include "editor-support/atelier/readers/WidgetReaderProtocol.h"
#include "math/Geometry.h"
#include "math/Vec2.h"

namespace atelier {

class WidgetReader : public fw::Ref,
                     public WidgetReaderProtocol,
                     public NodeReaderProtocol,
                     public ReaderSingleton<WidgetReader> {
    friend class ReaderSingleton<WidgetReader>;

public:
    void readPropertiesFromJson(fw::ui::Widget* widget, const rapidjson::Value& options) override;
    // Opacity, colour, anchor point and flips; subclass readers call it last.
    virtual void readColorPropertiesFromJson(fw::ui::Widget* widget, const rapidjson::Value& options);
    void readPropertiesFromAtelierBinary(fw::ui::Widget* widget, AtelierLoader* loader,
                                         stExpAtelierNode* node) override;
    flatbuffers::Offset<flatbuffers::Table> buildOptionsFromXml(const tinyxml2::XMLElement* objectData,
                                                                flatbuffers::FlatBufferBuilder* builder) override;
    // Every value is applied, defaults included; a node that is not a widget
    // is left alone.
    void applyBinaryOptions(fw::Node* node, const flatbuffers::Table* options) override;
    fw::Node* createNodeFromBinaryOptions(const flatbuffers::Table* options) override;
    bool verifyBinaryOptions(flatbuffers::Verifier& verifier, const flatbuffers::Table* options) const override;

    // The halves of the editor-binary-JSON read that subclasses put their
    // own key loops between.
    void beginBinaryProperties(fw::ui::Widget* widget);
    void endBinaryProperties(fw::ui::Widget* widget);
    // A subclass reader's opening of the JSON UI file's read: the widget as
    // W with the common options applied, or null (read nothing) when it is
    // not one.
    template <class W>
    W* readJsonPropertiesAs(fw::ui::Widget* widget, const rapidjson::Value& options)
    {
        auto* typed = dynamic_cast<W*>(widget);
        if (typed) {
            WidgetReader::readPropertiesFromJson(widget, options);
        }
        return typed;
    }
    // The widget as the type a subclass reader fills; null (nothing to read)
    // when it is not one or the loader or node is missing.
    template <class W>
    static W* binaryTarget(fw::ui::Widget* widget, AtelierLoader* loader, stExpAtelierNode* node)
    {
        return loader && node ? dynamic_cast<W*>(widget) : nullptr;
    }
    // A subclass reader's opening of the editor-binary-JSON read: the widget
    // as W (null: read nothing), its common keys applied in a pass of their
    // own first when `commonPass`, then the begin step.
    template <class W>
    W* beginBinaryPropertiesAs(fw::ui::Widget* widget, AtelierLoader* loader, stExpAtelierNode* node, bool commonPass)
    {
        W* typed = binaryTarget<W>(widget, loader, node);
        if (typed) {
            if (commonPass) {
                WidgetReader::readPropertiesFromAtelierBinary(widget, loader, node);
            }
            beginBinaryProperties(widget);
        }
        return typed;
    }
    // The common keys of one editor-binary-JSON member; false for a key that
    // is not a common one.
    bool readBinaryProperty(fw::ui::Widget* widget, AtelierLoader* loader, stExpAtelierNode* member);
    // The colour keys the subclasses add to the editor-binary-JSON pass:
    // opacity, colour and anchor are collected for the end step, flips are
    // set at once; false for any other key.
    bool readBinaryColorProperty(fw::ui::Widget* widget, const char* key, const char* value);
    // Each member of an editor-binary-JSON node in turn: the common and
    // colour keys are read here, every other member goes to `read` with its
    // key and value text. Call it between the begin and end steps.
    void
    readBinaryMembers(fw::ui::Widget* widget, AtelierLoader* loader, stExpAtelierNode* node,
                      const std::function<void(stExpAtelierNode* member, const char* key, const char* value)>& read);
    // One key of an editor-binary-JSON member and where its value goes: a
    // field, the text read as the field's type (an integer, its low byte, a
    // flag or a number, through the text readers below, or the text as
    // written), or a setter of the widget, called at once.
    struct BinaryKey {
        using Target = std::variant<int*, uint8_t*, bool*, float*, std::string*, void (fw::ui::Widget::*)(bool),
                                    void (fw::ui::Widget::*)(int), void (fw::ui::Widget::*)(float)>;
        const char* name;
        Target target;
    };
    // Applies the value to the key so named; false (nothing done) when no
    // key has that name. The widget may be null when no key is a setter.
    bool readBinaryKey(fw::ui::Widget* widget, const char* key, const char* value,
                       std::initializer_list<BinaryKey> keys) const;
    void applyJsonAnchorPoint(fw::ui::Widget* widget, const rapidjson::Value& options);
    // One of the four cap-inset keys of an editor-binary-JSON member, stored
    // in `insets`; false (nothing stored) for any other key.
    bool readBinaryCapInset(const char* key, const char* value, fw::Rect* insets) const;
    // The cap insets of a JSON UI file's options; an absent width or height
    // reads as `absentSize`.
    static fw::Rect capInsetsFromJson(const rapidjson::Value& options, float absentSize);

    // An image path of the UI file: type 0 a file beside it, type 1 a sprite
    // frame's name, any other type (or no text) the empty text.
    std::string resourcePathFromJson(const rapidjson::Value& options, const char* key, int resourceType) const;
    // As above from a node's value text; two characters or fewer give "".
    std::string resourcePathFromAtelierBinary(AtelierLoader* loader, stExpAtelierNode* node, int resourceType) const;

    std::function<int(const char*)> textToInt;
    std::function<bool(const char*)> textToBool;
    std::function<float(const char*)> textToFloat;

protected:
    WidgetReader();

    fw::Vec2 _sizePercent;
    fw::Vec2 _positionPercent;
    float _width = 0.0f;
    float _height = 0.0f;
    uint8_t _colorR = 0;
    uint8_t _colorG = 0;
    uint8_t _colorB = 0;
    int _opacity = 255;
    fw::Vec2 _position;
    bool _isAdaptScreen = false;
    fw::Vec2 _anchorPoint;

private:
    // A layoutParameter member's fields, read into the parameter of the kind
    // its type names (1 linear, 2 relative; any other type sets none).
    void readBinaryLayoutParameter(fw::ui::Widget* widget, AtelierLoader* loader, stExpAtelierNode* member) const;
};

} // namespace atelier
