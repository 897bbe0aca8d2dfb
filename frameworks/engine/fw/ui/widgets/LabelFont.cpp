/*
 * Switches a label between TrueType, bitmap and system fonts and returns the kind chosen, which
 * the caller keeps and passes back as previous or type. Nothing is stored here, so a stale kind
 * would make applyLabelFontSize and labelFontName address the wrong font settings.
 */
#include "ui/widgets/LabelFont.h"

#include <cctype>

#include "2d/text/Label.h"
#include "platform/FileUtils.h"

namespace fw::ui {

namespace {

// Looks for the extension anywhere in the name, so both "Title.FNT" and "title.fnt.bak" match.
bool namesBitmapFont(const std::string& name)
{
    std::string lower = name;
    for (char& c : lower) {
        // The cast to unsigned char is needed because std::tolower is undefined for negative
        // values, which a plain char can hold in non-ASCII names.
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return lower.find(".fnt") != std::string::npos;
}

} // namespace

LabelFontType applyLabelFontName(Label* label, const std::string& name, float size, LabelFontType previous)
{
    if (FileUtils::getInstance()->isFileExist(name)) {
        // Starts from the label's current configuration so that its settings other than path and
        // size survive.
        TTFConfig config = label->getTTFConfig();
        config.fontFilePath = name;
        config.fontSize = size;
        label->setTTFConfig(config);
        return LabelFontType::TTF;
    }
    label->setSystemFontName(name);
    if (previous == LabelFontType::TTF) {
        label->requestSystemFontRefresh();
    }
    return LabelFontType::SYSTEM;
}

LabelFontType applyTitleFontName(Label* label, const std::string& name, float size, LabelFontType previous)
{
    if (namesBitmapFont(name) && FileUtils::getInstance()->isFileExist(name)) {
        label->setBMFontFilePath(name, Vec2::ZERO, 0.0f);
        return LabelFontType::BMFONT;
    }
    // A ".fnt" name without an existing file also lands here, fails the file test again and
    // becomes a system font name.
    const LabelFontType type = applyLabelFontName(label, name, size, previous);
    if (type == LabelFontType::SYSTEM) {
        label->setSystemFontSize(size);
    }
    return type;
}

void applyLabelFontSize(Label* label, float size, LabelFontType type)
{
    switch (type) {
    case LabelFontType::TTF: {
        TTFConfig config = label->getTTFConfig();
        config.fontSize = size;
        label->setTTFConfig(config);
        break;
    }
    case LabelFontType::BMFONT:
        break;
    default:
        label->setSystemFontSize(size);
        break;
    }
}

std::string labelFontName(const Label* label, LabelFontType type)
{
    switch (type) {
    case LabelFontType::TTF:
        return label->getTTFConfig().fontFilePath;
    case LabelFontType::BMFONT:
        return label->getBMFontFilePath();
    default:
        return label->getSystemFontName();
    }
}

Size naturalLabelSize(Label* label, bool ignoreSize, const Size& widgetSize)
{
    Size size = label->getContentSize();
    if (!ignoreSize) {
        // Zero dimensions lift the wrapping for the measurement; the widget's size has to be put
        // back before returning, or the label would stay unwrapped.
        label->setDimensions(0.0f, 0.0f);
        size = label->getContentSize();
        label->setDimensions(widgetSize.width, widgetSize.height);
    }
    return size;
}

} // namespace fw::ui
