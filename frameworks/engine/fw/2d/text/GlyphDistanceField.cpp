/*
 * Measures every glyph twice, once from outside its edge and once from inside, and folds both
 * results into one byte per pixel. buildDistanceMap pads the coverage, runs edgeGradient and
 * distanceTransform on it, then repeats both on the inverted image. The transform seeds partly
 * covered pixels from their coverage, and its sweeps pass offsets from neighbour to neighbour,
 * with candidateDistance pricing each offer. Gradients must come from the same image the transform
 * is given, so the two calls belong together. Nothing is kept between calls; the vectors passed
 * along hold all the state.
 */
#include "2d/text/GlyphDistanceField.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace fw::DistanceField {

namespace {

// Stands for "no edge found yet".
constexpr double kFar = 1000000.0;
// A new distance must be shorter by more than this to count. Gains of rounding size would
// otherwise keep setting the flag that repeats the sweeps.
constexpr double kEpsilon = 0.001;

} // namespace

// Side neighbours weigh the square root of 2, corners 1. All 8 neighbours are read, so the loops
// leave out the outermost rows and columns.
void edgeGradient(const std::vector<double>& image, int w, int h, std::vector<double>& gx, std::vector<double>& gy)
{
    const double s = 1.4142136;
    gx.assign(image.size(), 0.0);
    gy.assign(image.size(), 0.0);
    for (int y = 1; y < h - 1; ++y) {
        for (int x = 1; x < w - 1; ++x) {
            const int i = y * w + x;
            if (!(image[i] > 0.0 && image[i] < 1.0)) {
                continue;
            }
            const double tl = image[i - w - 1], t = image[i - w], tr = image[i - w + 1];
            const double l = image[i - 1], r = image[i + 1];
            const double bl = image[i + w - 1], b = image[i + w], br = image[i + w + 1];
            double dx = -tl - s * l - bl + tr + s * r + br;
            // Rows above count negative and rows below positive, so that
            // the gradient points across a vertical edge, not along it.
            double dy = -tl - s * t - tr + bl + s * b + br;
            const double length2 = dx * dx + dy * dy;
            // Where the neighbours balance out there is no direction; the pixel keeps (0, 0)
            // instead of being divided by zero.
            if (length2 > 0.0) {
                const double length = std::sqrt(length2);
                dx /= length;
                dy /= length;
            }
            gx[i] = dx;
            gy[i] = dy;
        }
    }
}

// Positive below half coverage, 0 at half, negative above. Symmetry folds the gradient into gx >=
// gy, and three formulas cover a small corner, a band and a nearly full pixel. For (0.8, 0.6), a1
// is 0.375: a = 0.1 gives 0.7 - sqrt(0.096), about 0.39, and a = 0.4 gives 0.08. At a = 0.375 the
// first two formulas both give 0.1, so the pieces join.
double edgeDistance(double gx, double gy, double a)
{
    // Along an axis coverage alone gives the distance. This also catches the gradient (0, 0),
    // whose length could not be divided by.
    if (gx == 0.0 || gy == 0.0) {
        return 0.5 - a;
    }
    const double length = std::sqrt(gx * gx + gy * gy);
    gx = std::fabs(gx / length);
    gy = std::fabs(gy / length);
    if (gx < gy) {
        std::swap(gx, gy);
    }
    const double a1 = 0.5 * gy / gx;
    if (a < a1) {
        return 0.5 * (gx + gy) - std::sqrt(2.0 * gx * gy * a);
    }
    if (a < 1.0 - a1) {
        return (0.5 - a) * gx;
    }
    return -0.5 * (gx + gy) + std::sqrt(2.0 * gx * gy * (1.0 - a));
}

double candidateDistance(const std::vector<double>& image, const std::vector<double>& gx, const std::vector<double>& gy,
                         int w, int index, int cx, int cy, int nx, int ny)
{
    // Offsets run from the edge pixel to the pixel that uses it, so subtracting them leads back.
    // With w = 10, index 57 and offsets (2, 1) give 45: from column 7, row 5 to column 5, row 4.
    const int edge = index - cx - cy * w;
    if (edge < 0 || static_cast<size_t>(edge) >= image.size()) {
        return kFar;
    }
    const double a = std::clamp(image[edge], 0.0, 1.0);
    // A neighbour that has found nothing still has offsets (0, 0) and points at itself, an empty
    // pixel.
    if (a == 0.0) {
        return kFar;
    }
    const double d = std::sqrt(static_cast<double>(nx) * nx + static_cast<double>(ny) * ny);
    // The neighbour's edge pixel is the asking pixel itself, so its own gradient applies.
    if (d == 0.0) {
        return edgeDistance(gx[edge], gy[edge], a);
    }
    // Farther away, the direction to the edge pixel serves as the gradient. One step beside a full
    // pixel this gives 1 + (0.5 - 1) = 0.5.
    return d + edgeDistance(nx, ny, a);
}

