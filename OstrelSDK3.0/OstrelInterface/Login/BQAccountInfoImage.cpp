/*
 * Draws account data over a bundled background and passes the finished picture to the photo album.
 * Each save function has visitorImage or memberImage draw at once, inside the call, and gives the
 * optional result to deliver. deliver either saves the picture or posts an error to the selector.
 * Both drawings go through Picture, whose constructor lays down the background first so that the
 * texts land on top of it.
 */
#include "Login/BQAccountInfoImage.h"

#include "Categories/BQHexColor.h"
#include "Foundation/BQImageCenter.h"
#include "Foundation/BQLanguage.h"
#include "Foundation/BQParameters.h"
#include "plat/MainLoop.h"
#include "plat/PhotoAlbum.h"
#include "plat/ScreenSettings.h"
#include "plat/ui/Canvas.h"
#include "plat/ui/TextMetrics.h"

namespace cv {

using plat::Point;
using plat::Rect;
using plat::Size;
using plat::ui::Canvas;
using plat::ui::Color;
using plat::ui::Font;

const char* const BQAccountInfoImage::kErrorDomain = "BQAccountInfoImage";

namespace {

// The picture's coordinates are its own points, not scaled.
struct Layout {
    const char* background;
    Color valueColour;
    const char* labelColour;
    const char* tipColour;
    double messageFontEN;
    double lineSpacing;
    Rect messageRect;
};

// A canvas as large as its background, with the origin at the top left. The callers make sure the
// background is not empty before they build one.
class Picture {
public:
    // _size is declared before _canvas and so is initialised first; swapping the two members would
    // size the canvas from an unset value.
    Picture(const plat::ui::Image& background)
        : _size(background.size()), _canvas(_size, plat::ScreenSettings::getEffectiveScale())
    {
        _canvas.drawImage(background, Rect{{0, 0}, _size});
    }

    const Size& size() const { return _size; }

    // One line, however long: it may run past the edges.
    void text(const std::string& text, Point at, const Font& font, const Color& colour)
    {
        _canvas.drawText(text, at, font, colour);
    }

    void centred(const std::string& text, double y, const Font& font, const Color& colour)
    {
        // Measured in the font it is drawn with. In a picture 600 wide, a text of 200 starts at
        // 200, and one of 700 starts at -50 and loses the same amount at both ends.
        const double width = plat::ui::TextMetrics::current().measure(text, font).width;
        _canvas.drawText(text, Point{(_size.width - width) / 2, y}, font, colour);
    }

    // Wrapped to the rectangle's width and cut at its bottom.
    void wrapped(const std::string& text, const Rect& rect, const Font& font, const Color& colour, double spacing)
    {
        const plat::ui::TextMetrics& metrics = plat::ui::TextMetrics::current();
        // The clip cuts a last line that starts inside the rectangle but reaches below it.
        _canvas.setClip(rect);
        double y = rect.origin.y;
        for (const std::string& line : metrics.wrap(text, font, rect.size.width)) {
            // Lines starting at or below the bottom are skipped. For a rectangle at 595 with
            // height 160 the bottom is 755, so a line at 754 is still drawn, cut short, and one at
            // 755 is not.
            if (y >= rect.origin.y + rect.size.height) {
                break;
            }
            y += _canvas.drawText(line, Point{rect.origin.x, y}, font, colour).height + spacing;
        }
        // Without this, texts drawn later would stay confined to this rectangle.
        _canvas.setClip(std::nullopt);
    }

