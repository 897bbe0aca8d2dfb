// Signed distance maps of glyph bitmaps, for distance-field text: each byte
// says how far its pixel is from the glyph's edge (128 on the edge, more
// inside, less outside, 16 levels a pixel). The edge is found to within a
// pixel from the coverage values by an anti-aliased Euclidean distance
// transform: a gradient estimate at edge pixels, an in-pixel edge distance
// from coverage and gradient, and raster sweeps over the 8 neighbours until
// nothing changes.
#pragma once

#include <cstdint>
#include <vector>

namespace fw::DistanceField {

// The margin added on every side of the glyph's map, in pixels.
constexpr int kSpread = 3;

// The distance map of a W x H 8-bit coverage bitmap: (W + 6) x (H + 6) bytes,
// row-major, with the glyph placed 3 columns right and not moved down.
std::vector<unsigned char> buildDistanceMap(const unsigned char* bitmap, int width, int height);

// Unit gradients at the pixels whose value lies strictly between 0 and 1
// (border pixels excluded); other pixels get 0.
void edgeGradient(const std::vector<double>& image, int w, int h, std::vector<double>& gx, std::vector<double>& gy);
// Distance from a pixel's centre to the edge crossing it, for coverage a and
// the edge's gradient.
double edgeDistance(double gx, double gy, double a);
// The distance of a pixel whose nearest edge pixel lies (nx, ny) away, found
// through a neighbour at index whose own offsets are (cx, cy). 1000000 when
// that neighbour has found no edge yet.
double candidateDistance(const std::vector<double>& image, const std::vector<double>& gx, const std::vector<double>& gy,
                         int w, int index, int cx, int cy, int nx, int ny);
// Fills every pixel's offsets to its nearest edge pixel and its distance.
void distanceTransform(const std::vector<double>& image, const std::vector<double>& gx, const std::vector<double>& gy,
                       int w, int h, std::vector<int16_t>& offsetX, std::vector<int16_t>& offsetY,
                       std::vector<double>& distance);

} // namespace fw::DistanceField
