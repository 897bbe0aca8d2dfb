/*
 * Reads sprite sheets into a table of frames by name, beside a second table that leads from alias
 * names to frame names. Adding a sheet by file checks the set of sheets already read, parses the
 * property list and passes it with a texture to loadFrames, which has makeFrame build the frames
 * and then adds meshes, anchors and nine-patch insets. loadFrames skips names already in the
 * table, while reloadFrames replaces them. Removing frames by name or for lack of use clears the
 * whole set of read sheets, so they can be read again. init creates that set and must run before
 * sheets are added or removed.
 */
#include "2d/SpriteFrameCache.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <new>
#include <unordered_map>

#include "2d/PolygonInfo.h"
#include "2d/SpriteFrame.h"
#include "2d/core/Director.h"
#include "base/NumberCast.h"
#include "base/SharedInstance.h"
#include "base/ValueLookup.h"
#include "base/fwMacros.h"
#include "math/GeometryFromString.h"
#include "platform/AssetName.h"
#include "platform/FileUtils.h"
#include "platform/Image.h"
#include "renderer/NinePatchImageParser.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"

namespace fw {

using namespace valuelookup;

namespace {

SpriteFrameCache* s_sharedSpriteFrameCache = nullptr;

// Several spellings lead to one format, such as RGBA5551 and RGB5A1. The table is built on the
// first call and returned by reference, so an iterator from find can be compared with end() of a
// later call.
const std::unordered_map<std::string, Texture2D::PixelFormat>& pixelFormatsByName()
{
    static const std::unordered_map<std::string, Texture2D::PixelFormat> table = {
        {"RGBA8888", Texture2D::PixelFormat::RGBA8888}, {"RGBA4444", Texture2D::PixelFormat::RGBA4444},
        {"RGB5A1", Texture2D::PixelFormat::RGB5A1},     {"RGBA5551", Texture2D::PixelFormat::RGB5A1},
        {"RGB565", Texture2D::PixelFormat::RGB565},     {"A8", Texture2D::PixelFormat::A8},
        {"ALPHA", Texture2D::PixelFormat::A8},          {"I8", Texture2D::PixelFormat::I8},
        {"AI88", Texture2D::PixelFormat::AI88},         {"ALPHA_INTENSITY", Texture2D::PixelFormat::AI88},
        {"RGB888", Texture2D::PixelFormat::RGB888},
    };
    return table;
}

int sheetFormat(const ValueMap& dictionary)
{
    const ValueMap* metadata = findMap(dictionary, "metadata");
    // A sheet without metadata counts as format 0, the layout with a separate number for each
    // field.
    return metadata ? intAt(*metadata, "format") : 0;
}

bool isKnownFormat(int format)
{
    return format >= 0 && format <= 3;
}

// Callers check the result for null before they use it.
TextureCache* runningTextureCache()
{
    return Director::getInstance()->getTextureCache();
}

} // namespace

SpriteFrameCache* SpriteFrameCache::getInstance()
{
    // The constructor is protected, so the instance is made by a lambda inside this member
    // function, which has access to it.
    return sharedInstance(
        s_sharedSpriteFrameCache, [] { return new (std::nothrow) SpriteFrameCache(); }, &SpriteFrameCache::init);
}

void SpriteFrameCache::destroyInstance()
{
    FW_SAFE_RELEASE_NULL(s_sharedSpriteFrameCache);
}

SpriteFrameCache::~SpriteFrameCache()
{
    FW_SAFE_DELETE(_loadedFileNames);
    _spriteFrames.clear();
}

bool SpriteFrameCache::init()
{
    _spriteFrames.reserve(20);
    _spriteFramesAliases.reserve(20);
    // A second init (scripts can call it) keeps the sheets already read.
    if (!_loadedFileNames) {
        // The set lives until the destructor deletes it; the removal methods only empty it or take
        // names out.
        _loadedFileNames = new std::set<std::string>();
    }
    return true;
}

// A name given in the metadata comes first and is resolved relative to the sheet. Without one the
// path is derived from the sheet's own: "ui/hud.plist" gives "ui/hud.png". An empty result means
// the named picture was refused, and loadFramesWithTexturePath then loads nothing.
std::string SpriteFrameCache::texturePathForSheet(const ValueMap& dictionary, const std::string& plist)
{
    if (const ValueMap* metadata = findMap(dictionary, "metadata")) {
        std::string texturePath = stringAt(*metadata, "textureFileName");
        // The folder handed to the check keeps its final slash: "ui/hud.plist" yields "ui/".
        if (!texturePath.empty()) {
            // A picture outside the game's folders is read as a missing one.
            // (npos + 1 is 0: no folder.)
            return acceptReferencedName("SpriteFrameCache", texturePath, plist.substr(0, plist.rfind('/') + 1))
                       ? FileUtils::getInstance()->fullPathFromRelativeFile(texturePath, plist)
                       : std::string();
        }
    }
    // The picture sits next to the sheet under the same name. Only a dot in
    // the file's own name starts its extension, not one in a folder name.
    std::string texturePath = plist;
    // For "ui.v2/hud" the last dot is at 2 and the last slash at 5, so nothing is cut and the
    // result is "ui.v2/hud.png". Both kinds of slash count as folder separators here.
    size_t dot = texturePath.rfind('.');
    size_t slash = texturePath.find_last_of("/\\");
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) {
        texturePath.erase(dot);
    }
    return texturePath + ".png";
}

void SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist)
{
    FileUtils* fileUtils = FileUtils::getInstance();
    std::string fullPath = fileUtils->fullPathForFilename(plist);
    // Read sheets are remembered under the name the caller passed, not under the full path. Later
    // calls that ask about, remove or reload a sheet must spell it the same way.
    if (fullPath.empty() || isSpriteFramesWithFileLoaded(plist)) {
        return;
    }
    ValueMap dictionary = fileUtils->getValueMapFromFile(fullPath);
    loadFramesWithTexturePath(dictionary, texturePathForSheet(dictionary, plist));
    _loadedFileNames->insert(plist);
}

// The caller's texture name is used as given; the metadata's file name is not consulted, though
// its pixel format still is.
void SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist, const std::string& textureFileName)
{
    if (isSpriteFramesWithFileLoaded(plist)) {
        return;
    }
    FileUtils* fileUtils = FileUtils::getInstance();
    ValueMap dictionary = fileUtils->getValueMapFromFile(fileUtils->fullPathForFilename(plist));
    loadFramesWithTexturePath(dictionary, textureFileName);
    _loadedFileNames->insert(plist);
}

void SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist, Texture2D* texture)
{
    if (isSpriteFramesWithFileLoaded(plist)) {
        return;
    }
    FileUtils* fileUtils = FileUtils::getInstance();
    ValueMap dictionary = fileUtils->getValueMapFromFile(fileUtils->fullPathForFilename(plist));
    // The caller's texture goes straight to loadFrames, so the sheet's own picture name and pixel
    // format play no part.
    loadFrames(dictionary, texture);
    _loadedFileNames->insert(plist);
}

// Content has no file name to remember, so passing the same text twice parses it twice. The second
// pass keeps the frames that are already in the table.
void SpriteFrameCache::addSpriteFramesWithFileContent(const std::string& plistContent, Texture2D* texture)
{
    // The parser takes its length as an int; a longer text would not survive the cast below.
    if (plistContent.size() > static_cast<size_t>(INT_MAX)) {
        return;
    }
    ValueMap dictionary =
        FileUtils::getInstance()->getValueMapFromData(plistContent.data(), static_cast<int>(plistContent.size()));
    loadFrames(dictionary, texture);
}

bool SpriteFrameCache::isSpriteFramesWithFileLoaded(const std::string& plist) const
{
    return _loadedFileNames->count(plist) != 0;
}

void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, const std::string& frameName)
{
    if (frame) {
        _spriteFrames.insert(frameName, frame);
    }
}

// A real frame name wins over an alias of the same spelling. Aliases are followed for one step
// only, and an alias whose frame has been removed gives null.
SpriteFrame* SpriteFrameCache::getSpriteFrameByName(const std::string& name)
{
    if (SpriteFrame* frame = _spriteFrames.at(name)) {
        return frame;
    }
    std::string key = stringAt(_spriteFramesAliases, name);
    return key.empty() ? nullptr : _spriteFrames.at(key);
}

void SpriteFrameCache::removeSpriteFrames()
{
    // All three tables are emptied together: a sheet left marked as read could not bring its
    // frames back, and a leftover alias would lead to a missing frame.
    _spriteFrames.clear();
    _spriteFramesAliases.clear();
    _loadedFileNames->clear();
}

