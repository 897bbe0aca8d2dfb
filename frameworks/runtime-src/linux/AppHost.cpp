#include "AppHost.h"

#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "app/FWEAGLView-ios.h"
#include "audio/AudioSessionStandIn.h"
#include "base/fwLog.h"
#include "plat/AtomicFile.h"
#include "plat/DeviceDirectories.h"
#include "plat/PaymentQueue.h"
#include "plat/PropertyList.h"
#include "plat/ScreenSettings.h"
#include "plat/SystemApplication.h"
#include "platform/linux-host/FrameDriver.h"

namespace {

std::unique_ptr<AppController> s_controller;
// Only the address serves, as the key that adds and later removes the same observer; the value
// plays no part.
const int s_observerKey = 0;

// What the system tells others when the application's activity changes: the
// display link stops drawing while inactive, and the audio session hears of
// it.
void onNotification(plat::ApplicationNotification notification)
{
    using fw::experimental::AudioSessionStandIn;
    switch (notification) {
    case plat::ApplicationNotification::WillResignActive:
        fw::host::FrameDriver::notifyActiveChanged(false);
        AudioSessionStandIn::getInstance()->applicationWillResignActive();
        break;
    case plat::ApplicationNotification::DidBecomeActive:
        fw::host::FrameDriver::notifyActiveChanged(true);
        AudioSessionStandIn::getInstance()->applicationDidBecomeActive();
        break;
    default:
        break;
    }
}

} // namespace

AppController* AppHost::start(const Options& options)
{
    stop();
    // Starts from the present options and changes two fields, so other host settings made earlier
    // are kept.
    fw::FWEAGLView::HostOptions host = fw::FWEAGLView::getHostOptions();
    host.windowed = options.windowed;
    host.screenSize = options.screenSize;
    fw::FWEAGLView::setHostOptions(host);
    plat::ScreenSettings::setBounds(plat::Size{options.screenSize.width, options.screenSize.height});

    loadStoreProducts();
    s_controller = std::make_unique<AppController>();
    plat::SystemApplication::setDelegate(s_controller.get());
    // Registered before the launch and the first activation, so the frame driver and the audio
    // session hear that activation too.
    plat::SystemApplication::addObserver(&s_observerKey, onNotification);
    plat::SystemApplication::launch(options.launchOptions);
    plat::SystemApplication::becomeActive();
    return s_controller.get();
}

void AppHost::stop()
{
    // With no controller there is nothing to untie, which lets start() call this on its first run.
    if (!s_controller) {
        return;
    }
    plat::SystemApplication::removeObserver(&s_observerKey);
    // A delegate that someone else has put in place since the start is left alone.
    if (plat::SystemApplication::delegate() == s_controller.get()) {
        plat::SystemApplication::setDelegate(nullptr);
    }
    s_controller.reset();
}

AppController* AppHost::controller()
{
    return s_controller.get();
}

void AppHost::loadStoreProducts()
{
    const std::string file = plat::DeviceDirectories::getResourceRoot() + "/" + kStoreProductsFile;
    std::error_code error;
    // The link itself is examined, not its target, so a dangling link counts as present and is
    // reported by the read below instead of passing for a missing file.
    if (!std::filesystem::exists(std::filesystem::symlink_status(file, error))) {
        return;
    }
    // Only a regular file of a settings file's size is read; anything else
    // in its place is named, never waited on.
    std::string text;
    std::string why;
    if (!plat::readWholeFile(file, &text, &why, plat::kMaxSettingsFileBytes)) {
        fw::log("farrowind: the store's products file is not read: %s: the store sells nothing", why.c_str());
        plat::StoreSimulator::setProducts({});
        return;
    }
    plat::Value list;
    plat::PropertyListReading how;
    how.source = file;
    // A well-formed list of another type, such as a single dictionary, is refused here as well;
    // the message adds its colon only when there is a reason to print.
    if (!plat::readPropertyList(text, &list, &why, how) || !list.isArray()) {
        fw::log("farrowind: the store's products file %s is not a property-list array%s%s: the store sells nothing",
                file.c_str(), why.empty() ? "" : ": ", why.c_str());
        plat::StoreSimulator::setProducts({});
        return;
    }
    std::vector<plat::StoreProduct> products;
    for (const plat::Value& item : list.arrayItems()) {
        // An item that is not a dictionary leaves all three pointers null, so the one check below
        // covers it too.
        const std::string* id = item.isDict() ? item.findString("productIdentifier") : nullptr;
        const std::string* price = item.isDict() ? item.findString("price") : nullptr;
        const std::string* locale = item.isDict() ? item.findString("priceLocaleIdentifier") : nullptr;
        // One bad item refuses the whole file: if the second of three lacks its price, the first,
        // already collected, is dropped as well. The identifier must also be non-empty, while the
        // other two need only be present as texts.
        if (!id || id->empty() || !price || !locale) {
            fw::log("farrowind: the store's products file %s has an item without the texts productIdentifier, "
                    "price and priceLocaleIdentifier: the store sells nothing",
                    file.c_str());
            plat::StoreSimulator::setProducts({});
            return;
        }
        products.push_back(plat::StoreProduct{*id, *price, *locale});
    }
    plat::StoreSimulator::setProducts(std::move(products));
}
