#include "AtlasGlue.h"

#include <GLES2/gl2.h>

#include <atomic>
#include <climits>
#include <cstring>

#include "Extension.h"
#include "base/Data.h"
#include "platform/FileUtils.h"
#include "renderer/DirectorBridge.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"

namespace sinew {

namespace {

std::atomic<snPageTextureHandoff> installedHandoff{nullptr};
std::atomic<snPageTextureReleaseHandoff> installedReleaseHandoff{nullptr};

void pageTextureLoaded(snAtlasPage* page, fw::Texture2D* texture)
{
    if (!texture) {
        // The image is missing or undecodable: the page stays without a
        // texture and the atlas read fails on it.
        return;
    }
    texture->retain();
    const fw::Texture2D::TexParams params = {
        snAtlas_minFilter(page->minFilter), snAtlas_magFilter(page->magFilter),
        static_cast<GLuint>(page->uWrap == SN_ATLAS_CLAMP_TO_EDGE ? GL_CLAMP_TO_EDGE : GL_REPEAT),
        static_cast<GLuint>(page->vWrap == SN_ATLAS_CLAMP_TO_EDGE ? GL_CLAMP_TO_EDGE : GL_REPEAT)};
    texture->setTexParameters(params);
    page->rendererObject = texture;
    page->width = texture->getPixelsWide();
    page->height = texture->getPixelsHigh();
}

} // namespace

void snAtlas_setPageTextureHandoff(snPageTextureHandoff handoff)
{
    installedHandoff.store(handoff);
}

void snAtlas_setPageTextureReleaseHandoff(snPageTextureReleaseHandoff handoff)
{
    installedReleaseHandoff.store(handoff);
}

unsigned int snAtlas_minFilter(int filter)
{
    switch (filter) {
    case SN_ATLAS_NEAREST:
        return GL_NEAREST;
    case SN_ATLAS_MIPMAP:
    case SN_ATLAS_MIPMAP_LINEAR_LINEAR:
        return GL_LINEAR_MIPMAP_LINEAR;
    case SN_ATLAS_MIPMAP_NEAREST_NEAREST:
        return GL_NEAREST_MIPMAP_NEAREST;
    case SN_ATLAS_MIPMAP_LINEAR_NEAREST:
        return GL_LINEAR_MIPMAP_NEAREST;
    case SN_ATLAS_MIPMAP_NEAREST_LINEAR:
        return GL_NEAREST_MIPMAP_LINEAR;
    default:
        return GL_LINEAR;
    }
}

unsigned int snAtlas_magFilter(int filter)
{
    // A mipmap filter magnifies as its level filter does: nearest for the
    // two whose texel filter is nearest.
    switch (filter) {
    case SN_ATLAS_NEAREST:
    case SN_ATLAS_MIPMAP_NEAREST_NEAREST:
    case SN_ATLAS_MIPMAP_NEAREST_LINEAR:
        return GL_NEAREST;
    default:
        return GL_LINEAR;
    }
}

void _spAtlasPage_createTexture(snAtlasPage* self, const char* path)
{
    const snPageTextureLoaded onLoaded = pageTextureLoaded;
    const snPageTextureHandoff handoff = installedHandoff.load();
    if (handoff && handoff(path, self, onLoaded)) {
        return;
    }
    fw::DirectorBridge* director = fw::DirectorBridge::get();
    fw::TextureCache* cache = director ? director->getTextureCache() : nullptr;
    pageTextureLoaded(self, cache ? cache->addImage(path) : nullptr);
}

void _spAtlasPage_disposeTexture(snAtlasPage* self)
{
    fw::Texture2D* texture = self->rendererObject;
    if (!texture) {
        return;
    }
    self->rendererObject = nullptr;
    // The main thread may be retaining this very texture for another load
    // of the same picture: a loader thread must not touch its count.
    const snPageTextureReleaseHandoff handoff = installedReleaseHandoff.load();
    if (handoff && handoff(texture)) {
        return;
    }
    texture->release();
}

char* _spUtil_readFile(const char* path, int* length)
{
    fw::FileUtils* files = fw::FileUtils::getInstance();
    const fw::Data data = files->getDataFromFile(files->fullPathForFilename(path));
    if (data.isNull() || data.getSize() >= INT_MAX) {
        return nullptr;
    }
    // Copied into the runtime's own allocator, so _free may release it.
    const size_t size = static_cast<size_t>(data.getSize());
    char* bytes = SN_MALLOC(char, size + 1);
    if (!bytes) {
        return nullptr;
    }
    std::memcpy(bytes, data.getBytes(), size);
    bytes[size] = '\0';
    *length = static_cast<int>(size);
    return bytes;
}

} // namespace sinew
