// Shared by the armature tests: records built by hand, a fresh data manager
// per test, and square sprite frames on a texture made in memory.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "2d/SpriteFrame.h"
#include "2d/SpriteFrameCache.h"
#include "SheetTestSupport.h"
#include "base/AutoreleasePool.h"
#include "editor-support/atelier/armature/Armature.h"
#include "editor-support/atelier/armature/ArmatureDataManager.h"
#include "editor-support/atelier/armature/ArmatureDatas.h"
#include "editor-support/atelier/armature/Bone.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"

namespace armaturetest {

using namespace atelier;

struct BoneRow {
    std::string name;
    std::string parent;
    std::vector<std::string> sprites; // display names of sprite displays
};

inline BoneData* boneData(const BoneRow& row)
{
    BoneData* data = BoneData::create();
    data->name = row.name;
    data->parentName = row.parent;
    for (const std::string& sprite : row.sprites) {
        SpriteDisplayData* display = SpriteDisplayData::create();
        display->displayName = sprite;
        data->addDisplayData(display);
    }
    return data;
}

// Registers armature data of that name (with an empty animation) and
// returns it.
inline ArmatureData* registerArmature(const std::string& name, const std::vector<BoneRow>& bones, float version = 0.1f)
{
    ArmatureData* data = ArmatureData::create();
    data->name = name;
    data->dataVersion = version;
    for (const BoneRow& row : bones) {
        data->addBoneData(boneData(row));
    }
    ArmatureDataManager::getInstance()->addArmatureData(name, data);
    AnimationData* animation = AnimationData::create();
    animation->name = name;
    ArmatureDataManager::getInstance()->addAnimationData(name, animation);
    return data;
}

// Every test starts and ends with an empty manager, on a fresh director
// (whose purge also drops the shader and frame caches nodes fill).
template <class Base>
class ManagerTest : public Base {
protected:
    void SetUp() override
    {
        ArmatureDataManager::destroyInstance();
        Base::SetUp();
    }
    void TearDown() override
    {
        fw::PoolManager::getInstance()->getCurrentPool()->clear();
        ArmatureDataManager::destroyInstance();
        Base::TearDown();
    }
};

// With GL: registers "<name>.png" frames of size x size points on a texture
// made in memory (not premultiplied) or loaded from a PNG (premultiplied).
class GLArmatureTest : public ManagerTest<fw::test::SheetTest> {
protected:
    fw::Texture2D* plainTexture(fw::Color4B color = fw::Color4B(200, 200, 200, 200))
    {
        std::vector<unsigned char> rgba;
        for (int i = 0; i < 16 * 16; ++i) {
            rgba.insert(rgba.end(), {color.r, color.g, color.b, color.a});
        }
        auto* texture = new fw::Texture2D();
        texture->initWithData(rgba.data(), static_cast<ssize_t>(rgba.size()), fw::Texture2D::PixelFormat::RGBA8888, 16,
                              16, fw::Size(16, 16));
        texture->autorelease();
        return texture;
    }
    fw::Texture2D* premultipliedTexture()
    {
        writePng("premultiplied.png", 16, 16);
        return fw::Director::getInstance()->getTextureCache()->addImage(full("premultiplied.png"));
    }
    void addFrame(const std::string& name, fw::Texture2D* texture, float size = 10.0f)
    {
        fw::SpriteFrameCache::getInstance()->addSpriteFrame(
            fw::SpriteFrame::createWithTexture(texture, fw::Rect(0, 0, size, size)), name + ".png");
    }
};

} // namespace armaturetest
