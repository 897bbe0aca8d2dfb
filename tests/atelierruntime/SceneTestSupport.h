// Shared by the scene reader and render component tests: a director with a
// GL view on a headless context (sprites need textures), a fresh folder on
// the search paths where each test writes its files, and a small PNG.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "DirectorTestSupport.h"
#include "editor-support/atelier/scene/SceneReader.h"
#include "platform/FileUtils.h"
#include "platform/Image.h"

namespace fw::test {

class SceneFilesTest : public GLDirectorTest {
protected:
    void SetUp() override
    {
        GLDirectorTest::SetUp();
        if (IsSkipped()) {
            return;
        }
        char pattern[] = "/tmp/fw_scenes_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        savedSearchPaths = FileUtils::getInstance()->getSearchPaths();
        FileUtils::getInstance()->addSearchPath(folder, true);
    }
    void TearDown() override
    {
        if (!folder.empty()) {
            atelier::SceneReader::destroyInstance();
            PoolManager::getInstance()->getCurrentPool()->clear();
            FileUtils::getInstance()->setSearchPaths(savedSearchPaths);
            FileUtils::getInstance()->purgeCachedEntries();
            std::filesystem::remove_all(folder);
        }
        GLDirectorTest::TearDown();
    }

    std::string full(const std::string& name) const { return folder + "/" + name; }

    void writeFile(const std::string& name, const std::vector<uint8_t>& bytes)
    {
        std::ofstream out(full(name), std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    void writeFile(const std::string& name, const std::string& text)
    {
        writeFile(name, std::vector<uint8_t>(text.begin(), text.end()));
    }
    // An opaque image, 4 pixels high.
    void writePng(const std::string& name, int width = 4)
    {
        std::vector<unsigned char> rgba(static_cast<size_t>(width) * 4 * 4, 200);
        auto* image = new Image();
        ASSERT_TRUE(image->initWithRawData(rgba.data(), static_cast<ssize_t>(rgba.size()), width, 4, 8, false));
        ASSERT_TRUE(image->saveToFile(full(name), false));
        image->release();
    }

    std::string folder;
    std::vector<std::string> savedSearchPaths;
};

} // namespace fw::test
