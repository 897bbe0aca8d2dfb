// The reader of the editor's binary JSON container (".atb"): an 88-byte header
// and a body, optionally zlib-compressed, that holds object shapes, attribute
// descriptors, a tree of 16-byte node records and a pool of texts. The body
// is checked whole on load, so every node reached from the root is safe to
// read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "editor-support/atelier/container/stExpAtelierNode.h"

namespace atelier {

class AtelierLoader {
public:
    static constexpr size_t kHeaderSize = 88;
    // No document the editor writes comes near this; a header asking for
    // more is taken as damaged rather than allocated.
    static constexpr uint32_t kMaxBodyLength = 256u * 1024u * 1024u;

    AtelierLoader() = default;
    AtelierLoader(const AtelierLoader&) = delete;
    AtelierLoader& operator=(const AtelierLoader&) = delete;

    // Loads a whole file once; a loaded loader ignores later calls and
    // answers true. False (logged, loader left empty) for a file that is too
    // short, fails to inflate to exactly its body length, or whose offsets,
    // child runs or texts fall outside their areas.
    bool readAtelierBinBuff(const unsigned char* fileBytes, size_t fileSize);
    bool readAtelierBinBuff(const char* fileBytes, size_t fileSize)
    {
        return readAtelierBinBuff(reinterpret_cast<const unsigned char*>(fileBytes), fileSize);
    }

    bool isLoaded() const { return _memory != nullptr; }
    stExpAtelierNode* getRootNode() { return _rootNode; }

    // Lookups for the nodes; each answers a harmless default when asked
    // outside the body.
    char* stringAt(uint32_t poolOffset);
    const char* objectName(int objectIndex);
    int attribLetter(int objectIndex, int attribIndex);
    const char* attribKey(int objectIndex, int attribIndex);
    stExpAtelierNode* nodeAt(uint32_t nodeAreaRelativeOffset);

private:
    bool validate() const;
    bool stringOk(uint32_t poolOffset) const;
    const unsigned char* attribDesc(int objectIndex, int attribIndex) const;

    std::unique_ptr<unsigned char[]> _memory;
    unsigned char* _objectDescArray = nullptr;
    stExpAtelierNode* _rootNode = nullptr;
    uint32_t _bodyLength = 0;
    uint32_t _attribAreaOffset = 0;
    uint32_t _nodeAreaOffset = 0;
    uint32_t _nodeAreaEnd = 0;
    uint32_t _stringPoolOffset = 0;
    uint32_t _lastNul = 0;
    char _empty[1] = {'\0'};
};

// Text to int as the editor's readers convert numbers: leading decimal digits,
// 0 for text that is not a number, clamped to the range of int.
int containerInt(const char* text);

} // namespace atelier
