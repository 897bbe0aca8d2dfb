// Writes binary layouts for the tests and the fuzz seeds: a tree of entries,
// each with the common node options table (what the test readers read) or a
// nested layout file name.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "editor-support/atelier/readers/NodeReader.h"

namespace fw::test {

// Turns a tree of plain values into the bytes of a binary layout. A test fills LayoutEntry values,
// writeLayout passes the root to writeEntry, and the finished buffer is copied out. writeEntry
// recurses into the children before it starts the parent's own table, because FlatBuffers cannot
// build one table while another is open. The shared state is the builder, which must stay alive
// until the copy is made.
struct LayoutEntry {
    std::string className = "Node";
    std::string customClassName;
    atelier::NodeOptionValues options;
    atelier::LayoutComponentOptionValues layout;
    // When false, layout is ignored and the options table is written without a layout component.
    bool withLayoutComponent = true;
    // When false, the wrapper offset stays null and the entry has no options at all, so options,
    // layout and nestedFile go unused.
    bool withOptions = true;
    // For "ProjectNode" entries.
    std::string nestedFile;
    float innerActionSpeed = 1.0f;
    std::vector<LayoutEntry> children;

    static LayoutEntry named(const std::string& className, const std::string& name,
                             std::vector<LayoutEntry> children = {})
    {
        LayoutEntry entry;
        entry.className = className;
        entry.options.name = name;
        entry.children = std::move(children);
        return entry;
    }
    // Returns the entry itself so that calls can be chained. The callback reaches the file only
    // through writeNodeOptions, so it needs withLayoutComponent left true.
    LayoutEntry& callback(const std::string& type, const std::string& name)
    {
        options.withCallback = true;
        options.callBackType = type;
        options.callBackName = name;
        return *this;
    }
};

inline flatbuffers::Offset<atelier::NodeTreeTable> writeEntry(flatbuffers::FlatBufferBuilder& b,
                                                              const LayoutEntry& entry)
{
    std::vector<flatbuffers::Offset<atelier::NodeTreeTable>> children;
    for (const LayoutEntry& child : entry.children) {
        children.push_back(writeEntry(b, child));
    }
    flatbuffers::Offset<atelier::OptionsWrapperTable> wrapper;
    if (entry.withOptions) {
        flatbuffers::Offset<atelier::NodeOptionsTable> node;
        if (entry.withLayoutComponent) {
            node = atelier::NodeReader::writeNodeOptions(&b, entry.options, entry.layout);
        } else {
            const auto& v = entry.options;
            node = atelier::CreateNodeOptionsTableDirect(
                b, v.name.c_str(), v.actionTag, &v.rotationSkew, v.zOrder, v.visible, v.alpha, v.tag, &v.position,
                &v.scale, &v.anchorPoint, &v.color, &v.size, v.flipX, v.flipY, v.ignoreSize, v.touchEnabled,
                v.frameEvent.c_str(), v.customProperty.c_str());
        }
        flatbuffers::Offset<void> data = node.Union();
        // A project node wraps the common table in its own, one level deeper.
        if (entry.className == "ProjectNode") {
            data =
                atelier::CreateProjectNodeOptionsTableDirect(b, node, entry.nestedFile.c_str(), entry.innerActionSpeed)
                    .Union();
        }
        // Only the offset number is reused here. FlatBuffers tables carry no type, so the class
        // name written beside the wrapper is what tells which table this is.
        wrapper = atelier::CreateOptionsWrapperTable(b, flatbuffers::Offset<atelier::OptionsDataTable>(data.o));
    }
    return atelier::CreateNodeTreeTableDirect(b, entry.className.c_str(), &children, wrapper,
                                              entry.customClassName.c_str());
}

inline std::vector<uint8_t> writeLayout(const LayoutEntry* root, const std::vector<std::string>& sheets = {})
{
    flatbuffers::FlatBufferBuilder b;
    // A null root gives a zero offset, which FlatBuffers leaves out, so the file has no tree.
    auto tree = root ? writeEntry(b, *root) : flatbuffers::Offset<atelier::NodeTreeTable>();
    std::vector<flatbuffers::Offset<flatbuffers::String>> sheetNames;
    for (const std::string& sheet : sheets) {
        sheetNames.push_back(b.CreateString(sheet));
    }
    std::vector<flatbuffers::Offset<flatbuffers::String>> none;
    std::vector<flatbuffers::Offset<atelier::AnimationInfoTable>> animations;
    auto rootTable = atelier::CreateLayoutRootTableDirect(b, "2.3.2.3", &sheetNames, &none, tree, 0, &animations);
    b.Finish(rootTable);
    return std::vector<uint8_t>(b.GetBufferPointer(), b.GetBufferPointer() + b.GetSize());
}

inline std::vector<uint8_t> writeLayout(const LayoutEntry& root, const std::vector<std::string>& sheets = {})
{
    return writeLayout(&root, sheets);
}

} // namespace fw::test
