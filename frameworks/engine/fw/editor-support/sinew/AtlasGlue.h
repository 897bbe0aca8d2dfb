// What binds the skeleton runtime to the engine: page textures through the
// engine's texture cache, and whole-file reads through its file utilities.
//
// Textures are GL objects and may only be made on the main thread, and their
// reference counts are the main thread's. A loader thread that reads an atlas
// hands each page to the installed hand-off, which has the main thread make
// the texture while the loader waits; a loader thread that disposes of an
// atlas (a failed read) hands the pages' textures to the installed release
// hand-off, which lets them go on the main thread.
#pragma once

#include <functional>
#include <string>

#include "Atlas.h"

namespace sinew {

// Gives the page its texture: retains it and takes its filters, wraps and
// pixel size from the page. A null texture leaves the page without one.
using snPageTextureLoaded = std::function<void(snAtlasPage* page, fw::Texture2D* texture)>;

// True when the calling thread was one the hand-off serves: `onLoaded` has
// then run on the main thread before the call returned. False when it
// declines; the caller then makes the texture itself.
using snPageTextureHandoff = bool (*)(const std::string& path, snAtlasPage* page, const snPageTextureLoaded& onLoaded);

// Installed once by whoever runs loader threads; null removes it.
void snAtlas_setPageTextureHandoff(snPageTextureHandoff handoff);

// True when the calling thread was one the hand-off serves: the page's
// reference to the texture is then given up on the main thread. False when
// it declines; the caller releases the texture itself.
using snPageTextureReleaseHandoff = bool (*)(fw::Texture2D* texture);

// Installed by whoever runs loader threads, with the hand-off above; null
// removes it.
void snAtlas_setPageTextureReleaseHandoff(snPageTextureReleaseHandoff handoff);

// Through the hand-off, or else the texture cache on this thread.
void _spAtlasPage_createTexture(snAtlasPage* self, const char* path);
// Through the release hand-off, or else released on this thread.
void _spAtlasPage_disposeTexture(snAtlasPage* self);
// The GL filter of an snAtlasFilter value (GL_LINEAR for unknown ones); for
// magnification only GL_NEAREST and GL_LINEAR, which is all GL accepts there.
unsigned int snAtlas_minFilter(int filter);
unsigned int snAtlas_magFilter(int filter);

// The whole file found through the search paths, plus a terminating zero
// byte that `length` does not count; free it with _free. Null for a missing
// or empty file, leaving `length` alone.
char* _spUtil_readFile(const char* path, int* length);

} // namespace sinew
