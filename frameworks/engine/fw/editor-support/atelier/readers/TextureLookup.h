// How a widget texture of the binary layout is found: a file, else (where the
// widget allows it) a cached sprite frame of that name; a sheet's frame must
// already be cached. A texture that cannot be found is skipped silently.
#pragma once

#include <tinyxml2.h>

#include <cstring>
#include <string>

#include "2d/SpriteFrameCache.h"
#include "editor-support/atelier/container/AtelierLoader.h"
#include "editor-support/atelier/json/JsonValueAccess.h"
#include "editor-support/atelier/loader/LayoutTables_generated.h"
#include "editor-support/atelier/loader/LayoutXmlConverter.h"
#include "platform/AssetName.h"
#include "platform/FileUtils.h"
#include "ui/Widget.h"

namespace atelier {

template <typename Load>
void loadBinaryTexture(const ResourceRefTable* resource, bool frameFallback, Load load)
{
    if (!resource) {
        return;
    }
    const std::string path = resource->path() ? resource->path()->str() : std::string();
    fw::SpriteFrameCache* frames = fw::SpriteFrameCache::getInstance();
    switch (resource->resource_type()) {
    case 0:
        // A file outside the game's folders is refused; a frame of that name
        // is only a cache key.
        if (!path.empty() && fw::acceptReferencedName("ATLoader", path) &&
            fw::FileUtils::getInstance()->isFileExist(path)) {
            load(path, fw::ui::TextureSource::LOCAL_FILE);
        } else if (frameFallback && frames->getSpriteFrameByName(path)) {
            load(path, fw::ui::TextureSource::SPRITE_FRAME);
        }
        break;
    case 1:
        if (frames->getSpriteFrameByName(path)) {
            load(path, fw::ui::TextureSource::SPRITE_FRAME);
        }
        break;
    default:
        break;
    }
}

// One texture slot of a widget with several, loaded by its own operation.
template <class Widget>
using TextureSlotLoad = void (*)(Widget* widget, const std::string& path, fw::ui::TextureSource source);

// Loads the texture into slot `which` of the table; an index outside it
// stands for the last slot.
template <class Widget, size_t N>
void loadTextureSlot(const TextureSlotLoad<Widget> (&slots)[N], Widget* widget, int which, const std::string& path,
                     fw::ui::TextureSource source)
{
    const size_t slot = which >= 0 && static_cast<size_t>(which) < N ? static_cast<size_t>(which) : N - 1;
    slots[slot](widget, path, source);
}

// The texture source a resource type of the editor's files names.
inline fw::ui::TextureSource textureSourceOf(int type)
{
    return type == 1 ? fw::ui::TextureSource::SPRITE_FRAME : fw::ui::TextureSource::LOCAL_FILE;
}

// The texture of the JSON UI file's resource object under `key` (its
// "resourceType" and "path"), given to `load` with its path and source; the
// reader resolves the path.
template <class Reader, typename Load>
void loadJsonTexture(const Reader& reader, const rapidjson::Value& options, const char* key, Load load)
{
    const JsonValueAccess* json = JsonValueAccess::getInstance();
    const rapidjson::Value& data = json->objectMember(options, key);
    const int type = json->intMember(data, "resourceType", 0);
    load(reader.resourcePathFromJson(data, "path", type), textureSourceOf(type));
}

// The texture of an editor-binary-JSON resource member, whose third child is
// its type; a member without one loads nothing.
template <class Reader, typename Load>
void loadAtelierBinaryTexture(const Reader& reader, AtelierLoader* loader, stExpAtelierNode* member, Load load)
{
    if (member->getChildNum() > 2) {
        const int type = reader.textToInt(member->getChildArray(loader)[2].getValue(loader));
        load(reader.resourcePathFromAtelierBinary(loader, member, type), textureSourceOf(type));
    }
}

// A texture element of the editor's XML ("Path", "Type", "Plist"), written
// to the builder; "Normal" and "Default" name a file, any other type a frame
// (the layout converter decides). A frame's sheet joins the layout's sheet
// list unless `listSheet` is false (fonts are never listed).
inline flatbuffers::Offset<ResourceRefTable> xmlResource(const tinyxml2::XMLElement* element,
                                                         flatbuffers::FlatBufferBuilder* builder, bool listSheet = true)
{
    LayoutXmlConverter* converter = LayoutXmlConverter::getInstance();
    std::string path, plist;
    int type = 0;
    for (const tinyxml2::XMLAttribute* at = element ? element->FirstAttribute() : nullptr; at; at = at->Next()) {
        if (std::strcmp(at->Name(), "Path") == 0) {
            path = at->Value();
        } else if (std::strcmp(at->Name(), "Plist") == 0) {
            plist = at->Value();
        } else if (std::strcmp(at->Name(), "Type") == 0) {
            type = converter->resourceTypeFromName(at->Value());
        }
    }
    if (element && listSheet && type == 1) {
        converter->appendPlistTexture(builder, plist);
    }
    return CreateResourceRefTableDirect(*builder, path.c_str(), plist.c_str(), type);
}

// The last element of each name among an element's children; null where
// there is none.
template <size_t N>
void xmlChildren(const tinyxml2::XMLElement* objectData, const char* const (&names)[N],
                 const tinyxml2::XMLElement* (&found)[N])
{
    for (size_t i = 0; i < N; ++i) {
        found[i] = nullptr;
    }
    for (const tinyxml2::XMLElement* child = objectData->FirstChildElement(); child;
         child = child->NextSiblingElement()) {
        for (size_t i = 0; i < N; ++i) {
            if (std::strcmp(child->Name(), names[i]) == 0) {
                found[i] = child;
            }
        }
    }
}

// The texture element of each name among an element's children (the last of
// each), written to the builder in the names' order; an absent one is written
// empty.
template <size_t N>
void xmlResources(const tinyxml2::XMLElement* objectData, const char* const (&names)[N],
                  flatbuffers::FlatBufferBuilder* builder, flatbuffers::Offset<ResourceRefTable> (&refs)[N])
{
    const tinyxml2::XMLElement* found[N];
    xmlChildren(objectData, names, found);
    for (size_t i = 0; i < N; ++i) {
        refs[i] = xmlResource(found[i], builder);
    }
}

} // namespace atelier
