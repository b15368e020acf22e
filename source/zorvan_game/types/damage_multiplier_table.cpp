/*
 * Keeps the damage factors of all attack and armor pairs in one flat array. Both accessors go
 * through the same index calculation, which rejects null types and ids outside the sizes given to
 * init. Until init has run both counts are 0, so every lookup raises an error.
 */
#include "types/damage_multiplier_table.h"

#include <cstdint>

#include "types/armor_type.h"
#include "types/attack_type.h"
#include "util/talvor_runtime_error.h"

using Shared::Platform::talvor_runtime_error;

namespace Zorvan { namespace Game {

void DamageMultiplierTable::init(int attackCount, int armorCount) {
    if (attackCount < 0 || armorCount < 0) {
        throw talvor_runtime_error("Invalid damage multiplier table size: " + std::to_string(attackCount) + " x " +
                                   std::to_string(armorCount));
    }
    const size_t count = static_cast<size_t>(attackCount) * static_cast<size_t>(armorCount);
    values.reset(new double[count]);
    for (size_t i = 0; i < count; ++i) values[i] = 1.0;
    // Set only after the allocation succeeded, so a failed one leaves the old array and its sizes
    // in agreement.
    attackTypeCount = attackCount;
    armorTypeCount = armorCount;
}

int DamageMultiplierTable::indexOf(const AttackType *attack, const ArmorType *armor) const {
    if (attack == nullptr || armor == nullptr || attack->getId() < 0 || attack->getId() >= attackTypeCount ||
        armor->getId() < 0 || armor->getId() >= armorTypeCount) {
        throw talvor_runtime_error("Damage multiplier asked for an attack or armor type outside the table", true);
    }
    // With 3 attack types, armor id 2 and attack id 1 give 2 * 3 + 1 = 7.
    return armor->getId() * attackTypeCount + attack->getId();
}

double DamageMultiplierTable::getDamageMultiplier(const AttackType *attack, const ArmorType *armor) const {
    return values[static_cast<size_t>(indexOf(attack, armor))];
}

void DamageMultiplierTable::setDamageMultiplier(const AttackType *attack, const ArmorType *armor, double value) {
    values[static_cast<size_t>(indexOf(attack, armor))] = value;
}

}}  // namespace Zorvan::Game
