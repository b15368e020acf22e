#pragma once

#include <string>

// The text of a saved game as the game writes one: the root, a few class nodes,
// then units of one-attribute value nodes, tab-indented, one element per line.
// Holds exactly elementCount elements (at least 4). Shared by the memory test
// and the benchmark, so both measure the same kind of file.
namespace ZorvanXmlTest {

inline std::string makeSavedGameText(int elementCount) {
    static const char *const fields[] = {"id", "hp", "ep", "level", "pos", "lastPos", "targetPos", "rotation",
                                         "progress", "lastAnimProgress", "kills", "enemyKills", "loadCount",
                                         "meetingPos", "currSkill", "currentField"};
    const int fieldCount = static_cast<int>(sizeof(fields) / sizeof(fields[0]));
    std::string text = "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\"?>\n"
                       "<talvor-saved-game version=\"v1.0\">\n\t<Game>\n\t\t<World>\n";
    int left = elementCount - 3;
    for (int unit = 0; left > 0; ++unit) {
        if (left == 1) {
            text += "\t\t\t<frameCount value=\"" + std::to_string(unit) + "\"/>\n";
            break;
        }
        text += "\t\t\t<Unit>\n";
        --left;
        for (int field = 0; field < fieldCount && left > 0; ++field, --left) {
            text += "\t\t\t\t<";
            text += fields[field];
            text += " value=\"" + std::to_string(unit * 37 + field) + "\"/>\n";
        }
        text += "\t\t\t</Unit>\n";
    }
    text += "\t\t</World>\n\t</Game>\n</talvor-saved-game>\n";
    return text;
}

}  // namespace ZorvanXmlTest
