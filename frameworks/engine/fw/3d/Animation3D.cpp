/*
 * Turns the key frames of a model bundle into per-bone curves and shares the result between
 * callers. A request first looks in the cache under full path and name; on a miss the bundle is
 * loaded, its keys are copied into curves, and the new animation enters itself in the cache. The
 * cache holds a reference to each entry, and each animation owns its bone entries, which in turn
 * hold references to their curves.
 */
#include "3d/Animation3D.h"

#include <new>
#include <vector>

#include "3d/Bundle3D.h"
#include "base/fwCreate.h"
#include "base/fwMacros.h"
#include "platform/FileUtils.h"

namespace fw {

namespace {

// "models/a.c3b" and "run" give "models/a.c3b#run". An empty name gives "models/a.c3b#", a key of
// its own, so the file's first animation asked for by name and without one is loaded and held
// twice.
std::string cacheKey(const std::string& fullPath, const std::string& animationName)
{
    return fullPath + "#" + animationName;
}

template <typename Key>
std::vector<float> keyTimes(const std::vector<Key>& keys)
{
    std::vector<float> times;
    times.reserve(keys.size());
    for (const Key& key : keys) {
        times.push_back(key.time);
    }
    return times;
}

// Replaces a bone's curve of one kind with one made from its keys, each key's
// value laid out as the curve's components.
template <typename CurveType, typename Key, typename Components>
void replaceCurve(CurveType*& slot, const std::vector<Key>& keys, Components components)
{
    std::vector<float> values;
    // kComponentSize is in bytes, so dividing by the size of a float gives floats per key: 12 / 4
    // = 3 for a translation, and 10 keys reserve 30 floats.
    values.reserve(keys.size() * (CurveType::kComponentSize / sizeof(float)));
    for (const Key& key : keys) {
        components(key.key, values);
    }
    FW_SAFE_RELEASE(slot);
    // The temporary vector of times lives until the end of this statement, which is long enough
    // because create copies both arrays. The old curve's pointer is overwritten here even when
    // create returns null.
    slot = CurveType::create(keyTimes(keys).data(), values.data(), static_cast<int>(keys.size()));
    // The curve comes autoreleased; this reference keeps it for the bone and is given back in
    // ~Curve.
    FW_SAFE_RETAIN(slot);
}

void vec3Components(const Vec3& v, std::vector<float>& out)
{
    out.insert(out.end(), {v.x, v.y, v.z});
}
void quatComponents(const Quaternion& q, std::vector<float>& out)
{
    out.insert(out.end(), {q.x, q.y, q.z, q.w});
}

} // namespace

Animation3D::Curve::~Curve()
{
    FW_SAFE_RELEASE_NULL(translateCurve);
    FW_SAFE_RELEASE_NULL(rotCurve);
    FW_SAFE_RELEASE_NULL(scaleCurve);
}

Animation3D* Animation3D::create(const std::string& filename, const std::string& animationName)
{
    // Must be built exactly as initWithFile builds it, or the lookup would miss every animation
    // stored there. Resolving the path first lets different spellings of one file share an entry.
    const std::string key = cacheKey(FileUtils::getInstance()->fullPathForFilename(filename), animationName);
    if (Animation3D* cached = Animation3DCache::getInstance()->getAnimation(key)) {
        return cached;
    }
    return createInitialized<Animation3D>(
        [&](Animation3D* object) { return object->initWithFile(filename, animationName); });
}

bool Animation3D::initWithFile(const std::string& filename, const std::string& animationName)
{
    const std::string fullPath = FileUtils::getInstance()->fullPathForFilename(filename);
    Bundle3D* bundle = Bundle3D::createBundle();
    Animation3DData data;
    const bool loaded = bundle->load(fullPath) && bundle->loadAnimationData(animationName, &data);
    // The keys are already in data, so the bundle can go before the result is checked, on success
    // and failure alike.
    Bundle3D::destroyBundle(bundle);
    if (!loaded) {
        return false;
    }
    init(data);
    // If the key is already taken the cache keeps its earlier animation, and this one stays usable
    // but unshared.
    Animation3DCache::getInstance()->addAnimation(cacheKey(fullPath, animationName), this);
    return true;
}

Animation3D::Curve* Animation3D::curveOf(const std::string& name)
{
    // A reference into the map: an unknown name inserts a null pointer, and the assignment below
    // then fills that same entry.
    Curve*& curve = _boneCurves[name];
    if (!curve) {
        curve = new Curve();
    }
    return curve;
}

// The three key maps are merged by bone name, so a bone with rotation keys alone gets an entry
// whose other two curves stay null. An empty key list still creates the entry but leaves the curve
// as it was.
bool Animation3D::init(const Animation3DData& data)
{
    _duration = data.totalTime;
    for (const auto& [bone, keys] : data.translationKeys) {
        Curve* curve = curveOf(bone);
        if (!keys.empty()) {
            replaceCurve(curve->translateCurve, keys, vec3Components);
        }
    }
    for (const auto& [bone, keys] : data.rotationKeys) {
        Curve* curve = curveOf(bone);
        if (!keys.empty()) {
            replaceCurve(curve->rotCurve, keys, quatComponents);
        }
    }
    for (const auto& [bone, keys] : data.scaleKeys) {
        Curve* curve = curveOf(bone);
        if (!keys.empty()) {
            replaceCurve(curve->scaleCurve, keys, vec3Components);
        }
    }
    return true;
}

Animation3D::Curve* Animation3D::getBoneCurveByName(const std::string& name) const
{
    auto found = _boneCurves.find(name);
    return found == _boneCurves.end() ? nullptr : found->second;
}

Animation3D::~Animation3D()
{
    for (auto& entry : _boneCurves) {
        delete entry.second;
    }
}

// ------------------------------------------------------------------ cache

Animation3DCache* Animation3DCache::s_instance = nullptr;

Animation3DCache* Animation3DCache::getInstance()
{
    if (!s_instance) {
        s_instance = new Animation3DCache();
    }
    return s_instance;
}

void Animation3DCache::destroyInstance()
{
    // Runs removeAllAnimations through the destructor; an animation retained elsewhere outlives
    // the cache.
    delete s_instance;
    s_instance = nullptr;
}

Animation3DCache::~Animation3DCache()
{
    removeAllAnimations();
}

Animation3D* Animation3DCache::getAnimation(const std::string& key) const
{
    auto found = _animations.find(key);
    return found == _animations.end() ? nullptr : found->second;
}

void Animation3DCache::addAnimation(const std::string& key, Animation3D* animation)
{
    // The first animation under a key wins, so a pointer already handed out by getAnimation is not
    // released by a later add.
    if (!animation || _animations.count(key) != 0) {
        return;
    }
    animation->retain();
    _animations.emplace(key, animation);
}

void Animation3DCache::removeAllAnimations()
{
    for (auto& entry : _animations) {
        entry.second->release();
    }
    _animations.clear();
}

} // namespace fw