    plat::ui::Image image() const { return _canvas.makeImage(); }

private:
    Size _size;
    Canvas _canvas;
};

std::string key(const char* name)
{
    return BQLanguage::languageStringWithKey(name);
}

Font systemFont(double size)
{
    return Font::system(size);
}

// With a picture, the album call takes over the selector and reports the outcome. Without one, the
// selector gets an empty picture and an error that lives only as long as that call; an empty
// selector is skipped.
void deliver(std::optional<plat::ui::Image> image, BQAccountInfoImage::Selector selector)
{
    if (image) {
        plat::PhotoAlbum::saveImage(*image, std::move(selector));
        return;
    }
    plat::Error error;
    error.domain = BQAccountInfoImage::kErrorDomain;
    error.code = BQAccountInfoImage::kNoBackgroundCode;
    error.userInfo = Value::dict({{"NSLocalizedDescription", "The picture's background is missing"}});
    plat::MainLoop::post([error, selector = std::move(selector)]() {
        if (selector) {
            selector(plat::ui::Image(), &error);
        }
    });
}

} // namespace

std::optional<plat::ui::Image> BQAccountInfoImage::visitorImage(const Text& uid, const Text& recoverCode)
{
    const std::optional<plat::ui::Image> background = BQImageCenter::imagesNamedFromCustomBundle("fint2.png");
    if (!background || background->empty()) {
        return std::nullopt;
    }
    Picture picture(*background);
    const Color value{0.21, 0.21, 0.21, 1.0};
    const Color label = BQHexColor::cvStringTOColor(std::string("6f6c6c"));
    // The values sit 110 apart, at 215, 325 and 435, each 40 to 45 below the top of its label.
    // These are fixed points on this background, so another picture needs them checked again. A
    // null text goes through describe and does not stop the drawing.
    picture.centred(describe(BQParameters::gameName()), 215, systemFont(44), value);
    picture.centred(describe(uid), 325, systemFont(44), value);
    picture.centred(describe(recoverCode), 435, systemFont(44), value);
    picture.text(key("visitorAcountGame"), Point{50, 170}, systemFont(24), label);
    picture.text(key("visitorAcountUID"), Point{50, 285}, systemFont(24), label);
    picture.text(key("visitorAcountRecoveryCode"), Point{50, 394}, systemFont(24), label);
    picture.centred(key("visitorAcountTip"), 536, BQLanguage::fontSizeCHENINTHKO(22, 18, 20, 20, 20),
                    BQHexColor::cvStringTOColor(std::string("da6f0d")));
    picture.wrapped(key("visitorAcountMessage"), Rect{{56, 595}, {600, 160}},
                    BQLanguage::fontSizeCHENINTHKO(22, 18, 20, 20, 20),
                    BQHexColor::cvStringTOColor(std::string("ffffff")), 8);
    return picture.image();
}

std::optional<plat::ui::Image> BQAccountInfoImage::memberImage(const Text& accountName)
{
    const std::optional<plat::ui::Image> background = BQImageCenter::imagesNamedFromCustomBundle("fint1.png");
    if (!background || background->empty()) {
        return std::nullopt;
    }
    Picture picture(*background);
    const Color value{0.14, 0.7, 0.9, 1.0};
    const Color label = BQHexColor::cvStringTOColor(std::string("655241"));
    const std::string game = describe(BQParameters::gameName());
    const double gameHeight = plat::ui::TextMetrics::current().measure(game, systemFont(44)).height;
    // This y depends on the picture's height, unlike the others: 760 high with a text of 52 gives
    // (760 - 52) / 2 + 60 = 414.
    picture.centred(game, (picture.size().height - gameHeight) / 2 + 60, systemFont(44), value);
    picture.centred(describe(accountName), 250, systemFont(44), value);
    picture.text(key("visitorAcountGameAcc"), Point{50, 194}, systemFont(24), label);
    // The game label, the tip and the message use the same text keys as the guest picture, so
    // changing one of those texts changes both pictures.
    picture.text(key("visitorAcountGame"), Point{50, 335}, systemFont(24), label);
    picture.centred(key("visitorAcountTip"), 516, BQLanguage::fontSizeCHENINTHKO(22, 18, 20, 20, 20),
                    BQHexColor::cvStringTOColor(std::string("ffad2d")));
    picture.wrapped(key("visitorAcountMessage"), Rect{{56, 570}, {600, 140}},
                    BQLanguage::fontSizeCHENINTHKO(22, 16, 20, 20, 20),
                    BQHexColor::cvStringTOColor(std::string("ffffff")), 6);
    return picture.image();
}

void BQAccountInfoImage::saveVisitorAcountUIDRecoverCodeWithTargetSelector(const Text& uid, const Text& recoverCode,
                                                                           Selector selector)
{
    deliver(visitorImage(uid, recoverCode), std::move(selector));
}

void BQAccountInfoImage::saveMemberAccountNameWithTargetSelector(const Text& accountName, Selector selector)
{
    deliver(memberImage(accountName), std::move(selector));
}

} // namespace cv
