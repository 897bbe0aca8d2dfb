/*
 * Turns the opaque part of an RGBA image into a textured triangle mesh. buildPolygon runs the
 * chain: trace the outline along pixel corners, simplify it, grow it and clip it to the rect, cut
 * it into triangles, then work out texture coordinates. The rect stays in pixels with y growing
 * downwards, while outline points and vertices are divided by the scale factor, start at the
 * rect's bottom left corner and have y growing upwards. An image that cannot be used leaves no
 * pixel data, so the trace finds nothing and each later step passes on an empty result.
 */
#include "2d/autopolygon/fwAutoPolygon.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <set>
#include <unordered_map>
#include <utility>

#include <polyclipping/clipper.hpp>

#include "2d/PolygonTriangulator.h"
#include "2d/core/Director.h"
#include "base/fwLog.h"
#include "platform/Image.h"

namespace fw {

namespace {

float directorScaleFactor()
{
    const float factor = Director::getInstance()->getContentScaleFactor();
    // Every position is divided by it; a broken factor would fill the mesh
    // with infinities.
    return (std::isfinite(factor) && factor > 0.0f) ? factor : 1.0f;
}

// The largest number of distinct vertices 16-bit indices can address.
constexpr size_t kMaxMeshVertices = 65536;

// First polygon of a Clipper result tree that is not a hole.
const ClipperLib::PolyNode* firstOuter(const ClipperLib::PolyTree& tree)
{
    // Walks every node of the tree but returns only one, so further separate pieces are ignored.
    // The node belongs to the tree and must not be used after the tree is gone.
    for (const ClipperLib::PolyNode* node = tree.GetFirst(); node; node = node->GetNext()) {
        if (!node->IsHole() && !node->Contour.empty()) {
            return node;
        }
    }
    return nullptr;
}

} // namespace

AutoPolygon::AutoPolygon(const std::string& filename) : _filename(filename), _scaleFactor(directorScaleFactor())
{
    auto* image = new (std::nothrow) Image();
    if (!image) {
        return;
    }
    if (!image->initWithImageFile(filename)) {
        log("AUTOPOLYGON: cannot load the image %s", filename.c_str());
        image->release();
        return;
    }
    // The reference that came with new is kept here, so there is no retain as in the constructor
    // that is handed an image; the destructor's single release fits both.
    _image = image;
    usePixelsOf(image);
}

AutoPolygon::AutoPolygon(Image* image, const std::string& filename)
    : _image(image), _filename(filename), _scaleFactor(directorScaleFactor())
{
    if (!image) {
        return;
    }
    image->retain();
    usePixelsOf(image);
}

void AutoPolygon::usePixelsOf(Image* image)
{
    // The width is widened before multiplying, so the size is not worked out in int: 30000 x 30000
    // pixels take 3.6 billion bytes, more than a 32-bit int holds.
    if (image->getRenderFormat() != PixelFormat::RGBA8888 || !image->getData() || image->getWidth() <= 0 ||
        image->getHeight() <= 0 ||
        image->getDataLen() < static_cast<ssize_t>(image->getWidth()) * image->getHeight() * 4) {
        // The tracer reads alpha as every fourth byte; any other layout
        // would be misread (or read past the end).
        log("AUTOPOLYGON: %s is not an 8-bit RGBA image", _filename.c_str());
        return;
    }
    // Points into the image's own buffer, so it is valid only while _image holds its reference.
    _data = image->getData();
    _width = static_cast<unsigned int>(image->getWidth());
    _height = static_cast<unsigned int>(image->getHeight());
}

AutoPolygon::~AutoPolygon()
{
    if (_image) {
        _image->release();
    }
}

PolygonInfo AutoPolygon::generatePolygon(const std::string& filename, const Rect& rect, float epsilon, float threshold)
{
    AutoPolygon ap(filename);
    // ap releases its image on return; the mesh does not depend on it, as its arrays are allocated
    // separately.
    return ap.buildPolygon(rect, epsilon, threshold);
}

PolygonInfo AutoPolygon::buildPolygon(const Rect& rect, float epsilon, float threshold)
{
    // From here on the rect is in pixels, and the steps divide by the scale factor themselves.
    // Passing them the caller's rect would apply the wrong units.
    const Rect r = pixelRect(rect);
    std::vector<Vec2> points = traceOutline(r, threshold);
    points = simplifyOutline(points, r, epsilon);
    points = inflateOutline(points, r, epsilon);
    TrianglesCommand::Triangles tris = triangulateOutline(points);
    // Has to follow the triangulation, which creates the vertices and fixes their positions.
    assignTexCoords(r, tris.verts, static_cast<unsigned int>(tris.vertCount));

    PolygonInfo info;
    info.triangles = tris;
    // Hands over the arrays allocated in triangulateOutline; nothing in this class frees them.
    info.isVertsOwner = true;
    info.setFilename(_filename);
    info.setRect(r);
    return info;
}

Rect AutoPolygon::pixelRect(const Rect& rect) const
{
    // A zero rect stands for the whole image. The image size is already in pixels, so it is not
    // scaled, whereas a given 10 x 10 rect at scale 2 becomes 20 x 20 pixels.
    if (rect.equals(Rect::ZERO)) {
        return Rect(0.0f, 0.0f, static_cast<float>(_width), static_cast<float>(_height));
    }
    return Rect(rect.origin.x * _scaleFactor, rect.origin.y * _scaleFactor, rect.size.width * _scaleFactor,
                rect.size.height * _scaleFactor);
}

uint8_t AutoPolygon::alphaAt(const Vec2& point) const
{
    const int x = static_cast<int>(point.x);
    const int y = static_cast<int>(point.y);
    // A rect reaching past the image sees transparent pixels there.
    if (!_data || x < 0 || y < 0 || static_cast<unsigned int>(x) >= _width || static_cast<unsigned int>(y) >= _height) {
        return 0;
    }
    // Rows lie one after another with four bytes a pixel, alpha last: in an image 100 wide, pixel
    // (2, 1) has its alpha at (100 + 2) * 4 + 3 = 411.
    return _data[(static_cast<size_t>(y) * _width + static_cast<size_t>(x)) * 4 + 3];
}

bool AutoPolygon::isOpaqueAt(int x, int y, float threshold) const
{
    // The comparison is strict: with threshold 0 any alpha above 0 is opaque, and with 255 nothing
    // is.
    return static_cast<float>(alphaAt(Vec2(static_cast<float>(x), static_cast<float>(y)))) > threshold;
}

// Describes the four pixels that meet at the corner (x, y), the top left corner of pixel (x, y).
// The bits are 1 for upper left, 2 for upper right, 4 for lower left and 8 for lower right. A
// pixel that is outside the counted area or not opaque leaves its bit clear.
unsigned int AutoPolygon::cornerMask(int x, int y, const Rect& rect, float threshold) const
{
    // The pixels the march may walk around: the rect less its last column
    // and row, edges included.
    auto counts = [&](int px, int py) {
        const float fx = static_cast<float>(px);
        const float fy = static_cast<float>(py);
        // With origin 0 and width 10, columns 0 to 8 count. A rect one pixel wide or high has no
        // countable pixel and so gives no outline.
        return fx >= rect.origin.x && fx <= rect.origin.x + rect.size.width - 2.0f && fy >= rect.origin.y &&
               fy <= rect.origin.y + rect.size.height - 2.0f && isOpaqueAt(px, py, threshold);
    };
    unsigned int mask = 0;
    if (counts(x - 1, y - 1)) {
        mask |= 1;
    }
    if (counts(x, y - 1)) {
        mask |= 2;
    }
    if (counts(x - 1, y)) {
        mask |= 4;
    }
    if (counts(x, y)) {
        mask |= 8;
    }
    return mask;
}

bool AutoPolygon::findFirstOpaquePixel(const Rect& rect, float threshold, Vec2& start) const
{
    if (!_data) {
        return false;
    }
    // NaN or infinite bounds give no usable scan range.
    if (!std::isfinite(rect.origin.x) || !std::isfinite(rect.origin.y) || !std::isfinite(rect.size.width) ||
        !std::isfinite(rect.size.height)) {
        return false;
    }
    // Only pixels inside the image can be opaque, so the scan covers the
    // part of the rect within the image, row by row.
    auto clampTo = [](float value, unsigned int limit) {
        // Clamped while still a float, because converting a float beyond the range of int is
        // undefined.
        return static_cast<int>(std::min(std::max(value, 0.0f), static_cast<float>(limit)));
    };
    // Rounding outwards takes in partly covered pixels: x 1.5 with width 2 scans columns 1 to 3.
    const int firstX = clampTo(std::floor(rect.origin.x), _width);
    const int endX = clampTo(std::ceil(rect.origin.x + rect.size.width), _width);
    const int firstY = clampTo(std::floor(rect.origin.y), _height);
    const int endY = clampTo(std::ceil(rect.origin.y + rect.size.height), _height);
    for (int py = firstY; py < endY; ++py) {
        for (int px = firstX; px < endX; ++px) {
            // The start must be a pixel the march counts (see cornerMask):
            // one in the excluded last column or row gives a corner whose
            // outline never returns to it.
            if (cornerMask(px, py + 1, rect, threshold) & 2u) {
                // The start is a corner, not a pixel: pixel (3, 5) gives (3, 6), its lower left
                // corner, which has that pixel as its upper right neighbour.
                start = Vec2(static_cast<float>(px), static_cast<float>(py + 1));
                return true;
            }
        }
    }
    return false;
}

// Follows the border from corner to corner, one pixel edge a step, until it is back at the start.
// Around a single opaque pixel the masks are 2, 1, 4 and 8, so it goes right, up, left and down
// and returns four points. An empty result means that no closed outline was found.
std::vector<Vec2> AutoPolygon::marchOutline(const Rect& rect, const Vec2& start, float threshold) const
{
    std::vector<Vec2> points;
    const int startX = static_cast<int>(start.x);
    const int startY = static_cast<int>(start.y);
    int curX = startX;
    int curY = startY;
    int stepX = 0, stepY = 0;
    int prevX = 0, prevY = 0;
    // Where two opaque pixels touch only diagonally, the outline can pass the same corner twice.
    // These sets remember a first pass, so that the second takes the other edge instead of
    // repeating the first.
    std::set<std::pair<int, int>> case9;
    std::set<std::pair<int, int>> case6;

    // Each step walks one edge between an opaque and a transparent pixel and
    // no edge is walked twice, so a closed outline ends within this many
    // steps; anything longer is a march that lost its way.
    const size_t maxSteps = 4 * (static_cast<size_t>(_width) + 2) * (static_cast<size_t>(_height) + 2);
    size_t steps = 0;
    do {
        const unsigned int mask = cornerMask(curX, curY, rect, threshold);
        // Each direction chosen from a mask keeps a counted pixel on the left of travel and an
        // uncounted one on the right. Mask 5, for example, has both left pixels set and goes up
        // between the columns. A new or changed case must keep to this, or the march leaves the
        // border.
        switch (mask) {
        case 1:
        case 5:
        case 13:
            stepX = 0;
            stepY = -1;
            break;
        case 2:
        case 3:
        case 7:
            stepX = 1;
            stepY = 0;
            break;
        case 4:
        case 12:
        case 14:
            stepX = -1;
            stepY = 0;
            break;
        case 8:
        case 10:
        case 11:
            stepX = 0;
            stepY = 1;
            break;
        case 9: {
            // Diagonal pixels: the second visit leaves the other way.
            auto it = case9.find({curX, curY});
            if (it != case9.end()) {
                case9.erase(it);
                stepX = 0;
                stepY = 1;
            } else {
                case9.insert({curX, curY});
                stepX = 0;
                stepY = -1;
            }
            break;
        }
        // The other diagonal, upper right and lower left: the first pass leaves to the right, the
        // second to the left.
        case 6: {
            auto it = case6.find({curX, curY});
            if (it != case6.end()) {
                case6.erase(it);
                stepX = -1;
                stepY = 0;
            } else {
                case6.insert({curX, curY});
                stepX = 1;
                stepY = 0;
            }
            break;
        }
        default:
            // 0 and 15 keep the previous direction.
            break;
        }
        if (stepX == 0 && stepY == 0) {
            // No outline passes through the start.
            return {};
        }
        curX += stepX;
        curY += stepY;
        // Changes from image pixels to points relative to the rect, with y turned upwards. With
        // the rect's origin at 0, height 64 and scale 2, the corner (10, 14) becomes (5, 25).
        // assignTexCoords reverses exactly this, so the two must change together.
        const Vec2 point((static_cast<float>(curX) - rect.origin.x) / _scaleFactor,
                         (rect.size.height - static_cast<float>(curY) + rect.origin.y) / _scaleFactor);
        // Ten steps in one direction thus leave a single point at the end of the run.
        if (stepX == prevX && stepY == prevY && !points.empty()) {
            // Still going straight: move the end of the current edge.
            points.back() = point;
        } else {
            points.push_back(point);
        }
        prevX = stepX;
        prevY = stepY;
        if (++steps > maxSteps) {
            return {};
        }
    } while (curX != startX || curY != startY);
    return points;
}

std::vector<Vec2> AutoPolygon::traceOutline(const Rect& rect, float threshold) const
{
    Vec2 start;
    if (!findFirstOpaquePixel(rect, threshold, start)) {
        // Nothing opaque: no outline (the later steps log why the polygon
        // is empty).
        return {};
    }
    return marchOutline(rect, start, threshold);
}

// Measures to the endless line through start and end, not to the segment between them. A vertical
// line needs its own case, since its slope would divide by zero. For the line from (0, 0) to (4,
// 3) and the point (0, 5), the slope is 0.75 and the result 5 / 1.25 = 4.
float AutoPolygon::distanceToLine(const Vec2& point, const Vec2& start, const Vec2& end)
{
    if (start.x == end.x) {
        return std::fabs(point.x - end.x);
    }
    if (start.y == end.y) {
        return std::fabs(point.y - end.y);
    }
    const float slope = (end.y - start.y) / (end.x - start.x);
    const float intercept = start.y - slope * start.x;
    return std::fabs(slope * point.x - point.y + intercept) / std::sqrt(slope * slope + 1.0f);
}

std::vector<Vec2> AutoPolygon::simplifyRecursive(const std::vector<Vec2>& points, float epsilon) const
{
    const size_t n = points.size();
    if (n < 3) {
        return points;
    }
    // Ramer-Douglas-Peucker with an explicit stack: long outlines of large
    // images would otherwise recurse once per kept point. The points kept
    // are the same as the recursive form's.
    std::vector<bool> keep(n, false);
    keep[0] = true;
    keep[n - 1] = true;
    std::vector<std::pair<size_t, size_t>> spans;
    spans.emplace_back(0, n - 1);
    while (!spans.empty()) {
        // The pair is copied, so it stays usable after the pop.
        const auto [first, last] = spans.back();
        spans.pop_back();
        // Neighbouring points have nothing between them to test.
        if (last < first + 2) {
            continue;
        }
        float maxDistance = 0.0f;
        size_t index = first;
        for (size_t i = first + 1; i < last; ++i) {
            const float d = distanceToLine(points[i], points[first], points[last]);
            if (d > maxDistance) {
                maxDistance = d;
                index = i;
            }
        }
        // Points exactly epsilon away are dropped, so epsilon 0 removes just those on the line.
        // The index test matters for a negative epsilon, which would otherwise push the same span
        // again without end.
        if (index != first && maxDistance > epsilon) {
            keep[index] = true;
            spans.emplace_back(index, last);
            spans.emplace_back(first, index);
        }
    }
    std::vector<Vec2> result;
    for (size_t i = 0; i < n; ++i) {
        if (keep[i]) {
            result.push_back(points[i]);
        }
    }
    return result;
}

std::vector<Vec2> AutoPolygon::simplifyOutline(const std::vector<Vec2>& points, const Rect& rect, float epsilon) const
{
    const size_t count = points.size();
    if (count < 3) {
        log("AUTOPOLYGON: cannot reduce points for %s that has less than 3 points in input, e: %f", _filename.c_str(),
            static_cast<double>(epsilon));
        return {};
    }
    // Outlines of three to eight points are passed on unchanged.
    if (count < 9) {
        log("AUTOPOLYGON: cannot reduce points for %s e: %f", _filename.c_str(), static_cast<double>(epsilon));
        return points;
    }
    // Limits the tolerance to half the shorter side, in points: a 64 x 32 pixel rect at scale 2
    // allows at most 8. A larger tolerance could flatten the whole outline.
    const float maxEp = std::min(rect.size.width, rect.size.height) / _scaleFactor / 2.0f;
    const float ep = std::max(0.0f, std::min(epsilon, maxEp));

    std::vector<Vec2> result = simplifyRecursive(points, ep);
    if (result.size() >= 2) {
        const Vec2& first = result.front();
        const Vec2& last = result.back();
        // The simplification always keeps both ends of the list, though on a closed outline they
        // are neighbours. When they almost coincide and the last lies higher, they are merged into
        // one point at the first's x and the last's y.
        if (last.y > first.y && last.distance(first) < ep * 0.5f) {
            result.front().y = last.y;
            result.pop_back();
        }
    }
    return result;
}

std::vector<Vec2> AutoPolygon::inflateOutline(const std::vector<Vec2>& points, const Rect& rect, float epsilon) const
{
    if (points.size() < 3) {
        log("AUTOPOLYGON: cannot expand points for %s with less than 3 points, e: %f", _filename.c_str(),
            static_cast<double>(epsilon));
        return {};
    }
    using ClipperLib::cInt;
    ClipperLib::Path subject;
    subject.reserve(points.size());
    for (const Vec2& p : points) {
        // Clipper works on integers, so positions are kept in tenths and cut off beyond that:
        // 12.34 becomes 123 and comes back as 12.3.
        subject.emplace_back(static_cast<cInt>(p.x * 10.0f), static_cast<cInt>(p.y * 10.0f));
    }

    try {
        // With a miter limit of 2, a sharp corner does not shoot out further than twice the offset
        // but is squared off.
        ClipperLib::ClipperOffset offset(2.0, 0.25);
        offset.AddPath(subject, ClipperLib::jtMiter, ClipperLib::etClosedPolygon);
        ClipperLib::PolyTree grown;
        // The distance is in tenths like the path. It comes from the caller's epsilon, without the
        // limit that simplifyOutline applies.
        offset.Execute(grown, static_cast<double>(epsilon) * 10.0);
        const ClipperLib::PolyNode* outer = firstOuter(grown);
        if (!outer) {
            log("AUTOPOLYGON: Clipper failed to expand the points");
            return points;
        }

        // Growing can push the outline over the edge of the rect, where texture coordinates would
        // fall outside it. The clip rectangle is the rect in the outline's own space, starting at
        // 0 and in tenths.
        const cInt w = static_cast<cInt>(rect.size.width / _scaleFactor * 10.0f);
        const cInt h = static_cast<cInt>(rect.size.height / _scaleFactor * 10.0f);
        ClipperLib::Path clipRect{{0, 0}, {w, 0}, {w, h}, {0, h}};
        ClipperLib::Clipper clipper;
        // Asks Clipper for polygons that do not touch themselves at a vertex; it must be set
        // before Execute to have an effect.
        clipper.StrictlySimple(true);
        clipper.AddPath(outer->Contour, ClipperLib::ptSubject, true);
        clipper.AddPath(clipRect, ClipperLib::ptClip, true);
        ClipperLib::PolyTree clipped;
        clipper.Execute(ClipperLib::ctIntersection, clipped, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd);
        const ClipperLib::PolyNode* inside = firstOuter(clipped);
        if (!inside) {
            // Nothing of the grown outline lies within the image: keep the
            // outline as it was rather than lose it.
            return points;
        }
        std::vector<Vec2> result;
        result.reserve(inside->Contour.size());
        for (const ClipperLib::IntPoint& p : inside->Contour) {
            result.emplace_back(static_cast<float>(p.X) / 10.0f, static_cast<float>(p.Y) / 10.0f);
        }
        return result;
    } catch (const ClipperLib::clipperException&) {
        // Coordinates beyond Clipper's range: nothing usable to grow.
        log("AUTOPOLYGON: Clipper failed to expand the points");
        return points;
    }
}

TrianglesCommand::Triangles AutoPolygon::triangulateOutline(const std::vector<Vec2>& points) const
{
    TrianglesCommand::Triangles tris;
    if (points.size() < 3) {
        log("AUTOPOLYGON: cannot triangulate %s with less than 3 points", _filename.c_str());
        return tris;
    }
    // The corners are indices into points, and a point shared by several triangles appears once
    // for each.
    const std::vector<unsigned int> corners = PolygonTriangulator::triangulate(points);

    // Corners at exactly the same position share one vertex.
    std::vector<V3F_C4B_T2F> verts;
    std::vector<unsigned short> indices;
    indices.reserve(corners.size());
    std::unordered_map<uint64_t, unsigned short> byPosition;
    for (unsigned int corner : corners) {
        const float x = points[corner].x + 0.0f; // folds -0 into +0
        const float y = points[corner].y + 0.0f;
        uint32_t bx, by;
        // The raw bits form the key, so only identical coordinates merge. Zero and minus zero
        // compare equal but differ in their bits, hence the folding above.
        std::memcpy(&bx, &x, sizeof bx);
        std::memcpy(&by, &y, sizeof by);
        const uint64_t key = (static_cast<uint64_t>(bx) << 32) | by;
        auto found = byPosition.find(key);
        if (found != byPosition.end()) {
            indices.push_back(found->second);
            continue;
        }
        // Tested only after the lookup failed, so a full mesh can still reuse its vertices. The
        // last one allowed gets index 65535, the highest that fits.
        if (verts.size() >= kMaxMeshVertices) {
            // A 16-bit index would wrap and point at the wrong corners.
            log("AUTOPOLYGON: cannot triangulate %s with more than %zu vertices", _filename.c_str(), kMaxMeshVertices);
            return TrianglesCommand::Triangles();
        }
        const auto index = static_cast<unsigned short>(verts.size());
        V3F_C4B_T2F v;
        v.vertices = Vec3(x, y, 0.0f);
        v.colors = Color4B::WHITE;
        // Filled in later by assignTexCoords, once the positions are settled.
        v.texCoords = Tex2F(0.0f, 0.0f);
        verts.push_back(v);
        byPosition.emplace(key, index);
        indices.push_back(index);
    }
    if (verts.empty() || indices.empty()) {
        return tris;
    }

    auto* vertArray = new (std::nothrow) V3F_C4B_T2F[verts.size()];
    auto* indexArray = new (std::nothrow) unsigned short[indices.size()];
    // If just one allocation failed, the other must still be freed; delete[] on a null pointer
    // does nothing, so both can be passed.
    if (!vertArray || !indexArray) {
        delete[] vertArray;
        delete[] indexArray;
        return tris;
    }
    std::copy(verts.begin(), verts.end(), vertArray);
    std::copy(indices.begin(), indices.end(), indexArray);
    tris.verts = vertArray;
    tris.indices = indexArray;
    tris.vertCount = static_cast<int>(verts.size());
    tris.indexCount = static_cast<int>(indices.size());
    return tris;
}

void AutoPolygon::assignTexCoords(const Rect& rect, V3F_C4B_T2F* vertices, unsigned int count) const
{
    // An empty mesh has no vertices to fill, and an image without usable pixels has no size to
    // divide by.
    if (!vertices || _width == 0 || _height == 0) {
        return;
    }
    const float width = static_cast<float>(_width);
    const float height = static_cast<float>(_height);
    for (unsigned int i = 0; i < count; ++i) {
        V3F_C4B_T2F& v = vertices[i];
        // Goes back from points to image pixels and divides by the size of the whole image, not of
        // the rect.
        v.texCoords.u = (v.vertices.x * _scaleFactor + rect.origin.x) / width;
        // Turns y downwards again: with the rect's origin at 0, height 64, scale 2 and an image 64
        // high, y 25 gives (64 - 50) / 64, about 0.219.
        v.texCoords.v = (rect.origin.y + rect.size.height - v.vertices.y * _scaleFactor) / height;
    }
}

} // namespace fw
