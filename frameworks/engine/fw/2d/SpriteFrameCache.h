// The process-wide table of named sprite frames, filled from sprite-sheet
// property lists; it remembers which sheets it read so each is read once.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "2d/SpriteFrame.h"
#include "base/Ref.h"
#include "base/Value.h"
#include "base/fwMap.h"
#include "math/Geometry.h"

namespace fw {

class Texture2D;
class PolygonInfo;

class SpriteFrameCache : public Ref {
public:
    static SpriteFrameCache* getInstance();
    static void destroyInstance();

    ~SpriteFrameCache() override;
    bool init();

    void addSpriteFramesWithFile(const std::string& plist);
    void addSpriteFramesWithFile(const std::string& plist, const std::string& textureFileName);
    void addSpriteFramesWithFile(const std::string& plist, Texture2D* texture);
    void addSpriteFramesWithFileContent(const std::string& plistContent, Texture2D* texture);
    bool isSpriteFramesWithFileLoaded(const std::string& plist) const;
    void addSpriteFrame(SpriteFrame* frame, const std::string& frameName);

    // A frame by its name or by one of its aliases; null when unknown.
    SpriteFrame* getSpriteFrameByName(const std::string& name);

    void removeSpriteFrames();
    void removeUnusedSpriteFrames();
    void removeSpriteFrameByName(const std::string& name);
    void removeSpriteFramesFromFile(const std::string& plist);
    void removeSpriteFramesFromFileContent(const std::string& plistContent);
    void removeSpriteFramesFromTexture(Texture2D* texture);

    // Reloads a loaded sheet's texture (after the GL context was lost) and
    // rebuilds its frames on it. False when the sheet was never loaded.
    bool reloadTexture(const std::string& plist);

protected:
    SpriteFrameCache() = default;

    void loadFrames(ValueMap& dictionary, Texture2D* texture);
    void loadFramesWithTexturePath(ValueMap& dictionary, const std::string& texturePath);
    void reloadFrames(ValueMap& dictionary, Texture2D* texture);
    void removeFramesInDictionary(ValueMap& dictionary);
    void parseIntList(const std::string& text, std::vector<int>& out);
    // False (and `info` untouched) when the lists do not describe a mesh
    // that can be drawn without reading past them.
    bool buildPolygonInfo(const Size& textureSize, const Size& spriteSize, const std::vector<int>& vertices,
                          const std::vector<int>& verticesUV, const std::vector<int>& triangleIndices,
                          PolygonInfo& info);

    Map<std::string, SpriteFrame*> _spriteFrames;
    ValueMap _spriteFramesAliases;
    std::set<std::string>* _loadedFileNames = nullptr;

private:
    // Makes the frame one entry of a sheet describes; null for entries that
    // are not dictionaries or sheets of an unknown format.
    SpriteFrame* makeFrame(const std::string& name, const Value& entry, int format, Texture2D* texture);
    std::string texturePathForSheet(const ValueMap& dictionary, const std::string& plist);
};

} // namespace fw
