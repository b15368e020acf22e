/*
 * Checks that a damage multiplier table keeps a separate value for each pairing of attack and
 * armour type, starting at one, and that it throws for types whose ids do not fit the sizes given
 * to init. The types are built by hand from a name and an id, so no tech tree is loaded.
 */
#include <gtest/gtest.h>

#include "types/armor_type.h"
#include "types/attack_type.h"
#include "types/damage_multiplier_table.h"
#include "util/talvor_runtime_error.h"

using Zorvan::Game::ArmorType;
using Zorvan::Game::AttackType;
using Zorvan::Game::DamageMultiplierTable;

namespace {

TEST(DamageMultiplierTable, EveryPairHasItsOwnValueStartingAtOne) {
    const AttackType attacks[] = {{"sword", 0}, {"arrow", 1}};
    const ArmorType armors[] = {{"leather", 0}, {"plate", 1}, {"stone", 2}};
    DamageMultiplierTable table;
    table.init(2, 3);
    for (const ArmorType &armor : armors) {
        for (const AttackType &attack : attacks) EXPECT_EQ(1.0, table.getDamageMultiplier(&attack, &armor));
    }
    // Row by armour, column by attack: value = 10 * armour id + attack id.
    for (const ArmorType &armor : armors) {
        for (const AttackType &attack : attacks) {
            table.setDamageMultiplier(&attack, &armor, 10.0 * armor.getId() + attack.getId());
        }
    }
    // Reads back only after all the writes: the six expected values 0, 1, 10, 11, 20 and 21
    // differ, so two pairs sharing a cell would show.
    for (const ArmorType &armor : armors) {
        for (const AttackType &attack : attacks) {
            EXPECT_EQ(10.0 * armor.getId() + attack.getId(), table.getDamageMultiplier(&attack, &armor));
        }
    }
    table.setDamageMultiplier(&attacks[1], &armors[2], -0.0);
    EXPECT_EQ(-0.0, table.getDamageMultiplier(&attacks[1], &armors[2]));
}

TEST(DamageMultiplierTable, TypesOutsideTheTableAreRefused) {
    DamageMultiplierTable table;
    const AttackType attack("sword", 0);
    const ArmorType armor("plate", 0);
    // Until init has run even id 0 is out of range.
    EXPECT_THROW(table.getDamageMultiplier(&attack, &armor), Shared::Platform::talvor_runtime_error);
    table.init(2, 3);
    // With two attacks and three armours, a flat index of armour * 2 + attack would put attack 2
    // at armour 0 on cell 2 of six, so a bound on the total alone would let it through; 6 lies
    // past the whole table.
    const AttackType beyond[] = {{"a", 2}, {"b", -1}, {"c", 6}};
    for (const AttackType &bad : beyond) {
        EXPECT_THROW(table.getDamageMultiplier(&bad, &armor), Shared::Platform::talvor_runtime_error) << bad.getId();
        EXPECT_THROW(table.setDamageMultiplier(&bad, &armor, 2), Shared::Platform::talvor_runtime_error);
    }
    const ArmorType farArmor("x", 3);
    EXPECT_THROW(table.getDamageMultiplier(&attack, &farArmor), Shared::Platform::talvor_runtime_error);
    EXPECT_THROW(table.getDamageMultiplier(nullptr, &armor), Shared::Platform::talvor_runtime_error);
    EXPECT_THROW(DamageMultiplierTable().init(-1, 2), Shared::Platform::talvor_runtime_error);
}

}  // namespace
