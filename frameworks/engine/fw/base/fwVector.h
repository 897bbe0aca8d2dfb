// The engine's vector of reference-counted objects: it retains what it holds
// and releases it on removal and on destruction.
//
// Removals by index (eraseAt) leave a gap where they happen and later ones
// next to it grow the gap, so that removing a run of neighbours one by one
// (front first, back first or from the middle outward) moves each element at
// most once. Reading through iterators closes the gap first, which is why the
// storage is mutable: a const Vector that one thread reads must not be erased
// by another, as with any container.
#pragma once

#include <algorithm>
#include <cstddef>
#include <functional>
#include <initializer_list>
#include <type_traits>
#include <utility>
#include <vector>

#include "base/Ref.h"

namespace fw {

template <class T>
class Vector {
    static_assert(std::is_convertible<T, Ref*>::value, "fw::Vector holds pointers to Ref subclasses");

public:
    using iterator = typename std::vector<T>::iterator;
    using const_iterator = typename std::vector<T>::const_iterator;
    using reverse_iterator = typename std::vector<T>::reverse_iterator;
    using const_reverse_iterator = typename std::vector<T>::const_reverse_iterator;

    Vector() = default;
    explicit Vector(ptrdiff_t capacity) { reserve(capacity); }
    Vector(std::initializer_list<T> list)
    {
        for (T obj : list) {
            pushBack(obj);
        }
    }
    ~Vector() { clear(); }

    Vector(const Vector& other) : _data(other.begin(), other.end()) { addRefForAllObjects(); }
    Vector(Vector&& other) noexcept : _data(std::move(other._data)), _gapAt(other._gapAt), _gap(other._gap)
    {
        other._data.clear();
        other._gapAt = 0;
        other._gap = 0;
    }
    Vector& operator=(const Vector& other)
    {
        if (this != &other) {
            // Retain the new contents before releasing the old: they may overlap.
            std::vector<T> copy(other.begin(), other.end());
            for (T obj : copy) {
                obj->retain();
            }
            clear();
            _data.swap(copy);
        }
        return *this;
    }
    Vector& operator=(Vector&& other) noexcept
    {
        if (this != &other) {
            clear();
            _data = std::move(other._data);
            _gapAt = other._gapAt;
            _gap = other._gap;
            other._data.clear();
            other._gapAt = 0;
            other._gap = 0;
        }
        return *this;
    }

    iterator begin()
    {
        closeGap();
        return _data.begin() + static_cast<ptrdiff_t>(_gap);
    }
    const_iterator begin() const
    {
        closeGap();
        return _data.cbegin() + static_cast<ptrdiff_t>(_gap);
    }
    iterator end()
    {
        closeGap();
        return _data.end();
    }
    const_iterator end() const
    {
        closeGap();
        return _data.cend();
    }
    const_iterator cbegin() const { return begin(); }
    const_iterator cend() const { return end(); }
    reverse_iterator rbegin() { return reverse_iterator(end()); }
    const_reverse_iterator rbegin() const { return const_reverse_iterator(end()); }
    reverse_iterator rend() { return reverse_iterator(begin()); }
    const_reverse_iterator rend() const { return const_reverse_iterator(begin()); }

    void reserve(ptrdiff_t n) { _data.reserve(static_cast<size_t>(n) + _gap); }
    ptrdiff_t capacity() const { return static_cast<ptrdiff_t>(_data.capacity() - _gap); }
    ptrdiff_t size() const { return static_cast<ptrdiff_t>(_data.size() - _gap); }
    bool empty() const { return _data.size() == _gap; }
    ptrdiff_t max_size() const { return static_cast<ptrdiff_t>(_data.max_size()); }

    // Index of the first occurrence, or -1.
    ptrdiff_t getIndex(T object) const
    {
        auto it = find(object);
        return it == end() ? -1 : it - begin();
    }
    const_iterator find(T object) const { return std::find(begin(), end(), object); }
    iterator find(T object) { return std::find(begin(), end(), object); }

    // Reading by index leaves a gap open.
    T at(ptrdiff_t index) const { return _data[slotOf(static_cast<size_t>(index))]; }
    T front() const { return at(0); }
    T back() const { return _data.back(); }
    bool contains(T object) const { return find(object) != end(); }
    bool equals(const Vector& other) const { return std::equal(begin(), end(), other.begin(), other.end()); }

