/*
 * Stores retained Ref objects as DictElement nodes in a uthash table headed by _elements. The
 * first setObject fixes the key kind in _dictType, and store() reads it to choose which key field
 * to hash. Both setObject overloads look the key up, then hand store() a callback that writes it.
 * Replacing adds a new node and removes the old one, so a replaced key moves to the end of the
 * order.
 */
#include "base/fwDictionary.h"

#include "base/fwCreate.h"

#include <cstring>
#include <new>

#include <uthash.h>

namespace fw {

// Only the key field that matches the dictionary's kind is hashed. The zeroed strKey also supplies
// the terminator after a full 256-character copy.
struct DictElement {
    char strKey[__Dictionary::kMaxKeyLength + 1] = {};
    intptr_t intKey = 0;
    Ref* object = nullptr;
    UT_hash_handle hh;
};

namespace {

// The stored form of a string key: its last kMaxKeyLength characters.
const char* storedKey(const std::string& key)
{
    // A 300-character key starts at offset 44, so keys that share their last 256 characters share
    // one entry.
    const size_t len = key.size();
    return key.c_str() + (len > __Dictionary::kMaxKeyLength ? len - __Dictionary::kMaxKeyLength : 0);
}

} // namespace

__Dictionary::~__Dictionary()
{
    removeAllObjects();
}

__Dictionary* __Dictionary::create()
{
    return createAutoreleased<__Dictionary>();
}

DictElement* __Dictionary::findString(const std::string& key) const
{
    if (_dictType != DictType::STRING || _elements == nullptr) {
        return nullptr;
    }
    DictElement* found = nullptr;
    const char* k = storedKey(key);
    HASH_FIND_STR(_elements, k, found);
    return found;
}

DictElement* __Dictionary::findInt(intptr_t key) const
{
    if (_dictType != DictType::INT || _elements == nullptr) {
        return nullptr;
    }
    DictElement* found = nullptr;
    HASH_FIND(hh, _elements, &key, sizeof(key), found);
    return found;
}

template <typename WriteKey>
void __Dictionary::store(DictElement* existing, Ref* object, WriteKey writeKey)
{
    if (existing != nullptr && existing->object == object) {
        return;
    }
    // Allocated before the old element is touched, so a failed allocation leaves the existing
    // entry in place.
    auto* fresh = new (std::nothrow) DictElement();
    if (fresh == nullptr) {
        return;
    }
    writeKey(fresh);
    // The old object may be owned by this dictionary alone and may even own
    // the new one: keep it alive until the replacement is in place.
    Ref* old = nullptr;
    if (existing != nullptr) {
        old = existing->object;
        // Offsets the release in removeElement: an old object held only here goes 1, 2, 1 and
        // reaches 0 at the final release below.
        old->retain();
        removeElement(existing);
    }
    object->retain();
    fresh->object = object;
    if (_dictType == DictType::STRING) {
        HASH_ADD_STR(_elements, strKey, fresh);
    } else {
        HASH_ADD(hh, _elements, intKey, sizeof(fresh->intKey), fresh);
    }
    if (old != nullptr) {
        old->release();
    }
}

void __Dictionary::setObject(Ref* object, const std::string& key)
{
    if (object == nullptr || _dictType == DictType::INT) {
        return;
    }
    // Set before the lookup and the store, since both depend on the kind.
    _dictType = DictType::STRING;
    store(findString(key), object,
          [&key](DictElement* fresh) { std::strncpy(fresh->strKey, storedKey(key), kMaxKeyLength); });
}

void __Dictionary::setObject(Ref* object, intptr_t key)
{
    if (object == nullptr || _dictType == DictType::STRING) {
        return;
    }
    _dictType = DictType::INT;
    store(findInt(key), object, [key](DictElement* fresh) { fresh->intKey = key; });
}

Ref* __Dictionary::objectForKey(const std::string& key) const
{
    DictElement* element = findString(key);
    return element != nullptr ? element->object : nullptr;
}

Ref* __Dictionary::objectForKey(intptr_t key) const
{
    DictElement* element = findInt(key);
    return element != nullptr ? element->object : nullptr;
}

void __Dictionary::removeElement(DictElement* element)
{
    // Unlinked first, while the node's links are still readable and before a destructor run by
    // release() could look the key up.
    HASH_DEL(_elements, element);
    element->object->release();
    delete element;
}

void __Dictionary::removeObjectForKey(const std::string& key)
{
    if (DictElement* element = findString(key)) {
        removeElement(element);
    }
}

void __Dictionary::removeObjectForKey(intptr_t key)
{
    if (DictElement* element = findInt(key)) {
        removeElement(element);
    }
}

void __Dictionary::removeAllObjects()
{
    DictElement* element = nullptr;
    DictElement* next = nullptr;
    // HASH_ITER fetches the next node before the body runs, so the current one can be deleted.
    HASH_ITER(hh, _elements, element, next)
    {
        removeElement(element);
    }
}

void __Dictionary::acceptVisitor(DataVisitor& visitor) const
{
    visitor.visit(this);
}

__Dictionary* __Dictionary::clone() const
{
    __Dictionary* copy = create();
    if (copy == nullptr) {
        return nullptr;
    }
    // Follows insertion order, so the copy has the same order. A copy that receives no objects
    // keeps the UNKNOWN kind.
    for (const DictElement* element = _elements; element != nullptr;
         element = static_cast<const DictElement*>(element->hh.next)) {
        const auto* source = dynamic_cast<const Clonable*>(element->object);
        if (source == nullptr) {
            continue;
        }
        Ref* cloned = adoptClone(source->clone());
        if (cloned == nullptr) {
            continue;
        }
        if (_dictType == DictType::STRING) {
            copy->setObject(cloned, std::string(element->strKey));
        } else {
            copy->setObject(cloned, element->intKey);
        }
    }
    return copy;
}

} // namespace fw
