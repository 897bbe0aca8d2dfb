// The legacy dictionary: Ref objects under string or integer keys (one kind
// per dictionary, fixed by the first store), retained while stored and kept
// in insertion order.
#pragma once

#include <cstdint>
#include <string>

#include "base/Clonable.h"
#include "base/Ref.h"

namespace fw {

struct DictElement;

class __Dictionary : public Ref, public Clonable {
public:
    enum class DictType { UNKNOWN = 0, STRING = 1, INT = 2 };

    // Keys longer than this are stored, and looked up, as their last
    // kMaxKeyLength characters.
    static constexpr size_t kMaxKeyLength = 256;

    __Dictionary() = default;
    ~__Dictionary() override;

    static __Dictionary* create();

    // A null object, or a key of the other kind than the dictionary's, is
    // refused: nothing changes.
    void setObject(Ref* object, const std::string& key);
    void setObject(Ref* object, intptr_t key);

    // Null when absent, or when the key is not of the dictionary's kind.
    Ref* objectForKey(const std::string& key) const;
    Ref* objectForKey(intptr_t key) const;

    void removeObjectForKey(const std::string& key);
    void removeObjectForKey(intptr_t key);
    // Releases every object in insertion order; the key kind stays.
    void removeAllObjects();

    DictType getDictType() const { return _dictType; }

    virtual void acceptVisitor(DataVisitor& visitor) const;
    // Objects that cannot be cloned are left out of the copy.
    __Dictionary* clone() const override;

private:
    DictElement* findString(const std::string& key) const;
    DictElement* findInt(intptr_t key) const;
    // Stores `object` in a new element whose key writeKey(element) fills in,
    // replacing `existing` if given; nothing changes when `existing` already
    // holds `object`.
    template <typename WriteKey>
    void store(DictElement* existing, Ref* object, WriteKey writeKey);
    void removeElement(DictElement* element);

    DictElement* _elements = nullptr;
    DictType _dictType = DictType::UNKNOWN;
};

} // namespace fw
