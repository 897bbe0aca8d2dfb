#include "editor-support/atelier/container/stExpAtelierNode.h"

#include "editor-support/atelier/container/AtelierLoader.h"

#include <string_view>

namespace atelier {

namespace {

// Boolean members and elements are decided by their text, not by the stored
// letter or type: the editor writes "0" for false.
int booleanFromText(const char* text)
{
    return text[0] == '0' ? stExpAtelierNode::kFalse : stExpAtelierNode::kTrue;
}

uint32_t u32At(const unsigned char* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

} // namespace

int16_t stExpAtelierNode::objectIndex() const
{
    return static_cast<int16_t>(_bytes[0] | _bytes[1] << 8);
}
int16_t stExpAtelierNode::attribIndex() const
{
    return static_cast<int16_t>(_bytes[2] | _bytes[3] << 8);
}
uint32_t stExpAtelierNode::valueOffset() const
{
    return u32At(_bytes + 8);
}
uint32_t stExpAtelierNode::childrenOffset() const
{
    return u32At(_bytes + 12);
}

int stExpAtelierNode::getType(AtelierLoader* loader)
{
    const int objectIdx = objectIndex();
    const int attribIdx = attribIndex();
    if (objectIdx >= 0 && attribIdx < 0) {
        return kObject;
    }
    if (objectIdx < 0 && attribIdx < 0) {
        return kArray;
    }
    const int type = objectIdx >= 0 ? loader->attribLetter(objectIdx, attribIdx) - 'N' : countByte();
    if (type == kFalse || type == kTrue) {
        return booleanFromText(loader->stringAt(valueOffset()));
    }
    return type;
}

char* stExpAtelierNode::getValue(AtelierLoader* loader)
{
    char* text = loader->stringAt(valueOffset());
    // A string the editor stored as "null" reads as empty. The pool keeps each
    // text once, shared by keys and values of every type, so the text itself
    // is left alone: its terminator is the empty string.
    if (text[0] != '\0' && std::string_view(text) == "null" && getType(loader) == kString) {
        return text + 4;
    }
    return text;
}

const char* stExpAtelierNode::getName(AtelierLoader* loader)
{
    const int objectIdx = objectIndex();
    const int attribIdx = attribIndex();
    if (objectIdx >= 0 && attribIdx >= 0) {
        return loader->attribKey(objectIdx, attribIdx);
    }
    if (objectIdx >= 0) {
        const char* value = getValue(loader);
        return value[0] != '\0' ? value : loader->objectName(objectIdx);
    }
    if (attribIdx >= 0) {
        return loader->stringAt(childrenOffset());
    }
    return getValue(loader);
}

int stExpAtelierNode::getChildNum()
{
    if (objectIndex() < 0 && attribIndex() >= 0) {
        return 0;
    }
    return countByte();
}

stExpAtelierNode* stExpAtelierNode::getChildArray(AtelierLoader* loader)
{
    return loader->nodeAt(childrenOffset());
}

} // namespace atelier
