/*
 * Finds, reads and draws the SDK's pictures. A name is turned into a path first, in the downloaded
 * bundle or the shipped one, and the picture is then read from that one path. visitorImage builds
 * on this lookup and draws a caption over the icon. The set of paths already reported is the one
 * piece of shared state, and a mutex guards it.
 */
#include "Foundation/BQImageCenter.h"

#include <sys/stat.h>

#include <mutex>
#include <set>

#include "Foundation/BQLanguage.h"
#include "Start/BQStartHandle.h"
#include "plat/DeviceDirectories.h"
#include "plat/Log.h"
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

// A screen asks for its pictures each time it is built: each missing one is
// logged once, not once a build.
bool firstReport(const std::string& path)
{
    static std::mutex mutex;
    // Never freed, so a picture asked for while the process exits still finds a live set.
    static std::set<std::string>* const reported = new std::set<std::string>();
    std::lock_guard<std::mutex> lock(mutex);
    return reported->insert(path).second;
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
    // The shipped path stands unless the downloaded bundle holds this very file. The choice rests
    // on the file's existence: a downloaded file that cannot be read as a picture gives nothing,
    // and the shipped copy is not tried after it.
    if (!shouldLoadLocalResource()) {
        const std::string downloaded = bundlePath() + "/Images/" + name;
        if (exists(downloaded)) {
            path = downloaded;
        }
    }
    std::string why;
    std::optional<plat::ui::Image> image = plat::ui::Image::read(path, &why);
    // Asking firstReport also records the path, so it is asked after a failed read and not before.
    if (!image && firstReport(path)) {
        plat::log("BQImageCenter: the SDK's picture %s cannot be shown: %s", name.c_str(), why.c_str());
    }
    return image;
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
    // Half the space left over goes on each side: a caption 60 wide on an icon 100 wide starts at
    // 20.
    canvas.drawText(caption, plat::Point{(size.width - text.width) / 2, (size.height - text.height) / 2}, font,
                    plat::ui::Color::white(0.9, 0.9));
    return canvas.makeImage();
}

} // namespace cv
