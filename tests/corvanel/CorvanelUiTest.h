// The fixture of the SDK's view tests: a fresh sandbox, a 375 x 667 point
// phone screen, a driver with its key window, and pictures of known pixel
// sizes in the shipped resource bundle.
#pragma once

#include <cmath>
#include <string>

#include "CorvanelTest.h"
#include "plat/ui/Image.h"
#include "plat/ui/UiDriver.h"

namespace cvtest {

class CorvanelUiTest : public CorvanelTest {
protected:
    // An opaque picture of the pixel size in the shipped bundle's Images.
    void writeBundleImage(const std::string& name, int pixelWidth, int pixelHeight)
    {
        plat::ui::Image image(pixelWidth, pixelHeight);
        for (size_t i = 3; i < image.pixels().size(); i += 4) {
            image.mutablePixels()[i] = 255;
        }
        const std::string path = shippedBundle() + "/Images/" + name;
        fwtest::SandboxRoot::write(path, "");
        ASSERT_TRUE(image.writePNG(path));
    }

    // Where the view is on screen once the window is laid out.
    plat::Rect frameOf(plat::ui::View& view)
    {
        driver.layout();
        return view.frameInWindow();
    }

    // A screen of another size: the window and its root view follow it.
    void useScreen(plat::Size bounds)
    {
        plat::ScreenSettings::setBounds(bounds);
        driver.window().followScreen();
    }

    // Made before the driver, so that its window is as large as the screen.
    struct PhoneScreen {
        PhoneScreen()
        {
            plat::ScreenSettings::reset();
            plat::ScreenSettings::setIdiom(plat::DeviceIdiom::Phone);
        }
    } screen;
    plat::ui::UiDriver driver;
};

inline ::testing::AssertionResult sameRect(const plat::Rect& actual, const plat::Rect& expected)
{
    const double tolerance = 1e-6;
    if (std::abs(actual.origin.x - expected.origin.x) < tolerance &&
        std::abs(actual.origin.y - expected.origin.y) < tolerance &&
        std::abs(actual.size.width - expected.size.width) < tolerance &&
        std::abs(actual.size.height - expected.size.height) < tolerance) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "{" << actual.origin.x << ", " << actual.origin.y << ", "
                                         << actual.size.width << ", " << actual.size.height << "} is not {"
                                         << expected.origin.x << ", " << expected.origin.y << ", "
                                         << expected.size.width << ", " << expected.size.height << "}";
}

} // namespace cvtest
