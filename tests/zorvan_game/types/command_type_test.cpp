/*
 * Checks the command classes without loading a tree: objects come straight from the factory by
 * their XML name. One table of expected answers drives both the factory test and the update test,
 * so a class is described in a single place. In the update test a recording hook stands between
 * the updater and the real steps, which lets made-up unit addresses pass through without being
 * read. The remaining tests cover the generic factory, the shared emergency return command and the
 * fog of war registry.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "command_type_test_tree.h"
#include "global/lang.h"
#include "type_instances/command.h"
#include "type_instances/unit.h"
#include "types/build_command_type.h"
#include "types/command_type_factory.h"
#include "types/harvest_emergency_return_command_type.h"
#include "util/factory.h"
#include "util/talvor_runtime_error.h"
#include "world/fog_of_war_registry.h"
#include "world/unit_updater.h"

using namespace Zorvan::Game;
using Shared::Platform::talvor_runtime_error;
using testing::StartsWith;

namespace {

// Both are checked while compiling, so making either class copyable breaks the build and not just
// a test. A copy would have an address of its own, different from the one units hold.
static_assert(!std::is_copy_constructible<CommandType>::value, "a command type is pointed at by units");
static_assert(!std::is_copy_assignable<BuildCommandType>::value, "a build command owns its sounds");

// Marks a class whose update reaches no step at all; in the table that is switch_team.
const int noStep = -1;

// Takes every step over and records it, so that only the forwarding runs.
struct RecordingStepHook : UnitUpdater::StepHook {
    struct Call {
        UnitUpdater::Step step;
        const Unit *unit;
        int frameIndex;
    };
    // Returning true reports the step as handled, so the real step does not run. That matters
    // because the tests pass addresses with no Unit behind them.
    bool onStep(UnitUpdater::Step step, Unit *unit, int frameIndex) override {
        calls.push_back({step, unit, frameIndex});
        return true;
    }
    // Kept in call order, which the path pass check depends on; a test clears it between two
    // passes.
    std::vector<Call> calls;
};

// What each class answers, as the panel, the command queue and the unit
// updater rely on it.
struct ClassRow {
    const char *xmlName;
    CommandClass commandClass;
    CommandClicks clicks;
    // Expected from toString(false), independent of the language files.
    const char *plainLabel;
    // The key whose text toString(true) must return. It differs from the plain label only for
    // harvest_return, which shows the text of "Harvest".
    const char *languageKey;
    CommandQueueMode queueMode;
    int basePriority;
    // Also decides whether the path pass runs the command's step.
    bool movesUnit;
    int step;  // UnitUpdater::Step, or noStep
};

// One row for each of the 12 registered classes. A new class needs a row here and a higher count
// in the factory test, or that test fails on the count or leaves the class unchecked.
const ClassRow classRows[] = {
    {"stop", ccStop, oneClick, "Stop", "Stop", neverQueued, 100000, false, UnitUpdater::stepStop},
    {"move", ccMove, twoClicks, "Move", "Move", queuedOnRequest, 10, true, UnitUpdater::stepMove},
    {"attack", ccAttack, twoClicks, "Attack", "Attack", queuedOnRequest, 10, true, UnitUpdater::stepAttack},
    {"attack_stopped", ccAttackStopped, oneClick, "AttackStopped", "AttackStopped", queuedOnRequest, 10, false,
     UnitUpdater::stepAttackStopped},
    {"build", ccBuild, twoClicks, "Build", "Build", queuedOnRequest, 10, true, UnitUpdater::stepBuild},
    {"harvest", ccHarvest, twoClicks, "Harvest", "Harvest", queuedOnRequest, 10, true, UnitUpdater::stepHarvest},
    {"repair", ccRepair, twoClicks, "Repair", "Repair", queuedOnRequest, 10, true, UnitUpdater::stepRepair},
    {"produce", ccProduce, oneClick, "Produce", "Produce", alwaysQueued, 15, false, UnitUpdater::stepProduce},
    {"upgrade", ccUpgrade, oneClick, "Upgrade", "Upgrade", alwaysQueued, 15, false, UnitUpdater::stepUpgrade},
    {"morph", ccMorph, oneClick, "Morph", "Morph", queuedOnRequestLast, 10, false, UnitUpdater::stepMorph},
    {"switch_team", ccSwitchTeam, oneClick, "SwitchTeam", "SwitchTeam", queuedOnRequest, 10, false, noStep},
    {"harvest_return", ccHarvestEmergencyReturn, twoClicks, "HarvestEmergencyReturn", "Harvest", queuedOnRequest, 10,
     true, UnitUpdater::stepHarvestEmergencyReturn},
};

// The factory hands out a raw pointer that the caller owns, so it is wrapped at once. An unknown
// name throws and gives no object.
std::unique_ptr<CommandType> make(const std::string &className) {
    return std::unique_ptr<CommandType>(CommandTypeFactory::getInstance().newInstance(className));
}

TEST(CommandTypeFactoryTest, MakesEveryClassWithItsConstants) {
    // Has to come before Lang is asked for a text, since it sets where the language files are
    // found.
    CommandTest::useProjectLanguageFiles();
    EXPECT_EQ(12u, CommandTypeFactory::getInstance().getClassCount());
    for (const ClassRow &row : classRows) {
        SCOPED_TRACE(row.xmlName);
        const std::unique_ptr<CommandType> commandType = make(row.xmlName);
        EXPECT_EQ(row.commandClass, commandType->getClass());
        EXPECT_EQ(row.commandClass, CommandTypeFactory::getInstance().getClassOf(row.xmlName));
        EXPECT_EQ(row.clicks, commandType->getClicks());
        EXPECT_EQ(row.plainLabel, commandType->toString(false));
        // The expected text is looked up too, so rewording a label in the language file does not
        // break the test.
        EXPECT_EQ(Lang::getInstance().getString(row.languageKey), commandType->toString(true));
        EXPECT_EQ(row.queueMode, commandType->getQueueMode());
        EXPECT_EQ(row.basePriority, commandType->getBasePriority());
        EXPECT_EQ(row.movesUnit, commandType->movesUnit());
        EXPECT_EQ(nullptr, commandType->getProducedType());
        EXPECT_EQ(nullptr, commandType->getFogOfWarSkillType());
        // These objects have not been loaded, so the id is still -1; only the emergency return has
        // its fixed -10 from the start.
        EXPECT_EQ(row.commandClass == ccHarvestEmergencyReturn ? -10 : -1, commandType->getId());
    }
}

TEST(CommandTypeFactoryTest, UnknownOrMiscasedNamesFail) {
    // Names match exactly: wrong case, an empty name and a trailing blank all fail, and the
    // emergency return is registered as "harvest_return", not under its longer name.
    for (const char *name : {"Attack", "", "attack ", "harvest_emergency_return"}) {
        try {
            make(name);
            // Reached only if no error was thrown; it is not fatal, so the remaining names are
            // still tried.
            ADD_FAILURE() << name;
        } catch (const talvor_runtime_error &error) {
            EXPECT_THAT(error.what(), StartsWith(std::string("Unknown class identifier: ") + name)) << name;
        }
    }
}

// A family of two classes shows that the factory owns its creators and makes
// a fresh object per call.
struct Shape {
    // Needed because the objects are deleted through a pointer to Shape.
    virtual ~Shape() = default;
    virtual int corners() const = 0;
};
struct Triangle : Shape {
    int corners() const override { return 3; }
};
struct Square : Shape {
    int corners() const override { return 4; }
};

TEST(MultiFactoryTest, RegisteredNameMakesFreshObjectsAndReRegistrationReplaces) {
    Shared::Util::MultiFactory<Shape> factory;
    factory.registerClass<Triangle>("shape");
    factory.registerClass<Square>("square");
    // Registering "shape" again replaces Triangle, so the count is 2 and not 3, and new objects
    // have 4 corners.
    factory.registerClass<Square>("shape");
    EXPECT_EQ(2u, factory.getClassCount());
    const std::unique_ptr<Shape> first(factory.newInstance("shape"));
    const std::unique_ptr<Shape> second(factory.newInstance("shape"));
    // Both objects are alive at this point, so different addresses prove that they are separate.
    EXPECT_NE(first.get(), second.get());
    EXPECT_EQ(4, first->corners());
    // Only the registered name counts; the name of the C++ class means nothing to the factory.
    EXPECT_FALSE(factory.isClassId("triangle"));
}

// A frame index of -1 stands for the per-frame update, and zero or more for the path pass of that
// frame. Build, which moves its unit, records one call in the first and two in the second; stop
// records one and then none.
TEST(CommandTypeUpdateTest, EachClassForwardsToItsOwnStepOnlyWhenThePassAllowsIt) {
    for (const ClassRow &row : classRows) {
        SCOPED_TRACE(row.xmlName);
        const std::unique_ptr<CommandType> commandType = make(row.xmlName);
        // The steps only record the unit, so any address stands for one.
        Unit *unit = reinterpret_cast<Unit *>(0x70);
        UnitUpdater updater;
        RecordingStepHook hook;
        // Set before the first run, as without the hook the real steps would work on the made-up
        // unit.
        updater.setStepHook(&hook);

        // The per-frame update runs every command's step.
        updater.runCommandStep(commandType.get(), unit, -1);
        if (row.step == noStep) {
            EXPECT_TRUE(hook.calls.empty());
        } else {
            ASSERT_EQ(1u, hook.calls.size());
            EXPECT_EQ(row.step, hook.calls[0].step);
            EXPECT_EQ(unit, hook.calls[0].unit);
            EXPECT_EQ(-1, hook.calls[0].frameIndex);
        }

        // The path pass of frame 12 runs only moves, after dropping the path data.
        hook.calls.clear();
        updater.runCommandStep(commandType.get(), unit, 12);
        if (!row.movesUnit) {
            EXPECT_TRUE(hook.calls.empty());
        } else {
            // The order counts: the old path data is dropped before the step that looks for a new
            // path.
            ASSERT_EQ(2u, hook.calls.size());
            EXPECT_EQ(UnitUpdater::stepDropPathData, hook.calls[0].step);
            EXPECT_EQ(row.step, hook.calls[1].step);
            EXPECT_EQ(12, hook.calls[1].frameIndex);
        }
    }
}

// A null command is a valid input in both kinds of pass and must not reach any step, not even the
// one that drops path data.
TEST(CommandTypeUpdateTest, UnitWithoutCommandIsLeftAlone) {
    Unit *unit = reinterpret_cast<Unit *>(0x10);
    UnitUpdater updater;
    RecordingStepHook hook;
    updater.setStepHook(&hook);
    updater.runCommandStep(nullptr, unit, -1);
    updater.runCommandStep(nullptr, unit, 3);
    EXPECT_TRUE(hook.calls.empty());
}

TEST(HarvestEmergencyReturnTest, SharedInstanceIsEmptyAndItsDescriptionIsTheHeadAlone) {
    const HarvestEmergencyReturnCommandType &shared = HarvestEmergencyReturnCommandType::getSharedInstance();
    // Repeated calls return the same object, so its address can be kept and compared.
    EXPECT_EQ(&shared, &HarvestEmergencyReturnCommandType::getSharedInstance());
    EXPECT_EQ(-10, shared.getId());
    EXPECT_EQ(ccHarvestEmergencyReturn, shared.getClass());
    EXPECT_EQ(twoClicks, shared.getClicks());
    EXPECT_EQ("", shared.getName(false));
    EXPECT_EQ(nullptr, shared.getImage());
    EXPECT_EQ(0, shared.getUnitReqCount());
    EXPECT_EQ(0, shared.getUpgradeReqCount());
    // The name is empty, so only the line break after it is left. The null argument is accepted
    // here.
    EXPECT_EQ("\n", shared.getDesc(nullptr, false));
    EXPECT_EQ("", shared.getReqDesc(false));
}

TEST(FogOfWarRegistryTest, RegistrationFollowsTheCommandsAttachments) {
    FogOfWarRegistry registry;
    // The registry only keys by address.
    const Unit *unit = reinterpret_cast<const Unit *>(0x30);
    const Unit *other = reinterpret_cast<const Unit *>(0x40);
    const FogOfWarSkillType *first = reinterpret_cast<const FogOfWarSkillType *>(0x10);
    const FogOfWarSkillType *second = reinterpret_cast<const FogOfWarSkillType *>(0x20);

    registry.registerSkill(unit, first);
    registry.registerSkill(unit, second);
    registry.registerSkill(other, first);
    // Three registrations leave two entries: a unit holds one skill, and its second registration
    // replaced the first.
    EXPECT_EQ(2u, registry.getCount());
    EXPECT_EQ(second, registry.getSkillType(unit));

    // A command without attachments (and no command at all) removes the unit.
    const std::unique_ptr<CommandType> stop = make("stop");
    // A stop command fresh from the factory has no fog of war skill, so the change of skill ends
    // the unit's entry.
    registry.onSkillChanged(unit, stop.get(), "");
    EXPECT_EQ(nullptr, registry.getSkillType(unit));
    // With no command the entry goes as well, whatever skill name is passed, and the registry ends
    // up empty.
    registry.onSkillChanged(other, nullptr, "stop_skill");
    EXPECT_EQ(0u, registry.getCount());
}

}  // namespace
