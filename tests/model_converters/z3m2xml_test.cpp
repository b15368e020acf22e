// The model-to-XML converter as a program, and round trips through both
// converters.
#include <gtest/gtest.h>

#include <vector>

#include "../shared_lib/graphics/model_test_tools.h"
#include "build_paths.h"
#include "../shared_lib/graphics/program_run.h"
#include "temp_dir.h"

using namespace ZorvanTest;

namespace {

const std::string xml2z3m = ZorvanTest::xml2z3mPath();
const std::string z3m2xml = ZorvanTest::z3m2xmlPath();
const char *const fixtureNames[] = {"triangle", "textured_quad", "animated_banner", "two_parts"};

// The binary models come from the directory named by the build paths, whereas the XML fixtures are
// read from the test source tree.
std::string fixtureModel(const std::string &name) {
    return readFileBytes(std::string(ZorvanTest::modelFixturesDir()) + "/" + name + ".z3m");
}

// Writes the value with its lowest byte first, so 5 becomes 05 00 00 00. The text is taken by
// value, which leaves the caller's fixture unchanged for the next case; offset + 4 must lie within
// it.
std::string withU32(std::string bytes, size_t offset, uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        bytes[offset + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    }
    return bytes;
}

// convert sets output, and lint and the tests' own reads of the XML refer to that file, so they
// have to come after convert or roundTrip.
class Z3m2xml : public ::testing::Test {
protected:
    ProgramResult convert(const std::string &bytes) {
        input = dir.write("model.z3m", bytes);
        output = dir.file("model.xml");
        return runProgram({z3m2xml, input, output});
    }

    // Binary → XML → binary; the test fails unless both steps succeed.
    std::string roundTrip(const std::string &bytes) {
        const ProgramResult toXml = convert(bytes);
        EXPECT_EQ(0, toXml.exitStatus) << toXml.output;
        // A name of its own keeps the result apart from model.z3m, the input of the first step.
        const std::string back = dir.file("back.z3m");
        const ProgramResult toBinary = runProgram({xml2z3m, output, back});
        EXPECT_EQ(0, toBinary.exitStatus) << toBinary.output;
        return readFileBytes(back);
    }

    // xmllint's verdict on the last XML written, against the shipped type.
    ProgramResult lint() { return runProgram({"xmllint", "--noout", "--nonet", "--dtdvalid", ZorvanTest::z3mDtdPath(), output}); }

