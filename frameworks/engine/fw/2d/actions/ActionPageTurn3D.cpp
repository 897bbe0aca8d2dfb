#include "2d/actions/ActionPageTurn3D.h"

#include <algorithm>
#include <cmath>

#include "2d/actions/NodeGrid.h"
#include "base/fwCreate.h"

namespace fw {

namespace {

constexpr float kHalfPi = 1.5707964f;
constexpr double kPiDouble = 3.141592653589793;

} // namespace

PageTurn3D* PageTurn3D::create(float duration, const Size& gridSize)
{
    return createInitialized<PageTurn3D>(&PageTurn3D::initWithDuration, duration, gridSize);
}

GridBase* PageTurn3D::getGrid()
{
    if (!_gridNodeTarget) {
        return nullptr;
    }
    Grid3D* grid = Grid3D::create(_gridSize, _gridNodeTarget->getGridRect());
    if (grid) {
        grid->setNeedDepthTestForBlit(true);
    }
    return grid;
}

PageTurn3D* PageTurn3D::clone() const
{
    return PageTurn3D::create(_duration, _gridSize);
}

void PageTurn3D::update(float time)
{
    Grid3D* grid = grid3D();
    if (grid == nullptr) {
        return;
    }
    // The cone: its apex stays 100 below the page for the first quarter,
    // then sinks with the square of the time; its opening is narrowest at
    // a quarter.
    const float tt = std::max(time - 0.25f, 0.0f);
    const float ay = -100.0f - tt * tt * 500.0f;
    const float d = std::sqrt(time);
    const float theta = d > 0.5f ? kHalfPi * d : kHalfPi * (1.0f - d);
    const float sinTheta = std::sin(theta);
    const float cosTheta = std::cos(theta);
    // The swing about the vertical axis, from a full turn down to half a turn.
    const float rho = static_cast<float>((2.0 - time) * kPiDouble);
    const float sinRho = std::sin(rho);
    const float cosRho = std::cos(rho);

    const float left = getGridRect().origin.x;
    const int columns = static_cast<int>(_gridSize.width);
    const int rows = static_cast<int>(_gridSize.height);
    for (int i = 0; i <= columns; ++i) {
        for (int j = 0; j <= rows; ++j) {
            const Vec2 position(static_cast<float>(i), static_cast<float>(j));
            const Vec3 base = grid->getBaseVertex(position);
            const float px = base.x - left;
            const float dy = base.y - ay;
            // Distance from the apex, and the point's angle about the cone's
            // axis. A point at the apex itself stays on the axis.
            const float R = std::sqrt(px * px + dy * dy);
            const float r = R * sinTheta;
            const float alpha = R > 0.0f ? std::asin(std::clamp(px / R, -1.0f, 1.0f)) : 0.0f;
            const float beta = alpha / sinTheta;
            const float cosBeta = std::cos(beta);

            // Points that would wrap round the cone are pinned to the spine.
            float x = static_cast<double>(beta) <= kPiDouble ? r * std::sin(beta) : 0.0f;
            const float y = R + ay - r * (1.0f - cosBeta) * sinTheta;
            float z = r * (1.0f - cosBeta) * cosTheta;

            x = z * sinRho + x * cosRho;
            z = z * cosRho - x * sinRho;
            // Never below the flat page under it.
            z = std::max(z / 7.0f, 0.5f);

            grid->setVertex(position, Vec3(x + left, y, z));
        }
    }
}

} // namespace fw
