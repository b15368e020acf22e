#pragma once

#include <gtest/gtest.h>

#include <string>

#include "../global/lang_fixture.h"
#include "global/lang.h"
#include "global/logger.h"
#include "graphics/renderer.h"
#include "temp_dir.h"

namespace ZorvanTest {

// Resource definitions of each class as the tech-tree tests write them.
inline std::string techResourceXml(int number) {
    return "<resource><image path=\"images/gold.bmp\"/><type value=\"tech\"><model path=\"models/gold.z3m\"/>"
           "<default-amount value=\"1500\"/><resource-number value=\"" +
           std::to_string(number) + "\"/></type></resource>";
}
inline std::string tilesetResourceXml() {
    return "<resource><image path=\"wood.bmp\"/><type value=\"tileset\"><default-amount value=\"300\"/>"
           "<tileset-object value=\"2\"/></type></resource>";
}
inline std::string staticResourceXml() {
    return "<resource><image path=\"housing.bmp\"/><type value=\"static\"/><display value=\"false\"/></resource>";
}

// A tech tree's own file with two attack types, three armour types and the
// given multiplier elements.
inline std::string techTreeXml(const std::string &multipliers) {
    return "<?xml version=\"1.0\"?>\n<tech-tree>\n"
           "  <attack-types><attack-type name=\"sword\"/><attack-type name=\"arrow\"/></attack-types>\n"
           "  <armor-types><armor-type name=\"leather\"/><armor-type name=\"plate\"/>"
           "<armor-type name=\"stone\"/></armor-types>\n"
           "  <damage-multipliers>" +
           multipliers + "</damage-multipliers>\n</tech-tree>\n";
}

// Tech trees written into a search folder of a temporary folder, loaded
// headless with the process's language texts taken from the data root of
// LanguageFolders.
class TechTreeFolders : public LanguageFolders {
protected:
    void SetUp() override {
        LanguageFolders::SetUp();
        Zorvan::Game::Renderer::setLoaderInterface(nullptr);
        Zorvan::Game::Logger::getInstance().clear();
    }

    // Writes englishText as the English language file and makes it current.
    void useEnglishTexts(const std::string &englishText) {
        writeLanguage("english", englishText);
        Zorvan::Game::Lang::getInstance().loadLanguage("english", false, false);
    }

    std::string searchPath() const { return techs.path() + "techs/"; }
    std::string treeFolder(const std::string &tree) const { return searchPath() + tree + "/"; }

    std::string writeTreeFile(const std::string &tree, const std::string &xml) const {
        return techs.write("techs/" + tree + "/" + tree + ".xml", xml);
    }
    std::string writeResource(const std::string &tree, const std::string &resource, const std::string &xml) const {
        return techs.write("techs/" + tree + "/resources/" + resource + "/" + resource + ".xml", xml);
    }
    // A whole small tree: gold (tech, number 1), wood (tileset), housing (static).
    void writeSmallTree(const std::string &tree, const std::string &multipliers = "") const {
        writeTreeFile(tree, techTreeXml(multipliers));
        writeResource(tree, "gold", techResourceXml(1));
        writeResource(tree, "wood", tilesetResourceXml());
        writeResource(tree, "housing", staticResourceXml());
    }

    TempDir techs;
};

}  // namespace ZorvanTest
