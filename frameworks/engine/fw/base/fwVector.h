// The engine's vector of reference-counted objects: it retains what it holds
// and releases it on removal and on destruction.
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
    Vector(Vector&& other) noexcept : _data(std::move(other._data)), _front(other._front)
    {
        other._data.clear();
        other._front = 0;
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
            _front = other._front;
            other._data.clear();
            other._front = 0;
        }
        return *this;
    }

    iterator begin() { return _data.begin() + _front; }
    const_iterator begin() const { return _data.begin() + _front; }
    iterator end() { return _data.end(); }
    const_iterator end() const { return _data.end(); }
    const_iterator cbegin() const { return begin(); }
    const_iterator cend() const { return end(); }
    reverse_iterator rbegin() { return _data.rbegin(); }
    const_reverse_iterator rbegin() const { return _data.rbegin(); }
    reverse_iterator rend() { return reverse_iterator(begin()); }
    const_reverse_iterator rend() const { return const_reverse_iterator(begin()); }

    void reserve(ptrdiff_t n) { _data.reserve(static_cast<size_t>(n) + _front); }
    ptrdiff_t capacity() const { return static_cast<ptrdiff_t>(_data.capacity() - _front); }
    ptrdiff_t size() const { return static_cast<ptrdiff_t>(_data.size() - _front); }
    bool empty() const { return _data.size() == _front; }
    ptrdiff_t max_size() const { return static_cast<ptrdiff_t>(_data.max_size()); }

    // Index of the first occurrence, or -1.
    ptrdiff_t getIndex(T object) const
    {
        auto it = find(object);
        return it == end() ? -1 : it - begin();
    }
    const_iterator find(T object) const { return std::find(begin(), end(), object); }
    iterator find(T object) { return std::find(begin(), end(), object); }

    T at(ptrdiff_t index) const { return _data[_front + static_cast<size_t>(index)]; }
    T front() const { return _data[_front]; }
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
        if (index == 0 && _front > 0) {
            _data[--_front] = object;
        } else {
            _data.insert(begin() + index, object);
        }
    }
    void popBack()
    {
        T last = _data.back();
        _data.pop_back();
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
    // Erasing by index moves whichever side of the element is shorter, so
    // taking elements off either end costs the same: a node removing its
    // children one by one from the front is linear, not quadratic.
    iterator erase(ptrdiff_t index)
    {
        T obj = at(index);
        if (index < size() / 2) {
            iterator position = begin() + index;
            std::move_backward(begin(), position, position + 1);
            _data[_front++] = nullptr;
            if (_front > 32 && _front > _data.size() - _front) {
                _data.erase(_data.begin(), begin());
                _front = 0;
            }
        } else {
            _data.erase(begin() + index);
        }
        compactIfEmpty();
        obj->release();
        return begin() + index;
    }
    void clear()
    {
        // Detach first so that releases running destructors see a consistent vector.
        std::vector<T> old;
        old.swap(_data);
        const size_t first = _front;
        _front = 0;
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
        _data.erase(_data.begin(), begin());
        _front = 0;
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
        if (_data.size() == _front) {
            _data.clear();
            _front = 0;
        }
    }

    // Slots before _front are free room left by erasing near the front.
    std::vector<T> _data;
    size_t _front = 0;
};

} // namespace fw
