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
    // Red, green, blue and alpha on a 0 to 255 scale.
    static Color rgb255(double red, double green, double blue, double alpha = 255.0)
    {
        return Color{red / 255.0, green / 255.0, blue / 255.0, alpha / 255.0};
    }
    static Color clear() { return Color{0.0, 0.0, 0.0, 0.0}; }
    static Color black() { return Color{0.0, 0.0, 0.0, 1.0}; }
    static Color white() { return Color{1.0, 1.0, 1.0, 1.0}; }
    static Color gray() { return white(0.5, 1.0); }
    static Color lightGray() { return white(2.0 / 3.0, 1.0); }
};

inline bool operator==(const Color& a, const Color& b)
{
    return a.red == b.red && a.green == b.green && a.blue == b.blue && a.alpha == b.alpha;
}

inline bool operator!=(const Color& a, const Color& b)
{
    return !(a == b);
}

} // namespace plat::ui
