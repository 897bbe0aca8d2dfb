/*
 * Builds the node that a scene entry describes and hangs it under the component's owner. serialize
 * reads a JSON or a binary entry into one common RenderEntry, checks and resolves its paths, and
 * lets makeRenderNode choose a maker by resource type and class name. The node is then retained
 * but not yet parented: onAdd and onEnter attach it, so serialize can run before the component has
 * an owner.
 */
#include "editor-support/atelier/ComRender.h"

#include <rapidjson/document.h>

#include <new>
#include <optional>
#include <string>
#include <utility>

#include "2d/Node.h"
#include "2d/Sprite.h"
#include "2d/SpriteFrameCache.h"
#include "2d/particles/ParticleSystemQuad.h"
#include "2d/tilemaps/TMXTiledMap.h"
#include "base/Data.h"
#include "base/ObjectFactory.h"
#include "base/RefAssign.h"
#include "base/fwCreate.h"
#include "base/fwLog.h"
#include "editor-support/atelier/armature/Armature.h"
#include "editor-support/atelier/armature/ArmatureAnimation.h"
#include "editor-support/atelier/armature/ArmatureDataManager.h"
#include "editor-support/atelier/container/AtelierLoader.h"
#include "editor-support/atelier/readers/GUIReader.h"
#include "editor-support/atelier/scene/SceneComponentData.h"
#include "platform/AssetName.h"
#include "platform/FileUtils.h"
#include "ui/Widget.h"