    void pushBack(T object)
    {
        _data.push_back(object);
        object->retain();
    }
    void pushBack(const Vector<T>& other)
    {
        for (T obj : other) {
            pushBack(obj);
        }
    }
    void insert(ptrdiff_t index, T object)
    {
        object->retain();
        closeGap();
        if (index == 0 && _gap > 0) {
            _data[--_gap] = object;
        } else {
            _data.insert(begin() + index, object);
        }
    }
    void popBack()
    {
        T last = _data.back();
        _data.pop_back();
        dropTrailingGap();
        compactIfEmpty();
        last->release();
    }
    // Removes the first (or every) occurrence.
    void eraseObject(T object, bool removeAll = false)
    {
        if (removeAll) {
            for (auto it = begin(); it != end();) {
                if (*it == object) {
                    it = _data.erase(it);
                    object->release();
                } else {
                    ++it;
                }
            }
            compactIfEmpty();
        } else {
            auto it = find(object);
            if (it != end()) {
                _data.erase(it);
                compactIfEmpty();
                object->release();
            }
        }
    }
    // Iterators before the erased element stay valid, as with std::vector.
    iterator erase(iterator position)
    {
        T obj = *position;
        const ptrdiff_t index = position - begin();
        _data.erase(position);
        compactIfEmpty();
        obj->release();
        return begin() + index;
    }
    iterator erase(iterator first, iterator last)
    {
        const ptrdiff_t index = first - begin();
        std::vector<T> removed(first, last);
        _data.erase(first, last);
        compactIfEmpty();
        for (T obj : removed) {
            obj->release();
        }
        return begin() + index;
    }
    iterator erase(ptrdiff_t index)
    {
        eraseAt(index);
        return begin() + index;
    }
    // Removes by index and leaves the gap open: the cost is the distance from
    // the previous removal (or to the nearer end), not the elements after it.
    void eraseAt(ptrdiff_t index)
    {
        const size_t at = static_cast<size_t>(index);
        T obj = _data[slotOf(at)];
        if (at + 1 == static_cast<size_t>(size())) {
            _data.pop_back();
            dropTrailingGap();
        } else {
            moveGapTo(at);
            _data[_gapAt + _gap] = nullptr;
            ++_gap;
            // Room at the front larger than the contents goes back.
            if (_gapAt == 0 && _gap > 32 && _gap > _data.size() - _gap) {
                _data.erase(_data.begin(), _data.begin() + static_cast<ptrdiff_t>(_gap));
                _gap = 0;
            }
        }
        compactIfEmpty();
        obj->release();
    }
    void clear()
    {
        // Detach first so that releases running destructors see a consistent vector.
        closeGap();
        std::vector<T> old;
        old.swap(_data);
        const size_t first = _gap;
        _gap = 0;
        for (size_t i = first; i < old.size(); ++i) {
            old[i]->release();
        }
    }
    void swap(T object1, T object2)
    {
        ptrdiff_t i1 = getIndex(object1), i2 = getIndex(object2);
        if (i1 >= 0 && i2 >= 0) {
            swap(i1, i2);
        }
    }
    void swap(ptrdiff_t index1, ptrdiff_t index2) { std::swap(*(begin() + index1), *(begin() + index2)); }
    void replace(ptrdiff_t index, T object)
    {
        object->retain();
        T& slot = *(begin() + index);
        T old = slot;
        slot = object;
        old->release();
    }
    void reverse() { std::reverse(begin(), end()); }
    void shrinkToFit()
    {
        closeGap();
        _data.erase(_data.begin(), _data.begin() + static_cast<ptrdiff_t>(_gap));
        _gap = 0;
        _data.shrink_to_fit();
    }

private:
    void addRefForAllObjects()
    {
        for (T obj : *this) {
            obj->retain();
        }
    }
    void compactIfEmpty()
    {
        if (_data.size() == _gap) {
            _data.clear();
            _gapAt = 0;
            _gap = 0;
        }
    }

    size_t slotOf(size_t index) const { return index < _gapAt ? index : index + _gap; }

    // A gap that reaches the end is no gap: the storage ends before it.
    void dropTrailingGap()
    {
        if (_gap > 0 && _gapAt > 0 && _gapAt + _gap >= _data.size()) {
            _data.resize(_gapAt);
            _gapAt = 0;
            _gap = 0;
        }
    }

    // Makes the contents one run: the elements before the gap move up to it
    // (leaving room at the front) or those after it move down, whichever are
    // fewer.
    void closeGap() const
    {
        if (_gapAt == 0) {
            return;
        }
        const size_t after = _data.size() - _gapAt - _gap;
        const auto gapEnd = _data.begin() + static_cast<ptrdiff_t>(_gapAt + _gap);
        if (_gapAt <= after) {
            std::move_backward(_data.begin(), _data.begin() + static_cast<ptrdiff_t>(_gapAt), gapEnd);
            std::fill(_data.begin(), _data.begin() + static_cast<ptrdiff_t>(_gap), nullptr);
        } else {
            std::move(gapEnd, _data.end(), _data.begin() + static_cast<ptrdiff_t>(_gapAt));
            _data.resize(_gapAt + after);
            _gap = 0;
        }
        _gapAt = 0;
    }

    // Puts the gap just before the element now at `index`, by the cheapest
    // of: sliding it there, or closing it toward the back and opening it
    // anew (which costs no move).
    void moveGapTo(size_t index)
    {
        if (_gap == 0) {
            _gapAt = index;
            return;
        }
        const size_t distance = index > _gapAt ? index - _gapAt : _gapAt - index;
        const size_t after = _data.size() - _gapAt - _gap;
        if (distance > after) {
            const auto gapEnd = _data.begin() + static_cast<ptrdiff_t>(_gapAt + _gap);
            std::move(gapEnd, _data.end(), _data.begin() + static_cast<ptrdiff_t>(_gapAt));
            _data.resize(_gapAt + after);
            _gap = 0;
            _gapAt = index;
            return;
        }
        const auto base = _data.begin();
        const auto gap = static_cast<ptrdiff_t>(_gap);
        if (index < _gapAt) {
            std::move_backward(base + static_cast<ptrdiff_t>(index), base + static_cast<ptrdiff_t>(_gapAt),
                               base + static_cast<ptrdiff_t>(_gapAt) + gap);
        } else {
            std::move(base + static_cast<ptrdiff_t>(_gapAt) + gap, base + static_cast<ptrdiff_t>(index) + gap,
                      base + static_cast<ptrdiff_t>(_gapAt));
        }
        _gapAt = index;
    }

    // The live elements are _data[0, _gapAt) and _data[_gapAt + _gap, end):
    // a gap of _gap free slots, or free room at the front when _gapAt is 0.
    // The gap never reaches the end of _data.
    mutable std::vector<T> _data;
    mutable size_t _gapAt = 0;
    mutable size_t _gap = 0;
};

} // namespace fw
