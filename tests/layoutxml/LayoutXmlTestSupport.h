// Shared by the editor XML layout tests: a fresh folder on the search paths
// for each test's files, and the converter put back as it was found.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/AutoreleasePool.h"
#include "editor-support/atelier/loader/ATLoader.h"
#include "editor-support/atelier/loader/LayoutXmlConverter.h"
#include "platform/FileUtils.h"

namespace fw::test {

using atelier::LayoutRootTable;
using atelier::LayoutXmlConverter;
using atelier::NodeTreeTable;

// The editor's file around one layout's content.
inline std::string editorFile(const std::string& content, const std::string& version = "3.10.0.0")
{
    // The version is the only attribute a caller can change. The content goes inside two nested
    // "Content" elements and may be empty, which still converts.
    return "<GameFile><PropertyGroup Name=\"L\" Type=\"Layer\" ID=\"x\" Version=\"" + version +
           "\"/><Content ctype=\"GameProjectContent\"><Content>" + content + "</Content></Content></GameFile>";
}

inline std::string str(const flatbuffers::String* s)
{
    return s ? s->str() : "<none>";
}

// The converter, the loader and the file utilities are shared by the whole process, so whatever a
// test changes in them has to be undone here.
class LayoutXmlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp() replaces the X characters in place, so this must be a writable array.
        char pattern[] = "/tmp/fw_layoutxml_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        savedSearchPaths = FileUtils::getInstance()->getSearchPaths();
        FileUtils::getInstance()->addSearchPath(folder, true);
        converter = LayoutXmlConverter::getInstance();
        savedSimulator = converter->forSimulator;
    }
    void TearDown() override
    {
        converter->releaseBuilder();
        converter->forSimulator = savedSimulator;
        ATLoader::destroyInstance();
        PoolManager::getInstance()->getCurrentPool()->clear();
        FileUtils::getInstance()->setSearchPaths(savedSearchPaths);
        // Tests reuse names such as "layout.csd" in new folders, so a remembered path would point
        // into a folder that is gone.
        FileUtils::getInstance()->purgeCachedEntries();
        std::filesystem::remove_all(folder);
    }

    void writeFile(const std::string& name, const std::string& text)
    {
        // The temporary stream closes at the end of the statement, so the file is complete before
        // it is read.
        std::ofstream(folder + "/" + name, std::ios::binary) << text;
    }

    // Converts the text and checks the buffer as the loader would; null when
    // there is no buffer.
    const LayoutRootTable* convert(const std::string& text)
    {
        // The returned table points into the converter's builder and must not be used after the
        // next conversion or release.
        writeFile("layout.csd", text);
        flatbuffers::FlatBufferBuilder* b = converter->convertXmlLayoutInMemory("layout.csd");
        if (!b) {
            return nullptr;
        }
        flatbuffers::Verifier verifier(b->GetBufferPointer(), b->GetSize());
        EXPECT_TRUE(atelier::VerifyLayoutRootTableBuffer(verifier));
        return atelier::GetLayoutRootTable(b->GetBufferPointer());
    }

    std::vector<std::string> sheets(const LayoutRootTable* root)
    {
        std::vector<std::string> out;
        // The list itself must be present. The names are copied, so the result outlives the
        // buffer.
        for (const flatbuffers::String* s : *root->textures()) {
            out.push_back(s->str());
        }
        return out;
    }

    std::string folder;
    std::vector<std::string> savedSearchPaths;
    LayoutXmlConverter* converter = nullptr;
    bool savedSimulator = false;
};

} // namespace fw::test
