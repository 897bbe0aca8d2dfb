#include "Foundation/BQImageCenter.h"

#include <sys/stat.h>

#include "Foundation/BQLanguage.h"
#include "Start/BQStartHandle.h"
#include "plat/DeviceDirectories.h"
#include "plat/ScreenSettings.h"
#include "plat/ui/Canvas.h"
#include "plat/ui/TextMetrics.h"

namespace cv {

namespace {
bool exists(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}
} // namespace

std::string BQImageCenter::bundlePath()
{
    return BQStartHandle::downloadedBundlePath();
}

bool BQImageCenter::containsNewResource()
{
    return exists(bundlePath());
}

bool BQImageCenter::shouldLoadLocalResource()
{
    return !containsNewResource();
}

std::string BQImageCenter::localImagePath(const std::string& name)
{
    return plat::DeviceDirectories::getResourceRoot() + "/CorvanelResources.bundle/Images/" + name;
}

std::optional<plat::ui::Image> BQImageCenter::imagesNamedFromCustomBundle(const std::string& name)
{
    std::string path = localImagePath(name);
    if (!shouldLoadLocalResource()) {
        const std::string downloaded = bundlePath() + "/Images/" + name;
        if (exists(downloaded)) {
            path = downloaded;
        }
    }
    return plat::ui::Image::read(path);
}

std::optional<plat::ui::Image> BQImageCenter::visitorImage()
{
    auto icon = imagesNamedFromCustomBundle("icon-8.png");
    if (!icon) {
        return std::nullopt;
    }
    const std::string caption = BQLanguage::languageStringWithKey("visitorIcon");
    const plat::Size size = icon->size();
    plat::ui::Canvas canvas(size, plat::ScreenSettings::getEffectiveScale());
    canvas.drawImage(*icon, plat::Rect{{0, 0}, size});
    // The caption's font is not scaled with the layout.
    const plat::ui::Font font = plat::ui::Font::system(20);
    const plat::Size text = plat::ui::TextMetrics::current().measure(caption, font);
    canvas.drawText(caption, plat::Point{(size.width - text.width) / 2, (size.height - text.height) / 2}, font,
                    plat::ui::Color::white(0.9, 0.9));
    return canvas.makeImage();
}

} // namespace cv
