// The editor's binary JSON container: a JSON document stored as a string
// pool and fixed-size node records, its body optionally deflated. Files come
// with content updates, so a load checks the whole tree (every offset, count
// and text inside the body, nesting and node visits bounded) before any node
// is handed out; the nodes' accessors then read without further checks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "editor-support/atelier/container/stExpAtelierNode.h"

namespace atelier {

class AtelierLoader {
public:
    static constexpr size_t kHeaderSize = 88;
    // Deeper documents are refused.
    static constexpr int kMaxDepth = 64;
    // Bounds the walk of a document whose nodes share children.
    static constexpr size_t kMaxNodeVisits = 1u << 20;
    // The largest body a file may inflate to.
    static constexpr uint32_t kMaxBodyBytes = 64u << 20;

    AtelierLoader() = default;
    ~AtelierLoader() = default;
    AtelierLoader(const AtelierLoader&) = delete;
    AtelierLoader& operator=(const AtelierLoader&) = delete;

    // Loads a whole file once; a loaded container ignores later calls and
    // returns true. False, with nothing loaded, for bytes that are not a
    // whole, well-formed container.
    bool readAtelierBinBuff(const unsigned char* bytes, size_t size);
    bool readAtelierBinBuff(const char* bytes, size_t size)
    {
        return readAtelierBinBuff(reinterpret_cast<const unsigned char*>(bytes), size);
    }
    // Loads the file at `path` as above and gives its root when that is an
    // object with members; null for a file that is missing or malformed, or
    // whose root is anything else.
    stExpAtelierNode* readObjectFile(const std::string& path);
    bool isLoaded() const { return _rootNode != nullptr; }
    // Null until a load succeeded.
    stExpAtelierNode* getRootNode() const { return _rootNode; }

    // For the node records, which the load checked.
    char* textAt(uint32_t poolOffset) const;
    stExpAtelierNode* nodeAt(uint32_t nodeAreaOffset) const;
    // The letter-coded type of an object's attribute, 0 to 6.
    int attribType(int objectIndex, int attribIndex) const;
    const char* attribKey(int objectIndex, int attribIndex) const;
    const char* objectName(int objectIndex) const;

private:
    bool check() const;
    bool checkText(uint64_t poolOffset) const;
    bool checkNode(const stExpAtelierNode& node, int depth, size_t* visits) const;
    const unsigned char* attribRecord(int objectIndex, int attribIndex) const;

    // The body with one more NUL after it, so every checked text ends inside.
    std::unique_ptr<uint32_t[]> _memory;
    uint32_t _bodyLength = 0;
    uint32_t _attribAreaOffset = 0;
    uint32_t _nodeAreaOffset = 0;
    uint32_t _stringPoolOffset = 0;
    stExpAtelierNode* _rootNode = nullptr;
};

// A number member's text as an int: 0 for null or text that does not start
// with a number, clamped to the int range.
int containerInt(const char* text);

} // namespace atelier