void SpriteFrameCache::removeUnusedSpriteFrames()
{
    std::vector<std::string> unused;
    for (const auto& entry : _spriteFrames) {
        // The table itself holds one reference, so a count of 1 means nobody else retains the
        // frame. A frame still waiting in an autorelease pool has a higher count and stays.
        if (entry.second->getReferenceCount() == 1) {
            unused.push_back(entry.first);
        }
    }
    // Names are gathered first and erased here because erasing inside the loop above would
    // invalidate its iterator.
    for (const std::string& name : unused) {
        SpriteFrame* frame = _spriteFrames.at(name);
        if (Texture2D* texture = frame->getTexture()) {
            // The texture files its nine-patch inset under the frame, so it has to go before the
            // erase, which may destroy the frame.
            texture->removeSpriteFrameCapInset(frame);
        }
        _spriteFrames.erase(name);
    }
    // Some sheet lost frames: let it be read again to bring them back.
    if (!unused.empty()) {
        _loadedFileNames->clear();
    }
}

void SpriteFrameCache::removeSpriteFrameByName(const std::string& name)
{
    if (name.empty()) {
        return;
    }
    std::string key = stringAt(_spriteFramesAliases, name);
    if (!key.empty()) {
        _spriteFrames.erase(key);
        _spriteFramesAliases.erase(key);
    } else {
        _spriteFrames.erase(name);
    }
    // The table does not record which sheet a frame came from, so every sheet is forgotten.
    // Reading one again restores only what is missing, since loadFrames skips names that are
    // present.
    _loadedFileNames->clear();
}

void SpriteFrameCache::removeSpriteFramesFromFile(const std::string& plist)
{
    FileUtils* fileUtils = FileUtils::getInstance();
    // The sheet is parsed again to learn its frame names, as they are not kept per sheet. If that
    // yields nothing, both the frames and the mark that the sheet was read stay.
    ValueMap dictionary = fileUtils->getValueMapFromFile(fileUtils->fullPathForFilename(plist));
    if (dictionary.empty()) {
        return;
    }
    removeFramesInDictionary(dictionary);
    _loadedFileNames->erase(plist);
}

void SpriteFrameCache::removeSpriteFramesFromFileContent(const std::string& plistContent)
{
    if (plistContent.size() > static_cast<size_t>(INT_MAX)) {
        return;
    }
    ValueMap dictionary =
        FileUtils::getInstance()->getValueMapFromData(plistContent.data(), static_cast<int>(plistContent.size()));
    if (!dictionary.empty()) {
        removeFramesInDictionary(dictionary);
    }
}

void SpriteFrameCache::removeSpriteFramesFromTexture(Texture2D* texture)
{
    std::vector<std::string> names;
    for (const auto& entry : _spriteFrames) {
        // getTexture also resolves frames that only hold a file name, so those are matched through
        // the texture cache.
        if (entry.second->getTexture() == texture) {
            names.push_back(entry.first);
        }
    }
    _spriteFrames.erase(names);
}

void SpriteFrameCache::removeFramesInDictionary(ValueMap& dictionary)
{
    const ValueMap* frames = findMap(dictionary, "frames");
    if (!frames) {
        return;
    }
    for (const auto& entry : *frames) {
        // The entry's value is not looked at: a frame goes by its name even if it was added from
        // another sheet or by hand.
        _spriteFrames.erase(entry.first);
    }
}

bool SpriteFrameCache::reloadTexture(const std::string& plist)
{
    if (!isSpriteFramesWithFileLoaded(plist)) {
        return false;
    }
    // The mark is taken off first and put back only after the frames are rebuilt. If the texture
    // cannot be reloaded, the sheet counts as unread and a later add will parse it again.
    _loadedFileNames->erase(plist);

    FileUtils* fileUtils = FileUtils::getInstance();
    ValueMap dictionary = fileUtils->getValueMapFromFile(fileUtils->fullPathForFilename(plist));
    std::string texturePath = texturePathForSheet(dictionary, plist);

    TextureCache* cache = runningTextureCache();
    // The result is still true here, as it only tells whether the sheet was known, not whether its
    // texture came back.
    if (!cache || !cache->reloadTexture(texturePath)) {
        return true;
    }
    if (Texture2D* texture = cache->getTextureForKey(texturePath)) {
        reloadFrames(dictionary, texture);
        _loadedFileNames->insert(plist);
    }
    return true;
}

