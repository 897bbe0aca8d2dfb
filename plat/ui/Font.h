// The system font at a point size, regular or bold, and colours on a 0 to 1
// scale: what text is drawn with.
#pragma once

namespace plat::ui {

struct Font {
    double pointSize = 17.0;
    bool bold = false;

    static Font system(double size) { return Font{size, false}; }
    static Font boldSystem(double size) { return Font{size, true}; }
};

inline bool operator==(const Font& a, const Font& b)
{
    return a.pointSize == b.pointSize && a.bold == b.bold;
}

struct Color {
    double red = 0.0;
    double green = 0.0;
    double blue = 0.0;
    double alpha = 1.0;

    static Color white(double level, double alpha) { return Color{level, level, level, alpha}; }
};

inline bool operator==(const Color& a, const Color& b)
{
    return a.red == b.red && a.green == b.green && a.blue == b.blue && a.alpha == b.alpha;
}

} // namespace plat::ui