    TempDir dir;
    std::string input;
    std::string output;
};

TEST_F(Z3m2xml, FixturesComeBackByteForByte) {
    for (const char *name : fixtureNames) {
        const std::string original = fixtureModel(name);
        // A fixture that could not be read must not pass as an empty model, so the test stops
        // here.
        ASSERT_FALSE(original.empty()) << name;
        EXPECT_EQ(original, roundTrip(original)) << name;
        // Checks the XML that roundTrip left in output. Byte equality alone would not show a
        // document that both converters accept but the type definition forbids.
        const ProgramResult verdict = lint();
        EXPECT_EQ(0, verdict.exitStatus) << name << ": " << verdict.output;
    }
}

TEST_F(Z3m2xml, WrittenFormMatchesTheFixtureText) {
    ASSERT_EQ(0, convert(fixtureModel("triangle")).exitStatus);
    const std::string written = readFileBytes(output);
    const std::string fixture = readFileBytes(testSourceDir() + "/fixtures/models/triangle.xml");
    // Everything after the comment is fixed by the form.
    EXPECT_EQ(fixture.substr(fixture.find("-->")), written.substr(written.find("-->")));
    // A position of 0 means that the file starts with this text, not merely that it contains it.
    EXPECT_EQ(0u, written.find("<?xml version=\"1.0\" encoding=\"ASCII\" ?>\n<!DOCTYPE Z3M SYSTEM \"z3m.dtd\">\n<!--\n"
                               "\tThis file is an XML encoding of a Z3M binary\n"));
}

TEST_F(Z3m2xml, AnyNameGivesWellFormedXmlAndComesBack) {
    MeshSpec mesh = makeMeshSpec(2, 3, 0.5f);
    // Markup characters, both quotes, a tab, a Latin-1 byte and a control byte. Counting from 0,
    // \x01 is byte 12 of the name, and the name starts right behind the 7-byte file header. The
    // "!" also ends the escape: a hexadecimal digit there would be taken as part of it.
    mesh.name = "a&b<c>\"d' \t\xE9\x01!";
    addTexCoords(mesh);
    mesh.textures = 1;
    mesh.textureNames = {"skins & <paint>.tga"};
    const std::string path = dir.file("names.z3m");
    writeReferenceModel(dir, modelJson(4, {mesh}), path);
    std::string original = readFileBytes(path);
    const std::string back = roundTrip(original);
    const ProgramResult verdict = lint();
    EXPECT_EQ(0, verdict.exitStatus) << verdict.output;
    // A control byte cannot be carried by XML and comes back as '?'.
    original[7 + 12] = '?';
    EXPECT_EQ(original, back);
}

TEST_F(Z3m2xml, RefusedModelsEndWithTheirMessage) {
    const std::string triangle = fixtureModel("triangle");
    const std::string quad = fixtureModel("textured_quad");
    // Textured quad: name at 123, vertices at 187, normals at 235, texture
    // coordinates at 283, indices at 315 to 339.
    struct Case {
        const char *what;
        std::string bytes;
        std::string message;
        // Whether anything was written before the failure.
        bool xmlBegun;
    };
    // Byte 3 holds the version, bytes 4 and 5 the mesh count and byte 6 the model type. The cuts
    // fall inside the block they name: 200 lies between 187 and 235, in the vertices. The texture
    // word 5 has two bits set and so counts as two names. All cases share model.xml, so those
    // expecting no output stand first, where no earlier case can have left XML behind.
    const Case cases[] = {
        {"version 3", std::string(triangle).replace(3, 1, "\x03"), "Version 4 expected, but version 3 found!\n", false},
        {"another id", std::string(triangle).replace(0, 3, "QQQ"), "Expected \"Z3M\" id was not found!\n", false},
        {"short header", triangle.substr(0, 2), "Could not read file header!\n", false},
        {"no model header", triangle.substr(0, 5), "Could not read model header!\n", true},
        {"model type 1", std::string(triangle).replace(6, 1, "\x01"), "Unrecognized mesh type!\n", true},
        {"a mesh too many", std::string(triangle).replace(4, 1, "\x02"), "Could not read mesh header!\n", true},
        {"cut in the texture name", quad.substr(0, 130), "Could not read texture name!\n", true},
        {"cut in the vertices", quad.substr(0, 200), "Could not read vertex data!\n", true},
        {"cut in the normals", quad.substr(0, 250), "Could not read normal data!\n", true},
        {"cut in the texture coordinates", quad.substr(0, 300), "Could not read texture coords!\n", true},
        {"cut in the indices", quad.substr(0, 330), "Could not read indexes!\n", true},
        {"huge vertex count", withU32(triangle, 7 + 68, 0xFFFFFFFFu), "Could not read vertex data!\n", true},
        {"two texture names", withU32(quad, 7 + 112, 5), "Mesh names 2 textures, but only one can be converted!\n",
         true},
    };
    for (const Case &c : cases) {
        // The huge vertex count asks for 4294967295 times 12 bytes where 84 follow the mesh
        // header. It has to end in the ordinary message and status 1, not in a crash or a size
        // wrapped to 32 bits.
        const ProgramResult result = convert(c.bytes);
        EXPECT_EQ(1, result.exitStatus) << c.what;
        EXPECT_EQ(c.message, result.output) << c.what;
        EXPECT_EQ(c.xmlBegun, !readFileBytes(output).empty()) << c.what;
    }
}

TEST_F(Z3m2xml, PropertyBitsKeepTheirPlaces) {
    // Bit 0 (team colour in the game) is written as twoSided="true" and read
    // back into bit 0.
    const std::string teamColour = withU32(fixtureModel("triangle"), 7 + 108, 1);
    EXPECT_EQ(teamColour, roundTrip(teamColour));
    // Looks at the XML step of the round trip above; equal bytes alone would also result if both
    // converters swapped the two names.
    EXPECT_NE(std::string::npos, readFileBytes(output).find("twoSided=\"true\" customColor=\"false\""));
}

TEST_F(Z3m2xml, AnotherTextureKindCountsAsTextured) {
    // The value 2 has a single bit set, so it still means one texture. The XML only says whether
    // the mesh is textured, not which kind it has, so no round trip is asked for here.
    const std::string otherKind = withU32(fixtureModel("textured_quad"), 7 + 112, 2);
    ASSERT_EQ(0, convert(otherKind).exitStatus);
    EXPECT_NE(std::string::npos, readFileBytes(output).find("diffuseTexture=\"true\">"));
    EXPECT_NE(std::string::npos, readFileBytes(output).find("<Texture name=\"quad.tga\"/>"));
}

TEST_F(Z3m2xml, FilesItCannotUseAreTold) {
    const std::string missing = dir.file("missing.z3m");
    ProgramResult result = runProgram({z3m2xml, missing, dir.file("out.xml")});
    EXPECT_EQ(1, result.exitStatus);
    EXPECT_EQ("Could not open file \"" + missing + "\" for binary reading.\n", result.output);

    // A sound model, used for both output failures below, so that neither can be blamed on the
    // input.
    const std::string model = dir.write("triangle.z3m", fixtureModel("triangle"));
    const std::string unwritable = dir.file("no/such/folder.xml");
    result = runProgram({z3m2xml, model, unwritable});
    EXPECT_EQ(1, result.exitStatus);
    EXPECT_EQ("Could not open file \"" + unwritable + "\" for writing.\n", result.output);

    result = runProgram({z3m2xml, model, "/dev/full"});
    // The device opens normally and refuses the data, so this covers the check of the writing
    // itself, apart from that of opening.
    EXPECT_EQ(1, result.exitStatus);
    EXPECT_EQ("Could not write the XML file!\n", result.output);
}

}  // namespace
