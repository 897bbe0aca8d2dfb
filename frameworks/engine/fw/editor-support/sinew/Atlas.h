// A texture atlas: the page images a skeleton's pictures are packed into
// and the named regions on them, read from the atlas text.
#pragma once

namespace fw {
class Texture2D;
}

namespace sinew {

struct snAtlas;

enum snAtlasFormat {
    SN_ATLAS_UNKNOWN_FORMAT,
    SN_ATLAS_ALPHA,
    SN_ATLAS_INTENSITY,
    SN_ATLAS_LUMINANCE_ALPHA,
    SN_ATLAS_RGB565,
    SN_ATLAS_RGBA4444,
    SN_ATLAS_RGB888,
    SN_ATLAS_RGBA8888
};

enum snAtlasFilter {
    SN_ATLAS_UNKNOWN_FILTER,
    SN_ATLAS_NEAREST,
    SN_ATLAS_LINEAR,
    SN_ATLAS_MIPMAP,
    SN_ATLAS_MIPMAP_NEAREST_NEAREST,
    SN_ATLAS_MIPMAP_LINEAR_NEAREST,
    SN_ATLAS_MIPMAP_NEAREST_LINEAR,
    SN_ATLAS_MIPMAP_LINEAR_LINEAR
};

enum snAtlasWrap { SN_ATLAS_CLAMP_TO_EDGE = 1, SN_ATLAS_REPEAT = 2 };

struct snAtlasPage {
    snAtlas* atlas;
    const char* name;              // the image file as the atlas names it
    int format;                    // an snAtlasFormat; stored only
    int minFilter, magFilter;      // snAtlasFilter values
    int uWrap, vWrap;              // snAtlasWrap values
    fw::Texture2D* rendererObject; // retained while the atlas lives
    int width, height;             // the texture's pixel size once it is made
    snAtlasPage* next;
};

struct snAtlasRegion {
    const char* name;
    int x, y, width, height; // packed rectangle in the page, unrotated size
    float u, v, u2, v2;
    int offsetX, offsetY; // within the original image, from its left and bottom
    int originalWidth, originalHeight;
    int index;
    int rotate;  // stored turned by 90 degrees
    int* splits; // four values, or null
    int* pads;   // four values, or null (only with splits)
    snAtlasPage* page;
    snAtlasRegion* next;
};

struct snAtlas {
    snAtlasPage* pages;     // in file order
    snAtlasRegion* regions; // in file order, across pages
    void* rendererObject;
};

snAtlasPage* snAtlasPage_create(snAtlas* atlas, const char* name);

// Reads the atlas text of `length` bytes; page images are looked for in
// `directory`. Null when the text is malformed or a page image cannot be
// made into a texture; nothing read so far is kept then.
snAtlas* snAtlas_create(const char* text, int length, const char* directory, void* rendererObject);
// Reads the file; page images lie beside it. Null for a missing or empty file.
snAtlas* snAtlas_createFromFile(const char* path, void* rendererObject);
// Releases the page textures and frees everything.
void snAtlas_dispose(snAtlas* self);
// The first region of that exact name, in file order, or null.
snAtlasRegion* snAtlas_findRegion(const snAtlas* self, const char* name);

} // namespace sinew
