#include "ui/widgets/LabelFont.h"

#include "2d/text/Label.h"
#include "platform/FileUtils.h"

namespace fw::ui {

LabelFontType applyLabelFontName(Label* label, const std::string& name, float size, LabelFontType previous)
{
    if (FileUtils::getInstance()->isFileExist(name)) {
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

void applyLabelFontSize(Label* label, float size, LabelFontType type)
{
    if (type == LabelFontType::TTF) {
        TTFConfig config = label->getTTFConfig();
        config.fontSize = size;
        label->setTTFConfig(config);
    } else {
        label->setSystemFontSize(size);
    }
}

Size naturalLabelSize(Label* label, bool ignoreSize, const Size& widgetSize)
{
    Size size = label->getContentSize();
    if (!ignoreSize) {
        label->setDimensions(0.0f, 0.0f);
        size = label->getContentSize();
        label->setDimensions(widgetSize.width, widgetSize.height);
    }
    return size;
}

} // namespace fw::ui