void SpriteFrameCache::loadFramesWithTexturePath(ValueMap& dictionary, const std::string& texturePath)
{
    TextureCache* cache = runningTextureCache();
    if (!cache) {
        return;
    }
    if (texturePath.empty()) {
        return;
    }
    Texture2D* texture = nullptr;
    const ValueMap* metadata = findMap(dictionary, "metadata");
    const auto& formats = pixelFormatsByName();
    // Without metadata, or with a format name the table does not have, this is end() and the
    // picture is decoded with the current default.
    auto format = metadata ? formats.find(stringAt(*metadata, "pixelFormat")) : formats.end();
    if (format != formats.end()) {
        // The sheet asks for its own decoding; other textures keep the default.
        Texture2D::PixelFormat previous = Texture2D::getDefaultAlphaPixelFormat();
        Texture2D::setDefaultAlphaPixelFormat(format->second);
        texture = cache->addImage(texturePath);
        // The default is shared by all textures, so it is put back straight after the one load
        // that needed the change.
        Texture2D::setDefaultAlphaPixelFormat(previous);
    } else {
        texture = cache->addImage(texturePath);
    }
    if (texture) {
        loadFrames(dictionary, texture);
    }
}

// Reads one entry in the layout of its format and hands pixel values to the SpriteFrame factory.
// For format 3 it also records the entry's aliases, so calling it changes the cache even before
// the frame is inserted.
SpriteFrame* SpriteFrameCache::makeFrame(const std::string& name, const Value& entry, int format, Texture2D* texture)
{
    if (entry.getType() != Value::Type::MAP) {
        return nullptr;
    }
    const ValueMap& frameDict = entry.asValueMap();
    switch (format) {
    case 0: {
        Rect rect(floatAt(frameDict, "x"), floatAt(frameDict, "y"), floatAt(frameDict, "width"),
                  floatAt(frameDict, "height"));
        Vec2 offset(floatAt(frameDict, "offsetX"), floatAt(frameDict, "offsetY"));
        // abs of the most negative int has no int value.
        auto magnitude = [](int v) {
            return v == INT_MIN ? static_cast<float>(INT_MAX) : static_cast<float>(std::abs(v));
        };
        // Signs are dropped from the original size: -64 becomes 64.
        Size originalSize(magnitude(intAt(frameDict, "originalWidth")), magnitude(intAt(frameDict, "originalHeight")));
        return SpriteFrame::createWithTexture(texture, rect, false, offset, originalSize);
    }
    case 1:
    case 2: {
        Rect rect = RectFromString(stringAt(frameDict, "frame"));
        // Formats 1 and 2 share one layout except for rotation, so a "rotated" key in a format 1
        // sheet is ignored.
        bool rotated = format == 2 && boolAt(frameDict, "rotated");
        Vec2 offset = PointFromString(stringAt(frameDict, "offset"));
        Size sourceSize = SizeFromString(stringAt(frameDict, "sourceSize"));
        return SpriteFrame::createWithTexture(texture, rect, rotated, offset, sourceSize);
    }
    case 3: {
        Size spriteSize = SizeFromString(stringAt(frameDict, "spriteSize"));
        Vec2 spriteOffset = PointFromString(stringAt(frameDict, "spriteOffset"));
        Size spriteSourceSize = SizeFromString(stringAt(frameDict, "spriteSourceSize"));
        Rect textureRect = RectFromString(stringAt(frameDict, "textureRect"));
        bool rotated = boolAt(frameDict, "textureRotated");
        // A missing alias list is an empty one.
        if (const ValueVector* aliases = findVector(frameDict, "aliases")) {
            for (const Value& alias : *aliases) {
                if (isScalar(&alias)) {
                    // Each alias stores the frame's name, not the frame, so it still works after
                    // reloadFrames puts a new frame under that name. If two entries claim an
                    // alias, the one handled later gets it.
                    _spriteFramesAliases[alias.asString()] = Value(name);
                }
            }
        }
        // Only the position comes from textureRect; the size is spriteSize. A textureRect at (2,
        // 4) sized 50 x 30 with a spriteSize of 48 x 28 gives (2, 4) sized 48 x 28.
        Rect rect(textureRect.origin.x, textureRect.origin.y, spriteSize.width, spriteSize.height);
        return SpriteFrame::createWithTexture(texture, rect, rotated, spriteOffset, spriteSourceSize);
    }
    default:
        return nullptr;
    }
}

