// Shared by the tests of the older UI files and JSON layouts: a fresh folder
// on the search paths where each test writes its files, and fresh readers,
// loader and animation registry after each test.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/AutoreleasePool.h"
#include "editor-support/atelier/loader/ATLoader.h"
#include "editor-support/atelier/readers/GUIReader.h"
#include "editor-support/atelier/uiactions/ActionManagerEx.h"
#include "platform/FileUtils.h"

namespace fw::test {

class UiFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/fw_uifiles_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        savedSearchPaths = FileUtils::getInstance()->getSearchPaths();
        FileUtils::getInstance()->addSearchPath(folder, true);
    }
    void TearDown() override
    {
        ATLoader::destroyInstance();
        atelier::GUIReader::destroyInstance();
        atelier::ActionManagerEx::destroyInstance();
        PoolManager::getInstance()->getCurrentPool()->clear();
        FileUtils::getInstance()->setSearchPaths(savedSearchPaths);
        FileUtils::getInstance()->purgeCachedEntries();
        std::filesystem::remove_all(folder);
    }

    std::string full(const std::string& name) const { return folder + "/" + name; }

    // Makes the file's folders as needed.
    void writeFile(const std::string& name, const std::vector<uint8_t>& bytes)
    {
        std::filesystem::create_directories(std::filesystem::path(full(name)).parent_path());
        std::ofstream out(full(name), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    void writeFile(const std::string& name, const std::string& text)
    {
        writeFile(name, std::vector<uint8_t>(text.begin(), text.end()));
    }

    std::string folder;
    std::vector<std::string> savedSearchPaths;
};

} // namespace fw::test
