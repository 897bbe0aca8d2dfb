// The SDK's screens as they ship: the bundle's own pictures and texts in
// place of the member-centre fixture's, measured and drawn with the Pango
// metrics, on a screen of the test's choosing.
#pragma once

#include <filesystem>
#include <string>

#include "MemberCenterFixture.h"
#include "plat/ScreenSettings.h"
#include "plat/ui/PangoTextMetrics.h"
#include "plat/ui/TextMetrics.h"

namespace cvtest {

class ShippedScreensTest : public MemberCenterTest {
protected:
    void SetUp() override
    {
        MemberCenterTest::SetUp();
        namespace fs = std::filesystem;
        for (const auto& entry : fs::directory_iterator(CV_SHIPPED_BUNDLE "/Images")) {
            fs::copy_file(entry.path(), shippedBundle() + "/Images/" + entry.path().filename().string(),
                          fs::copy_options::overwrite_existing);
        }
        for (const std::string& bundle : {shippedBundle(), downloadedBundle()}) {
            fs::copy_file(CV_SHIPPED_BUNDLE "/LanguageKit.strings", bundle + "/LanguageKit.strings",
                          fs::copy_options::overwrite_existing);
        }
        plat::ui::TextMetrics::install(&plat::ui::PangoTextMetrics::shared());
    }

    void TearDown() override
    {
        plat::ui::TextMetrics::install(nullptr);
        MemberCenterTest::TearDown();
    }

    void useScreen(plat::Size bounds, plat::DeviceIdiom idiom)
    {
        plat::ScreenSettings::setBounds(bounds);
        plat::ScreenSettings::setIdiom(idiom);
        driver->window().followScreen();
    }
};

} // namespace cvtest
