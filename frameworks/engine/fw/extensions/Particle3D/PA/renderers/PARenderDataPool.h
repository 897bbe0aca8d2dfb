// The render data a render hands its particles, one piece per particle of
// the quota: every piece, each owned through one reference, and the pieces
// no particle holds. Made at prepare with room for all, so taking and giving
// back during frames never allocate.
#pragma once

#include <cstddef>
#include <vector>

namespace fw {

template <class Data>
class PARenderDataPool {
public:
    PARenderDataPool() = default;
    PARenderDataPool(const PARenderDataPool&) = delete;
    PARenderDataPool& operator=(const PARenderDataPool&) = delete;

    void reserve(size_t count)
    {
        _all.reserve(count);
        _free.reserve(count);
    }

    // Takes over fresh's reference; the piece starts free.
    void add(Data* fresh)
    {
        _all.push_back(fresh);
        _free.push_back(fresh);
    }

    // The last piece freed, now held; null when every piece is held.
    Data* take()
    {
        if (_free.empty()) {
            return nullptr;
        }
        Data* piece = _free.back();
        _free.pop_back();
        return piece;
    }

    void giveBack(Data* piece) { _free.push_back(piece); }

    // Releases every piece: no particle may hold one after this.
    void releaseAll()
    {
        for (Data* piece : _all) {
            piece->release();
        }
        _all.clear();
        _free.clear();
    }

    const std::vector<Data*>& all() const { return _all; }
    const std::vector<Data*>& free() const { return _free; }

private:
    std::vector<Data*> _all;
    std::vector<Data*> _free;
};

} // namespace fw
