/*
 * Turns an armature's XML element into a FlatBuffers options table and, at load time, such a table
 * into a playing or paused Armature node. The node is made first; then its data file is located
 * and registered, the armature is initialised by the name taken from the file's path, and the
 * movement is started. The common node options follow. When the data file or the armature cannot
 * be had, the rest of the armature's own setup is skipped, but the node is still returned.
 */
#include "editor-support/atelier/readers/ArmatureNodeReader.h"

#include <tinyxml2.h>

#include <cstring>
#include <new>

#include "editor-support/atelier/armature/Armature.h"
#include "editor-support/atelier/armature/ArmatureAnimation.h"
#include "editor-support/atelier/armature/ArmatureDataManager.h"
#include "editor-support/atelier/readers/NodeReader.h"
#include "editor-support/atelier/readers/ReaderSupport.h"
#include "editor-support/atelier/readers/XmlValues.h"
#include "platform/AssetName.h"
#include "platform/FileUtils.h"

namespace atelier {

// The dot counts when it lies after the last separator. "anim/hero.json" has start 5 and dot 9,
// which gives "hero"; in "v1.2/hero" the dot at 2 is before start 5, so the name runs to the end
// and is "hero" as well.
std::string ArmatureNodeReader::armatureNameOf(const std::string& path)
{
    const size_t slash = path.find_last_of("/\\");
    const size_t start = slash == std::string::npos ? 0 : slash + 1;
    const size_t dot = path.rfind('.');
    const size_t end = dot == std::string::npos || dot < start ? path.size() : dot;
    return path.substr(start, end - start);
}

flatbuffers::Offset<flatbuffers::Table> ArmatureNodeReader::buildOptionsFromXml(const tinyxml2::XMLElement* objectData,
                                                                                flatbuffers::FlatBufferBuilder* builder)
{
    return buildOverBaseXmlOptions(
        NodeReader::getInstance(), objectData, builder, [&](flatbuffers::Offset<flatbuffers::Table> nodeOptions) {
            // Only the editor's "True" is true; an absent flag is false, although
            // the table's default is true.
            bool isLoop = false;
            bool isAutoPlay = false;
            std::string animationName;
            readXmlOptions(
                objectData,
                {{"IsLoop", &isLoop}, {"IsAutoPlay", &isAutoPlay}, {"CurrentAnimationName", &animationName}});
            std::string path;
            for (const tinyxml2::XMLElement* e = objectData->FirstChildElement("FileData"); e;
                 e = e->NextSiblingElement("FileData")) {
                // With several FileData elements the last one that has a Path wins; with none, an
                // empty path is stored.
                if (const char* text = e->Attribute("Path")) {
                    path = text;
                }
            }
            // The data file is always a file: its "Type" is not read.
            const auto fileData = CreateResourceRefTableDirect(*builder, path.c_str(), "", 0);
            // The string and the resource table are finished before the table builder below is
            // opened, because FlatBuffers cannot write another string or table while one is under
            // construction.
            const auto name = builder->CreateString(animationName);
            ArmatureNodeOptionsTableBuilder table(*builder);
            table.add_current_animation_name(name);
            table.add_file_data(fileData);
            table.add_node_options(flatbuffers::Offset<NodeOptionsTable>(nodeOptions.o));
            table.add_is_auto_play(isAutoPlay);
            table.add_is_loop(isLoop);
            return table.Finish().o;
        });
}

void ArmatureNodeReader::applyOptions(Armature* armature, const ArmatureNodeOptionsTable* options)
{
    const std::string path = referencedFilePath(options->file_data());
    fw::FileUtils* files = fw::FileUtils::getInstance();
    if (path.empty() || !files->isFileExist(path)) {
        return;
    }
    const std::string fullPath = files->fullPathForFilename(path);
    // The images and sheets the data file names lie beside it.
    const size_t slash = fullPath.rfind('/');
    files->addSearchPath(slash == std::string::npos ? fullPath : fullPath.substr(0, slash));
    ArmatureDataManager* manager = ArmatureDataManager::getInstance();
    if (!manager) {
        return;
    }
    // The file is registered before init, which is given the armature's name and not the file it
    // comes from.
    manager->addArmatureFileInfo(fullPath);
    if (!armature->init(armatureNameOf(path))) {
        return;
    }
    ArmatureAnimation* animation = armature->getAnimation();
    if (!animation) {
        return;
    }
    const std::string movement = options->current_animation_name() ? options->current_animation_name()->str() : "";
    if (!options->is_auto_play()) {
        // Playing selects the movement and the jump to frame 0 holds it there, so without auto
        // play the armature stands in the movement's first pose.
        animation->play(movement, -1, -1);
        animation->gotoAndPause(0);
    } else {
        animation->play(movement, -1, options->is_loop() ? 1 : 0);
    }
}

fw::Node* ArmatureNodeReader::createNodeFromBinaryOptions(const flatbuffers::Table* table)
{
    Armature* armature = Armature::create();
    if (!armature) {
        return nullptr;
    }
    applyBinaryOptions(armature, table);
    const auto* options = reinterpret_cast<const ArmatureNodeOptionsTable*>(table);
    if (options) {
        // Reached even when applyOptions gave up early, so an armature whose data file is missing
        // still gets its common node properties.
        NodeReader::applyCommonOptions(armature, options->node_options());
    }
    return armature;
}

} // namespace atelier
