// The fixture of the SDK's view tests: a fresh sandbox, a 375 x 667 point
// phone screen, a driver with its key window, and pictures of known pixel
// sizes in the shipped resource bundle.
#pragma once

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

} // namespace cvtest
