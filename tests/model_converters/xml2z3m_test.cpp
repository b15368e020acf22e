// The converters' usage, and the XML-to-model converter as a program: its
// messages, exit statuses and what it leaves in the output file.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "../shared_lib/graphics/program_run.h"
#include "build_paths.h"
#include "temp_dir.h"

using namespace ZorvanTest;

namespace {

const std::string xml2z3m = ZorvanTest::xml2z3mPath();

std::string fixtureXml(const std::string &name) {
    return readFileBytes(testSourceDir() + "/fixtures/models/" + name + ".xml");
}

// The text with each (from, to) pair replaced once; the test fails when a
// piece to replace is missing.
std::string edited(std::string text, const std::vector<std::pair<std::string, std::string>> &edits) {
    // The edits run in order and each searches from the start of the text the earlier ones left,
    // so only the first occurrence changes and a later edit can match text an earlier one put in.
    for (const auto &edit : edits) {
        const size_t at = text.find(edit.first);
        // EXPECT rather than ASSERT, because a fatal assertion needs a function that returns void.
        // The loop goes on after a miss, so the check below keeps npos away from replace, which
        // would throw std::out_of_range.
        EXPECT_NE(std::string::npos, at) << "not in the document: " << edit.first;
        if (at != std::string::npos) {
            text.replace(at, edit.first.size(), edit.second);
        }
    }
    return text;
}

// An edit that removes the text from the first from to the first to behind
// it, both included.
std::pair<std::string, std::string> cut(const std::string &text, const std::string &from, const std::string &to) {
    const size_t start = text.find(from);
    // Searching from start passes over an earlier occurrence of a common ending such as "/>". Both
    // pieces have to occur in the text: when from is missing, substr below throws before edited
    // can report it.
    const size_t end = text.find(to, start);
    return {text.substr(start, end + to.size() - start), ""};
}

// Reads four bytes with the lowest first: 02 01 00 00 gives 0x0102 = 258. The cast to uint8_t
// matters where char is signed, since a byte such as 0xE9 would otherwise be widened with ones and
// overwrite the higher bytes. The caller makes sure that offset + 4 lies within the text.
uint32_t u32At(const std::string &bytes, size_t offset) {
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i) {
        value = (value << 8) | static_cast<uint8_t>(bytes[offset + i]);
    }
    return value;
}

// GoogleTest builds a new fixture object for each test, so each has its own directory. The two
// paths stay empty until convert sets them.
class Xml2z3m : public ::testing::Test {
protected:
    // Each call uses the same two file names, so a test that converts several documents has to
    // look at output before the next call.
    ProgramResult convert(const std::string &document) {
        input = dir.write("model.xml", document);
        output = dir.file("model.z3m");
        return runProgram({xml2z3m, input, output});
    }

    TempDir dir;
    std::string input;
    std::string output;
};

TEST(Converters, ShowTheirUsageForAnyOtherArgumentCount) {
    const std::pair<std::string, const char *> programs[] = {{xml2z3m, " infile.xml outfile.z3m\n"},
                                                             {ZorvanTest::z3m2xmlPath(), " infile.z3m outfile.xml\n"}};
    for (const auto &program : programs) {
        const std::string usage = "Usage:\n\t" + program.first + program.second;
        for (size_t count : {0, 1, 3}) {
            std::vector<std::string> arguments = {program.first};
            // Fills up with a dummy argument behind the program's own path: count 0 leaves the
            // path alone, 3 gives one argument too many. Two is left out of the loop because it is
            // the accepted number.
            arguments.resize(count + 1, "file");
            const ProgramResult result = runProgram(arguments);
            EXPECT_EQ(1, result.exitStatus) << program.first << " with " << count;
            EXPECT_EQ(usage, result.output) << program.first << " with " << count;
        }
    }
}

