/*
 * Checks how a Selection accepts, orders, groups, saves and drops units, using units born into a
 * fixture match. The fixture wires one Selection to an interface that counts announcements; the
 * tests pass units in through select or the group calls and read back ids, counts and return
 * values. Unit ids are chosen by the tests themselves, so the expected lists are plain numbers.
 * The save test adds two more Selection objects over the same world, and one death then has to
 * show in both.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "../type_instances/fixture_match.h"
#include "gui/gui.h"
#include "gui/selection.h"
#include "runtime_error_text.h"
#include "xml/xml_attribute.h"
#include "xml/xml_node.h"

using namespace Zorvan::Game;
using Shared::Xml::XmlNode;
using ZorvanTest::errorOf;

namespace {

// An interface that only counts what its selection tells it.
class CountingGui : public Gui {
public:
    // The base version is not called, so Gui's own reaction to a change does not run here. The
    // count is never reset, so a test compares it with an earlier reading or with all calls since
    // its start.
    void onSelectionChanged() override { ++selectionChangeCount; }
    int getSelectionChangeCount() const { return selectionChangeCount; }

private:
    int selectionChangeCount = 0;
};

class SelectionTest : public ZorvanTest::FixtureMatch {
protected:
    void SetUp() override {
        FixtureMatch::SetUp();
        // The last argument is the flag for shared team units, off here; the save test calls init
        // again to turn it on.
        selection.init(&gui, 0, 0, false);
    }
    // Workers of the north on free cells, ids from firstId.
    std::vector<Unit *> workers(int count, int firstId) {
        std::vector<Unit *> made;
        for (int i = 0; i < count; ++i) {
            // Turns the id into a cell of a 16 by 16 area, row by row: id 10 gives cell 9 at (9,
            // 0), id 46 gives cell 45 at (13, 2). Calls with separate id ranges therefore use
            // separate cells, until the rows wrap after 256.
            const int cell = firstId - 1 + i;
            made.push_back(born(firstId + i, unitType(north, "worker"), northFaction,
                                Vec2i(cell % 16, (cell / 16) % 16)));
        }
        return made;
    }
    // Keeps the selection's own order, so comparing the result with a list checks the order as
    // well as the members.
    std::vector<int> selectedIds() const {
        std::vector<int> ids;
        for (const Unit *unit : selection.getUnits()) {
            ids.push_back(unit->getId());
        }
        return ids;
    }
    void kill(Unit *unit) {
        unit->decHp(100000);
        unit->kill();
    }

    // Declared before selection and so destroyed after it, because selection is given a pointer to
    // it.
    CountingGui gui;
    Selection selection;
};

TEST_F(SelectionTest, UnitsAreOrderedByTypeAndTheLimitComesFirst) {
    // Types in selection order with ids 3, 1, 3, 2 end 1, 2, 3 (second), 3 (first).
    const UnitType *knight = unitType(north, "knight");
    const UnitType *worker = unitType(north, "worker");
    const UnitType *tower = unitType(north, "tower");
    Unit *a = born(1, knight, northFaction, Vec2i(1, 14));
    Unit *b = born(2, worker, northFaction, Vec2i(3, 14));
    Unit *c = born(3, knight, northFaction, Vec2i(5, 14));
    Unit *d = born(4, tower, northFaction, Vec2i(9, 14));
    for (Unit *unit : {a, b, c, d}) {
        ASSERT_TRUE(selection.select(unit));
    }
    std::vector<std::pair<int, int>> order;
    for (const Unit *unit : selection.getUnits()) {
        order.emplace_back(unit->getType()->getId(), unit->getId());
    }
    // Comparing neighbours is enough to prove the whole list sorted, and it does not depend on
    // which type ids the fixture assigns.
    for (std::size_t i = 1; i < order.size(); ++i) {
        EXPECT_LE(order[i - 1].first, order[i].first);
    }
    const std::vector<int> ids = selectedIds();
    const auto first = std::find(ids.begin(), ids.end(), 1);
    const auto third = std::find(ids.begin(), ids.end(), 3);
    EXPECT_LT(third, first) << "units of one type keep reverse selection order";
    // One announcement for each of the four selects, read before the clear below can affect the
    // count.
    EXPECT_EQ(4, gui.getSelectionChangeCount());

    selection.clear();
    // One worker more than the limit of 36. They are taken in list order, so the one left out is
    // the last, id 46.
    const std::vector<Unit *> many = workers(37, 10);
    selection.select(many, true);
    EXPECT_EQ(36, selection.getCount());
    EXPECT_FALSE(selection.hasUnit(many.back()));
    EXPECT_FALSE(selection.select(many.front())) << "a full selection refuses even a unit it holds";
}

TEST_F(SelectionTest, ForeignUnitsAndBuildingsAreSelectedOnlyAlone) {
    Unit *own = born(1, unitType(north, "worker"), northFaction, Vec2i(1, 1));
    Unit *enemy = born(2, unitType(south, "peasant"), southFaction, Vec2i(5, 5));
    Unit *castle = born(3, unitType(north, "castle"), northFaction, Vec2i(10, 10));

    ASSERT_TRUE(selection.select(own));
    EXPECT_FALSE(selection.select(enemy));
    selection.clear();
    EXPECT_TRUE(selection.select(enemy));
    EXPECT_FALSE(selection.isCommandable()) << "a lone enemy unit takes no orders";
    // The rule runs one way: the enemy could not join the own worker, yet the own worker pushes
    // out a lone enemy and the call still reports success. The castle below follows the same
    // pattern.
    EXPECT_TRUE(selection.select(own));
    EXPECT_EQ(std::vector<int>{1}, selectedIds()) << "an own unit replaces the enemy unit";

    EXPECT_FALSE(selection.select(castle)) << "a building without multi-selection joins no units";
    selection.clear();
    ASSERT_TRUE(selection.select(castle));
    EXPECT_TRUE(selection.isMeetable());
    EXPECT_TRUE(selection.select(own));
    EXPECT_EQ(std::vector<int>{1}, selectedIds()) << "a unit replaces the lone building";
}

TEST_F(SelectionTest, UniformTypesJoinOnlyTheirOwnType) {
    Unit *archer = born(1, unitType(north, "archer"), northFaction, Vec2i(1, 1));
    Unit *otherArcher = born(2, unitType(north, "archer"), northFaction, Vec2i(3, 1));
    Unit *knight = born(3, unitType(north, "knight"), northFaction, Vec2i(5, 1));
    ASSERT_TRUE(selection.select(archer));
    EXPECT_TRUE(selection.select(otherArcher));
    // With true the call may only add, so a type that does not fit is refused; with false the same
    // knight replaces the archers. The last check turns the roles round: the held knight keeps an
    // archer out.
    EXPECT_FALSE(selection.select(knight, true));
    EXPECT_EQ(2, selection.getCount());
    EXPECT_TRUE(selection.select(knight, false)) << "without adding, the archers make room";
    EXPECT_EQ(std::vector<int>{3}, selectedIds());
    EXPECT_FALSE(selection.select(archer, true)) << "an archer joins no knight";
}

TEST_F(SelectionTest, ADeadUnitLeavesTheSelectionAndEveryGroup) {
    const std::vector<Unit *> units = workers(3, 1);
    selection.select(units, true);
    ASSERT_TRUE(selection.assignGroup(2, true));
    ASSERT_TRUE(selection.addUnitToGroup(7, units[0]));
    // Selecting has already been announced, so this reading is the base for the counts below.
    const int told = gui.getSelectionChangeCount();

    kill(units[0]);
    EXPECT_FALSE(selection.hasUnit(units[0]));
    // The group took the selection in its order, latest first: 3, 2, 1 becomes 3, 2 when unit 1
    // dies.
    EXPECT_EQ((std::vector<int>{3, 2}), selection.getGroupUnitIds(2));
    EXPECT_TRUE(selection.getGroupUnitIds(7).empty());
    EXPECT_EQ(told, gui.getSelectionChangeCount()) << "a selection that still holds units is not re-announced";
    // Unit 3 is still held after this death, so only the next one empties the selection and brings
    // the single announcement.
    kill(units[1]);
    kill(units[2]);
    EXPECT_TRUE(selection.isEmpty());
    EXPECT_EQ(told + 1, gui.getSelectionChangeCount());
}

TEST_F(SelectionTest, GroupsKeepTheLimitAndCheckTheirIndex) {
    const std::vector<Unit *> held = workers(30, 1);
    const std::vector<Unit *> selected = workers(10, 31);
    // The list passed in fills the group instead of the selection, taking 30 of the 36 places. The
    // later call adds from the 10 selected units: 6 fit, and false reports that the rest did not.
    ASSERT_TRUE(selection.assignGroup(4, true, &held));
    selection.select(selected, true);
    EXPECT_FALSE(selection.assignGroup(4, false));
    EXPECT_EQ(36u, selection.getGroupUnitIds(4).size()) << "the first 6 selected units were added";

    for (int index : {-1, 10}) {
        EXPECT_EQ("Invalid value for groupIndex = " + std::to_string(index),
                  errorOf([&] { selection.recallGroup(index, true); }));
    }
    // Emptied first, so the count of 36 can only come from the recalled group.
    selection.clear();
    selection.recallGroup(4, true);
    EXPECT_EQ(36, selection.getCount());
}

TEST_F(SelectionTest, ASavedSelectionReadsBackAndSkipsWhatTheWorldLacks) {
    const std::vector<Unit *> units = workers(4, 1);
    selection.init(&gui, 0, 0, true);
    selection.select(units[0]);
    selection.select(units[1]);
    selection.addUnitToGroup(0, units[2]);
    selection.addUnitToGroup(9, units[3]);
    selection.addUnitToGroup(9, units[0]);
    XmlNode root("Gui");
    selection.saveGame(&root);
    const XmlNode *saved = root.getChild("Selection");
    EXPECT_EQ("1", saved->getAttribute("allowSharedTeamUnits")->getValue());
    EXPECT_EQ(10u, saved->getChildList("groups").size());

    Selection restored;
    restored.loadGame(&root, &match->world);
    // Order matters here: the saved list is 2, 1, and selecting those one after the other would
    // give 1, 2, since the latest goes first within a type.
    EXPECT_EQ(selectedIds(), [&] {
        std::vector<int> ids;
        for (const Unit *unit : restored.getUnits()) {
            ids.push_back(unit->getId());
        }
        return ids;
    }());
    for (int group = 0; group < Selection::groupCount; ++group) {
        EXPECT_EQ(selection.getGroupUnitIds(group), restored.getGroupUnitIds(group)) << group;
    }
    EXPECT_TRUE(restored.getAllowSharedTeamUnits());

    // A file no save wrote: an unknown id, an eleventh group, more ids than
    // the panel shows, no sharing flag.
    XmlNode foreign("Gui");
    XmlNode *node = foreign.addChild("Selection");
    node->addAttribute("factionIndex", "0");
    node->addAttribute("teamIndex", "0");
    node->addChild("selectedUnits")->addAttribute("unitId", "999");
    const std::vector<Unit *> more = workers(40, 5);
    for (const Unit *unit : more) {
        node->addChild("selectedUnits")->addAttribute("unitId", std::to_string(unit->getId()));
    }
    // Index 10 lies past the last group; the load has to pass over it and still fill group 9.
    for (int group = 0; group < 11; ++group) {
        node->addChild("groups")->addChild("selectedUnits")->addAttribute("unitId", "1");
    }
    Selection loaded;
    loaded.init(nullptr, 0, 0, true);
    loaded.loadGame(&foreign, &match->world);
    EXPECT_EQ(Selection::panelCellCount, loaded.getCount());
    EXPECT_TRUE(loaded.getAllowSharedTeamUnits()) << "an absent flag keeps the one init set";
    EXPECT_EQ(std::vector<int>{1}, loaded.getGroupUnitIds(9));

    // Restored units are observed: a death leaves the loaded selection too.
    kill(units[0]);
    EXPECT_TRUE(loaded.getGroupUnitIds(9).empty());
    EXPECT_FALSE(restored.hasUnit(units[0]));
}

}  // namespace
