// Orders: their targets by reference, priorities, checksum and text, and the
// saved form with the loader refusing what would leave a dangling type.

#include <gtest/gtest.h>

#include "fixture_match.h"
#include "type_instances/command.h"
#include "types/build_command_type.h"
#include "util/talvor_runtime_error.h"
#include "xml/xml_attribute.h"
#include "xml/xml_node.h"

using namespace Zorvan::Game;
using Shared::Xml::XmlNode;

namespace {

// Checks orders on a live match: how an order follows its target, what its checksum covers, and
// whether a saved order loads back equal or is refused with a clear message. SetUp puts one worker
// on the map, and its type supplies the command types used throughout. The saving tests write a
// "Command" child under a "Unit" node, sometimes change one attribute, and hand that child to
// Command::loadGame with the worker's type and the world, against which the saved ids are
// resolved.
class CommandTest : public ZorvanTest::FixtureMatch {
protected:
    void SetUp() override {
        FixtureMatch::SetUp();
        workerType = unitType(north, "worker");
        worker = born(1, workerType, northFaction, Vec2i(4, 4));
    }

    // Gives the text of the loader's error, or an empty string when the load succeeds; the loaded
    // order is deleted at once. The stack trace is cut off so that whole messages can be compared,
    // and a text without one is kept entire, since find then gives npos.
    std::string loadError(const XmlNode &node) {
        try {
            delete Command::loadGame(node.getChild("Command"), workerType, &match->world);
        } catch (const Shared::Platform::talvor_runtime_error &error) {
            const std::string text = error.what();
            return text.substr(0, text.find("\nStack Trace:"));
        }
        return "";
    }

    const UnitType *workerType = nullptr;
    Unit *worker = nullptr;
};

TEST_F(CommandTest, AnOrderOnAUnitAimsAtItsCellAndForgetsItWhenItGoes) {
    const Command onWorker(command(workerType, "attack"), worker);
    EXPECT_EQ(Vec2i(4, 4), onWorker.getPos());
    EXPECT_EQ(Vec2i(0, 0), onWorker.getOriginalPos());
    EXPECT_EQ(worker, onWorker.getUnit());
    // An attack order aimed at a living unit has priority 10 and one without a unit 5, so this
    // same order drops to 5 once the worker is gone.
    EXPECT_EQ(10, onWorker.getPriority());
    EXPECT_NE(std::string::npos, onWorker.toString(false).find(", unitRef.getUnit() id = 1"));

    const Command onNobody(command(workerType, "attack"), static_cast<const Unit *>(nullptr));
    EXPECT_EQ(-1, onNobody.getUnitRef().getUnitId());
    EXPECT_EQ(std::string::npos, onNobody.toString(false).find("unitRef"));
    EXPECT_EQ(5, onNobody.getPriority());

    Command moved(command(workerType, "move"), worker);
    // An order on a unit leaves the original position at (0, 0), so going back to it gives that
    // and not the worker's (4, 4).
    moved.setPosToOriginalPos();
    EXPECT_EQ(Vec2i(0, 0), moved.getPos());

    northFaction->removeUnit(worker);
    delete worker;
    EXPECT_EQ(nullptr, onWorker.getUnit());
    EXPECT_EQ(5, onWorker.getPriority());
}

TEST_F(CommandTest, TheChecksumMixesEveryFieldInOrder) {
    const BuildCommandType *build = static_cast<const BuildCommandType *>(command(workerType, "build"));
    Command order(build, Vec2i(3, 5), unitType(north, "tower"), 2);
    order.setStateType(1);
    order.setStateValue(9);
    order.setUnitCommandGroupId(4);
    Shared::Util::Checksum expected;
    // In order: the command type's id, the original and the current position, both (3, 5) here, -1
    // for no target unit, the facing, the tower type's id, the state, its value and the group.
    for (int value : {build->getId(), 3, 5, 3, 5, -1, 2, unitType(north, "tower")->getId(), 1, 9, 4}) {
        expected.addInt(value);
    }
    EXPECT_EQ(expected.getSum(), order.getCRC().getSum());
}

TEST_F(CommandTest, ASavedBuildOrderComesBackWithItsUnitType) {
    const BuildCommandType *build = static_cast<const BuildCommandType *>(command(workerType, "build"));
    Command order(build, Vec2i(3, 5), unitType(north, "tower"), 2);
    order.setUnit(worker);
    // Now the current position differs from the original one, so a load that mixed up the two
    // would show.
    order.setPos(Vec2i(6, 7));
    XmlNode root("Unit");
    order.saveGame(&root, northFaction);
    std::unique_ptr<Command> loaded(Command::loadGame(root.getChild("Command"), workerType, &match->world));
    EXPECT_EQ(build, loaded->getCommandType());
    EXPECT_EQ(unitType(north, "tower"), loaded->getUnitType());
    EXPECT_EQ(Vec2i(3, 5), loaded->getOriginalPos());
    EXPECT_EQ(Vec2i(6, 7), loaded->getPos());
    EXPECT_EQ(worker, loaded->getUnit());
    EXPECT_EQ(2, loaded->getFacing());
    EXPECT_EQ(order.getCRC().getSum(), loaded->getCRC().getSum());

    // A plain order has no unit type and reads no faction index.
    XmlNode plainRoot("Unit");
    Command(command(workerType, "move"), Vec2i(1, 1)).saveGame(&plainRoot, northFaction);
    EXPECT_FALSE(plainRoot.getChild("Command")->hasAttribute("unitTypeFactionIndex"));
    EXPECT_EQ("", loadError(plainRoot));
}

TEST_F(CommandTest, ALoadRefusesUnknownTypesAndFactionIndexesOutsideTheList) {
    const BuildCommandType *build = static_cast<const BuildCommandType *>(command(workerType, "build"));
    const auto saved = [&](const char *attribute, const char *value) {
        std::unique_ptr<XmlNode> root(new XmlNode("Unit"));
        Command(build, Vec2i(3, 5), unitType(north, "tower"), 0).saveGame(root.get(), northFaction);
        // A null value leaves the node as saved, which is the control case; otherwise the
        // attribute has to be one that the save wrote.
        if (value != nullptr) {
            root->getChild("Command")->getAttribute(attribute)->setValue(value);
        }
        return root;
    };
    EXPECT_EQ("", loadError(*saved("", nullptr)));
    EXPECT_EQ("Saved command faction index out of range: 2", loadError(*saved("unitTypeFactionIndex", "2")));
    EXPECT_EQ("Saved command faction index out of range: -1", loadError(*saved("unitTypeFactionIndex", "-1")));
    EXPECT_EQ("Saved command type not found: 999", loadError(*saved("commandType", "999")));
    EXPECT_EQ("Saved command unit type not found: 77", loadError(*saved("unitTypeId", "77")));
    EXPECT_NE("", loadError(*saved("pos", "x [1] y [")));

    std::unique_ptr<XmlNode> untyped = saved("", nullptr);
    XmlNode bare("Unit");
    XmlNode *node = bare.addChild("Command");
    // Copies valid values for everything a plain order needs except commandType, so the missing
    // type is what the load refuses.
    for (const char *attribute : {"originalPos", "pos", "facing", "stateType", "stateValue", "unitCommandGroupId"}) {
        node->addAttribute(attribute, untyped->getChild("Command")->getAttribute(attribute)->getValue());
    }
    EXPECT_EQ("Saved command has no command type", loadError(bare));
}

}  // namespace
