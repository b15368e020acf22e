// The names the status bar shows for brush values, values a file holds beyond
// the tables included, and the rule that turns every save name into ".qvm".

#include <gtest/gtest.h>

#include "program/brush_names.h"
#include "program/map_file_names.h"

using namespace MapEditor;

TEST(BrushNamesTest, TableValuesHaveTheirNamesAndOthersReadUnknown) {
    EXPECT_EQ("None (Erase)", BrushNames::objectName(0));
    EXPECT_EQ("Invisible blocking", BrushNames::objectName(10));
    EXPECT_EQ("Gold", BrushNames::resourceName(1));
    EXPECT_EQ("Custom 6", BrushNames::resourceName(5));
    EXPECT_EQ("Sec. grass", BrushNames::surfaceName(2));
    // Signed object bytes and resources up to 117 come from files.
    EXPECT_EQ("Unknown (-3)", BrushNames::objectName(-3));
    EXPECT_EQ("Unknown (11)", BrushNames::objectName(11));
    EXPECT_EQ("Unknown (117)", BrushNames::resourceName(117));
    EXPECT_EQ("Unknown (6)", BrushNames::resourceName(6));
    EXPECT_EQ("Unknown (0)", BrushNames::surfaceName(0));
    EXPECT_EQ("Unknown (255)", BrushNames::surfaceName(255));
}

TEST(MapFileNamesTest, EverySaveNameEndsInQvm) {
    struct Case {
        const char *path;
        const char *saved;
    };
    for (const Case &c : {Case{"maps/b.xqm", "maps/b.qvm"}, Case{"maps/b.qvm", "maps/b.qvm"},
                          Case{"maps/b", "maps/b.qvm"}, Case{"b.txt", "b.txt.qvm"}, Case{"b.QVM", "b.QVM.qvm"},
                          Case{"hills.png", "hills.png.qvm"}, Case{"qvm", "qvm.qvm"}}) {
        EXPECT_EQ(c.saved, withMapExtension(c.path)) << c.path;
    }
    EXPECT_EQ("qvm", extractFileExtension("a.b.qvm"));
    EXPECT_EQ("noext", extractFileExtension("noext"));
}