// Adds the sheet's frames that are not yet in the table. A null texture is allowed: the frames are
// made without one and the nine-patch step is skipped.
void SpriteFrameCache::loadFrames(ValueMap& dictionary, Texture2D* texture)
{
    const ValueMap* frames = findMap(dictionary, "frames");
    if (!frames) {
        return;
    }
    int format = sheetFormat(dictionary);
    // No frame can be made from entries of a format this reader does not know.
    if (!isKnownFormat(format)) {
        return;
    }
    Size textureSize;
    if (const ValueMap* metadata = findMap(dictionary, "metadata")) {
        if (findValue(*metadata, "size")) {
            textureSize = SizeFromString(stringAt(*metadata, "size"));
        }
    }
    TextureCache* cache = runningTextureCache();
    std::string textureFilePath = (cache && texture) ? cache->getTextureFilePath(texture) : std::string();

    // Decoded once for the whole sheet, on its first nine-patch frame.
    Image* ninePatchImage = nullptr;
    bool ninePatchImageTried = false;

    for (const auto& entry : *frames) {
        const std::string& name = entry.first;
        // The check precedes makeFrame, so a skipped entry does not register its aliases either.
        if (_spriteFrames.at(name)) {
            continue; // the first loaded frame of a name wins
        }
        SpriteFrame* frame = makeFrame(name, entry.second, format, texture);
        if (!frame) {
            continue;
        }
        if (format == 3) {
            // The entry can be read as a dictionary here because makeFrame returned null for every
            // other type.
            const ValueMap& frameDict = entry.second.asValueMap();
            if (findValue(frameDict, "vertices")) {
                std::vector<int> vertices;
                std::vector<int> verticesUV;
                std::vector<int> indices;
                parseIntList(stringAt(frameDict, "vertices"), vertices);
                parseIntList(stringAt(frameDict, "verticesUV"), verticesUV);
                parseIntList(stringAt(frameDict, "triangles"), indices);
                PolygonInfo info;
                // A rejected mesh costs only the mesh: the frame stays and is inserted without
                // polygon info.
                if (buildPolygonInfo(textureSize, SizeFromString(stringAt(frameDict, "spriteSourceSize")), vertices,
                                     verticesUV, indices, info)) {
                    frame->setPolygonInfo(info);
                }
            }
            // Without this key the anchor keeps the NaN marker from initialisation, and
            // hasAnchorPoint stays false.
            if (findValue(frameDict, "anchor")) {
                frame->setAnchorPoint(PointFromString(stringAt(frameDict, "anchor")));
            }
        }
        if (texture && NinePatchImageParser::isNinePatchImage(name)) {
            // The flag is separate from the pointer because null also means that decoding failed.
            // Without it, a picture that cannot be read would be opened again for each nine-patch
            // frame.
            if (!ninePatchImageTried) {
                ninePatchImageTried = true;
                ninePatchImage = new (std::nothrow) Image();
                if (ninePatchImage && !ninePatchImage->initWithImageFile(textureFilePath)) {
                    FW_SAFE_RELEASE_NULL(ninePatchImage);
                }
            }
            if (ninePatchImage) {
                // The parser works on the whole sheet's picture, so it needs the frame's pixel
                // region and its rotation to find the right part.
                NinePatchImageParser parser(ninePatchImage, frame->getRectInPixels(), frame->isRotated());
                texture->addSpriteFrameCapInset(frame, parser.parseCapInset());
            }
        }
        _spriteFrames.insert(name, frame);
    }
    // Gives back the reference from new; the pointer is null if no nine-patch frame came up or
    // decoding failed.
    FW_SAFE_RELEASE(ninePatchImage);
}

// Makes new frame objects on the given texture instead of changing the old ones. Whoever retained
// an old frame keeps that object and has to ask for the name again to get the new one.
void SpriteFrameCache::reloadFrames(ValueMap& dictionary, Texture2D* texture)
{
    const ValueMap* frames = findMap(dictionary, "frames");
    int format = sheetFormat(dictionary);
    if (!frames || !isKnownFormat(format)) {
        return;
    }
    for (const auto& entry : *frames) {
        // The old frame goes even if makeFrame then returns null, so an entry that can no longer
        // be read leaves no frame on the former texture.
        _spriteFrames.erase(entry.first);
        if (SpriteFrame* frame = makeFrame(entry.first, entry.second, format, texture)) {
            _spriteFrames.insert(entry.first, frame);
        }
    }
}

