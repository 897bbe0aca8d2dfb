// Atlas tests on a headless GL context: a director stand-in that also hands
// out a texture cache, page images written by the test, atlas texts.
#pragma once

#include <GLES2/gl2.h>

#include <string>

#include "TextureTestSupport.h"
#include "editor-support/sinew/Atlas.h"
#include "renderer/TextureCache.h"

namespace sinew::test {

class CacheDirector : public fw::test::TextureDirector {
public:
    fw::TextureCache* textureCache = nullptr;
    fw::TextureCache* getTextureCache() const override { return textureCache; }
};

struct AtlasDisposer {
    void operator()(snAtlas* atlas) const { snAtlas_dispose(atlas); }
};
using Atlas = std::unique_ptr<snAtlas, AtlasDisposer>;

// The page lines of an atlas, the size line left out when `size` is empty.
inline std::string pageText(const std::string& image, const std::string& size = "size: 100,100",
                            const std::string& filter = "Linear,Linear", const std::string& repeat = "none")
{
    std::string text = image + "\n";
    if (!size.empty()) {
        text += size + "\n";
    }
    return text + "format: RGBA8888\nfilter: " + filter + "\nrepeat: " + repeat + "\n";
}

// A region with the usual lines; `extra` (splits, pads) goes after the size.
inline std::string regionText(const std::string& name, const std::string& rotate, const std::string& xy,
                              const std::string& size, const std::string& extra = "")
{
    return name + "\n  rotate: " + rotate + "\n  xy: " + xy + "\n  size: " + size + "\n" + extra +
           "  orig: 12, 22\n  offset: 1, 2\n  index: -1\n";
}

template <class Base>
class AtlasTestBase : public Base {
protected:
    void SetUp() override
    {
        Base::SetUp();
        if (this->IsSkipped()) {
            return;
        }
        cacheDirector.textureCache = makeTextureCache();
        fw::DirectorBridge::set(&cacheDirector);
    }
    void TearDown() override
    {
        if (cacheDirector.textureCache) {
            cacheDirector.textureCache->waitForQuit();
            cacheDirector.textureCache->release();
            cacheDirector.textureCache = nullptr;
        }
        Base::TearDown();
    }
    virtual fw::TextureCache* makeTextureCache() { return new fw::TextureCache(); }

    // A page image of that size, its pixels all one colour.
    void pageImage(const std::string& name, int width, int height) { this->png(name, width, height, {9, 9, 9, 255}); }

    static GLint textureParameter(fw::Texture2D* texture, GLenum parameter)
    {
        glBindTexture(GL_TEXTURE_2D, texture->getName());
        GLint value = 0;
        glGetTexParameteriv(GL_TEXTURE_2D, parameter, &value);
        return value;
    }

    CacheDirector cacheDirector;
};

} // namespace sinew::test
