#pragma once

#include <string>

// The text of a saved game as the game writes one: the root, a few class nodes,
// then units of one-attribute value nodes, tab-indented, one element per line.
// Holds exactly elementCount elements (at least 4). Shared by the memory test
// and the benchmark, so both measure the same kind of file.
namespace ZorvanXmlTest {

// The frame both kinds of file share: the root and class nodes around units
// that writeUnit(text, unit, left) writes, each taking its elements (its Unit
// element first) off left, until exactly elementCount elements are written.
template <typename WriteUnit>
std::string makeSavedGameFrame(int elementCount, WriteUnit writeUnit) {
    std::string text = "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\"?>\n"
                       "<talvor-saved-game version=\"v1.0\">\n\t<Game>\n\t\t<World>\n";
    int left = elementCount - 3;
    for (int unit = 0; left > 0; ++unit) {
        if (left == 1) {
            text += "\t\t\t<frameCount value=\"" + std::to_string(unit) + "\"/>\n";
            break;
        }
        --left;
        writeUnit(text, unit, left);
    }
    text += "\t\t</World>\n\t</Game>\n</talvor-saved-game>\n";
    return text;
}

inline std::string makeSavedGameText(int elementCount) {
    return makeSavedGameFrame(elementCount, [](std::string &text, int unit, int &left) {
        static const char *const fields[] = {"id", "hp", "ep", "level", "pos", "lastPos", "targetPos", "rotation",
                                             "progress", "lastAnimProgress", "kills", "enemyKills", "loadCount",
                                             "meetingPos", "currSkill", "currentField"};
        const int fieldCount = static_cast<int>(sizeof(fields) / sizeof(fields[0]));
        text += "\t\t\t<Unit>\n";
        for (int field = 0; field < fieldCount && left > 0; ++field, --left) {
            text += "\t\t\t\t<";
            text += fields[field];
            text += " value=\"" + std::to_string(unit * 37 + field) + "\"/>\n";
        }
        text += "\t\t\t</Unit>\n";
    });
}

// A saved game whose elements carry several attributes each, as a game with
// many units and their details writes: per unit a Unit element of 12
// attributes and 16 detail elements of 5: about 5.4 attributes and 97 file
// bytes an element (4.9 MB for 50,000 elements). One value per unit is longer
// than a short string holds. Exactly elementCount elements (at least 4).
inline std::string makeAttributeRichSavedGameText(int elementCount) {
    return makeSavedGameFrame(elementCount, [](std::string &text, int unit, int &left) {
        static const char *const unitFields[] = {"id",    "type", "faction", "hp",   "ep",      "level",
                                                 "kills", "rot",  "prog",    "load", "upgrade", "ai"};
        static const char *const details[] = {"pos",   "lastPos", "targetPos", "meetingPos", "skill",    "command",
                                              "field", "resource", "morph",    "attack",     "boost",    "store",
                                              "produced", "order", "path",     "anim"};
        static const char *const detailFields[] = {"x", "y", "z", "value", "frame"};
        text += "\t\t\t<Unit";
        for (int field = 0; field < 12; ++field) {
            text += std::string(" ") + unitFields[field] + "=\"";
            text += field == 1 ? "swordman_of_the_north_" + std::to_string(unit % 7) : std::to_string(unit * 13 + field);
            text += "\"";
        }
        text += ">\n";
        for (int detail = 0; detail < 16 && left > 0; ++detail, --left) {
            text += std::string("\t\t\t\t<") + details[detail];
            for (int field = 0; field < 5; ++field) {
                text += std::string(" ") + detailFields[field] + "=\"" +
                        std::to_string((unit * 3131 + detail * 797 + field) % 100000) + "." +
                        std::to_string(100 + field * 125) + "\"";
            }
            text += "/>\n";
        }
        text += "\t\t\t</Unit>\n";
    });
}

// A saved game whose values are leaf texts ("<hp>120</hp>"), as files written
// by hand or by other tools hold them: per unit a Unit element and 8 leaves.
// About 21 file bytes an element. Exactly elementCount elements (at least 4).
inline std::string makeTextLeafSavedGameText(int elementCount) {
    return makeSavedGameFrame(elementCount, [](std::string &text, int unit, int &left) {
        static const char *const fields[] = {"name", "hp", "ep", "level", "pos", "rotation", "kills", "skill"};
        text += "\t\t\t<Unit>\n";
        for (const char *field : fields) {
            if (left == 0) {
                break;
            }
            --left;
            const std::string value = field == fields[0] ? "unit_" + std::to_string(unit)
                                      : field == fields[4] ? std::to_string(unit % 512) + "," + std::to_string(unit / 512)
                                                           : std::to_string(unit * 7 % 1000);
            text += std::string("\t\t\t\t<") + field + ">" + value + "</" + field + ">\n";
        }
        text += "\t\t\t</Unit>\n";
    });
}

// A saved game as the game writes its units and their orders: per unit a Unit
// element of 13 attributes with two text leaves, then commandsPerUnit Command
// elements of 6 attributes with two text leaves each. Some 2,500 file bytes a
// unit with 11 commands, 7,000 with 34.
inline std::string makeUnitCommandSavedGameText(int unitCount, int commandsPerUnit) {
    static const char *const unitFields[] = {"id",        "type",      "faction", "hp",    "ep",
                                             "level",     "kills",     "enemyKills", "rotation", "progress",
                                             "loadCount", "pos",       "lastPos"};
    static const char *const commandFields[] = {"id", "commandType", "unitRef", "pos", "originalPos", "stateValue"};
    std::string text = "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\"?>\n"
                       "<talvor-saved-game version=\"v1.0\">\n\t<Game>\n\t\t<World>\n";
    for (int unit = 0; unit < unitCount; ++unit) {
        text += "\t\t\t<Unit";
        for (int field = 0; field < 13; ++field) {
            text += std::string(" ") + unitFields[field] + "=\"";
            text += field == 1    ? "swordman_of_the_north_" + std::to_string(unit % 7)
                    : field >= 11 ? std::to_string(unit % 512) + "," + std::to_string(unit / 512)
                                  : std::to_string(unit * 13 + field);
            text += "\"";
        }
        text += ">\n\t\t\t\t<name>unit_" + std::to_string(unit) + "</name>\n";
        text += "\t\t\t\t<currSkill>attack_skill_" + std::to_string(unit % 3) + "</currSkill>\n";
        for (int command = 0; command < commandsPerUnit; ++command) {
            const int value = unit * 131 + command * 17;
            text += "\t\t\t\t<Command";
            for (int field = 0; field < 6; ++field) {
                text += std::string(" ") + commandFields[field] + "=\"";
                text += field == 1   ? "move_" + std::to_string(command % 5)
                        : field >= 3 ? std::to_string(value % 512) + "," + std::to_string((value / 512) % 512)
                                     : std::to_string(value + field);
                text += "\"";
            }
            text += ">\n\t\t\t\t\t<unitType>archer_of_the_south_" + std::to_string(command % 4) + "</unitType>\n";
            text += "\t\t\t\t\t<facing>" + std::to_string(value % 4) + "</facing>\n\t\t\t\t</Command>\n";
        }
        text += "\t\t\t</Unit>\n";
    }
    text += "\t\t</World>\n\t</Game>\n</talvor-saved-game>\n";
    return text;
}

}  // namespace ZorvanXmlTest
