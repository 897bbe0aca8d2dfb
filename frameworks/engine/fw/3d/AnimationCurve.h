// One channel of a skeletal animation: key times (fractions of the
// animation's length) and N floats per key, evaluated at any time. N = 3 for
// translation and scale, 4 for rotation quaternions (x, y, z, w).
#pragma once

#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "base/Ref.h"
#include "base/fwCreate.h"
#include "math/Quaternion.h"

namespace fw {

enum class EvalType {
    Linear = 0,
    Nearest = 1,
    QuaternionSlerp = 2,
};

template <int N>
class AnimationCurve : public Ref {
public:
    static constexpr int kComponentSize = static_cast<int>(sizeof(float)) * N;

    // Copies count times and count x N values; autoreleased. Null without
    // keys.
    static AnimationCurve* create(const float* keytime, const float* value, int count)
    {
        if (count <= 0 || !keytime || !value) {
            return nullptr;
        }
        return initAutoreleased(new (std::nothrow) AnimationCurve(), [&](AnimationCurve* curve) {
            curve->_keytime.assign(keytime, keytime + count);
            curve->_value.assign(value, value + static_cast<size_t>(count) * N);
            return true;
        });
    }

    // Writes N floats: the first key's value at or before the first time, the
    // last key's at or after the last time, else the value between the two
    // keys around the time.
    void evaluate(float time, float* dst, EvalType type) const
    {
        const int count = getKeyCount();
        if (count == 1 || !(time > _keytime.front())) {
            std::memcpy(dst, &_value[0], kComponentSize);
            return;
        }
        if (time >= _keytime.back()) {
            std::memcpy(dst, &_value[static_cast<size_t>(count - 1) * N], kComponentSize);
            return;
        }
        const int index = findInterval(time);
        const float start = _keytime[index];
        const float span = _keytime[index + 1] - start;
        // Keys at one time leave no interval: the earlier key holds.
        const float f = span != 0.0f ? (time - start) / span : 0.0f;
        const float* from = &_value[static_cast<size_t>(index) * N];
        const float* to = from + N;
        switch (type) {
        case EvalType::Nearest:
            std::memcpy(dst, std::fabs(f) > 0.5f ? to : from, kComponentSize);
            break;
        case EvalType::QuaternionSlerp:
            if constexpr (N == 4) {
                const Quaternion a(from[0], from[1], from[2], from[3]);
                const Quaternion b(to[0], to[1], to[2], to[3]);
                Quaternion q;
                if (f >= 0.0f) {
                    Quaternion::slerp(a, b, f, &q);
                } else {
                    Quaternion::slerp(b, a, f, &q);
                }
                dst[0] = q.x, dst[1] = q.y, dst[2] = q.z, dst[3] = q.w;
                break;
            }
            [[fallthrough]];
        case EvalType::Linear:
        default:
            for (int i = 0; i < N; ++i) {
                dst[i] = from[i] + (to[i] - from[i]) * f;
            }
            break;
        }
    }

    int getKeyCount() const { return static_cast<int>(_keytime.size()); }
    float getStartTime() const { return _keytime.front(); }
    float getEndTime() const { return _keytime.back(); }

protected:
    AnimationCurve() = default;

    // The index i with key i at or before the time and key i + 1 at or after
    // it, by binary search; keys out of order still give an index whose
    // next key exists.
    int findInterval(float time) const
    {
        int low = 0;
        int high = getKeyCount() - 2;
        while (low <= high) {
            const int middle = (low + high) / 2;
            if (_keytime[middle] <= time && _keytime[middle + 1] >= time) {
                return middle;
            }
            if (time < _keytime[middle]) {
                high = middle - 1;
            } else {
                low = middle + 1;
            }
        }
        const int last = getKeyCount() - 2;
        return low < 0 ? 0 : (low > last ? last : low);
    }

    std::vector<float> _keytime;
    std::vector<float> _value;
};

} // namespace fw
