#pragma once

#include <memory>

namespace Zorvan { namespace Game {

class ArmorType;
class AttackType;

// The multiplier of every attack type against every armour type, found in
// constant time by the two ids: rows by armour type, one column per attack
// type. Owned by its tech tree; never copied.
class DamageMultiplierTable {
public:
    DamageMultiplierTable() = default;
    DamageMultiplierTable(const DamageMultiplierTable &) = delete;
    DamageMultiplierTable &operator=(const DamageMultiplierTable &) = delete;

    // Sizes the table once and sets every multiplier to 1. Negative counts
    // raise talvor_runtime_error.
    void init(int attackTypeCount, int armorTypeCount);
    // Both raise talvor_runtime_error for a type whose id lies outside the
    // table, instead of reading or writing beside it.
    double getDamageMultiplier(const AttackType *attack, const ArmorType *armor) const;
    void setDamageMultiplier(const AttackType *attack, const ArmorType *armor, double value);

    int getAttackTypeCount() const { return attackTypeCount; }
    int getArmorTypeCount() const { return armorTypeCount; }

private:
    int indexOf(const AttackType *attack, const ArmorType *armor) const;

    std::unique_ptr<double[]> values;
    int attackTypeCount = 0;
    int armorTypeCount = 0;
};

}}  // namespace Zorvan::Game