void distanceTransform(const std::vector<double>& image, const std::vector<double>& gx, const std::vector<double>& gy,
                       int w, int h, std::vector<int16_t>& offsetX, std::vector<int16_t>& offsetY,
                       std::vector<double>& distance)
{
    const size_t count = static_cast<size_t>(w) * static_cast<size_t>(h);
    offsetX.assign(count, 0);
    offsetY.assign(count, 0);
    distance.assign(count, 0.0);
    for (size_t i = 0; i < count; ++i) {
        const double v = image[i];
        if (v <= 0.0) {
            distance[i] = kFar;
        } else if (v < 1.0) {
            distance[i] = edgeDistance(gx[i], gy[i], v);
        }
    }
    // The sweeps handle the first and last column separately, so a single column keeps just its
    // starting distances.
    if (w < 2 || h < 1) {
        return;
    }

    bool changed = false;
    // Pixel i looks at neighbour c, whose nearest edge pixel is (dx, dy)
    // closer to c than to i.
    auto test = [&](int i, int c, int dx, int dy) {
        const int cx = offsetX[c];
        const int cy = offsetY[c];
        const int nx = cx + dx;
        const int ny = cy + dy;
        const double d = candidateDistance(image, gx, gy, w, c, cx, cy, nx, ny);
        if (d < distance[i] - kEpsilon) {
            offsetX[i] = static_cast<int16_t>(nx);
            offsetY[i] = static_cast<int16_t>(ny);
            distance[i] = d;
            changed = true;
        }
    };
    // Full pixels and those at least half covered start at 0 or below; they are asked by others
    // but never changed.
    auto open = [&](int i) { return distance[i] > 0.0; };

    // Each change shortens a distance by more than kEpsilon, so the rounds come to an end. An
    // image without coverage changes nothing and stops after one round, all at kFar.
    do {
        changed = false;
        // Downward: from the row above and from the left, then from the right.
        for (int y = 1; y < h; ++y) {
            int i = y * w;
            if (open(i)) {
                test(i, i - w, 0, 1);
                test(i, i - w + 1, -1, 1);
            }
            for (int x = 1; x < w - 1; ++x) {
                i = y * w + x;
                if (open(i)) {
                    test(i, i - 1, 1, 0);
                    test(i, i - w - 1, 1, 1);
                    test(i, i - w, 0, 1);
                    test(i, i - w + 1, -1, 1);
                }
            }
            i = y * w + w - 1;
            if (open(i)) {
                test(i, i - 1, 1, 0);
                test(i, i - w - 1, 1, 1);
                test(i, i - w, 0, 1);
            }
            for (int x = w - 2; x >= 0; --x) {
                i = y * w + x;
                if (open(i)) {
                    test(i, i + 1, -1, 0);
                }
            }
        }
        // Upward: from the row below and from the right, then from the left.
        for (int y = h - 2; y >= 0; --y) {
            int i = y * w + w - 1;
            if (open(i)) {
                test(i, i + w, 0, -1);
                test(i, i + w - 1, 1, -1);
            }
            for (int x = w - 2; x > 0; --x) {
                i = y * w + x;
                if (open(i)) {
                    test(i, i + 1, -1, 0);
                    test(i, i + w + 1, -1, -1);
                    test(i, i + w, 0, -1);
                    test(i, i + w - 1, 1, -1);
                }
            }
            i = y * w;
            if (open(i)) {
                test(i, i + 1, -1, 0);
                test(i, i + w + 1, -1, -1);
                test(i, i + w, 0, -1);
            }
            for (int x = 1; x < w; ++x) {
                i = y * w + x;
                if (open(i)) {
                    test(i, i - 1, 1, 0);
                }
            }
        }
    } while (changed);
}

std::vector<unsigned char> buildDistanceMap(const unsigned char* bitmap, int width, int height)
{
    if (!bitmap || width <= 0 || height <= 0) {
        return {};
    }
    const int w = width + 2 * kSpread;
    const int h = height + 2 * kSpread;
    const size_t count = static_cast<size_t>(w) * static_cast<size_t>(h);

    std::vector<double> image(count, 0.0);
    for (int j = 0; j < height; ++j) {
        for (int i = 0; i < width; ++i) {
            image[static_cast<size_t>(j) * w + kSpread + i] = bitmap[static_cast<size_t>(j) * width + i] / 255.0;
        }
    }

    std::vector<double> gx;
    std::vector<double> gy;
    std::vector<int16_t> offsetX;
    std::vector<int16_t> offsetY;
    std::vector<double> outside;
    std::vector<double> inside;

    edgeGradient(image, w, h, gx, gy);
    distanceTransform(image, gx, gy, w, h, offsetX, offsetY, outside);
    // Pixels more than half covered come out negative; the inverted run measures them, so they
    // must not count here too.
    for (double& d : outside) {
        d = std::max(d, 0.0);
    }

    // Inverting lets the same transform measure depth inside the glyph. Both functions reassign
    // their output vectors, so the buffers can be used again uncleared.
    for (double& v : image) {
        v = 1.0 - v;
    }
    edgeGradient(image, w, h, gx, gy);
    distanceTransform(image, gx, gy, w, h, offsetX, offsetY, inside);
    for (double& d : inside) {
        d = std::max(d, 0.0);
    }

    std::vector<unsigned char> out(count);
    for (size_t i = 0; i < count; ++i) {
        // Just outside a straight, full edge the distances are 0.5 and 0, giving 120; the covered
        // pixel beside it gets 136. From 8 pixels out the value is 0, and kFar is clamped there as
        // well.
        const double value = std::clamp(128.0 - 16.0 * (outside[i] - inside[i]), 0.0, 255.0);
        out[i] = static_cast<unsigned char>(value);
    }
    return out;
}

} // namespace fw::DistanceField
