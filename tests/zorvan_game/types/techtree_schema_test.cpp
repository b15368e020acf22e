// Checks the shared test tech trees against RelaxNG schemas written from the
// content vocabulary, with xmllint as the independent judge, and that the
// trees use every element the schemas know.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "temp_dir.h"

// POSIX leaves this declaration to the program. It is passed on below so that xmllint runs with
// the environment of the test process.
extern char **environ;

namespace {

namespace fs = std::filesystem;

// Both folder names end in a slash, so callers append a relative path directly.
std::string fixtureRoot() { return ZorvanTest::testSourceDir() + "/fixtures/techtree/"; }
std::string schemaDir() { return ZorvanTest::testSourceDir() + "/zorvan_game/types/techtree_schema/"; }

// A file that cannot be opened gives an empty string and no error, so callers need a check of
// their own, such as asserting that an expected text was found.
std::string readText(const fs::path &path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

struct LintResult {
    // Stays -1 when xmllint could not be started or was ended by a signal, so neither can pass for
    // a successful run. It also differs from zero, so a test that expects a refusal has to look at
    // the messages too.
    int exitCode = -1;
    std::string messages;
};

// Runs "xmllint --noout --relaxng schema file" with a fixed argument vector
// (no shell) and collects what it writes.
LintResult runXmllint(const std::string &schema, const std::string &file, const ZorvanTest::TempDir &temp) {
    // The name is fixed and the file is truncated on each run, so runs that share a temporary
    // folder must follow one another.
    const std::string output = temp.file("xmllint.out");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // Actions are carried out in the order they were added. Standard output has to be opened on
    // the file first, because this copies whatever it refers to at that moment; swapped, the error
    // messages would miss the file.
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    std::vector<std::string> args = {"xmllint", "--noout", "--relaxng", schema, file};
    std::vector<char *> argv;
    // argv holds pointers into these strings, so args must be complete before the loop and stay
    // unchanged until the process has been started.
    for (std::string &arg : args) {
        argv.push_back(&arg[0]);
    }
    // The argument list ends at a null pointer; without it the spawn call would read past the
    // vector.
    argv.push_back(nullptr);
    LintResult result;
    pid_t pid = 0;
    // posix_spawnp returns 0 on success and an error number otherwise, and does not report through
    // -1.
    if (posix_spawnp(&pid, "xmllint", &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        if (waitpid(pid, &status, 0) == pid && WIFEXITED(status)) {
            result.exitCode = WEXITSTATUS(status);
        }
    }
    posix_spawn_file_actions_destroy(&actions);
    // Read only after waitpid, when the child has ended and its output is complete.
    result.messages = readText(output);
    return result;
}

// The schema of a content file, by its place in the tree; empty for a file the
// layout does not know.
std::string schemaFor(const fs::path &relative) {
    // Iterating a path yields its components.
    // "fixture_tree/factions/northmen/units/archer/archer.xml" has six, with stem and parent both
    // "archer" and grandparent "units", which leads to unit.rng.
    const std::vector<std::string> parts(relative.begin(), relative.end());
    const std::string stem = relative.stem().string();
    const size_t depth = parts.size();
    const std::string parent = depth >= 2 ? parts[depth - 2] : "";
    const std::string grandParent = depth >= 3 ? parts[depth - 3] : "";
    // Tested before the name rule below, since a particle file need not be named after its folder.
    if (parent == "particles") {
        return "particle.rng";
    }
    if (depth == 2 && parent == stem) {
        return "techtree.rng";
    }
    // From here on a file must carry the name of its folder, as in "food/food.xml"; anything else
    // counts as unknown.
    if (parent != stem) {
        return "";
    }
    if (grandParent == "resources") {
        return "resource.rng";
    }
    if (grandParent == "factions") {
        return "faction.rng";
    }
    if (grandParent == "units") {
        return "unit.rng";
    }
    if (grandParent == "upgrades") {
        return "upgrade.rng";
    }
    return "";
}

std::vector<fs::path> fixtureXmlFiles() {
    std::vector<fs::path> files;
    for (const auto &entry : fs::recursive_directory_iterator(fixtureRoot())) {
        if (entry.is_regular_file() && entry.path().extension() == ".xml") {
            // Paths are kept relative to the fixture root because schemaFor() works from depth and
            // folder names counted from there.
            files.push_back(fs::relative(entry.path(), fixtureRoot()));
        }
    }
    // Directory iteration has no defined order; sorting keeps the order of checks and failures the
    // same on every machine.
    std::sort(files.begin(), files.end());
    return files;
}

TEST(TechTreeSchemaTest, EveryFixtureFileValidatesAgainstItsSchema) {
    ZorvanTest::TempDir temp;
    const std::vector<fs::path> files = fixtureXmlFiles();
    // Without a lower limit, an almost empty fixture folder would pass with hardly anything
    // checked.
    ASSERT_GT(files.size(), 20u);
    std::set<std::string> schemasUsed;
    for (const fs::path &relative : files) {
        const std::string schema = schemaFor(relative);
        ASSERT_FALSE(schema.empty()) << "no schema for " << relative;
        schemasUsed.insert(schema);
        const LintResult result = runXmllint(schemaDir() + schema, fixtureRoot() + relative.string(), temp);
        EXPECT_EQ(0, result.exitCode) << relative << " against " << schema << ":\n" << result.messages;
    }
    // schemaFor() can return six different names, so each schema must have been used by at least
    // one fixture file.
    EXPECT_EQ(6u, schemasUsed.size());
}

// The schemas are only a check when they refuse: each case breaks one rule of
// the vocabulary in a copy of a fixture file.
TEST(TechTreeSchemaTest, SchemasRefuseBrokenContent) {
    // Each case replaces the first occurrence of "from" by "to". The last one puts nothing in its
    // place, which tests a missing element instead of a bad value.
    const struct {
        const char *file;
        const char *schema;
        const char *from;
        const char *to;
    } cases[] = {
        {"fixture_tree/factions/northmen/units/archer/archer.xml", "unit.rng", "<attack-var value=\"5\"",
         "<attack-var value=\"-1\""},
        {"fixture_tree/factions/northmen/units/archer/archer.xml", "unit.rng", "<field value=\"air\"",
         "<field value=\"water\""},
        {"fixture_tree/factions/northmen/units/castle/castle.xml", "unit.rng", "<type value=\"produce\"",
         "<type value=\"Produce\""},
        {"fixture_tree/factions/northmen/units/worker/worker.xml", "unit.rng", "<type value=\"harvest_return\"",
         "<type value=\"harvest_back\""},
        {"fixture_tree/factions/northmen/northmen.xml", "faction.rng", "always | selected", "always | Sometimes"},
        {"fixture_tree/factions/northmen/northmen.xml", "faction.rng", "type-name=\"VillageRadius\"",
         "type-name=\"villageradius\""},
        {"fixture_tree/resources/food/food.xml", "resource.rng", "\"consumable\"", "\"edible\""},
        {"fixture_tree/fixture_tree.xml", "techtree.rng", "name=\"pierce\"", "name=\"Pierce\""},
        {"fixture_tree/factions/northmen/upgrades/sharp_arrows/sharp_arrows.xml", "upgrade.rng",
         "<time value=\"45\" />", ""},
    };
    ZorvanTest::TempDir temp;
    for (const auto &c : cases) {
        std::string text = readText(fixtureRoot() + c.file);
        const size_t at = text.find(c.from);
        // Stops when the fixture no longer contains the text to break; replace() with npos as its
        // position would throw.
        ASSERT_NE(std::string::npos, at) << c.file << ": " << c.from;
        text.replace(at, std::strlen(c.from), c.to);
        const std::string broken = temp.write("broken.xml", text);
        // The schema is named in the case because the copy, always "broken.xml", no longer shows
        // its place in the tree.
        const LintResult result = runXmllint(schemaDir() + c.schema, broken, temp);
        EXPECT_NE(0, result.exitCode) << c.file << " with " << c.to << " still validates";
        // A non-zero exit code alone could also mean that xmllint did not run or could not read
        // the schema. This message shows that the content itself was judged and refused.
        EXPECT_NE(std::string::npos, result.messages.find("fails to validate")) << result.messages;
    }
}

// Every element name that the schemas define appears in some fixture file, so
// that a whole-tree load reads the whole vocabulary.
TEST(TechTreeSchemaTest, FixtureUsesEveryElementOfTheSchemas) {
    std::string allFixtures;
    for (const fs::path &relative : fixtureXmlFiles()) {
        if (schemaFor(relative) != "particle.rng") {
            allFixtures += readText(fixtureRoot() + relative.string());
        }
    }
    const std::string opening = "<element name=\"";
    std::set<std::string> names;
    for (const auto &entry : fs::directory_iterator(schemaDir())) {
        const std::string schema = readText(entry.path());
        // A plain text search, not an XML parse: it finds only elements whose name attribute comes
        // first, after one space and in double quotes. From <element name="time"> it takes "time",
        // and the set merges repeats across schemas.
        for (size_t at = schema.find(opening); at != std::string::npos; at = schema.find(opening, at + 1)) {
            const size_t start = at + opening.size();
            names.insert(schema.substr(start, schema.find('"', start) - start));
        }
    }
    // Guards the loop below, which would pass without a single check if no names had been found.
    ASSERT_GT(names.size(), 100u);
    for (const std::string &name : names) {
        // The character after the name is part of the search, so "unit" is not found in "<units>".
        // A tag whose name is followed by a line break or a tab does not count as used.
        const bool used = allFixtures.find("<" + name + " ") != std::string::npos ||
                          allFixtures.find("<" + name + ">") != std::string::npos ||
                          allFixtures.find("<" + name + "/>") != std::string::npos;
        EXPECT_TRUE(used) << "no fixture file uses <" << name << ">";
    }
}

}  // namespace