// Splits at single spaces: "3 14 7" gives 3, 14, 7. An empty piece reads as 0, so "1  2" with two
// spaces gives 1, 0, 2, and an empty text gives one 0 rather than an empty list.
void SpriteFrameCache::parseIntList(const std::string& text, std::vector<int>& out)
{
    out.clear();
    // There is one number more than there are spaces, so the list is filled without growing.
    out.reserve(static_cast<size_t>(std::count(text.begin(), text.end(), ' ')) + 1);
    size_t start = 0;
    while (true) {
        size_t space = text.find(' ', start);
        std::string piece = text.substr(start, space == std::string::npos ? std::string::npos : space - start);
        // As atoi reads it, but values beyond int saturate instead of being undefined.
        out.push_back(saturatingCast<int>(std::strtol(piece.c_str(), nullptr, 10)));
        if (space == std::string::npos) {
            break;
        }
        start = space + 1;
    }
}

// Turns the sheet's flat number lists into vertex and index arrays. Every check and both
// allocations come before info is touched, so a false return leaves it unchanged.
bool SpriteFrameCache::buildPolygonInfo(const Size& textureSize, const Size& spriteSize,
                                        const std::vector<int>& vertices, const std::vector<int>& verticesUV,
                                        const std::vector<int>& triangleIndices, PolygonInfo& info)
{
    // The mesh is drawn straight from these arrays: a list that does not pair
    // up, too few texture coordinates or an index past the vertices would make
    // the renderer read outside them, so such a polygon is dropped.
    if (vertices.empty() || vertices.size() % 2 != 0 || verticesUV.size() % 2 != 0 ||
        verticesUV.size() < vertices.size() || triangleIndices.empty()) {
        return false;
    }
    const size_t vertexCount = vertices.size() / 2;
    // Indices are stored as unsigned short, whose largest value is 65535, so 65536 vertices are
    // the most that can be addressed. The index count must fit the int field it is stored in.
    if (vertexCount > 65536 || triangleIndices.size() > static_cast<size_t>(INT_MAX)) {
        return false;
    }
    for (int index : triangleIndices) {
        // The sign is tested before the cast, as a negative index would turn into a huge size_t.
        // With 8 vertex numbers there are 4 vertices, so 0 to 3 pass and 4 is refused.
        if (index < 0 || static_cast<size_t>(index) >= vertexCount) {
            return false;
        }
    }

    const float scale = Director::getInstance()->getContentScaleFactor();
    auto* verts = new (std::nothrow) V3F_C4B_T2F[vertexCount];
    auto* indices = new (std::nothrow) unsigned short[triangleIndices.size()];
    if (!verts || !indices) {
        // Either allocation may have succeeded alone; delete[] on the null one does nothing.
        delete[] verts;
        delete[] indices;
        return false;
    }
    // Numbers come in pairs, x at 2 * i and y after it. In a picture 100 high at a scale of 2, the
    // pair (20, 30) becomes (10, 35), as (100 - 30) / 2 is 35. Texture coordinates are divided by
    // the sheet's size instead: 64 in a width of 256 gives 0.25.
    for (size_t i = 0; i < vertexCount; ++i) {
        V3F_C4B_T2F& vertex = verts[i];
        vertex.colors = Color4B(255, 255, 255, 255);
        // The file counts y downward from the top of the untrimmed picture.
        vertex.vertices = Vec3(static_cast<float>(vertices[2 * i]) / scale,
                               (spriteSize.height - static_cast<float>(vertices[2 * i + 1])) / scale, 0.0f);
        // A sheet without a size has no scale for its coordinates.
        vertex.texCoords.u =
            textureSize.width != 0.0f ? static_cast<float>(verticesUV[2 * i]) / textureSize.width : 0.0f;
        vertex.texCoords.v =
            textureSize.height != 0.0f ? static_cast<float>(verticesUV[2 * i + 1]) / textureSize.height : 0.0f;
    }
    for (size_t i = 0; i < triangleIndices.size(); ++i) {
        // The cast loses nothing, since the checks above keep each index below 65536.
        indices[i] = static_cast<unsigned short>(triangleIndices[i]);
    }

    TrianglesCommand::Triangles triangles;
    triangles.verts = verts;
    triangles.indices = indices;
    triangles.vertCount = static_cast<int>(vertexCount);
    triangles.indexCount = static_cast<int>(triangleIndices.size());
    info.setTriangles(triangles);
    // From here on info owns both arrays, so this method must not delete them.
    info.isVertsOwner = true;
    info.setRect(Rect(0.0f, 0.0f, spriteSize.width, spriteSize.height));
    return true;
}

} // namespace fw
