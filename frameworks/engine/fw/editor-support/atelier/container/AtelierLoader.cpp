/*
 * Loads a binary object tree into one memory block and reads it in place. readAtelierBinBuff()
 * takes the sizes and area offsets from the header, copies or inflates the body, and keeps it only
 * if check() accepts the tree it walks from the root. The accessors then turn stored offsets into
 * pointers without testing them, so they rely on that walk and on the loader staying alive while
 * nodes and texts are in use.
 */
#include "editor-support/atelier/container/AtelierLoader.h"

#include "base/NumberCast.h"
#include "platform/FileUtils.h"

#include <zlib.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

namespace atelier {

namespace {

// Assembled byte by byte, low byte first, so neither the alignment of the address nor the
// machine's byte order matters: the hex bytes 10 02 00 00 give 528.
uint32_t u32At(const unsigned char* p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

// Deflate never shrinks data by more than about 1032 to 1.
constexpr uint64_t kMaxInflateRatio = 1032;

// Such a node has no children; childCount holds its type and childrenOffset the place of its name
// in the string pool.
bool isElement(const stExpAtelierNode& node)
{
    return node.objectIndex < 0 && node.attribIndex >= 0;
}

} // namespace

stExpAtelierNode* AtelierLoader::readObjectFile(const std::string& path)
{
    const fw::Data bytes = fw::FileUtils::getInstance()->getDataFromFile(path);
    if (bytes.isNull() || !readAtelierBinBuff(bytes.getBytes(), static_cast<size_t>(bytes.getSize()))) {
        return nullptr;
    }
    stExpAtelierNode* root = getRootNode();
    if (root->getType(this) != stExpAtelierNode::kObject || root->getChildNum() <= 0 || !root->getChildArray(this)) {
        return nullptr;
    }
    return root;
}

bool AtelierLoader::readAtelierBinBuff(const unsigned char* bytes, size_t size)
{
    // One loader holds one body: once it is loaded, further calls succeed without looking at their
    // bytes.
    if (_memory) {
        return true;
    }
    if (!bytes || size < kHeaderSize) {
        return false;
    }
    const uint32_t bodyLength = u32At(bytes + 64);
    const uint32_t compressedLength = u32At(bytes + 68);
    const size_t stored = size - kHeaderSize;
    if (bodyLength == 0 || bodyLength > kMaxBodyBytes) {
        return false;
    }
    // The claimed size is tested before memory is taken for it: 100 compressed bytes may stand for
    // at most 100 * 1032 + 64 = 103264.
    if (compressedLength == 0 ? bodyLength > stored
                              : compressedLength > stored ||
                                    bodyLength > static_cast<uint64_t>(compressedLength) * kMaxInflateRatio + 64) {
        return false;
    }
    // Allocated as words, which aligns the nodes, and zeroed with at least one byte to spare: a
    // body of 8 bytes gets 12. The spare zero ends a text that runs to the end of the body.
    std::unique_ptr<uint32_t[]> memory(new (std::nothrow) uint32_t[bodyLength / 4 + 1]());
    if (!memory) {
        return false;
    }
    auto* body = reinterpret_cast<unsigned char*>(memory.get());
    if (compressedLength == 0) {
        std::memcpy(body, bytes + kHeaderSize, bodyLength);
    } else {
        uLongf inflated = bodyLength;
        if (uncompress(body, &inflated, bytes + kHeaderSize, compressedLength) != Z_OK || inflated != bodyLength) {
            return false;
        }
    }
    // check() reads these members, so they are set before it runs; if it fails, the block is freed
    // and the loader can try other bytes.
    _memory = std::move(memory);
    _bodyLength = bodyLength;
    _attribAreaOffset = u32At(bytes + 76);
    _nodeAreaOffset = u32At(bytes + 80);
    _stringPoolOffset = u32At(bytes + 84);
    if (!check()) {
        _memory.reset();
        return false;
    }
    _rootNode = nodeAt(0);
    return true;
}

char* AtelierLoader::textAt(uint32_t poolOffset) const
{
    return reinterpret_cast<char*>(_memory.get()) + _stringPoolOffset + poolOffset;
}

stExpAtelierNode* AtelierLoader::nodeAt(uint32_t nodeAreaOffset) const
{
    return reinterpret_cast<stExpAtelierNode*>(reinterpret_cast<unsigned char*>(_memory.get()) + _nodeAreaOffset +
                                               nodeAreaOffset);
}

// Objects are 12-byte records at the start of the body, with the name offset at byte 4 and the
// attribute offset at byte 8; attributes are 8-byte records with a type letter first and the key
// offset at byte 4.
const unsigned char* AtelierLoader::attribRecord(int objectIndex, int attribIndex) const
{
    const auto* body = reinterpret_cast<const unsigned char*>(_memory.get());
    const uint32_t attribs = u32At(body + static_cast<size_t>(objectIndex) * 12 + 8);
    return body + _attribAreaOffset + attribs + static_cast<size_t>(attribIndex) * 8;
}

int AtelierLoader::attribType(int objectIndex, int attribIndex) const
{
    // 'N' gives 0 and 'T' gives 6, the ends of the range checkNode() accepts.
    return static_cast<signed char>(attribRecord(objectIndex, attribIndex)[0]) - 'N';
}

const char* AtelierLoader::attribKey(int objectIndex, int attribIndex) const
{
    return textAt(u32At(attribRecord(objectIndex, attribIndex) + 4));
}

const char* AtelierLoader::objectName(int objectIndex) const
{
    const auto* body = reinterpret_cast<const unsigned char*>(_memory.get());
    return textAt(u32At(body + static_cast<size_t>(objectIndex) * 12 + 4));
}

bool AtelierLoader::checkText(uint64_t poolOffset) const
{
    // The NUL after the body ends every text that starts inside it.
    return static_cast<uint64_t>(_stringPoolOffset) + poolOffset < _bodyLength;
}

bool AtelierLoader::checkNode(const stExpAtelierNode& node, int depth, size_t* visits) const
{
    // Stored offsets can lead back to a parent or share children. The depth limit ends a circle,
    // and the visit count bounds repeated walks of shared parts.
    if (depth > kMaxDepth || ++*visits > kMaxNodeVisits || !checkText(node.valueOffset)) {
        return false;
    }
    const auto* body = reinterpret_cast<const unsigned char*>(_memory.get());
    if (node.objectIndex >= 0) {
        // Sums are made in 64 bits so that large offsets cannot wrap past the length tests, and
        // each record is tested before it is read.
        const uint64_t desc = static_cast<uint64_t>(node.objectIndex) * 12;
        if (desc + 12 > _bodyLength || !checkText(u32At(body + desc + 4))) {
            return false;
        }
        if (node.attribIndex >= 0) {
            const uint64_t record = static_cast<uint64_t>(_attribAreaOffset) + u32At(body + desc + 8) +
                                    static_cast<uint64_t>(node.attribIndex) * 8;
            if (record + 8 > _bodyLength || !checkText(u32At(body + record + 4))) {
                return false;
            }
            const int type = static_cast<signed char>(body[record]) - 'N';
            if (type < 0 || type > 6) {
                return false;
            }
        }
    }
    if (isElement(node)) {
        return node.childCount <= 6 && checkText(node.childrenOffset);
    }
    if (node.childCount == 0) {
        return true;
    }
    const uint64_t first = static_cast<uint64_t>(_nodeAreaOffset) + node.childrenOffset;
    if (first % 4 != 0 || first + static_cast<uint64_t>(node.childCount) * 16 > _bodyLength) {
        return false;
    }
    const stExpAtelierNode* children = nodeAt(node.childrenOffset);
    for (int i = 0; i < node.childCount; ++i) {
        if (!checkNode(children[i], depth + 1, visits)) {
            return false;
        }
    }
    return true;
}

bool AtelierLoader::check() const
{
    if (_nodeAreaOffset % 4 != 0 || static_cast<uint64_t>(_nodeAreaOffset) + 16 > _bodyLength ||
        _stringPoolOffset >= _bodyLength) {
        return false;
    }
    const stExpAtelierNode& root = *nodeAt(0);
    if (isElement(root) || (root.objectIndex >= 0 && root.attribIndex >= 0)) {
        return false;
    }
    size_t visits = 0;
    return checkNode(root, 0, &visits);
}

int stExpAtelierNode::getType(AtelierLoader* loader) const
{
    int type = 0;
    if (objectIndex >= 0) {
        if (attribIndex < 0) {
            return 3;
        }
        type = loader->attribType(objectIndex, attribIndex);
    } else {
        if (attribIndex < 0) {
            return 4;
        }
        type = childCount;
    }
    if (type == 1 || type == 2) {
        // The stored letter does not decide: the text does.
        return loader->textAt(valueOffset)[0] == '0' ? 1 : 2;
    }
    return type;
}

char* stExpAtelierNode::getValue(AtelierLoader* loader)
{
    char* text = loader->textAt(valueOffset);
    if (std::strcmp(text, "null") == 0 && getType(loader) == 5) {
        // Blanked where it is stored, so every later read of the pooled text
        // is empty, whichever node shares it.
        text[0] = '\0';
    }
    return text;
}

const char* stExpAtelierNode::getName(AtelierLoader* loader)
{
    if (objectIndex >= 0) {
        if (attribIndex >= 0) {
            return loader->attribKey(objectIndex, attribIndex);
        }
        const char* value = getValue(loader);
        // The object's name stands in when the node has no text of its own.
        return value[0] ? value : loader->objectName(objectIndex);
    }
    if (attribIndex >= 0) {
        return loader->textAt(childrenOffset);
    }
    return getValue(loader);
}

int stExpAtelierNode::getChildNum() const
{
    // An element's childCount is its type, not a count.
    return objectIndex < 0 && attribIndex >= 0 ? 0 : childCount;
}

stExpAtelierNode* stExpAtelierNode::getChildArray(AtelierLoader* loader) const
{
    return getChildNum() > 0 ? loader->nodeAt(childrenOffset) : nullptr;
}

int containerInt(const char* text)
{
    if (!text) {
        return 0;
    }
    // Reads leading digits as far as they go: "12px" gives 12 and "abc" gives 0. Values beyond int
    // end at its limits, so 3000000000 gives 2147483647.
    char* end = nullptr;
    const long long value = std::strtoll(text, &end, 10);
    if (end == text) {
        return 0;
    }
    return fw::saturatingCast<int>(value);
}

} // namespace atelier
