// A bitmap of 8-bit RGBA pixels (straight alpha) and the scale it was made
// at: its size in points is its pixel size divided by the scale. Read from
// PNG and JPEG, written to both. Copies share their pixels until one is
// changed. Texts that a canvas drew on it are kept as runs beside the pixels
// (and the pictures it drew, by name), and an image read from a file keeps
// the file's name. A picture made stretchable carries cap insets: drawn at
// any size, its four corners keep their size, its top and bottom edges
// stretch across, its left and right edges down, and its centre both ways.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "plat/Geometry.h"
#include "plat/ui/Font.h"

namespace plat::ui {

class Image {
public:
    struct TextRun {
        std::string text;
        Rect frame; // in points
        Font font;
        Color color;
    };
    // A picture a canvas drew on this one: its name and where it went.
    struct ImageRun {
        std::string name;
        Rect frame; // in points
    };

    // Larger images are refused: no picture the application shows comes near.
    static constexpr int kMaxSide = 16384;
    static constexpr int64_t kMaxPixels = int64_t(1) << 26;
    // A picture file larger than this is refused by its size before it is
    // read: the SDK's pictures take kilobytes, a full-screen photo a few MiB.
    static constexpr size_t kMaxFileBytes = 32 * 1024 * 1024;

    Image() = default;
    // A transparent image; sizes outside the limits give an empty one.
    Image(int pixelWidth, int pixelHeight, double scale = 1.0);

    // Nothing, with the reason in *error, when the bytes are not a picture
    // this reader takes (damaged, or larger than the limits).
    static std::optional<Image> decodePNG(const std::string& bytes, std::string* error = nullptr);
    static std::optional<Image> decodeJPEG(const std::string& bytes, std::string* error = nullptr);
    // PNG or JPEG, told apart by their first bytes.
    static std::optional<Image> decode(const std::string& bytes, std::string* error = nullptr);
    static std::optional<Image> readPNG(const std::string& path, std::string* error = nullptr);
    // A PNG or JPEG file; the image is named after the file. Nothing, with
    // the reason, when no regular file of at most kMaxFileBytes stands at
    // the path (nothing waits on a FIFO or reads a device).
    static std::optional<Image> read(const std::string& path, std::string* error = nullptr);
    // The pixel size from the header alone; false when it is not a PNG.
    static bool readPNGSize(const std::string& path, int* pixelWidth, int* pixelHeight);
    // The same for PNG and JPEG files.
    static bool readSize(const std::string& path, int* pixelWidth, int* pixelHeight);

    // Empty when the image is empty or cannot be encoded.
    std::string encodePNG() const;
    bool writePNG(const std::string& path) const;
    // Baseline JPEG at a quality from 0 to 1 (1 the best). JPEG has no alpha:
    // the pixels are laid over black first.
    std::string encodeJPEG(double quality) const;

    bool empty() const { return _width == 0 || _height == 0; }
    int pixelWidth() const { return _width; }
    int pixelHeight() const { return _height; }
    double scale() const { return _scale; }
    Size size() const { return Size{_width / _scale, _height / _scale}; }

    // A copy that stretches between caps of these insets (top, left, bottom,
    // right, in points of the picture). An inset that is not a number or is
    // negative counts as 0; opposite insets that together reach past the
    // picture are shrunk in proportion until they fit it.
    Image resizableImageWithCapInsets(EdgeInsets insets) const;
    // All zero for a picture that stretches whole.
    const EdgeInsets& capInsets() const { return _capInsets; }
    bool hasCapInsets() const { return !(_capInsets == EdgeInsets{}); }

    // The file name it was read from ("loading1.png"); empty for others.
    const std::string& name() const { return _name; }
    void setName(std::string name) { _name = std::move(name); }

    // Row after row, four bytes a pixel.
    const std::vector<uint8_t>& pixels() const;
    std::vector<uint8_t>& mutablePixels();
    // 0xRRGGBBAA of one pixel; 0 outside the image.
    uint32_t pixelAt(int x, int y) const;

    const std::vector<TextRun>& texts() const { return _texts; }
    void addText(TextRun run) { _texts.push_back(std::move(run)); }
    const std::vector<ImageRun>& drawnImages() const { return _drawnImages; }
    void addDrawnImage(ImageRun run) { _drawnImages.push_back(std::move(run)); }

private:
    int _width = 0;
    int _height = 0;
    double _scale = 1.0;
    EdgeInsets _capInsets;
    std::shared_ptr<std::vector<uint8_t>> _pixels;
    std::vector<TextRun> _texts;
    std::vector<ImageRun> _drawnImages;
    std::string _name;
};

} // namespace plat::ui