TEST_F(Xml2z3m, RefusedDocumentsEndWithTheirMessage) {
    const std::string triangle = fixtureXml("triangle");
    const std::string quad = fixtureXml("textured_quad");
    const std::string banner = fixtureXml("animated_banner");
    struct Case {
        const char *what;
        std::string document;
        std::string message;
        // Bytes left in the output: what was written before the failure.
        size_t outputSize;
    };
    // The sizes add up the blocks in file order: 7 bytes of file header, 116 of mesh header, 64
    // for a texture name, then 12 per vertex or normal, 8 per texture coordinate pair and 4 per
    // index. The banner lacking a vertex ends at 7 + 116 + 64 + 48 + 36 = 271: one whole frame of
    // four vertices and the three found in the next, because the count is compared after they are
    // written.
    const Case cases[] = {
        {"version 4.0", edited(triangle, {{"version=\"4\"", "version=\"4.0\""}}),
         "Only version 4 Z3M documents can be handled!\n", 0},
        {"no version", edited(triangle, {{" version=\"4\"", ""}}), "Only version 4 Z3M documents can be handled!\n", 0},
        {"another root", edited(triangle, {{"<Z3M version", "<Model version"}, {"</Z3M>", "</Model>"}}),
         "Z3M document not found!\n", 0},
        {"a frame short of vertices", edited(banner, {{"<Vertex x=\"1.000000\" y=\"-1.000000\" z=\"0.500000\"/>", ""}}),
         "Found 3 vertices, expected 4!\n", 7 + 116 + 64 + 48 + 36},
        {"no indices", edited(triangle, {cut(triangle, "<Indices>", "</Indices>")}), "No <Indices> found!\n",
         7 + 116 + 36 + 36},
        {"diffuse without colour", edited(triangle, {cut(triangle, "<Color r=\"1.000000\"", "/>")}),
         "Could not find <Color> child of \"Diffuse\"!\n", 7},
        {"no specular", edited(triangle, {cut(triangle, "<Specular>", "</Specular>")}),
         "Could not find child node \"Specular\"!\n", 7},
        {"textured without texture", edited(quad, {cut(quad, "<Texture ", "/>")}),
         "Could not find <Texture> element!\n", 7 + 116},
        {"no normals", edited(triangle, {cut(triangle, "<Normals frame=\"0\">", "</Normals>")}),
         "No <Normals> found!\n", 7 + 116 + 36},
        {"no texture coordinates", edited(quad, {cut(quad, "<TexCoords>", "</TexCoords>")}),
         "No <TexCoords> found!\n", 7 + 116 + 64 + 48 + 48},
        {"texture coordinates short", edited(quad, {cut(quad, "<ST s=\"1.000000\" t=\"1.000000\"", "/>")}),
         "Found 3 texture coordinates, expected 4!\n", 7 + 116 + 64 + 48 + 48 + 24},
        {"a vertex without y", edited(triangle, {{"<Vertex x=\"1.000000\" y=\"0.000000\"", "<Vertex x=\"1.000000\""}}),
         "The <Vertex> element has no \"y\" attribute!\n", 7 + 116 + 12},
        {"a mesh without opacity", edited(triangle, {{" opacity=\"1.000000\"", ""}}),
         "The <Mesh> element has no \"opacity\" attribute!\n", 7},
        {"an index without its value", edited(triangle, {{"<Ix i=\"1\"/>", "<Ix/>"}}),
         "The <Ix> element has no \"i\" attribute!\n", 7 + 116 + 72 + 4},
        {"fewer vertex frames than frames", edited(banner, {cut(banner, "<Vertices frame=\"2\">", "</Vertices>")}),
         "Found 2 <Vertices> elements, expected 3!\n", 7 + 116 + 64 + 96},
        {"an index beyond the vertices", edited(triangle, {{"<Ix i=\"2\"/>", "<Ix i=\"7\"/>"}}),
         "Index 7 is not below the vertex count 3!\n", 7 + 116 + 72 + 8},
        {"a part triangle", edited(triangle, {{"indexCount=\"3\"", "indexCount=\"2\""}}),
         "An index count of 2 is not a whole number of triangles!\n", 7 + 116 + 72},
        {"a negative count", edited(triangle, {{"frameCount=\"1\"", "frameCount=\"-1\""}}),
         "The \"frameCount\" attribute of <Mesh> is not a number from 0 to 4294967295!\n", 7},
        {"a count beyond 32 bits", edited(triangle, {{"indexCount=\"3\"", "indexCount=\"4294967296\""}}),
         "The \"indexCount\" attribute of <Mesh> is not a number from 0 to 4294967295!\n", 7},
    };
    for (const Case &c : cases) {
        const ProgramResult result = convert(c.document);
        EXPECT_EQ(1, result.exitStatus) << c.what;
        EXPECT_EQ(c.message, result.output) << c.what;
        // The size pins the moment of refusal as well as the message. Index 7 is refused before it
        // is written, so the two indices ahead of it leave 8 bytes, while an index count of 2 is
        // refused after the normals and before the first index.
        EXPECT_EQ(c.outputSize, readFileBytes(output).size()) << c.what;
    }
}

TEST_F(Xml2z3m, FlagsCountOnlyWhenWrittenExactly) {
    // "TRUE" is not "true": the mesh is untextured, so neither a texture name
    // nor texture coordinates are written.
    const std::string quad = fixtureXml("textured_quad");
    const ProgramResult result = convert(edited(quad, {{"diffuseTexture=\"true\"", "diffuseTexture=\"TRUE\""}}));
    EXPECT_EQ(0, result.exitStatus) << result.output;
    const std::string bytes = readFileBytes(output);
    // The full textured quad takes 339 bytes; without the 64-byte name and the four coordinate
    // pairs (32 bytes) 243 remain. The assertion is fatal so that u32At below cannot read past a
    // shorter file.
    ASSERT_EQ(7u + 116 + 48 + 48 + 24, bytes.size());
    EXPECT_EQ(0u, u32At(bytes, 7 + 112)) << "textures";
}

