/*
 * Answers the engine's device questions on iOS: screen density, accelerometer switches, idle
 * timer, vibration, and the drawing of a text into a bitmap. Most calls are thin forwards to the
 * platform; only the density is remembered between calls. The text path does the real work: it
 * checks its input, lays the text out under the rasterizer's lock, settles the bitmap's size and
 * the text's offset, then paints an optional stroke and the fill into one zeroed buffer that the
 * returned Data receives.
 */
#include "platform/Device.h"

#include <cmath>
#include <cstdlib>
#include <mutex>
#include <string>
#include <utility>

#include "base/fwLog.h"
#include "base/fwUTF8.h"
#include "plat/ScreenSettings.h"
#include "platform/FontDefinition.h"
#include "platform/ios/FWAccelerometerDispatcher.h"
#include "platform/ios/TextRasterizer.h"
#include "platform/linux-host/SystemSounds.h"

namespace fw {

namespace {
// Holds -1 until getDPI has worked the density out; after that the stored number is returned as it
// is.
int s_dpi = -1;

// Bitmaps past this side are refused: a label that large is a mistake, and
// the allocation alone could take the process down.
constexpr int kMaxBitmapSide = 8192;

// The box side as an unsigned pixel count; sides that are not a positive
// number count as unconstrained (0), huge ones are held where the bitmap
// check refuses them.
unsigned boxSide(float value)
{
    // Written as a negated comparison so that NaN also lands here. A side of 0.5 gives 0, and
    // 100.7 is cut to 100 below.
    if (!(value >= 1.0f)) {
        return 0;
    }
    // Converting a float beyond the range of unsigned is undefined, so the cap comes before the
    // cast. The capped value is still far above kMaxBitmapSide and is refused there.
    return value >= 1e9f ? 1000000000u : static_cast<unsigned>(value);
}
} // namespace

const char* fwVersion()
{
    return "fw-3.14.1";
}

// Multiplies a base density for the device idiom by the screen scale, with 160 for an idiom not
// listed. A phone at scale 2 gives 163 x 2 = 326, a pad at scale 2 gives 264. The first answer is
// kept, so a scale that changes later is not noticed.
int Device::getDPI()
{
    if (s_dpi == -1) {
        const float scale = plat::ScreenSettings::reportsScale() ? plat::ScreenSettings::getScale() : 1.0f;
        float dpi = 160.0f;
        switch (plat::ScreenSettings::getIdiom()) {
        case plat::DeviceIdiom::Pad:
            dpi = 132.0f;
            break;
        case plat::DeviceIdiom::Phone:
        case plat::DeviceIdiom::Unspecified:
            dpi = 163.0f;
            break;
        default:
            break;
        }
        s_dpi = static_cast<int>(scale * dpi);
    }
    return s_dpi;
}

void Device::setAccelerometerEnabled(bool isEnabled)
{
    // Asking for the shared dispatcher creates it on first use. When it cannot be made the request
    // is dropped silently.
    if (FWAccelerometerDispatcher* dispatcher = FWAccelerometerDispatcher::sharedAccelerometerDispatcher()) {
        dispatcher->setAccelerometerEnabled(isEnabled);
    }
}

void Device::setAccelerometerInterval(float interval)
{
    if (FWAccelerometerDispatcher* dispatcher = FWAccelerometerDispatcher::sharedAccelerometerDispatcher()) {
        dispatcher->setAccelerometerInterval(interval);
    }
}

void Device::setAccelerometerEventDispatch(std::function<void(Event*)> dispatch)
{
    // Static on purpose of the call: the dispatch is stored without creating the dispatcher, so it
    // can be installed before the accelerometer is first enabled.
    FWAccelerometerDispatcher::setEventDispatch(std::move(dispatch));
}

void Device::setKeepScreenOn(bool keepScreenOn)
{
    plat::ScreenSettings::setIdleTimerDisabled(keepScreenOn);
}

// The duration has no effect. The model string picks between two system sounds, and only an exact
// "iPhone" takes the first branch.
void Device::vibrate(float /*duration*/)
{
    if (host::SystemSounds::getModel() == "iPhone") {
        host::SystemSounds::playSystemSound(1352);
    } else {
        host::SystemSounds::playAlertSound(4095);
    }
}

// Returns an empty Data on every failure, and then leaves width, height and hasPremultipliedAlpha
// as the caller had them. They are written only once the bitmap has been painted.
Data Device::getTextureDataForText(const char* text, const FontDefinition& textDefinition, unsigned align, int& width,
                                   int& height, bool& hasPremultipliedAlpha)
{
    Data ret;
    if (!text) {
        return ret;
    }
    const unsigned boxWidth = boxSide(textDefinition._dimensions.width);
    const unsigned boxHeight = boxSide(textDefinition._dimensions.height);

    TextRasterizer* rasterizer = TextRasterizer::getInstance();
    if (!rasterizer || textDefinition._fontSize < 1) {
        return ret;
    }
    // Held until the function returns, so the font lookup, the layouts and both paint passes run
    // as one unit on the shared rasterizer.
    std::lock_guard<std::mutex> lock(rasterizer->mutex());
    TextRasterizer::Face* font = rasterizer->findFont(textDefinition._fontName);
    if (!font) {
        return ret;
    }
    std::u32string characters;
    if (!StringUtils::UTF8ToUTF32(text, characters)) {
        return ret;
    }

    // The low four bits choose the horizontal place and the next four the vertical one, with 2 for
    // right or bottom and 3 for centre. 0x32 gives right-aligned lines centred vertically; other
    // values fall back to left and top.
    const unsigned horizontal = align & 0x0F;
    const unsigned vertical = (align >> 4) & 0x0F;
    const TextRasterizer::Align lineAlign = horizontal == 2   ? TextRasterizer::Align::Right
                                            : horizontal == 3 ? TextRasterizer::Align::Center
                                                              : TextRasterizer::Align::Left;
    const int requestedSize = std::min(textDefinition._fontSize, TextRasterizer::kMaxFontSize);

    TextRasterizer::Layout layout;
    float textWidth = 0.0f;
    float textHeight = 0.0f;
    if (textDefinition._overflow == 2) {
        // Shrink to fit: one size smaller at a time until the whole text fits
        // the box; a side of 0 fits whatever is measured.
        int fontSize = requestedSize + 1;
        float fitWidth = static_cast<float>(boxWidth);
        float fitHeight = static_cast<float>(boxHeight);
        // Starting one past the box on both sides makes the loop run at least once. The size
        // starts one too high for the same reason, as it is lowered before each measurement.
        textWidth = fitWidth + 1.0f;
        textHeight = fitHeight + 1.0f;
        const float wrapWidth = textDefinition._enableWrap ? static_cast<float>(boxWidth) : 0.0f;
        while (textWidth > fitWidth || textHeight > fitHeight) {
            --fontSize;
            if (fontSize < 0) {
                textWidth = 0.0f;
                textHeight = 0.0f;
                break;
            }
            TextRasterizer::Layout measured = rasterizer->layout(font, characters, fontSize, wrapWidth, 0.0f);
            // A size that measures to nothing is skipped and the previous measurements stay, so
            // the loop goes on shrinking. A text that never measures to anything ends below size 0
            // with both sides 0, and no bitmap is made.
            if (measured.width <= 0.0f || measured.height <= 0.0f) {
                continue;
            }
            layout = std::move(measured);
            textWidth = layout.width;
            textHeight = layout.height;
            if (boxWidth == 0) {
                fitWidth = textWidth;
            }
            if (boxHeight == 0) {
                fitHeight = textHeight;
            }
            if (fontSize == 0) {
                break;
            }
        }
    } else {
        float maxWidth = static_cast<float>(boxWidth);
        float maxHeight = static_cast<float>(boxHeight);
        // Here the text may exceed the box: its height is not limited, nor its width unless
        // wrapping is on. The bitmap still takes the box's size where one is given.
        if (textDefinition._overflow == 1) {
            maxHeight = 0.0f;
            if (!textDefinition._enableWrap) {
                maxWidth = 0.0f;
            }
        }
        layout = rasterizer->layout(font, characters, requestedSize, maxWidth, maxHeight);
        textWidth = std::ceil(layout.width);
        textHeight = std::ceil(layout.height);
    }
    // The negated comparisons turn away NaN as well as empty layouts.
    if (!(textWidth > 0.0f) || !(textHeight > 0.0f)) {
        return ret;
    }
    // A measured side counts only where the box leaves that side open, because otherwise the box
    // decides the bitmap's size.
    if ((boxWidth == 0 && textWidth > kMaxBitmapSide) || (boxHeight == 0 && textHeight > kMaxBitmapSide) ||
        boxWidth > static_cast<unsigned>(kMaxBitmapSide) || boxHeight > static_cast<unsigned>(kMaxBitmapSide)) {
        log("Device::getTextureDataForText: a %.0f x %.0f bitmap is larger than %d pixels a side",
            boxWidth ? static_cast<double>(boxWidth) : static_cast<double>(textWidth),
            boxHeight ? static_cast<double>(boxHeight) : static_cast<double>(textHeight), kMaxBitmapSide);
        return ret;
    }
    const int bitmapWidth = boxWidth ? static_cast<int>(boxWidth) : static_cast<int>(textWidth);
    const int bitmapHeight = boxHeight ? static_cast<int>(boxHeight) : static_cast<int>(textHeight);
    if (bitmapWidth <= 0 || bitmapHeight <= 0) {
        return ret;
    }

    // Offsets are negative when the text is larger than the box: a 60 pixel high text at the
    // bottom of a 40 pixel box starts at -20.
    float startX = 0.0f;
    if (horizontal == 2) {
        startX = bitmapWidth - textWidth;
    } else if (horizontal == 3) {
        startX = (bitmapWidth - textWidth) / 2.0f;
    }
    float startY = 0.0f;
    if (vertical == 2) {
        startY = bitmapHeight - textHeight;
    } else if (vertical == 3) {
        startY = (bitmapHeight - textHeight) / 2.0f;
    }

    // With both sides at most 8192 this is at most 268435456 bytes, so the product cannot
    // overflow. The zeroed memory serves as a fully transparent canvas.
    const size_t size = static_cast<size_t>(bitmapWidth) * static_cast<size_t>(bitmapHeight) * 4;
    auto* bytes = static_cast<unsigned char*>(std::calloc(size, 1));
    if (!bytes) {
        return ret;
    }
    const TextRasterizer::Canvas canvas{bytes, bitmapWidth, bitmapHeight};
    const FontStroke& stroke = textDefinition._stroke;
    // The stroke goes down first so that the fill is painted over it. The size test keeps the
    // division below from dividing by zero.
    if (stroke._strokeEnabled && layout.fontSize > 0) {
        // The stroke width is a percentage of the font size it is drawn with:
        // stroke size / font size x 100 of the (possibly shrunk) size, which
        // comes out as stroke size pixels whatever size the text ended at.
        const float percent = stroke._strokeSize / static_cast<float>(layout.fontSize) * 100.0f;
        TextRasterizer::Paint paint;
        paint.r = stroke._strokeColor.r;
        paint.g = stroke._strokeColor.g;
        paint.b = stroke._strokeColor.b;
        paint.a = stroke._strokeAlpha;
        paint.strokeWidth = percent / 100.0f * static_cast<float>(layout.fontSize);
        rasterizer->paint(layout, canvas, startX, startY, textWidth, lineAlign, paint);
    }
    TextRasterizer::Paint fill;
    fill.r = textDefinition._fontFillColor.r;
    fill.g = textDefinition._fontFillColor.g;
    fill.b = textDefinition._fontFillColor.b;
    fill.a = textDefinition._fontAlpha;
    rasterizer->paint(layout, canvas, startX, startY, textWidth, lineAlign, fill);

    width = bitmapWidth;
    height = bitmapHeight;
    ret.fastSet(bytes, static_cast<ssize_t>(size));
    hasPremultipliedAlpha = true;
    return ret;
}

} // namespace fw
