/*
 * Checks fw::Vector, which holds a reference to each element, by running every operation on it and
 * on a plain std::vector side by side. After the operations expectSame compares content, both
 * directions of iteration and the reference counts. The objects come from a Pool that keeps one
 * reference of its own, so they outlive their removal and their counts can still be read. The
 * tests put weight on erasing at and near the ends, where the vector may leave room instead of
 * moving elements.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "TestObjects.h"
#include "base/fwVector.h"

using fw::Vector;
using fw::test::Tracked;

namespace {

// Eight objects held by the test; the vector's references come on top.
struct Pool {
    // A new object starts with a count of 1, which belongs to the pool; expectSame builds its
    // expected counts on that.
    Pool()
    {
        for (auto& object : objects) {
            object = new Tracked();
        }
    }
    ~Pool()
    {
        for (auto* object : objects) {
            object->release();
        }
    }
    Tracked* objects[8];
};

// A fatal failure in here returns only from this helper, so callers that must stop wrap it in
// ASSERT_NO_FATAL_FAILURE.
void expectSame(const Vector<Tracked*>& vector, const std::vector<Tracked*>& model, const Pool& pool)
{
    ASSERT_EQ(vector.size(), static_cast<ptrdiff_t>(model.size()));
    EXPECT_EQ(vector.empty(), model.empty());
    for (size_t i = 0; i < model.size(); ++i) {
        ASSERT_EQ(vector.at(static_cast<ptrdiff_t>(i)), model[i]) << "at " << i;
    }
    EXPECT_TRUE(std::equal(vector.begin(), vector.end(), model.begin(), model.end()));
    EXPECT_TRUE(std::equal(vector.rbegin(), vector.rend(), model.rbegin(), model.rend()));
    for (Tracked* object : pool.objects) {
        // The same object may sit in the vector several times, each with its own reference: held
        // three times, its count is 1 + 3 = 4.
        const auto held = std::count(model.begin(), model.end(), object);
        EXPECT_EQ(object->getReferenceCount(), 1u + static_cast<unsigned>(held));
    }
}

} // namespace

TEST(Vector, ErasingByIndexKeepsTheOrderFromEitherEnd)
{
    struct Case {
        const char* name;
        std::vector<int> removals; // indices, each into the list as it is then
    };
    // "every other" takes out the objects 0, 2, 4 and 6, because each removal shifts the rest down
    // by one; it leaves four in place, while the other rows empty the vector.
    const Case cases[] = {
        {"front to back", {0, 0, 0, 0, 0, 0, 0, 0}},
        {"back to front", {7, 6, 5, 4, 3, 2, 1, 0}},
        {"every other", {0, 1, 2, 3}},
        {"middle out", {4, 3, 3, 2, 2, 1, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Pool pool;
        Vector<Tracked*> vector;
        std::vector<Tracked*> model(std::begin(pool.objects), std::end(pool.objects));
        for (Tracked* object : pool.objects) {
            vector.pushBack(object);
        }
        for (int index : c.removals) {
            auto next = vector.erase(index);
            model.erase(model.begin() + index);
            expectSame(vector, model, pool);
            // The returned iterator points to the element that moved into the gap, or equals end()
            // when the last one went.
            EXPECT_EQ(next - vector.begin(), index);
        }
    }
}

// Removals that leave their gap open, read by index between them (as a node
// finds its next child to remove), then through iterators.
TEST(Vector, RemovalsByIndexKeepTheOrderWhateverTheirPattern)
{
    constexpr int kCount = 40;
    // The seed is fixed and the generator's sequence is set by the standard, so a failing step
    // comes back on each run.
    std::mt19937 random(20261217);
    const auto pattern = [&](const char* name) {
        std::vector<int> indices;
        // Each index is below left, the size if nothing but removals took place. The loop that
        // uses them also adds and pops elements, but at every step the additions so far outnumber
        // the pops, so the indices stay in range; keep that true when changing its step
        // conditions.
        for (int left = kCount; left > 0; --left) {
            const std::string kind = name;
            if (kind == "middle outward") {
                indices.push_back(left / 2);
            } else if (kind == "ends in turn") {
                indices.push_back(left % 2 == 0 ? 0 : left - 1);
            } else if (kind == "every other") {
                // Indices 0, 1, 2 up to 19 skip one element each time; the remaining twenty then
                // go from the front.
                indices.push_back(left > kCount / 2 ? kCount - left : 0);
            } else if (kind == "walking back") {
                // Goes from index 20 down to 1, each time removing the element just before the
                // last gap, and then takes the rest from the back.
                indices.push_back(left > kCount / 2 ? left - kCount / 2 : left - 1);
            } else {
                indices.push_back(static_cast<int>(random() % static_cast<unsigned>(left)));
            }
        }
        return indices;
    };
    for (const char* name : {"middle outward", "ends in turn", "every other", "walking back", "random"}) {
        SCOPED_TRACE(name);
        Pool pool;
        Vector<Tracked*> vector;
        std::vector<Tracked*> model;
        for (int i = 0; i < kCount; ++i) {
            // Forty slots over eight objects: each is held five times, so its count starts at 6.
            vector.pushBack(pool.objects[i % 8]);
            model.push_back(pool.objects[i % 8]);
        }
        const std::vector<int> removals = pattern(name);
        for (size_t step = 0; step < removals.size(); ++step) {
            const int index = removals[step];
            vector.eraseAt(index);
            model.erase(model.begin() + index);
            // Now and then something arrives at the back or the front.
            if (step % 7 == 3) {
                vector.pushBack(pool.objects[step % 8]);
                model.push_back(pool.objects[step % 8]);
            } else if (step % 11 == 5) {
                vector.insert(0, pool.objects[step % 8]);
                model.insert(model.begin(), pool.objects[step % 8]);
            } else if (step % 13 == 6 && !model.empty()) {
                vector.popBack();
                model.pop_back();
            }
            ASSERT_EQ(vector.size(), static_cast<ptrdiff_t>(model.size())) << "step " << step;
            // Only reads by index here, so that any open gap is met as the removal left it.
            for (size_t i = 0; i < model.size(); ++i) {
                ASSERT_EQ(vector.at(static_cast<ptrdiff_t>(i)), model[i]) << "step " << step << " at " << i;
            }
            if (!model.empty()) {
                EXPECT_EQ(vector.front(), model.front());
                EXPECT_EQ(vector.back(), model.back());
            }
            // The full check walks iterators, so it runs only every fifth step and lets several
            // removals pile up in between.
            if (step % 5 == 4) {
                ASSERT_NO_FATAL_FAILURE(expectSame(vector, model, pool)) << "step " << step;
            }
        }
        expectSame(vector, model, pool);
        const Vector<Tracked*> copy(vector);
        EXPECT_TRUE(copy.equals(vector));
    }
}

TEST(Vector, RandomOperationsMatchAPlainVector)
{
    Pool pool;
    std::mt19937 random(20261214);
    Vector<Tracked*> vector;
    std::vector<Tracked*> model;
    // The argument n must not be zero, because it is the divisor.
    auto pick = [&](size_t n) { return static_cast<ptrdiff_t>(random() % n); };
    for (int step = 0; step < 4000; ++step) {
        Tracked* object = pool.objects[pick(8)];
        const size_t size = model.size();
        // With fewer than three elements only the pushing cases can be drawn, so the cases that
        // pick an existing index find one.
        switch (pick(size < 3 ? 3 : 9)) {
        case 0:
        case 1:
        case 2:
            vector.pushBack(object);
            model.push_back(object);
            break;
        case 3: {
            const ptrdiff_t index = pick(size);
            vector.erase(index);
            model.erase(model.begin() + index);
            break;
        }
        case 4: {
            // One more than the size, since inserting at the end is valid too.
            const ptrdiff_t index = pick(size + 1);
            vector.insert(index, object);
            model.insert(model.begin() + index, object);
            break;
        }
        case 5: {
            const ptrdiff_t index = pick(size);
            auto next = vector.erase(vector.begin() + index);
            EXPECT_EQ(next - vector.begin(), index);
            model.erase(model.begin() + index);
            break;
        }
        case 6:
            // With true every occurrence goes, with false only the first; an object that is not in
            // the vector changes nothing.
            vector.eraseObject(object, step % 2 == 0);
            if (step % 2 == 0) {
                model.erase(std::remove(model.begin(), model.end(), object), model.end());
            } else if (auto it = std::find(model.begin(), model.end(), object); it != model.end()) {
                model.erase(it);
            }
            break;
        case 7: {
            const ptrdiff_t index = pick(size);
            // The object may already be the one at this index, and then its count has to come out
            // unchanged.
            vector.replace(index, object);
            model[static_cast<size_t>(index)] = object;
            break;
        }
        case 8: {
            // The copy holds references of its own; the braces of this case end its life before
            // expectSame counts them.
            Vector<Tracked*> copy(vector);
            EXPECT_TRUE(copy.equals(vector));
            vector = copy;
            if (step % 3 == 0) {
                vector.reverse();
                std::reverse(model.begin(), model.end());
            }
            break;
        }
        }
        ASSERT_NO_FATAL_FAILURE(expectSame(vector, model, pool)) << "step " << step;
        if (!model.empty()) {
            // With duplicates getIndex gives the first occurrence, which may lie before the last
            // element that was asked for.
            EXPECT_EQ(vector.getIndex(model.back()),
                      std::find(model.begin(), model.end(), model.back()) - model.begin());
        }
    }
    vector.clear();
    model.clear();
    expectSame(vector, model, pool);
}

TEST(Vector, RoomLeftAtTheFrontIsReusedAndGivenBack)
{
    Pool pool;
    Vector<Tracked*> vector;
    for (int round = 0; round < 100; ++round) {
        for (Tracked* object : pool.objects) {
            vector.pushBack(object);
        }
    }
    // Takes 400 of the 800 elements off the front. As 400 is a multiple of 8, the first one left
    // is again pool object 0, which the last check relies on.
    for (int i = 0; i < 400; ++i) {
        vector.erase(0);
    }
    const ptrdiff_t capacity = vector.capacity();
    vector.insert(0, pool.objects[3]);
    EXPECT_EQ(vector.front(), pool.objects[3]);
    // The reported capacity leaves out the free room before the first element, so it grows by one
    // when the insert takes a slot from there; moving to a new block would show another number.
    EXPECT_EQ(vector.capacity(), capacity + 1) << "the insert took a free slot at the front";
    vector.shrinkToFit();
    EXPECT_EQ(vector.capacity(), vector.size());
    Vector<Tracked*> moved(std::move(vector));
    // Reading the source after the move is intended: it has to be empty, with the 400 + 1 elements
    // now in moved.
    EXPECT_TRUE(vector.empty());
    EXPECT_EQ(moved.size(), 401);
    EXPECT_EQ(moved.at(1), pool.objects[0]);
}
