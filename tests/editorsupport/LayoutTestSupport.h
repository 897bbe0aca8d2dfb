// Shared by the layout loader tests: a fresh folder on the search paths where
// each test writes its layout files, a fresh loader per test, and the tree's
// shape as text.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "2d/Node.h"
#include "LayoutTestReaders.h"
#include "LayoutWriter.h"
#include "base/AutoreleasePool.h"
#include "editor-support/atelier/loader/ATLoader.h"
#include "platform/FileUtils.h"

namespace fw::test {

class LayoutTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/fw_layouts_XXXXXX";
        // mkdtemp writes the unique ending into the array itself, so the pattern must be writable
        // and is copied only afterwards.
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        // Saved before the test folder is added, so that TearDown can put back the exact list.
        savedSearchPaths = FileUtils::getInstance()->getSearchPaths();
        FileUtils::getInstance()->addSearchPath(folder, true);
        // These lists are static and would carry entries over from the test before.
        CallbackHandler::lookups().clear();
        CallbackHandler::missing().clear();
    }
    void TearDown() override
    {
        ATLoader::destroyInstance();
        // Frees the nodes that tests got from the loader and never released.
        PoolManager::getInstance()->getCurrentPool()->clear();
        FileUtils::getInstance()->setSearchPaths(savedSearchPaths);
        // Tests reuse names such as "menu.atb" in different folders, so a remembered path would
        // lead into a removed one.
        FileUtils::getInstance()->purgeCachedEntries();
        std::filesystem::remove_all(folder);
    }

    std::string full(const std::string& name) const { return folder + "/" + name; }

    // Folders within the name must exist already, as the stream does not create them.
    void writeFile(const std::string& name, const std::vector<uint8_t>& bytes)
    {
        std::ofstream out(full(name), std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    void writeFile(const std::string& name, const std::string& text)
    {
        writeFile(name, std::vector<uint8_t>(text.begin(), text.end()));
    }

    // Goes straight to the binary form, with no file name or suffix involved. The node is null if
    // the bytes yield none.
    static Node* load(const std::vector<uint8_t>& bytes, const ATLoader::NodeLoadCallback& callback = nullptr)
    {
        Data data;
        data.copy(bytes.data(), static_cast<ssize_t>(bytes.size()));
        return ATLoader::createNodeFromData(data, callback);
    }

    // "name(child,child(...))" by node names, in child order.
    static std::string shape(const Node* node)
    {
        std::string text = node->getName();
        const auto& children = node->getChildren();
        if (!children.empty()) {
            // Brackets appear only around children, so an empty nested node reads "entry" and a
            // filled one "entry(deep)".
            text += "(";
            for (ptrdiff_t i = 0; i < children.size(); ++i) {
                text += (i ? "," : "") + shape(children.at(i));
            }
            text += ")";
        }
        return text;
    }

    // Has no trailing slash; full() adds it.
    std::string folder;
    std::vector<std::string> savedSearchPaths;
};

} // namespace fw::test
