#pragma once

#include <string>

namespace Zorvan { namespace Game {

// A kind of armour of a tech tree; its id is its position in the tech tree's
// list and indexes the damage multipliers.
class ArmorType {
public:
    ArmorType() = default;
    ArmorType(const std::string &nameValue, int idValue) : name(nameValue), id(idValue) {}

    // Translated: the tech tree's text of "ArmorTypeName_" + name, else name.
    std::string getName(bool translated = false) const;
    int getId() const { return id; }
    void setName(const std::string &value) { name = value; }
    void setId(int value) { id = value; }

private:
    std::string name;
    int id = -1;
};

}}  // namespace Zorvan::Game
