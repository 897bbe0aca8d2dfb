// A skeletal animation from a model bundle: per bone name up to three curves
// (translation, rotation, scale) over normalised time, and a duration in
// seconds. Animations from files are shared through Animation3DCache.
#pragma once

#include <string>
#include <unordered_map>

#include "3d/AnimationCurve.h"
#include "3d/Bundle3DData.h"
#include "base/Ref.h"

namespace fw {

class Animation3D : public Ref {
public:
    // The curves of one bone; each null or held.
    struct Curve {
        using AnimationCurveVec3 = AnimationCurve<3>;
        using AnimationCurveQuat = AnimationCurve<4>;
        AnimationCurveVec3* translateCurve = nullptr;
        AnimationCurveQuat* rotCurve = nullptr;
        AnimationCurveVec3* scaleCurve = nullptr;

        Curve() = default;
        Curve(const Curve&) = delete;
        Curve& operator=(const Curve&) = delete;
        ~Curve();
    };

    // The cached animation of the file and name (an empty name: the file's
    // first) as it is, without a new reference; a new one autoreleased; null
    // when the file has no such animation.
    static Animation3D* create(const std::string& filename, const std::string& animationName = "");

    // Loads and caches under "<full path>#<name>".
    bool initWithFile(const std::string& filename, const std::string& animationName);
    bool init(const Animation3DData& data);

    float getDuration() const { return _duration; }
    // Null when the bone has no curves.
    Curve* getBoneCurveByName(const std::string& name) const;
    const std::unordered_map<std::string, Curve*>& getBoneCurves() const { return _boneCurves; }

    // Without curves until init; scripts construct one with new.
    Animation3D() = default;
    ~Animation3D() override;

protected:
    Curve* curveOf(const std::string& name);

    std::unordered_map<std::string, Curve*> _boneCurves;
    float _duration = 0.0f;
};

// Every animation loaded from a file, by "<full path>#<name>"; each held.
class Animation3DCache {
public:
    static Animation3DCache* getInstance();
    // Releases every animation; the next getInstance starts empty.
    static void destroyInstance();

    // Null when absent.
    Animation3D* getAnimation(const std::string& key) const;
    // Nothing when the key is present.
    void addAnimation(const std::string& key, Animation3D* animation);
    void removeAllAnimations();

    ~Animation3DCache();

private:
    Animation3DCache() = default;

    std::unordered_map<std::string, Animation3D*> _animations;

    static Animation3DCache* s_instance;
};

} // namespace fw
