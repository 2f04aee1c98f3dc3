/*
 * Runs an object pool against callbacks that write each request into a log, then checks which
 * items come back and in what order the pool called. The fixture makes and owns the items, so a
 * pointer the pool has destroyed can still be read. Its log is compared as text, with entries such
 * as "take 0" naming both the step and the item.
 */
#include "platform/ui/ObjectPool.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

struct Item {
    int Id;
    bool Active = false;
};

struct PoolFixture {
    std::vector<std::unique_ptr<Item>> Owned;
    std::vector<std::string> Calls;

    // The callbacks capture `this`, so the fixture has to outlive the pool; the tests declare it
    // first.
    Engine::ObjectPool<Item>::Callbacks Callbacks() {
        return {
            [this] {
                // The size is read before the vector grows, so ids count 0, 1, 2 in order of
                // creation.
                Owned.push_back(std::make_unique<Item>(Item{static_cast<int>(Owned.size())}));
                Calls.push_back("create " + std::to_string(Owned.back()->Id));
                return Owned.back().get();
            },
            [this](Item* i) {
                i->Active = true;
                Calls.push_back("take " + std::to_string(i->Id));
            },
            [this](Item* i) {
                i->Active = false;
                Calls.push_back("release " + std::to_string(i->Id));
            },
            [this](Item* i) { Calls.push_back("destroy " + std::to_string(i->Id)); },
        };
    }
};

TEST(ObjectPool, ReusesTheMostRecentlyReleasedItemAndCallsBackInOrder) {
    PoolFixture f;
    Engine::ObjectPool<Item> pool(f.Callbacks());
    Item* a = pool.Get();
    Item* b = pool.Get();
    pool.Release(a);
    pool.Release(b);
    EXPECT_EQ(pool.Get(), b);
    EXPECT_EQ(f.Calls, (std::vector<std::string>{"create 0", "take 0", "create 1", "take 1", "release 0",
                                                 "release 1", "take 1"}));
    EXPECT_EQ(pool.CountAll(), 2u);
    EXPECT_EQ(pool.CountActive(), 1u);
    EXPECT_EQ(pool.CountInactive(), 1u);
}

TEST(ObjectPool, ASecondReturnOfAKeptItemIsRefusedAndChangesNothing) {
    PoolFixture f;
    Engine::ObjectPool<Item> pool(f.Callbacks());
    Item* a = pool.Get();
    pool.Release(a);
    EXPECT_THROW(pool.Release(a), std::logic_error);
    EXPECT_EQ(pool.CountInactive(), 1u);
    EXPECT_EQ(f.Calls.back(), "release 0");

    Engine::ObjectPool<Item> unchecked(f.Callbacks(), /*collectionCheck=*/false);
    Item* c = unchecked.Get();
    unchecked.Release(c);
    EXPECT_NO_THROW(unchecked.Release(c));
}

TEST(ObjectPool, DropsItemsOverTheMaximumKeptSizeAndOnClear) {
    PoolFixture f;
    Engine::ObjectPool<Item> pool(f.Callbacks(), true, 1, 1);
    Item* a = pool.Get();
    Item* b = pool.Get();
    // With room for one kept item, this return fills the pool and the next one is destroyed.
    pool.Release(a);
    pool.Release(b);
    EXPECT_EQ(f.Calls.back(), "destroy 1");
    EXPECT_EQ(pool.CountAll(), 1u);
    pool.Clear();
    EXPECT_EQ(f.Calls.back(), "destroy 0");
    EXPECT_EQ(pool.CountAll(), 0u);
    // Clear left nothing to reuse, and ids 0 and 1 are taken, so a new item gets 2.
    EXPECT_EQ(pool.Get()->Id, 2);
}

} // namespace
