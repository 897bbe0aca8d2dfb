// The particles of one emitter as a structure of arrays: one array per
// attribute, one element per particle slot, so each simulation pass walks one
// or two flat arrays.
#pragma once

namespace fw {

struct ParticleData {
    float* posx = nullptr;
    float* posy = nullptr;
    float* startPosX = nullptr;
    float* startPosY = nullptr;

    float* colorR = nullptr;
    float* colorG = nullptr;
    float* colorB = nullptr;
    float* colorA = nullptr;

    float* deltaColorR = nullptr;
    float* deltaColorG = nullptr;
    float* deltaColorB = nullptr;
    float* deltaColorA = nullptr;

    float* size = nullptr;
    float* deltaSize = nullptr;
    float* rotation = nullptr;
    float* deltaRotation = nullptr;
    float* timeToLive = nullptr;
    // The particle's quad in a batch atlas, relative to the system's first slot.
    unsigned int* atlasIndex = nullptr;

    // Gravity mode.
    struct {
        float* dirX = nullptr;
        float* dirY = nullptr;
        float* radialAccel = nullptr;
        float* tangentialAccel = nullptr;
    } modeA;

    // Radius mode.
    struct {
        float* angle = nullptr;
        float* degreesPerSecond = nullptr;
        float* radius = nullptr;
        float* deltaRadius = nullptr;
    } modeB;

    unsigned int maxCount = 0;

    ParticleData() = default;
    ~ParticleData() { release(); }
    ParticleData(const ParticleData&) = delete;
    ParticleData& operator=(const ParticleData&) = delete;

    // Allocates every array for `count` slots (contents undefined) and records
    // the count. False, holding no arrays, when the count is negative or an
    // allocation fails.
    bool init(int count);
    // Frees every array; safe to call twice. The count stays.
    void release();
    unsigned int getMaxCount() const { return maxCount; }

    // Copies slot `source` over slot `destination` in every array, the atlas
    // index included.
    void copyParticle(int destination, int source)
    {
        const int d = destination;
        const int s = source;
        posx[d] = posx[s];
        posy[d] = posy[s];
        startPosX[d] = startPosX[s];
        startPosY[d] = startPosY[s];
        colorR[d] = colorR[s];
        colorG[d] = colorG[s];
        colorB[d] = colorB[s];
        colorA[d] = colorA[s];
        deltaColorR[d] = deltaColorR[s];
        deltaColorG[d] = deltaColorG[s];
        deltaColorB[d] = deltaColorB[s];
        deltaColorA[d] = deltaColorA[s];
        size[d] = size[s];
        deltaSize[d] = deltaSize[s];
        rotation[d] = rotation[s];
        deltaRotation[d] = deltaRotation[s];
        timeToLive[d] = timeToLive[s];
        atlasIndex[d] = atlasIndex[s];
        modeA.dirX[d] = modeA.dirX[s];
        modeA.dirY[d] = modeA.dirY[s];
        modeA.radialAccel[d] = modeA.radialAccel[s];
        modeA.tangentialAccel[d] = modeA.tangentialAccel[s];
        modeB.angle[d] = modeB.angle[s];
        modeB.degreesPerSecond[d] = modeB.degreesPerSecond[s];
        modeB.radius[d] = modeB.radius[s];
        modeB.deltaRadius[d] = modeB.deltaRadius[s];
    }

    static constexpr int kArrayCount = 26;

    // Calls f on a reference to each array pointer, in declaration order.
    template <class F>
    void forEachArray(F&& f)
    {
        f(posx), f(posy), f(startPosX), f(startPosY);
        f(colorR), f(colorG), f(colorB), f(colorA);
        f(deltaColorR), f(deltaColorG), f(deltaColorB), f(deltaColorA);
        f(size), f(deltaSize), f(rotation), f(deltaRotation), f(timeToLive), f(atlasIndex);
        f(modeA.dirX), f(modeA.dirY), f(modeA.radialAccel), f(modeA.tangentialAccel);
        f(modeB.angle), f(modeB.degreesPerSecond), f(modeB.radius), f(modeB.deltaRadius);
    }
};

} // namespace fw
