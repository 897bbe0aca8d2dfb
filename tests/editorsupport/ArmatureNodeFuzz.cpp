// Armature options tables from outside: any bytes checked as the loader checks
// an options table, then turned into an armature. One armature data file is
// written beside the target at start, so tables that name it load real data.
// Seeds are tables of the reader's own XML writing.
#include <stdlib.h>
#include <tinyxml2.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "FuzzSeeds.h"
#include "base/AutoreleasePool.h"
#include "editor-support/atelier/armature/ArmatureDataManager.h"
#include "editor-support/atelier/readers/ArmatureNodeReader.h"
#include "platform/FileUtils.h"

namespace {

std::string s_folder;

void removeFolder()
{
    std::error_code ignored;
    std::filesystem::remove_all(s_folder, ignored);
}

// The folder holding "art/hero.ExportJson", made on first use.
const std::string& dataFolder()
{
    if (s_folder.empty()) {
        char pattern[] = "/tmp/fw_fuzz_armature_XXXXXX";
        if (mkdtemp(pattern)) {
            s_folder = pattern;
            std::filesystem::create_directories(s_folder + "/art");
            std::ofstream(s_folder + "/art/hero.ExportJson")
                << R"({"armature_data":[{"name":"hero","version":1.0,"bone_data":[{"name":"body"}]}],)"
                   R"("animation_data":[{"name":"hero","mov_data":[{"name":"run","dr":10,"mov_bone_data":)"
                   R"([{"name":"body","frame_data":[{"fi":0,"dr":10},{"fi":10,"x":5}]}]}]}]})";
            atexit(removeFolder);
        }
    }
    return s_folder;
}

std::vector<uint8_t> fromXml(const char* xml)
{
    tinyxml2::XMLDocument doc;
    doc.Parse(xml);
    flatbuffers::FlatBufferBuilder b;
    b.Finish(atelier::ArmatureNodeReader::getInstance()->buildOptionsFromXml(doc.RootElement(), &b));
    return std::vector<uint8_t>(b.GetBufferPointer(), b.GetBufferPointer() + b.GetSize());
}

} // namespace

namespace fw::test {

std::vector<std::vector<uint8_t>> fuzzSeeds()
{
    return {
        fromXml(R"(<O Name="a" IsLoop="True" IsAutoPlay="True" CurrentAnimationName="run">
                       <FileData Path="art/hero.ExportJson"/></O>)"),
        fromXml(R"(<O IsAutoPlay="False" CurrentAnimationName="run"><FileData Path="art/hero.ExportJson"/></O>)"),
        fromXml(R"(<O CurrentAnimationName="fly"><FileData Path="absent.json"/></O>)"),
        fromXml("<O/>"),
    };
}

} // namespace fw::test

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fw::FileUtils* files = fw::FileUtils::getInstance();
    files->setSearchPaths({dataFolder()});
    flatbuffers::Verifier verifier(data, size);
    if (size >= sizeof(flatbuffers::uoffset_t) && verifier.VerifyOffset(0)) {
        const auto* table = flatbuffers::GetRoot<flatbuffers::Table>(data);
        atelier::ArmatureNodeReader* reader = atelier::ArmatureNodeReader::getInstance();
        if (reader->verifyBinaryOptions(verifier, table)) {
            reader->createNodeFromBinaryOptions(table);
        }
    }
    fw::PoolManager::getInstance()->getCurrentPool()->clear();
    // Every input reads the data file afresh, and search paths do not pile up.
    atelier::ArmatureDataManager::destroyInstance();
    files->setSearchPaths({});
    files->purgeCachedEntries();
    return 0;
}
