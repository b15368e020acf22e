/*
 * Checks zlib compression in memory, between files and through the command-line style
 * zlibStreamTool. Python's zlib reads what this code writes and writes what it reads, so a mistake
 * shared by both directions cannot hide. The failure tests pin down the error text, the size
 * limits and the rule that a failed run leaves existing output untouched. Blocks from the memory
 * functions go straight into Block, which frees them, and files are kept in a temporary folder.
 */
#include "util/compression_utils.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "temp_dir.h"
#include "util/system_flags.h"
#include "util/talvor_runtime_error.h"

using namespace Shared::Util;
using Shared::Platform::talvor_runtime_error;
using ZorvanTest::readFileBytes;

namespace {

// Takes ownership of a block from the memory functions.
struct Block {
    // The pointer is released with delete[], so the block must come from new[] and must not be
    // freed elsewhere.
    explicit Block(CompressedBlock block) : data(block.first), size(block.second) {}
    std::string bytes() const { return std::string(reinterpret_cast<const char *>(data.get()), size); }
    std::unique_ptr<unsigned char[]> data;
    uint32_t size;
};

const unsigned char *bytesOf(const std::string &text) { return reinterpret_cast<const unsigned char *>(text.data()); }

// The standard fixes the output of mt19937 for a given seed, so the samples are the same on every
// run and platform.
std::string randomBytes(size_t count, unsigned seed) {
    std::mt19937 generator(seed);
    std::string bytes(count, '\0');
    for (char &byte : bytes) {
        byte = static_cast<char>(generator() & 0xFF);
    }
    return bytes;
}

std::string textBytes(size_t count) {
    std::string text;
    while (text.size() < count) {
        // The number comes from the length so far, so the lines vary a little yet still compress
        // well. The last line is cut to reach the exact count.
        text += "<unit name=\"worker\" hp=\"" + std::to_string(text.size() % 977) + "\"/>\n";
    }
    text.resize(count);
    return text;
}

// Any failure of stat counts as absent, not just a missing file.
bool fileExists(const std::string &path) {
    struct stat status;
    return stat(path.c_str(), &status) == 0;
}

// python3's zlib module is the independent encoder and decoder here.
void pythonZlib(const std::string &statement, const std::string &in, const std::string &out) {
    // The script stands in single quotes for the shell, so the statement must use double quotes,
    // and neither it nor the paths may contain a single quote.
    const std::string command = "python3 -c 'import sys, zlib; data = open(sys.argv[1], \"rb\").read(); " + statement +
                                "' '" + in + "' '" + out + "'";
    // ASSERT_EQ needs a function that returns void, and it leaves only this helper. The caller
    // carries on, and its own comparison then works on whatever file is there.
    ASSERT_EQ(0, std::system(command.c_str())) << command;
}

void pythonDecompress(const std::string &in, const std::string &out) {
    pythonZlib("open(sys.argv[2], \"wb\").write(zlib.decompress(data))", in, out);
}

void pythonCompress(const std::string &in, const std::string &out) {
    pythonZlib("open(sys.argv[2], \"wb\").write(zlib.compress(data, 9))", in, out);
}

// Switches verbose output on for a scope and puts the former value back in the destructor, so
// leaving a test early cannot change the flag for later tests.
class VerboseMode {
public:
    VerboseMode() : saved(SystemFlags::VERBOSE_MODE_ENABLED) { SystemFlags::VERBOSE_MODE_ENABLED = true; }
    ~VerboseMode() { SystemFlags::VERBOSE_MODE_ENABLED = saved; }

private:
    bool saved;
};

struct Sample {
    const char *label;
    std::string bytes;
};

// Covers no data, less than 1 MiB, exactly 1 MiB, and 2109497 bytes, which ends in a partial
// piece.
std::vector<Sample> samples() {
    return {
        {"empty", ""},
        {"text", textBytes(70000)},
        // Incompressible data grows; 1 MiB of it needs more than 100 extra bytes.
        {"random", randomBytes(1024 * 1024, 7)},
        {"exactly one piece", textBytes(1024 * 1024)},
        {"several pieces", randomBytes(2 * 1024 * 1024 + 12345, 9)},
    };
}

TEST(CompressionMemoryTest, PythonDecodesWhatWeEncodeAndWeDecodeBack) {
    ZorvanTest::TempDir tmp;
    for (const Sample &sample : samples()) {
        Block compressed(compressMemoryToMemory(bytesOf(sample.bytes), sample.bytes.size(), 5));
        // Reads one byte past the reported size. The functions must allocate that extra byte and
        // set it to zero, without counting it in the size.
        EXPECT_EQ(0, compressed.data[compressed.size]) << sample.label;
        const std::string stream = tmp.write("stream", compressed.bytes());
        pythonDecompress(stream, tmp.file("plain"));
        EXPECT_EQ(sample.bytes, readFileBytes(tmp.file("plain"))) << sample.label;

        // The capacity is exactly the original size, so a full buffer must count as success.
        Block restored(uncompressMemoryToMemory(compressed.data.get(), compressed.size, sample.bytes.size()));
        EXPECT_EQ(sample.bytes, restored.bytes()) << sample.label;
        EXPECT_EQ(0, restored.data[restored.size]) << sample.label;
    }
}

TEST(CompressionMemoryTest, DecodesStreamsMadeByPython) {
    ZorvanTest::TempDir tmp;
    const std::string original = textBytes(50000) + randomBytes(3000, 3);
    pythonCompress(tmp.write("plain", original), tmp.file("stream"));
    const std::string stream = readFileBytes(tmp.file("stream"));
    // The capacity is 73000 for 53000 bytes of data. The block must report the bytes really
    // decoded, not the room it was given.
    Block restored(uncompressMemoryToMemory(bytesOf(stream), stream.size(), 20000 + original.size()));
    EXPECT_EQ(original, restored.bytes());
}

TEST(CompressionMemoryTest, FailuresCarryTheLibraryStatus) {
    const std::string original = textBytes(5000);
    // Level 10 must be accepted; the last check of this test shows that 11 is refused.
    Block compressed(compressMemoryToMemory(bytesOf(original), original.size(), 10));
    std::string damaged = compressed.bytes();
    // XOR with a value other than zero always changes the byte, so the damage cannot turn out to
    // be no change.
    damaged[damaged.size() / 2] ^= 0x55;
    damaged[damaged.size() / 2 + 1] ^= 0x55;
    struct Case {
        const char *label;
        std::string stream;
        uint32_t capacity;
        const char *message;
    };
    // In zlib -5 is the buffer error and -3 the data error. A capacity of 4999 is one byte short
    // of the 5000 needed, which sets the first case apart from broken input.
    const Case cases[] = {
        {"capacity too small", compressed.bytes(), 4999, "Invalid uncompress return value: -5"},
        {"cut short", compressed.bytes().substr(0, compressed.size - 10), 5000, "Invalid uncompress return value: -3"},
        {"damaged", damaged, 5000, "Invalid uncompress return value: -3"},
        {"not zlib", "plain text", 5000, "Invalid uncompress return value: -3"},
    };
    for (const Case &c : cases) {
        try {
            Block unexpected(uncompressMemoryToMemory(bytesOf(c.stream), c.stream.size(), c.capacity));
            ADD_FAILURE() << c.label << " did not fail";
        } catch (const talvor_runtime_error &error) {
            // rfind with position 0 tests for a prefix, so more text may follow the status in the
            // message.
            EXPECT_EQ(0, std::string(error.what()).rfind(c.message, 0)) << c.label << ": " << error.what();
        }
    }
    EXPECT_THROW(compressMemoryToMemory(bytesOf(original), original.size(), 11), talvor_runtime_error);
}

class CompressionFileTest : public ::testing::Test {
protected:
    ZorvanTest::TempDir tmp;
};

TEST_F(CompressionFileTest, PythonDecodesOurFilesAndWeDecodeTheirs) {
    for (const Sample &sample : samples()) {
        const std::string plain = tmp.write("plain", sample.bytes);
        // The same sample is written with this code and read by Python, then read back here, and
        // finally the other way round. Output files are reused between samples, so each run must
        // replace the old content completely.
        ASSERT_TRUE(compressFileToZlibFile(plain, tmp.file("ours.z"), 5)) << sample.label;
        pythonDecompress(tmp.file("ours.z"), tmp.file("by_python"));
        EXPECT_EQ(sample.bytes, readFileBytes(tmp.file("by_python"))) << sample.label;

        ASSERT_TRUE(runCompressionTool(tmp.file("ours.z"), tmp.file("back"))) << sample.label;
        EXPECT_EQ(sample.bytes, readFileBytes(tmp.file("back"))) << sample.label;

        pythonCompress(plain, tmp.file("theirs.z"));
        ASSERT_TRUE(runCompressionTool(tmp.file("theirs.z"), tmp.file("from_python"))) << sample.label;
        EXPECT_EQ(sample.bytes, readFileBytes(tmp.file("from_python"))) << sample.label;
    }
}

TEST_F(CompressionFileTest, FailedDecompressionLeavesNoOutput) {
    const std::string original = randomBytes(3 * 1024 * 1024, 5);
    ASSERT_TRUE(compressFileToZlibFile(tmp.write("plain", original), tmp.file("good.z"), 5));
    const std::string stream = readFileBytes(tmp.file("good.z"));
    std::string damaged = stream;
    // The damage sits 1000 bytes before the end of a stream of about 3 MiB, so most of the output
    // is decoded before the error can show.
    damaged[damaged.size() - 1000] ^= 0x20;
    struct Case {
        const char *label;
        std::string stream;
        uint64_t limit;
    };
    // The limit of the first case is one byte below the real size. The successful call further
    // down passes exactly the real size, so the limit itself is still allowed.
    const Case cases[] = {
        {"over the limit", stream, original.size() - 1},
        {"cut short", stream.substr(0, stream.size() / 2), kDefaultMaxDecompressedFileBytes},
        {"damaged", damaged, kDefaultMaxDecompressedFileBytes},
        {"empty file", "", kDefaultMaxDecompressedFileBytes},
    };
    for (const Case &c : cases) {
        const std::string input = tmp.write("input.z", c.stream);
        EXPECT_FALSE(runCompressionTool(input, tmp.file("out"), c.limit)) << c.label;
        EXPECT_FALSE(fileExists(tmp.file("out"))) << c.label;
    }
    // This success also leaves the file that the second loop needs at the output path.
    EXPECT_TRUE(runCompressionTool(tmp.file("good.z"), tmp.file("out"), original.size()));
    // A failure leaves a file that was already at the output path untouched,
    // and no partial file beside it.
    for (const Case &c : cases) {
        const std::string input = tmp.write("input.z", c.stream);
        EXPECT_FALSE(runCompressionTool(input, tmp.file("out"), c.limit)) << c.label;
        EXPECT_EQ(original, readFileBytes(tmp.file("out"))) << c.label;
    }
    size_t entries = 0;
    for (const auto &entry : std::filesystem::directory_iterator(tmp.path())) {
        // Counts the names that start with "out". A partial file named after the output would
        // raise the count above the one finished file.
        entries += entry.path().filename().string().find("out") == 0 ? 1 : 0;
    }
    EXPECT_EQ(1u, entries);
}

// With one path for both sides, opening the output could destroy the input before it is read. The
// call must return false and keep the content.
TEST_F(CompressionFileTest, WritingOverTheInputIsRefused) {
    const std::string original = textBytes(10000);
    const std::string plain = tmp.write("plain", original);
    EXPECT_FALSE(compressFileToZlibFile(plain, plain, 5));
    EXPECT_EQ(original, readFileBytes(plain));
}

struct ToolCase {
    const char *label;
    std::vector<std::string> arguments;  // after the program name; "IN" and "OUT" stand for the files
    // Searched for anywhere in the printed text, so it may be just a part of the full message.
    const char *message;
};

TEST_F(CompressionFileTest, ToolRejectsBadArgumentsBeforeWritingAnything) {
    const std::string input = tmp.write("in.txt", textBytes(1000));
    // The case without file names has as many arguments as a valid call with one option, so it
    // passes the count check. Only after both options are taken does it show that the output name
    // is lacking.
    const ToolCase cases[] = {
        {"too few", {"c", "IN"}, "Usage: example3 [options] [mode:c or d] infile outfile\n"},
        {"level 11", {"-l11", "c", "IN", "OUT"}, "Invalid level!\n"},
        {"negative level", {"-l-1", "c", "IN", "OUT"}, "Invalid level!\n"},
        {"other option", {"-x", "c", "IN", "OUT"}, "Invalid option: -x\n"},
        {"no file names", {"-l5", "-l6", "c", "IN"}, "Must specify mode, input filename, and output filename"},
        {"too many names", {"c", "IN", "OUT", "more"}, "Too many filenames!\n"},
        {"bad mode", {"x", "IN", "OUT"}, "Invalid mode!\n"},
        {"missing input", {"c", "MISSING", "OUT"}, "Failed opening input file!\n"},
    };
    // The tool prints its messages only in verbose mode, so this object has to live through the
    // whole loop.
    VerboseMode verbose;
    for (const ToolCase &c : cases) {
        std::vector<std::string> texts{"tool"};
        for (const std::string &argument : c.arguments) {
            texts.push_back(argument == "IN"        ? input
                            : argument == "OUT"     ? tmp.file("out.z")
                            : argument == "MISSING" ? tmp.file("missing")
                                                    : argument);
        }
        // The pointers are collected in a second loop, once texts has stopped growing. A push_back
        // could move the strings and leave earlier pointers dangling.
        std::vector<const char *> argv;
        for (const std::string &text : texts) {
            argv.push_back(text.c_str());
        }
        // Capturing separately for each case makes sure a message comes from its own call and not
        // from an earlier one.
        testing::internal::CaptureStdout();
        const int result = zlibStreamTool(static_cast<int>(argv.size()), argv.data());
        const std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_EQ(1, result) << c.label;
        EXPECT_NE(std::string::npos, printed.find(c.message)) << c.label << ": " << printed;
        // Checked after each case, since the output path is the same for all: arguments must be
        // rejected before the output file is created.
        EXPECT_FALSE(fileExists(tmp.file("out.z"))) << c.label;
    }
}

TEST_F(CompressionFileTest, ToolRoundTripsInBothModes) {
    const std::string original = textBytes(300000);
    const std::string input = tmp.write("in.txt", original);
    const std::string packed = tmp.file("in.z");
    const std::string unpacked = tmp.file("back.txt");
    // The mode letter is given in upper case here and in lower case below, and both must work. The
    // counts passed to the tool, 5 and 4, must match the lengths of these arrays.
    const char *compress[] = {"tool", "-l1", "C", input.c_str(), packed.c_str()};
    const char *decompress[] = {"tool", "d", packed.c_str(), unpacked.c_str()};
    testing::internal::CaptureStdout();
    EXPECT_EQ(0, zlibStreamTool(5, compress));
    EXPECT_EQ(0, zlibStreamTool(4, decompress));
    EXPECT_EQ("", testing::internal::GetCapturedStdout());  // quiet unless verbose
    EXPECT_EQ(original, readFileBytes(unpacked));
}

}  // namespace
