/*
 * Checks how command templates become argument lists and how those lists are run as programs.
 * Templates are split first and filled with values afterwards, so a file name cannot add arguments
 * or reach a shell. The running cases use common system programs and compare exit codes, output
 * lines and verbose text. A recording callback keeps the order of its calls, which shows that user
 * data is fetched before each line is delivered.
 */
#include "platform/common/shell_commands.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "temp_dir.h"
#include "util/system_flags.h"

using namespace Shared::PlatformCommon;

namespace {

typedef std::vector<std::string> Texts;

// Records every call in order.
class RecordingCallback : public ShellCommandOutputCallbackInterface {
public:
    // Hands out the address of a member, so that onCommandOutputLine() can tell whether the same
    // pointer comes back.
    void *userDataForCommand(const std::string &commandText) override {
        calls.push_back("data:" + commandText);
        return &marker;
    }
    void onCommandOutputLine(const std::string &commandText, const char *line, void *userData) override {
        calls.push_back("line:" + commandText);
        EXPECT_EQ(&marker, userData);
        // Stores a copy of the text, which stays usable after the call has returned.
        lines.emplace_back(line);
    }

    Texts calls;
    Texts lines;
    int marker = 0;
};

// Reports a test failure if the exit code differs from the expected one, but still returns the
// lines that were received.
Texts outputOf(const CommandArguments &arguments, int expectedExitCode = 0) {
    RecordingCallback callback;
    EXPECT_TRUE(runShellCommand(arguments, expectedExitCode, &callback)) << commandArgumentsText(arguments);
    return callback.lines;
}

bool exists(const std::string &path) {
    struct stat status;
    return stat(path.c_str(), &status) == 0;
}

TEST(ShellCommandsTest, TemplatesSplitIntoArgumentsBeforeValuesGoIn) {
    struct Case {
        const char *label;
        CommandArguments made;
        CommandArguments expected;
    };
    // Quotes group characters and then vanish, even in the middle of an argument: -o'{outputpath}'
    // with "a b/" gives the single argument "-oa b/". An inserted value is not searched for
    // placeholders again, and an empty value still takes up an argument. Backslashes in values
    // become slashes, and doubled ones become a single slash.
    const Case cases[] = {
        {"separators",
         makeArchiveCompressCommand("7z", "a {archivename} {archivefiles}", "data/x.7z", "data\\x\\*"),
         {"7z", "a", "data/x.7z", "data/x/*"}},
        {"doubled backslashes", makeArchiveExtractCommand("7z", "x {archivename}", "out", "c:\\\\tmp\\\\a.7z"),
         {"7z", "x", "c:/tmp/a.7z"}},
        {"no placeholders", makeArchiveCompressCommand("tool", "  -q   -r ", "a", "b"), {"tool", "-q", "-r"}},
        {"placeholder twice", makeArchiveExtractCommand("tar", "{outputpath}x -C{outputpath}", "o", "a"),
         {"tar", "ox", "-Co"}},
        {"quoted parts", makeArchiveExtractCommand("\"/opt/my tools/7z\"", "x \"{archivename}\" -o'{outputpath}'", "a b/",
                                                   "c d.7z"),
         {"/opt/my tools/7z", "x", "c d.7z", "-oa b/"}},
        {"value holding a placeholder",
         makeArchiveCompressCommand("7z", "a {archivename} {archivefiles}", "{archivefiles}.7z", "f"),
         {"7z", "a", "{archivefiles}.7z", "f"}},
        {"empty value", makeArchiveCompressCommand("7z", "a {archivename}", "", "f"), {"7z", "a", ""}},
        {"empty quotes", makeArchiveCompressCommand("7z", "a \"\"", "n", "f"), {"7z", "a", ""}},
        // A downloaded name that begins with '-' must not become an option.
        {"value beginning with a dash",
         makeArchiveExtractCommand("7z", "x {archivename} {outputpath}", "--help", "-rf/x.7z"),
         {"7z", "x", "./-rf/x.7z", "./--help"}},
        {"dash value inside an argument", makeArchiveExtractCommand("7z", "x -o{outputpath}", "-out", "a"),
         {"7z", "x", "-o-out"}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.expected, c.made) << c.label;
    }
}

TEST(ShellCommandsTest, HostileFileNameReachesTheProgramAsOneArgument) {
    ZorvanTest::TempDir tmp;
    const std::string witness = tmp.file("ran");
    // If a shell read this name, its separators, substitutions, redirection or touch commands
    // could create the witness file. The quotes and the star would also change the text that is
    // printed.
    const std::string hostile = "x \"y\" ; touch " + witness + " $(touch " + witness + ") `touch " + witness +
                                "` 'z' && touch " + witness + " | cat > " + witness + " * ?.7z";
    // printf repeats its format for further arguments, so two values give two lines. The backslash
    // in the quoted format must reach printf unchanged, as it forms the line end there.
    const CommandArguments command =
        makeArchiveCompressCommand("printf", "\"<%s>\\n\" {archivename} {archivefiles}", hostile, tmp.path() + "*");
    ASSERT_EQ(4u, command.size());
    EXPECT_EQ((Texts{"<" + hostile + ">\n", "<" + tmp.path() + "*>\n"}), outputOf(command));
    EXPECT_FALSE(exists(witness));
}

TEST(ShellCommandsTest, ExitCodeIsComparedWithTheExpectedOne) {
    struct Case {
        CommandArguments command;
        int expected;
        bool result;
    };
    // A program killed by a signal counts as 128 plus the signal number, so signal 9 gives 137. A
    // program that cannot be started fails even when 127 is expected, the code with which shells
    // report a missing command.
    const Case cases[] = {
        {{"true"}, 0, true},
        {{"true"}, 1, false},
        {{"true"}, kAnyExitCode, true},
        {{"sh", "-c", "exit 3"}, 3, true},
        {{"sh", "-c", "exit 3"}, 0, false},
        {{"sh", "-c", "kill -9 $$"}, 137, true},
        // A program that cannot be started never counts as success.
        {{"zorvan-no-such-program"}, kAnyExitCode, false},
        {{"/nonexistent/tool"}, 127, false},
        {{}, kAnyExitCode, false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.result, runShellCommand(c.command, c.expected, nullptr))
            << commandArgumentsText(c.command) << " expecting " << c.expected;
    }
}

TEST(ShellCommandsTest, EveryOutputLineGivesOnePairOfCalls) {
    // With its newline this line has 5001 bytes, so it arrives as 4094 bytes and then 907. The
    // final "last" has no newline, and none may be added.
    const std::string longLine(5000, 'w');
    const CommandArguments command{"printf", "first\nsecond\n%s\nlast", longLine};
    RecordingCallback callback;
    ASSERT_TRUE(runShellCommand(command, 0, &callback));
    const std::string text = commandArgumentsText(command);
    // A line longer than one read arrives in pieces of 4094 bytes.
    EXPECT_EQ((Texts{"first\n", "second\n", longLine.substr(0, 4094), longLine.substr(4094) + "\n", "last"}),
              callback.lines);
    // Five pieces give ten calls, in which each request for user data comes directly before its
    // line.
    ASSERT_EQ(2 * callback.lines.size(), callback.calls.size());
    for (size_t i = 0; i < callback.calls.size(); i += 2) {
        EXPECT_EQ("data:" + text, callback.calls[i]);
        EXPECT_EQ("line:" + text, callback.calls[i + 1]);
    }
}

TEST(ShellCommandsTest, ProgramsReadNoInputAndSilentOnesGiveNoLines) {
    // cat would wait forever for input that is not /dev/null.
    EXPECT_TRUE(outputOf({"cat"}).empty());
    // Only standard output is delivered as lines; text on standard error gives no callback.
    EXPECT_TRUE(outputOf({"sh", "-c", "echo to-stderr >&2"}).empty());
}

TEST(ShellCommandsTest, VerboseModePrintsCommandOutputAndExitCode) {
    // A reference to the global switch. It is set back before the checks, so a failed check cannot
    // leave verbose mode on for later tests.
    bool &verbose = Shared::Util::SystemFlags::VERBOSE_MODE_ENABLED;
    const bool saved = verbose;
    verbose = true;
    testing::internal::CaptureStdout();
    const bool result = runShellCommand({"sh", "-c", "echo hi; exit 2"}, 2, nullptr);
    const std::string printed = testing::internal::GetCapturedStdout();
    verbose = saved;
    EXPECT_TRUE(result);
    // The parts are searched for one by one, so other verbose text may stand between them. The
    // newline before "hi" requires the output to start on a line of its own.
    for (const char *expected : {"About to run [sh -c \"echo hi; exit 2\"]\n", "\nhi\n", "Process returned 2\n"}) {
        EXPECT_NE(std::string::npos, printed.find(expected)) << expected << " in " << printed;
    }
}

TEST(ShellCommandsTest, CommandTextQuotesArgumentsWithSpaces) {
    // Only the argument with a space and the empty one get quotes; without them the empty one
    // would be invisible.
    EXPECT_EQ("7z a \"my file.7z\" \"\" plain", commandArgumentsText({"7z", "a", "my file.7z", "", "plain"}));
}

}  // namespace