// The property word stands 108 bytes into the mesh header, at offset 115 of the file. twoSided is
// bit 0 (value 1) and customColor bit 1 (value 2); swapping them would change what existing models
// mean.
TEST_F(Xml2z3m, TheAttributeNamesKeepTheirBits) {
    const std::string triangle = fixtureXml("triangle");
    const std::pair<const char *, uint32_t> cases[] = {
        {"twoSided=\"true\" customColor=\"false\"", 1}, {"twoSided=\"false\" customColor=\"true\"", 2}};
    for (const auto &c : cases) {
        ASSERT_EQ(0, convert(edited(triangle, {{"twoSided=\"false\" customColor=\"false\"", c.first}})).exitStatus);
        EXPECT_EQ(c.second, u32At(readFileBytes(output), 7 + 108)) << c.first;
    }
}

TEST_F(Xml2z3m, FilesItCannotUseAreTold) {
    const std::string missing = dir.file("missing.xml");
    ProgramResult result = runProgram({xml2z3m, missing, dir.file("out.z3m")});
    EXPECT_EQ(1, result.exitStatus);
    EXPECT_EQ("Could not parse XML file \"" + missing + "\"!\n", result.output);

    // The first 300 characters end before the root element is closed, so the file exists but is
    // not well-formed. It gets the same message as a missing one.
    result = convert(fixtureXml("triangle").substr(0, 300));
    EXPECT_EQ(1, result.exitStatus);
    EXPECT_EQ("Could not parse XML file \"" + input + "\"!\n", result.output);

    // The parent folders do not exist, so opening the output fails. The input is a good document,
    // which leaves the output as the only cause.
    const std::string unwritable = dir.file("no/such/folder.z3m");
    result = runProgram({xml2z3m, dir.write("triangle.xml", fixtureXml("triangle")), unwritable});
    EXPECT_EQ(1, result.exitStatus);
    EXPECT_EQ("Could not open file \"" + unwritable + "\" for writing!\n", result.output);

    // Every write to /dev/full fails, as on a full disk.
    result = runProgram({xml2z3m, dir.file("triangle.xml"), "/dev/full"});
    // Opening /dev/full succeeds and only the writing fails, hence a message different from the
    // one for a file that cannot be opened. Without a check of the writes the converter would
    // report success for a lost model.
    EXPECT_EQ(1, result.exitStatus);
    EXPECT_EQ("Could not write file \"/dev/full\"!\n", result.output);
}

TEST_F(Xml2z3m, TheDocumentCannotMakeItReadOtherFiles) {
    // secret.dtd beside the document declares the entity the name uses; neither
    // the document type nor an external parameter entity may load it.
    dir.write("secret.dtd", "<!ENTITY meshname \"leaked\">\n<!ATTLIST Mesh opacity CDATA \"0.5\">\n");
    const std::string triangle = fixtureXml("triangle");
    // Three ways in: an external type definition that declares the entity, a parameter entity in
    // the internal subset that pulls the same file in, and an external definition that would
    // supply a default for the removed opacity.
    const std::string documents[] = {
        edited(triangle,
               {{"SYSTEM \"z3m.dtd\"", "SYSTEM \"secret.dtd\""}, {"name=\"triangle\"", "name=\"&meshname;\""}}),
        edited(triangle, {{"<!DOCTYPE Z3M SYSTEM \"z3m.dtd\">",
                           "<!DOCTYPE Z3M [ <!ENTITY % ext SYSTEM \"secret.dtd\"> %ext; ]>"},
                          {"name=\"triangle\"", "name=\"&meshname;\""}}),
        edited(triangle, {{"SYSTEM \"z3m.dtd\"", "SYSTEM \"secret.dtd\""}, {" opacity=\"1.000000\"", ""}}),
    };
    for (const std::string &document : documents) {
        const ProgramResult result = convert(document);
        // The exit status is left open here: refusing the document and converting it without the
        // entity's text both pass, as long as "leaked" does not reach the model.
        EXPECT_EQ(std::string::npos, readFileBytes(output).find("leaked")) << result.output;
    }
    // Had secret.dtd been loaded, opacity would have defaulted to 0.5 and the mesh would have been
    // accepted. The complaint about the missing attribute therefore shows that it was not read.
    // The document is converted again because the loop keeps no results.
    EXPECT_EQ("The <Mesh> element has no \"opacity\" attribute!\n", convert(documents[2]).output)
        << "no default from the document's own type definition";
}

}  // namespace
