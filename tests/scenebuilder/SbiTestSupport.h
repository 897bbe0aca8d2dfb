// Loaders, nodes and owners that record what the SceneBuilder reader hands
// them, and a fixture that reads documents written by SbiWriter.h.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "SbiWriter.h"
#include "SceneBuilderTestSupport.h"
#include "base/Data.h"
#include "editor-support/scenebuilder/NodeLoader.h"
#include "editor-support/scenebuilder/NodeLoaderLibrary.h"
#include "editor-support/scenebuilder/NodeLoaderListener.h"
#include "editor-support/scenebuilder/SBFile.h"
#include "editor-support/scenebuilder/SBMemberVariableAssigner.h"
#include "editor-support/scenebuilder/SBReader.h"
#include "platform/FileUtils.h"

namespace fw::test {

// Takes outlets and custom properties when `accepts` is set; records every
// offer either way.
struct RecordingAssigner : scenebuilder::SBMemberVariableAssigner {
    bool assignMemberVariable(Ref* target, const char* name, Node* node) override
    {
        // The name is copied, but the node is kept as a bare pointer without a retain, so a test
        // may look through it only while something else keeps the tree alive.
        outlets.emplace_back(name, node);
        return accepts;
    }
    bool assignCustomProperty(Ref* target, const char* name, const Value& value) override
    {
        // The value goes in as a copy, so it can still be compared after the reader has finished
        // with its own.
        custom.emplace_back(name, value);
        return accepts;
    }
    bool accepts = true;
    std::vector<std::pair<std::string, Node*>> outlets;
    std::vector<std::pair<std::string, Value>> custom;
};

// The node serves as assign target, recorder and load listener at once, so a test can ask one
// object what it was offered and how often it was told that loading ended.
class AssigneeNode : public Node, public RecordingAssigner, public scenebuilder::NodeLoaderListener {
public:
    static AssigneeNode* create()
    {
        auto* node = new AssigneeNode();
        node->init();
        node->autorelease();
        return node;
    }
    void nodeDidLoad(Node*, scenebuilder::NodeLoader*) override { ++loaded; }
    int loaded = 0;
};

// An owner that is no Node. Made with new, it belongs to the test, which has to release it.
class OwnerObject : public Ref, public RecordingAssigner {};

// A plain node, an assignee node or a nested-document stand-in; applies
// "opacity" bytes and takes nested documents.
class TestLoader : public scenebuilder::NodeLoader {
public:
    // Assignee and Decliner build the same class and differ only in the answer that node gives:
    // both record an offer, but Decliner returns false for it.
    enum class Makes { Plain, Assignee, Decliner, File };
    explicit TestLoader(Makes makes) : _makes(makes) {}
    static TestLoader* create(Makes makes)
    {
        auto* loader = new TestLoader(makes);
        loader->autorelease();
        return loader;
    }

protected:
    Node* makeNode(Node*, scenebuilder::SBReader*) override
    {
        // Plain leaves the switch for the shared return below, so each path yields a node.
        switch (_makes) {
        case Makes::Assignee:
            return AssigneeNode::create();
        case Makes::Decliner: {
            auto* node = AssigneeNode::create();
            node->accepts = false;
            return node;
        }
        case Makes::File:
            return scenebuilder::SBFile::create();
        case Makes::Plain:
            break;
        }
        return Node::create();
    }
    // Only "opacity" is handled here; another name goes on to the base class, so its own treatment
    // of unknown names stays under test.
    void applyByte(Node* node, Node* parent, const std::string& name, unsigned char value,
                   scenebuilder::SBReader* reader) override
    {
        if (name == "opacity") {
            node->setOpacity(value);
        } else {
            NodeLoader::applyByte(node, parent, name, value, reader);
        }
    }
    void applySubFile(Node* node, Node* parent, const std::string& name, Node* subFile,
                      scenebuilder::SBReader* reader) override
    {
        // The choice rests on the node's real type and not on the property name. A node that is no
        // SBFile falls through to the base class.
        if (auto* file = dynamic_cast<scenebuilder::SBFile*>(node)) {
            file->setEmbeddedNode(subFile);
        } else {
            NodeLoader::applySubFile(node, parent, name, subFile, reader);
        }
    }

private:
    Makes _makes;
};

// The bytes are copied into the Data, so the vector may be a temporary, as it is in read().
inline std::shared_ptr<Data> dataOf(const std::vector<uint8_t>& bytes)
{
    auto data = std::make_shared<Data>();
    data->copy(bytes.data(), static_cast<ssize_t>(bytes.size()));
    return data;
}

class SbiTest : public SceneBuilderTest {
protected:
    void SetUp() override
    {
        SceneBuilderTest::SetUp();
        library = scenebuilder::NodeLoaderLibrary::create();
        // This retain is matched by the release in TearDown and keeps the library beyond the
        // autorelease pool.
        library->retain();
        library->registerLoader("Node", TestLoader::create(TestLoader::Makes::Plain));
        library->registerLoader("Assignee", TestLoader::create(TestLoader::Makes::Assignee));
        library->registerLoader("Decliner", TestLoader::create(TestLoader::Makes::Decliner));
        library->registerLoader("SBFile", TestLoader::create(TestLoader::Makes::File));
        // The reader is made with new, so the fixture owns that reference. It gets the address of
        // a fixture member and must be released before the fixture goes.
        reader = new scenebuilder::SBReader(library, &readerAssigner);
        // mkdtemp overwrites the six X characters in place, which is why the path sits in a
        // writable string and is copied to folder only afterwards.
        std::string pattern = (std::filesystem::temp_directory_path() / "sbi.XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder = pattern;
        // Names inside documents are relative to the game's folders.
        savedSearchPaths = FileUtils::getInstance()->getSearchPaths();
        FileUtils::getInstance()->addSearchPath(folder, true);
    }
    void TearDown() override
    {
        reader->release();
        library->release();
        // Paths saved before the folder was added come back, and the cache is purged so that no
        // later test resolves a name to a file in the deleted folder.
        FileUtils::getInstance()->setSearchPaths(savedSearchPaths);
        FileUtils::getInstance()->purgeCachedEntries();
        std::error_code ec;
        // The overload with an error code does not throw when the removal fails, so the base class
        // is still torn down.
        std::filesystem::remove_all(folder, ec);
        SceneBuilderTest::TearDown();
    }

    // Writes and reads in one step. The default parent size has unequal sides, so a value scaled
    // by the wrong side shows up as a different number.
    Node* read(const SbiDocument& doc, Ref* owner = nullptr, Size parent = Size(100.0f, 50.0f))
    {
        return reader->loadData(dataOf(writeSbi(doc)), owner, parent);
    }
    // Takes bytes as they are, for input assembled by hand or altered after writing.
    Node* readBytes(const std::vector<uint8_t>& bytes)
    {
        return reader->loadData(dataOf(bytes), nullptr, Size(100.0f, 50.0f));
    }
    // Writes the document under the folder; returns its full path.
    std::string writeFile(const std::string& name, const SbiDocument& doc)
    {
        const std::string path = folder + "/" + name;
        // The name may contain folders: "sub/a" needs folder/sub to exist first, because a file
        // stream creates no directories.
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        const auto bytes = writeSbi(doc);
        // The stream is a temporary, so it is flushed and closed at the end of this statement, and
        // the file is complete when the path is returned.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return path;
    }

    scenebuilder::NodeLoaderLibrary* library = nullptr;
    scenebuilder::SBReader* reader = nullptr;
    RecordingAssigner readerAssigner;
    std::string folder;
    std::vector<std::string> savedSearchPaths;
};

} // namespace fw::test
