// The list of units a computer player gathers around its blocked units:
// what it refuses, what it says it lists, and the order of their orders,
// held to the map of maps by distance and unit id that states them.

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <random>
#include <vector>

#include "ai/adjacent_units.h"

using Zorvan::Game::AdjacentUnits;
using Zorvan::Game::Unit;

namespace {

// A stand-in address per id: the list never reads a unit.
const Unit *unitOf(int id) { return reinterpret_cast<const Unit *>(static_cast<std::uintptr_t>(id + 1) * 64u); }

TEST(AdjacentUnitsTest, ListsRefusesAndOrdersAsAMapByDistanceThenId) {
    // The distances the gathering finds between a cell and its neighbours'
    // units, the two zeros among them.
    const float distances[] = {0.0f, -0.0f, 1.0f, 1.41421354f, 2.0f, 2.23606801f, 2.82842708f};
    std::mt19937 draw(7);
    for (int round = 0; round < 20; ++round) {
        AdjacentUnits found;
        std::map<float, std::map<int, const Unit *>> expected;
        const int idCount = 1 + round * 5;
        for (int step = 0; step < 3 * idCount; ++step) {
            const float distance = distances[draw() % 7];
            const int id = static_cast<int>(draw() % static_cast<unsigned>(idCount)) * 3;
            auto &atDistance = expected[distance];
            const bool isNew = atDistance.count(id) == 0;
            atDistance[id] = unitOf(id);
            ASSERT_EQ(isNew, found.add(distance, id, unitOf(id))) << "round " << round << " step " << step;
            ASSERT_TRUE(found.lists(id, unitOf(id)));
        }
        for (int id = 0; id < 3 * idCount; ++id) {
            bool listed = false;
            for (const auto &atDistance : expected) {
                listed = listed || atDistance.second.count(id) != 0;
            }
            ASSERT_EQ(listed, found.lists(id, unitOf(id))) << "round " << round << " id " << id;
            ASSERT_FALSE(found.lists(id, unitOf(id + 1))) << "another unit of the id";
        }
        std::vector<std::pair<float, int>> inOrder;
        for (auto atDistance = expected.rbegin(); atDistance != expected.rend(); ++atDistance) {
            for (const auto &entry : atDistance->second) {
                inOrder.emplace_back(atDistance->first, entry.first);
            }
        }
        const std::vector<AdjacentUnits::Entry> &entries = found.inOrderOfOrders();
        ASSERT_EQ(inOrder.size(), entries.size()) << "round " << round;
        for (std::size_t i = 0; i < entries.size(); ++i) {
            EXPECT_EQ(inOrder[i].first, entries[i].distance) << "round " << round << " entry " << i;
            EXPECT_EQ(inOrder[i].second, entries[i].unitId) << "round " << round << " entry " << i;
            EXPECT_EQ(unitOf(entries[i].unitId), entries[i].unit);
        }
    }
    EXPECT_TRUE(AdjacentUnits().empty());
}

}  // namespace
