/*
 * Checks two filters for names and paths. The first accepts a single folder or file name, the
 * second a relative path made of such names. Both are tried with tables of accepted and rejected
 * texts, among them parent folders, drive letters and empty names.
 */
#include "util/path_component.h"

#include <gtest/gtest.h>

#include <string>

using Shared::Util::isSafePathComponent;
using Shared::Util::isSafeRelativePath;

TEST(PathComponent, AcceptsPlainNamesOnly) {
    const struct {
        // A std::string and not a char pointer, so that the case with a zero byte keeps all its
        // five characters. A pointer would end it at "nul", which is a harmless name.
        std::string name;
        bool safe;
    } cases[] = {{"Corepack", true},      {"my map (2).qvm", true}, {"français", true}, {".hidden", true},
                 {"", false},             {".", false},             {"..", false},      {"a/b", false},
                 {"a\\b", false},         {"/etc", false},          {"C:", false},      {"c:map", false},
                 {"x..y", false},         {"tab\there", false},     {std::string("nul\0x", 5), false},
                 {"del\x7f", false}};
    for (const auto &entry : cases) {
        EXPECT_EQ(isSafePathComponent(entry.name), entry.safe) << "[" << entry.name << "]";
    }
}

// Slash and backslash both separate names. "t1//t1.xml" and "t1/" hold an empty name and are
// rejected, as is "./t1.xml", although it would stay below the folder.
TEST(PathComponent, RelativePathsStayBelowTheirFolder) {
    const struct {
        const char *path;
        bool safe;
    } cases[] = {{"t1/t1.xml", true},    {"t1\\factions\\f.xml", true}, {"t1.xml", true},
                 {"../t1.xml", false},   {"t1/../../x", false},         {"/abs/t1.xml", false},
                 {"\\abs", false},       {"C:/t1.xml", false},          {"t1//t1.xml", false},
                 {"t1/", false},         {"", false},                   {"./t1.xml", false}};
    for (const auto &entry : cases) {
        EXPECT_EQ(isSafeRelativePath(entry.path), entry.safe) << "[" << entry.path << "]";
    }
}
