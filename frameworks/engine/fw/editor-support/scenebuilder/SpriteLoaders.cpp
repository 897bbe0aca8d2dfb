// The sprite family: sprites, bitmap-font and system-font labels, and
// nine-slice sprites.
#include "2d/Sprite.h"
#include "2d/text/Label.h"
#include "base/fwCreate.h"
#include "base/fwLog.h"
#include "editor-support/scenebuilder/LabelBMFontLoader.h"
#include "editor-support/scenebuilder/LabelTTFLoader.h"
#include "editor-support/scenebuilder/Scale9SpriteLoader.h"
#include "editor-support/scenebuilder/SpriteLoader.h"
#include "ui/Scale9Sprite.h"

namespace scenebuilder {

bool applyTint(fw::Node* node, const std::string& name, const fw::Color3B* color, const unsigned char* opacity,
               const fw::BlendFunc* blend)
{
    if (color != nullptr && name == "color") {
        node->setColor(*color);
        return true;
    }
    if (opacity != nullptr && name == "opacity") {
        node->setOpacity(*opacity);
        return true;
    }
    if (blend != nullptr && name == "blendFunc") {
        if (auto* blended = dynamic_cast<fw::BlendProtocol*>(node)) {
            blended->setBlendFunc(*blend);
            return true;
        }
    }
    return false;
}

namespace {

// A choice the editor wrote outside the enumeration is ignored, not cast.
bool choiceInRange(const std::string& name, int value, int first, int last)
{
    if (value < first || value > last) {
        fw::log("SBReader: value %d of '%s' is out of range", value, name.c_str());
        return false;
    }
    return true;
}

} // namespace

SpriteLoader* SpriteLoader::create()
{
    return fw::createAutoreleased<SpriteLoader>();
}

fw::Node* SpriteLoader::makeNode(fw::Node*, SBReader*)
{
    return fw::Sprite::create();
}

void SpriteLoader::applySpriteFrame(fw::Node* node, fw::Node* parent, const std::string& name, fw::SpriteFrame* frame,
                                    SBReader* reader)
{
    auto* sprite = dynamic_cast<fw::Sprite*>(node);
    if (sprite != nullptr && name == "displayFrame") {
        if (frame != nullptr) {
            sprite->setSpriteFrame(frame);
        }
    } else {
        NodeLoader::applySpriteFrame(node, parent, name, frame, reader);
    }
}

void SpriteLoader::applyFlip(fw::Node* node, fw::Node* parent, const std::string& name, const BoolPair& flip,
                             SBReader* reader)
{
    auto* sprite = dynamic_cast<fw::Sprite*>(node);
    if (sprite != nullptr && name == "flip") {
        sprite->setFlippedX(flip.first);
        sprite->setFlippedY(flip.second);
    } else {
        NodeLoader::applyFlip(node, parent, name, flip, reader);
    }
}

LabelBMFontLoader* LabelBMFontLoader::create()
{
    return fw::createAutoreleased<LabelBMFontLoader>();
}

fw::Node* LabelBMFontLoader::makeNode(fw::Node*, SBReader*)
{
    return fw::Label::create();
}

void LabelBMFontLoader::applyFontFile(fw::Node* node, fw::Node* parent, const std::string& name,
                                      const std::string& path, SBReader* reader)
{
    auto* label = dynamic_cast<fw::Label*>(node);
    if (label != nullptr && name == "fntFile") {
        label->setBMFontFilePath(path, fw::Vec2::ZERO, 0.0f);
    } else {
        NodeLoader::applyFontFile(node, parent, name, path, reader);
    }
}

void LabelBMFontLoader::applyText(fw::Node* node, fw::Node* parent, const std::string& name, const std::string& text,
                                  SBReader* reader)
{
    auto* label = dynamic_cast<fw::Label*>(node);
    if (label != nullptr && name == "string") {
        label->setString(text);
    } else {
        NodeLoader::applyText(node, parent, name, text, reader);
    }
}

LabelTTFLoader* LabelTTFLoader::create()
{
    return fw::createAutoreleased<LabelTTFLoader>();
}

fw::Node* LabelTTFLoader::makeNode(fw::Node*, SBReader*)
{
    return fw::Label::create();
}

void LabelTTFLoader::applyFontName(fw::Node* node, fw::Node* parent, const std::string& name,
                                   const std::string& fontName, SBReader* reader)
{
    auto* label = dynamic_cast<fw::Label*>(node);
    if (label != nullptr && name == "fontName") {
        label->setSystemFontName(fontName);
    } else {
        NodeLoader::applyFontName(node, parent, name, fontName, reader);
    }
}

void LabelTTFLoader::applyScaledFloat(fw::Node* node, fw::Node* parent, const std::string& name, float value,
                                      SBReader* reader)
{
    auto* label = dynamic_cast<fw::Label*>(node);
    if (label != nullptr && name == "fontSize") {
        label->setSystemFontSize(value);
    } else {
        NodeLoader::applyScaledFloat(node, parent, name, value, reader);
    }
}

void LabelTTFLoader::applyText(fw::Node* node, fw::Node* parent, const std::string& name, const std::string& text,
                               SBReader* reader)
{
    auto* label = dynamic_cast<fw::Label*>(node);
    if (label != nullptr && name == "string") {
        label->setString(text);
    } else {
        NodeLoader::applyText(node, parent, name, text, reader);
    }
}

void LabelTTFLoader::applyChoice(fw::Node* node, fw::Node* parent, const std::string& name, int value, SBReader* reader)
{
    auto* label = dynamic_cast<fw::Label*>(node);
    if (label != nullptr && name == "horizontalAlignment") {
        if (choiceInRange(name, value, 0, 2)) {
            label->setAlignment(static_cast<fw::TextHAlignment>(value), label->getVerticalAlignment());
        }
    } else if (label != nullptr && name == "verticalAlignment") {
        if (choiceInRange(name, value, 0, 2)) {
            label->setAlignment(label->getHorizontalAlignment(), static_cast<fw::TextVAlignment>(value));
        }
    } else {
        NodeLoader::applyChoice(node, parent, name, value, reader);
    }
}

void LabelTTFLoader::applySize(fw::Node* node, fw::Node* parent, const std::string& name, const fw::Size& size,
                               SBReader* reader)
{
    auto* label = dynamic_cast<fw::Label*>(node);
    if (label != nullptr && name == "dimensions") {
        label->setDimensions(size.width, size.height);
    } else {
        NodeLoader::applySize(node, parent, name, size, reader);
    }
}

Scale9SpriteLoader* Scale9SpriteLoader::create()
{
    return fw::createAutoreleased<Scale9SpriteLoader>();
}

fw::Node* Scale9SpriteLoader::makeNode(fw::Node*, SBReader*)
{
    fw::ui::Scale9Sprite* sprite = fw::ui::Scale9Sprite::create();
    if (sprite != nullptr) {
        sprite->setAnchorPoint(fw::Vec2::ZERO);
    }
    return sprite;
}

void Scale9SpriteLoader::applySpriteFrame(fw::Node* node, fw::Node* parent, const std::string& name,
                                          fw::SpriteFrame* frame, SBReader* reader)
{
    auto* sprite = dynamic_cast<fw::ui::Scale9Sprite*>(node);
    if (sprite != nullptr && name == "spriteFrame") {
        if (frame != nullptr) {
            sprite->setSpriteFrame(frame);
        }
    } else {
        NodeLoader::applySpriteFrame(node, parent, name, frame, reader);
    }
}

void Scale9SpriteLoader::applySize(fw::Node* node, fw::Node* parent, const std::string& name, const fw::Size& size,
                                   SBReader* reader)
{
    auto* sprite = dynamic_cast<fw::ui::Scale9Sprite*>(node);
    if (sprite != nullptr && name == "contentSize") {
        // The preferred size is what sizes a nine-slice sprite.
    } else if (sprite != nullptr && name == "preferedSize") {
        sprite->setPreferredSize(size);
    } else {
        NodeLoader::applySize(node, parent, name, size, reader);
    }
}

void Scale9SpriteLoader::applyFloat(fw::Node* node, fw::Node* parent, const std::string& name, float value,
                                    SBReader* reader)
{
    auto* sprite = dynamic_cast<fw::ui::Scale9Sprite*>(node);
    if (sprite != nullptr && name == "insetLeft") {
        sprite->setInsetLeft(value);
    } else if (sprite != nullptr && name == "insetTop") {
        sprite->setInsetTop(value);
    } else if (sprite != nullptr && name == "insetRight") {
        sprite->setInsetRight(value);
    } else if (sprite != nullptr && name == "insetBottom") {
        sprite->setInsetBottom(value);
    } else {
        NodeLoader::applyFloat(node, parent, name, value, reader);
    }
}

void Scale9SpriteLoader::applyBlend(fw::Node* node, fw::Node* parent, const std::string& name,
                                    const fw::BlendFunc& blend, SBReader* reader)
{
    if (name == "blendFunc") {
        // A nine-slice sprite keeps the blending of its slices.
        return;
    }
    NodeLoader::applyBlend(node, parent, name, blend, reader);
}

} // namespace scenebuilder