namespace atelier {

const std::string ComRender::COMPONENT_NAME = "FWComRender";

namespace {

// Registered during static initialization, so the factory can make the component by type name
// through createInstance.
const fw::ObjectFactory::TInfo s_comRenderType("ComRender", &ComRender::createInstance);

// One scene entry's settings, read from either form; a text the entry does
// not carry is absent, which is not the same as empty.
struct RenderEntry {
    std::string className;
    std::optional<std::string> name;
    bool hasFileData = false;
    std::optional<std::string> path;
    std::optional<std::string> plist;
    // -1 is neither of the two types that makeRenderNode accepts, so an entry without a resource
    // type makes no node.
    int resourceType = -1;
    std::optional<std::string> actionName;
};

// A member that is not a string counts as absent, since GetString may be called on strings only.
std::optional<std::string> jsonText(const rapidjson::Value& object, const char* key)
{
    const auto found = object.FindMember(key);
    if (found == object.MemberEnd() || !found->value.IsString()) {
        return std::nullopt;
    }
    return std::string(found->value.GetString());
}

// Succeeds only with a class name and a fileData object. On failure the output may be half filled,
// and serialize then drops it.
bool readJsonEntry(const rapidjson::Value& entry, RenderEntry* out)
{
    if (!entry.IsObject()) {
        return false;
    }
    std::optional<std::string> className = jsonText(entry, "classname");
    if (!className) {
        return false;
    }
    out->className = std::move(*className);
    out->name = jsonText(entry, "name");
    out->actionName = jsonText(entry, "selectedactionname");
    const auto fileData = entry.FindMember("fileData");
    if (fileData == entry.MemberEnd() || !fileData->value.IsObject()) {
        return false;
    }
    out->hasFileData = true;
    const rapidjson::Value& file = fileData->value;
    out->path = jsonText(file, "path");
    out->plist = jsonText(file, "plistFile");
    const auto type = file.FindMember("resourceType");
    if (type != file.MemberEnd() && type->value.IsInt()) {
        out->resourceType = type->value.GetInt();
    }
    return true;
}

// A member by position, or null past the members the entry has.
stExpAtelierNode* memberAt(stExpAtelierNode* members, int count, int position)
{
    // Binary entries are read by position, and a shorter entry simply lacks the later ones: with 6
    // members, position 6 gives null.
    return members && position < count ? &members[position] : nullptr;
}

bool present(AtelierLoader* loader, stExpAtelierNode* node)
{
    return node && node->getType(loader) != stExpAtelierNode::kNull;
}

std::optional<std::string> binaryText(AtelierLoader* loader, stExpAtelierNode* node)
{
    if (!present(loader, node)) {
        return std::nullopt;
    }
    return std::string(node->getValue(loader));
}

// Members are found by place, not by key: 1 is the class name, 2 the name, 4 the file data and 6
// the action, and inside the file data 0 is the path, 1 the plist and 2 the resource type. A
// change in the order of the written members must be matched here.
bool readBinaryEntry(const SceneComponentData& data, RenderEntry* out)
{
    AtelierLoader* loader = data.loader;
    stExpAtelierNode* className = memberAt(data.node, data.memberCount, 1);
    if (!present(loader, className)) {
        return false;
    }
    out->className = className->getValue(loader);
    out->name = binaryText(loader, memberAt(data.node, data.memberCount, 2));
    out->actionName = binaryText(loader, memberAt(data.node, data.memberCount, 6));
    stExpAtelierNode* fileData = memberAt(data.node, data.memberCount, 4);
    if (!fileData || fileData->getType(loader) != stExpAtelierNode::kObject) {
        return false;
    }
    out->hasFileData = true;
    const int fileCount = fileData->getChildNum();
    stExpAtelierNode* fileMembers = fileData->getChildArray(loader);
    out->path = binaryText(loader, memberAt(fileMembers, fileCount, 0));
    out->plist = binaryText(loader, memberAt(fileMembers, fileCount, 1));
    if (stExpAtelierNode* type = memberAt(fileMembers, fileCount, 2); present(loader, type)) {
        // The container hands values out as text, so the number has to be converted.
        out->resourceType = containerInt(type->getValue(loader));
    }
    return true;
}

// Matches the part anywhere in the text, not just at its end, and case counts.
bool contains(const std::string& text, const char* part)
{
    return text.find(part) != std::string::npos;
}

// Registers the armature file, makes the named armature and plays the
// entry's movement when it has one.
fw::Node* makeArmature(const std::string& filePath, const std::string& armatureName, const RenderEntry& entry)
{
    // The file's data must be registered first, because create is given nothing but the armature's
    // name.
    ArmatureDataManager::getInstance()->addArmatureFileInfo(filePath);
    Armature* armature = Armature::create(armatureName);
    if (armature && entry.actionName && armature->getAnimation()) {
        armature->getAnimation()->play(*entry.actionName, -1, -1);
    }
    return armature;
}

// Parses the file only to learn the name of its first armature; makeArmature then hands the same
// path to the data manager for the real loading.
fw::Node* armatureFromJson(const std::string& filePath, const RenderEntry& entry)
{
    const std::string text = fw::FileUtils::getInstance()->getStringFromFile(filePath);
    rapidjson::Document doc;
    doc.Parse(text.c_str(), text.size());
    if (doc.HasParseError()) {
        fw::log("read json file[%s] error!\n", filePath.c_str());
        return nullptr;
    }
    if (!doc.IsObject()) {
        return nullptr;
    }
    const auto list = doc.FindMember("armature_data");
    // Each test guards the next: the element at 0 may be touched only once the list is known to be
    // a non-empty array.
    if (list == doc.MemberEnd() || !list->value.IsArray() || list->value.Empty() || !list->value[0].IsObject()) {
        return nullptr;
    }
    const std::optional<std::string> name = jsonText(list->value[0], "name");
    return name ? makeArmature(filePath, name->c_str(), entry) : nullptr;
}

fw::Node* armatureFromBinary(const std::string& filePath, const RenderEntry& entry)
{
    // Names, values and children are all read through this loader, so the armature is made while
    // it is still alive.
    AtelierLoader loader;
    stExpAtelierNode* root = loader.readObjectFile(filePath);
    if (!root) {
        return nullptr;
    }
    fw::Node* made = nullptr;
    const int count = root->getChildNum();
    stExpAtelierNode* members = root->getChildArray(&loader);
    // The search goes on after a match: with several members of this name the last armature made
    // is returned, and a failed one does not replace an earlier success.
    for (int i = 0; members && i < count; ++i) {
        if (std::string(members[i].getName(&loader)) != "armature_data" || members[i].getChildNum() <= 0) {
            continue;
        }
        stExpAtelierNode* first = members[i].getChildArray(&loader);
        if (!first) {
            continue;
        }
        const int fieldCount = first[0].getChildNum();
        stExpAtelierNode* fields = first[0].getChildArray(&loader);
        for (int f = 0; fields && f < fieldCount; ++f) {
            if (std::string(fields[f].getName(&loader)) == "name") {
                if (fw::Node* armature = makeArmature(filePath, fields[f].getValue(&loader), entry)) {
                    made = armature;
                }
                // Ends the field search at the first name, whether or not an armature came of it.
                break;
            }
        }
    }
    return made;
}

// Type 1 takes a frame out of a sprite sheet and type 0 loads a file of its own, where the class
// name picks the maker. Null means that nothing fits or that the maker failed, and makes serialize
// fail.
fw::Node* makeRenderNode(const RenderEntry& entry, const std::string& filePath, const std::string& plistPath)
{
    if (entry.resourceType == 1) {
        if (entry.className != "FWSprite") {
            return nullptr;
        }
        // The texture is taken to lie beside the sheet under the same base name: for
        // "ui/icons.plist" the extension is found at 8, which gives "ui/icons.png".
        const size_t sheetEnd = plistPath.find(".plist");
        if (sheetEnd == std::string::npos) {
            return nullptr;
        }
        const std::string texture = plistPath.substr(0, sheetEnd) + ".png";
        // The sheet goes into the cache first, since the sprite is then made from a frame name
        // alone.
        fw::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(plistPath, texture);
        return fw::Sprite::createWithSpriteFrameName(filePath);
    }
    if (entry.resourceType != 0) {
        return nullptr;
    }
    if (entry.className == "FWSprite") {
        return contains(filePath, ".png") || contains(filePath, ".pvr.fwz") ? fw::Sprite::create(filePath) : nullptr;
    }
    if (entry.className == "FWTMXTiledMap") {
        return contains(filePath, ".tmx") ? fw::TMXTiledMap::create(filePath) : nullptr;
    }
    if (entry.className == "FWParticleSystemQuad") {
        if (!contains(filePath, ".plist")) {
            return nullptr;
        }
        fw::ParticleSystemQuad* particles = fw::ParticleSystemQuad::create(filePath);
        if (particles) {
            particles->setPosition(0.0f, 0.0f);
        }
        return particles;
    }
    if (entry.className == "FWArmature") {
        const std::string extension = fw::FileUtils::getInstance()->getFileExtension(filePath);
        if (extension == ".json" || extension == ".exportjson") {
            return armatureFromJson(filePath, entry);
        }
        if (extension == ".atb") {
            return armatureFromBinary(filePath, entry);
        }
        return nullptr;
    }
    if (entry.className == "GUIComponent") {
        const std::string extension = fw::FileUtils::getInstance()->getFileExtension(filePath);
        if (extension == ".json" || extension == ".exportjson") {
            return GUIReader::getInstance()->widgetFromJsonFile(filePath);
        }
        if (extension == ".atb") {
            return GUIReader::getInstance()->widgetFromBinaryFile(filePath);
        }
    }
    // Reached by unknown classes and by a GUIComponent whose file has another extension.
    return nullptr;
}

} // namespace

ComRender* ComRender::create()
{
    return fw::createInitialized<ComRender>(&ComRender::init);
}

ComRender* ComRender::create(fw::Node* node, const char* comName)
{
    return fw::initAutoreleased(new (std::nothrow) ComRender(node, comName),
                                [](ComRender* object) { return object->init(); });
}

fw::Ref* ComRender::createInstance()
{
    return create();
}

ComRender::ComRender()
{
    _name = COMPONENT_NAME;
}

ComRender::ComRender(fw::Node* node, const char* comName)
{
    // A null name gives an empty one here, not COMPONENT_NAME as in the default constructor.
    _name = comName ? comName : "";
    setNode(node);
}

ComRender::~ComRender()
{
    // Balances the reference that setNode took.
    if (_render) {
        _render->release();
    }
}

void ComRender::setNode(fw::Node* node)
{
    // Touches the reference only: an earlier node that is already attached stays with its parent,
    // and the new one waits for the next onAdd or onEnter.
    fw::assignRetained(_render, node);
}

void ComRender::attachToOwner()
{
    // The parent test lets onAdd and onEnter both call this: the second call finds the node
    // attached and does nothing. A node that was given another parent meanwhile is left there.
    if (_owner && _render && !_render->getParent()) {
        _owner->addChild(_render);
    }
}

void ComRender::onEnter()
{
    attachToOwner();
}

void ComRender::onAdd()
{
    attachToOwner();
}

void ComRender::onExit()
{
}

// Nothing is detached here or in onExit, so the node stays a child of the owner.
void ComRender::onRemove()
{
}

bool ComRender::serialize(void* data)
{
    if (!data) {
        return false;
    }
    const auto& record = *static_cast<const SceneComponentData*>(data);
    RenderEntry entry;
    bool read = false;
    // The JSON form wins when a record carries both; the binary one needs its node and its loader
    // together.
    if (record.json) {
        read = readJsonEntry(*record.json, &entry);
    } else if (record.node && record.loader) {
        read = readBinaryEntry(record, &entry);
    }
    // Either text is enough to go on, and an empty one counts as present here.
    if (!read || !entry.hasFileData || (!entry.path && !entry.plist)) {
        return false;
    }
    // Files outside the game's folders are read as missing ones; a sheet's
    // frame name is no file.
    const bool pathRefused = entry.path && entry.resourceType != 1 && !entry.path->empty() &&
                             !fw::acceptReferencedName("SceneReader", *entry.path);
    // A refusal comes before anything is changed or loaded, so the component keeps its name and
    // node.
    if (pathRefused ||
        (entry.plist && !entry.plist->empty() && !fw::acceptReferencedName("SceneReader", *entry.plist))) {
        return false;
    }
    // The class name stands in only when the name is absent; an empty name is kept as it is. The
    // name stays changed even if no node can be made below.
    setName(entry.name.value_or(entry.className));

    fw::FileUtils* files = fw::FileUtils::getInstance();
    // An absent text becomes an empty path, which the makers' own tests turn down: a sheet entry
    // without a plist finds no ".plist" and gives null.
    const std::string filePath = entry.path ? files->fullPathForFilename(*entry.path) : std::string();
    const std::string plistPath = entry.plist ? files->fullPathForFilename(*entry.plist) : std::string();
    fw::Node* render = makeRenderNode(entry, filePath, plistPath);
    if (!render) {
        return false;
    }
    setNode(render);
    return true;
}

} // namespace atelier
