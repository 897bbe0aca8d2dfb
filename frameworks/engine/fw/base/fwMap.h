// A hash map from keys to reference-counted objects; it retains its values and
// releases them on removal and on destruction.
#pragma once

#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/Ref.h"

namespace fw {

// Each stored pointer accounts for one reference held by the map. Values must not be null, because
// insertion and removal call through them. Iteration order is unspecified.
template <class K, class V>
class Map {
    // V's class must be fully defined where the map is instantiated, or its conversion to Ref* is
    // not visible.
    static_assert(std::is_convertible<V, Ref*>::value, "fw::Map holds pointers to Ref subclasses");
    using RefMap = std::unordered_map<K, V>;

public:
    using iterator = typename RefMap::iterator;
    using const_iterator = typename RefMap::const_iterator;

    Map() = default;
    explicit Map(size_t capacity) { _data.reserve(capacity); }
    ~Map() { clear(); }
    Map(const Map& other) : _data(other._data) { retainAll(); }
    Map(Map&& other) noexcept : _data(std::move(other._data)) {}
    // Retains the incoming values before dropping the old ones, so an object held once by each map
    // goes 2, 3, 2. Copying _data afterwards adds no references.
    Map& operator=(const Map& other)
    {
        if (this != &other) {
            for (auto& kv : other._data) {
                kv.second->retain();
            }
            clear();
            _data = other._data;
        }
        return *this;
    }
    Map& operator=(Map&& other) noexcept
    {
        if (this != &other) {
            clear();
            _data = std::move(other._data);
            // A moved-from container need not be empty; clearing it keeps other from releasing
            // references that now belong here.
            other._data.clear();
        }
        return *this;
    }

    // Assigning to it->second would bypass the reference counts; use insert to replace a value.
    iterator begin() { return _data.begin(); }
    const_iterator begin() const { return _data.begin(); }
    iterator end() { return _data.end(); }
    const_iterator end() const { return _data.end(); }
    const_iterator cbegin() const { return _data.cbegin(); }
    const_iterator cend() const { return _data.cend(); }

    size_t size() const { return _data.size(); }
    bool empty() const { return _data.empty(); }
    void reserve(size_t n) { _data.reserve(n); }

    std::vector<K> keys() const
    {
        std::vector<K> out;
        out.reserve(_data.size());
        for (auto& kv : _data) {
            out.push_back(kv.first);
        }
        return out;
    }
    // Compares pointers in a full scan; an object stored under several keys yields all of them.
    std::vector<K> keys(V object) const
    {
        std::vector<K> out;
        for (auto& kv : _data) {
            if (kv.second == object) {
                out.push_back(kv.first);
            }
        }
        return out;
    }

    // The value under the key, or null.
    V at(const K& key) const
    {
        auto it = _data.find(key);
        return it == _data.end() ? nullptr : it->second;
    }
    const_iterator find(const K& key) const { return _data.find(key); }
    iterator find(const K& key) { return _data.find(key); }

    // Replaces (and releases) an existing value under the key.
    void insert(const K& key, V object)
    {
        // Retained before the erase, so reinserting an object that only this map holds goes 1, 2,
        // 1. The erase is needed because emplace leaves an existing key unchanged.
        object->retain();
        erase(key);
        _data.emplace(key, object);
    }
    iterator erase(const_iterator position)
    {
        // The position must not be end(). The pointer is saved first because erasing invalidates
        // the entry.
        V obj = position->second;
        iterator next = _data.erase(position);
        obj->release();
        return next;
    }
    size_t erase(const K& key)
    {
        auto it = _data.find(key);
        if (it == _data.end()) {
            return 0;
        }
        V obj = it->second;
        _data.erase(it);
        obj->release();
        return 1;
    }
    // Absent or repeated keys are skipped.
    void erase(const std::vector<K>& keys)
    {
        for (const K& k : keys) {
            erase(k);
        }
    }
    void clear()
    {
        // Swapped out first, so destructors run by release() see an empty map and cannot disturb
        // this loop.
        RefMap old;
        old.swap(_data);
        for (auto& kv : old) {
            kv.second->release();
        }
    }

private:
    void retainAll()
    {
        for (auto& kv : _data) {
            kv.second->retain();
        }
    }

    RefMap _data;
};

} // namespace fw
