// The sprite family: sprites, bitmap-font and system-font labels, and
// nine-slice sprites.
#include "2d/Sprite.h"
#include "2d/text/Label.h"
#include "base/fwCreate.h"
#include "editor-support/scenebuilder/LabelBMFontLoader.h"
#include "editor-support/scenebuilder/LabelTTFLoader.h"
#include "editor-support/scenebuilder/Scale9SpriteLoader.h"
#include "editor-support/scenebuilder/SpriteLoader.h"
#include "ui/Scale9Sprite.h"

namespace scenebuilder {

namespace {

// Each row pairs a value kind and a property name with a setter taking that kind's value type, so
// a row whose kind and lambda parameter disagree does not fit the table.
const NodeProperty<fw::Node> kTintProperties[] = {
    {PropertyKind::Color, "color", [](fw::Node* node, const fw::Color3B& color) { node->setColor(color); }},
    {PropertyKind::Byte, "opacity", [](fw::Node* node, unsigned char opacity) { node->setOpacity(opacity); }},
};

// Blending has its own table because its setter belongs to BlendProtocol and not to Node; a table
// has one node type for its rows.
const NodeProperty<fw::BlendProtocol> kBlendProperties[] = {
    {PropertyKind::Blend, "blendFunc",
     [](fw::BlendProtocol* node, const fw::BlendFunc& blend) { node->setBlendFunc(blend); }},
};

const NodeProperty<fw::Sprite> kSpriteProperties[] = {
    {PropertyKind::SpriteFrame, "displayFrame",
     [](fw::Sprite* sprite, fw::SpriteFrame* frame) {
         // A null frame leaves the sprite showing what it already has. The nine-slice table below
         // keeps to the same rule.
         if (frame != nullptr) {
             sprite->setSpriteFrame(frame);
         }
     }},
    {PropertyKind::Flip, "flip",
     [](fw::Sprite* sprite, const BoolPair& flip) {
         // The pair holds the horizontal flip first and the vertical one second.
         sprite->setFlippedX(flip.first);
         sprite->setFlippedY(flip.second);
     }},
};

// The path setter also takes an offset and a size; both are passed as zero, so the document sets
// the font file alone.
const NodeProperty<fw::Label> kBMFontLabelProperties[] = {
    {PropertyKind::FontFile, "fntFile",
     [](fw::Label* label, const std::string& path) { label->setBMFontFilePath(path, fw::Vec2::ZERO, 0.0f); }},
    {PropertyKind::Text, "string", [](fw::Label* label, const std::string& text) { label->setString(text); }},
};

const NodeProperty<fw::Label> kSystemFontLabelProperties[] = {
    {PropertyKind::FontName, "fontName",
     [](fw::Label* label, const std::string& fontName) { label->setSystemFontName(fontName); }},
    {PropertyKind::ScaledFloat, "fontSize", [](fw::Label* label, float size) { label->setSystemFontSize(size); }},
    {PropertyKind::Text, "string", [](fw::Label* label, const std::string& text) { label->setString(text); }},
    {PropertyKind::Choice, "horizontalAlignment",
     [](fw::Label* label, int value) {
         // A value outside 0 to 2 leaves the alignment as it was, so no number without an
         // enumerator reaches the cast. The label sets both axes in one call, so this row passes
         // the present vertical alignment back; that way the two alignment rows can come in either
         // order without undoing each other.
         if (choiceInRange("horizontalAlignment", value, 0, 2)) {
             label->setAlignment(static_cast<fw::TextHAlignment>(value), label->getVerticalAlignment());
         }
     }},
    {PropertyKind::Choice, "verticalAlignment",
     [](fw::Label* label, int value) {
         // The mirror of the row above: the present horizontal alignment is kept.
         if (choiceInRange("verticalAlignment", value, 0, 2)) {
             label->setAlignment(label->getHorizontalAlignment(), static_cast<fw::TextVAlignment>(value));
         }
     }},
    {PropertyKind::Size, "dimensions",
     [](fw::Label* label, const fw::Size& size) { label->setDimensions(size.width, size.height); }},
};

// The names are matched against those in the document, so a spelling such as "preferedSize" has to
// stay as it is. The four insets are set one by one, each leaving the other three alone.
const NodeProperty<fw::ui::Scale9Sprite> kScale9SpriteProperties[] = {
    {PropertyKind::SpriteFrame, "spriteFrame",
     [](fw::ui::Scale9Sprite* sprite, fw::SpriteFrame* frame) {
         if (frame != nullptr) {
             sprite->setSpriteFrame(frame);
         }
     }},
    // The preferred size is what sizes a nine-slice sprite.
    {PropertyKind::Size, "contentSize", [](fw::ui::Scale9Sprite*, const fw::Size&) {}},
    {PropertyKind::Size, "preferedSize",
     [](fw::ui::Scale9Sprite* sprite, const fw::Size& size) { sprite->setPreferredSize(size); }},
    {PropertyKind::Float, "insetLeft", [](fw::ui::Scale9Sprite* sprite, float inset) { sprite->setInsetLeft(inset); }},
    {PropertyKind::Float, "insetTop", [](fw::ui::Scale9Sprite* sprite, float inset) { sprite->setInsetTop(inset); }},
    {PropertyKind::Float, "insetRight",
     [](fw::ui::Scale9Sprite* sprite, float inset) { sprite->setInsetRight(inset); }},
    {PropertyKind::Float, "insetBottom",
     [](fw::ui::Scale9Sprite* sprite, float inset) { sprite->setInsetBottom(inset); }},
};

// A nine-slice sprite keeps the blending of its slices, whatever the node.
const NodeProperty<fw::Node> kScale9IgnoredProperties[] = {
    {PropertyKind::Blend, "blendFunc", [](fw::Node*, const fw::BlendFunc&) {}},
};

// A nine-slice sprite's own properties and the blending it ignores.
bool applyScale9SpriteProperty(fw::Node* node, PropertyKind kind, const std::string& name, const PropertyValue& value)
{
    // Two tables are needed because their rows take different node types. The second is tried only
    // when the first gives false.
    return applyNodeProperty(kScale9SpriteProperties, node, kind, name, value) ||
           applyNodeProperty(kScale9IgnoredProperties, node, kind, name, value);
}

} // namespace

// Binds each loader class to its table. The first three use the one-table template; the nine-slice
// loader needs the function above, since it has two tables.
const PropertyApplier SpriteLoader::ownProperties = applyPropertyTable<kSpriteProperties>;
const PropertyApplier LabelBMFontLoader::ownProperties = applyPropertyTable<kBMFontLabelProperties>;
const PropertyApplier LabelTTFLoader::ownProperties = applyPropertyTable<kSystemFontLabelProperties>;
const PropertyApplier Scale9SpriteLoader::ownProperties = applyScale9SpriteProperty;

// The tint table is tried first and the blend table only for what it did not take; false from both
// lets TintLoader pass the property on to its base loader.
bool applyTintProperty(fw::Node* node, PropertyKind kind, const std::string& name, const PropertyValue& value)
{
    return applyNodeProperty(kTintProperties, node, kind, name, value) ||
           applyNodeProperty(kBlendProperties, node, kind, name, value);
}

Scale9SpriteLoader* Scale9SpriteLoader::create()
{
    return fw::createAutoreleased<Scale9SpriteLoader>();
}

// Neither the parent nor the reader is needed to make the node. The anchor is set before any
// property is applied, and a failed creation is handed on as null.
fw::Node* Scale9SpriteLoader::makeNode(fw::Node*, SBReader*)
{
    fw::ui::Scale9Sprite* sprite = fw::ui::Scale9Sprite::create();
    if (sprite != nullptr) {
        sprite->setAnchorPoint(fw::Vec2::ZERO);
    }
    return sprite;
}

} // namespace scenebuilder
