#include "editor-support/atelier/container/AtelierLoader.h"

#include <zlib.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "base/fwLog.h"

namespace atelier {

namespace {

uint32_t readU32(const unsigned char* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

constexpr uint32_t kObjectDescSize = 12;
constexpr uint32_t kAttribDescSize = 8;
// Deflate never packs better than about 1032 to 1: a header claiming more
// than that is damaged, and is not allowed to size an allocation.
constexpr uint64_t kMaxInflateRatio = 1032;

} // namespace

bool AtelierLoader::readAtelierBinBuff(const unsigned char* fileBytes, size_t fileSize)
{
    if (_memory) {
        return true;
    }
    if (!fileBytes || fileSize < kHeaderSize) {
        FWLOG("AtelierLoader: the file is shorter than its %zu-byte header", kHeaderSize);
        return false;
    }
    const uint32_t bodyLength = readU32(fileBytes + 64);
    const uint32_t compressedLength = readU32(fileBytes + 68);
    const size_t stored = fileSize - kHeaderSize;
    const uint64_t storedNeeded = compressedLength ? compressedLength : bodyLength;
    if (storedNeeded > stored) {
        FWLOG("AtelierLoader: the body needs %llu bytes, the file holds %zu",
              static_cast<unsigned long long>(storedNeeded), stored);
        return false;
    }
    if (bodyLength > kMaxBodyLength ||
        (compressedLength && bodyLength > uint64_t(compressedLength) * kMaxInflateRatio + 64)) {
        FWLOG("AtelierLoader: body length %u is not credible", bodyLength);
        return false;
    }
    std::unique_ptr<unsigned char[]> memory(new (std::nothrow) unsigned char[bodyLength ? bodyLength : 1]);
    if (!memory) {
        FWLOG("AtelierLoader: no memory for a body of %u bytes", bodyLength);
        return false;
    }
    if (compressedLength) {
        uLongf inflated = bodyLength;
        const int rc = uncompress(memory.get(), &inflated, fileBytes + kHeaderSize, compressedLength);
        if (rc != Z_OK || inflated != bodyLength) {
            FWLOG("AtelierLoader: the body does not inflate to its %u bytes (zlib %d)", bodyLength, rc);
            return false;
        }
    } else if (bodyLength) {
        std::memcpy(memory.get(), fileBytes + kHeaderSize, bodyLength);
    }

    _bodyLength = bodyLength;
    _attribAreaOffset = readU32(fileBytes + 76);
    _nodeAreaOffset = readU32(fileBytes + 80);
    _stringPoolOffset = readU32(fileBytes + 84);
    // The node area runs up to the next area that starts after it.
    _nodeAreaEnd = bodyLength;
    for (uint32_t start : {_attribAreaOffset, _stringPoolOffset}) {
        if (start > _nodeAreaOffset && start < _nodeAreaEnd) {
            _nodeAreaEnd = start;
        }
    }
    _lastNul = 0;
    bool hasNul = false;
    for (uint32_t i = bodyLength; i > 0; --i) {
        if (memory[i - 1] == '\0') {
            _lastNul = i - 1;
            hasNul = true;
            break;
        }
    }
    if (!hasNul) {
        FWLOG("AtelierLoader: the body holds no terminated text");
        return false;
    }
    _memory = std::move(memory);
    _objectDescArray = _memory.get();
    _rootNode = nodeAt(0);
    if (!validate()) {
        _memory.reset();
        _objectDescArray = nullptr;
        _rootNode = nullptr;
        _bodyLength = _attribAreaOffset = _nodeAreaOffset = _nodeAreaEnd = _stringPoolOffset = _lastNul = 0;
        return false;
    }
    return true;
}

bool AtelierLoader::validate() const
{
    if (_attribAreaOffset > _bodyLength || _stringPoolOffset >= _bodyLength || !_rootNode) {
        FWLOG("AtelierLoader: an area lies outside the %u-byte body", _bodyLength);
        return false;
    }
    // Each well-formed record is reached once, so a walk that visits more
    // nodes than the area holds has met a loop or shared runs.
    const uint64_t capacity = (_nodeAreaEnd - _nodeAreaOffset) / stExpAtelierNode::kSize;
    std::vector<const stExpAtelierNode*> pending{_rootNode};
    uint64_t visited = 1;
    while (!pending.empty()) {
        const stExpAtelierNode* node = pending.back();
        pending.pop_back();
        const int objectIndex = node->objectIndex();
        const int attribIndex = node->attribIndex();
        if (!stringOk(node->valueOffset())) {
            FWLOG("AtelierLoader: a node's value text lies outside the string pool");
            return false;
        }
        if (objectIndex < 0 && attribIndex >= 0) {
            if (!stringOk(node->childrenOffset())) {
                FWLOG("AtelierLoader: an element's name lies outside the string pool");
                return false;
            }
            continue;
        }
        if (objectIndex >= 0) {
            const uint64_t descEnd = (uint64_t(objectIndex) + 1) * kObjectDescSize;
            if (descEnd > _bodyLength || !stringOk(readU32(_objectDescArray + descEnd - kObjectDescSize + 4))) {
                FWLOG("AtelierLoader: object %d has no valid descriptor", objectIndex);
                return false;
            }
            if (attribIndex >= 0) {
                const unsigned char* attrib = attribDesc(objectIndex, attribIndex);
                if (!attrib || !stringOk(readU32(attrib + 4))) {
                    FWLOG("AtelierLoader: attribute %d of object %d has no valid descriptor", attribIndex, objectIndex);
                    return false;
                }
            }
        }
        const uint32_t count = node->countByte();
        if (count == 0) {
            continue;
        }
        const uint64_t runStart = uint64_t(_nodeAreaOffset) + node->childrenOffset();
        if (runStart + uint64_t(count) * stExpAtelierNode::kSize > _nodeAreaEnd) {
            FWLOG("AtelierLoader: a run of %u children lies outside the node area", count);
            return false;
        }
        visited += count;
        if (visited > capacity) {
            FWLOG("AtelierLoader: the node tree is larger than its area (a loop?)");
            return false;
        }
        for (uint32_t i = 0; i < count; ++i) {
            pending.push_back(reinterpret_cast<const stExpAtelierNode*>(_memory.get() + runStart) + i);
        }
    }
    return true;
}

bool AtelierLoader::stringOk(uint32_t poolOffset) const
{
    // A text is terminated when some NUL follows its start: no text can
    // begin past the body's last NUL. One comparison, so a damaged file of
    // many nodes costs no scan per node.
    const uint64_t start = uint64_t(_stringPoolOffset) + poolOffset;
    return start < _bodyLength && start <= _lastNul;
}

char* AtelierLoader::stringAt(uint32_t poolOffset)
{
    if (!_memory || !stringOk(poolOffset)) {
        _empty[0] = '\0';
        return _empty;
    }
    return reinterpret_cast<char*>(_memory.get() + _stringPoolOffset + poolOffset);
}

const char* AtelierLoader::objectName(int objectIndex)
{
    if (!_memory || objectIndex < 0 || (uint64_t(objectIndex) + 1) * kObjectDescSize > _bodyLength) {
        return "";
    }
    return stringAt(readU32(_objectDescArray + uint64_t(objectIndex) * kObjectDescSize + 4));
}

const unsigned char* AtelierLoader::attribDesc(int objectIndex, int attribIndex) const
{
    if (!_memory || objectIndex < 0 || attribIndex < 0 || (uint64_t(objectIndex) + 1) * kObjectDescSize > _bodyLength) {
        return nullptr;
    }
    const uint32_t attribsOffset = readU32(_objectDescArray + uint64_t(objectIndex) * kObjectDescSize + 8);
    const uint64_t at = uint64_t(_attribAreaOffset) + attribsOffset + uint64_t(attribIndex) * kAttribDescSize;
    if (at + kAttribDescSize > _bodyLength) {
        return nullptr;
    }
    return _memory.get() + at;
}

int AtelierLoader::attribLetter(int objectIndex, int attribIndex)
{
    const unsigned char* desc = attribDesc(objectIndex, attribIndex);
    return desc ? static_cast<signed char>(desc[0]) : 'N';
}

const char* AtelierLoader::attribKey(int objectIndex, int attribIndex)
{
    const unsigned char* desc = attribDesc(objectIndex, attribIndex);
    return desc ? stringAt(readU32(desc + 4)) : "";
}

stExpAtelierNode* AtelierLoader::nodeAt(uint32_t nodeAreaRelativeOffset)
{
    const uint64_t at = uint64_t(_nodeAreaOffset) + nodeAreaRelativeOffset;
    if (!_memory || at + stExpAtelierNode::kSize > _nodeAreaEnd) {
        return nullptr;
    }
    return reinterpret_cast<stExpAtelierNode*>(_memory.get() + at);
}

int containerInt(const char* text)
{
    if (!text) {
        return 0;
    }
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(text, &end, 10);
    if (end == text) {
        return 0;
    }
    if (value > INT_MAX) {
        return INT_MAX;
    }
    if (value < INT_MIN) {
        return INT_MIN;
    }
    return static_cast<int>(value);
}

} // namespace atelier
