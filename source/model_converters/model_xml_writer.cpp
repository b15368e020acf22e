/*
 * Turns a binary model held in memory into indented XML text in one forward pass. modelXmlWriter
 * loads the whole input, checks the headers and calls putMesh once per mesh. One byte cursor is
 * handed down through these functions and moves on with each block taken, so blocks must be asked
 * for in file order. Text leaves through one TextSink, which remembers write errors until the end,
 * whereas a problem in the input prints its line and returns false up the call chain at once.
 */
#include "model_xml_writer.h"

#include <cstdarg>
#include <cstdint>
#include <new>
#include <string>
#include <vector>

#include "graphics/z3m_byte_cursor.h"
#include "graphics/z3m_format.h"
#include "xml_name_text.h"

namespace Shared { namespace Graphics {

namespace {

// Formatted output that remembers whether any write failed.
class TextSink {
public:
    // The sink borrows the stream; closing it stays with the caller of modelXmlWriter.
    explicit TextSink(FILE *file) : file(file) {}

    // The format attribute counts the implicit this as argument 1, hence 2 and 3. A failed write
    // is only remembered, so callers need no check after each line.
    void put(const char *format, ...) __attribute__((format(printf, 2, 3))) {
        va_list arguments;
        va_start(arguments, format);
        if (std::vfprintf(file, format, arguments) < 0) {
            failed = true;
        }
        va_end(arguments);
    }
    bool hasFailed() const { return failed || std::ferror(file) != 0; }

private:
    FILE *file;
    bool failed = false;
};

// Returns false so that a caller can tell the problem and give up in one statement; the message
// brings its own line feed.
bool fail(const char *message) {
    std::fputs(message, stdout);
    return false;
}

// fread returns 0 both at the end and on an error, so ferror decides the result. Growing bytes may
// throw std::bad_alloc, which modelXmlWriter catches. An empty input succeeds here and leaves
// bytes empty.
bool readAll(FILE *input, std::vector<uint8_t> &bytes) {
    uint8_t buffer[65536];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof(buffer), input)) > 0) {
        bytes.insert(bytes.end(), buffer, buffer + got);
    }
    return std::ferror(input) == 0;
}

void putColour(TextSink &out, const char *element, const float colour[3]) {
    out.put("\t\t<%s>\n", element);
    out.put("\t\t\t<Color r=\"%f\" g=\"%f\" b=\"%f\"/>\n", colour[0], colour[1], colour[2]);
    out.put("\t\t</%s>\n", element);
}

// The texture slots named in the file: one 64-byte name for each of bits 0 to 4.
uint32_t namedSlots(uint32_t textures) {
    uint32_t count = 0;
    // Bits above the last slot are not counted: 0x12 (bits 1 and 4) gives 2, while 0x20 gives 0
    // although it is not zero.
    for (uint32_t slot = 0; slot < z3mTextureSlotCount; ++slot) {
        count += (textures >> slot) & 1;
    }
    return count;
}

// One block of count records of size bytes, taken in one piece. An empty block
// counts as unreadable, so a mesh without vertices or indices is not converted.
const uint8_t *takeBlock(Z3mByteCursor &in, uint32_t count, uint64_t size) {
    if (count == 0 || !in.has(count, size)) {
        return nullptr;
    }
    // size is 64 bits wide, so the product with the 32-bit count is formed in 64 bits.
    return in.take(count * size);
}

// Reads one block per frame, each with vertexCount vectors, and writes one group element for it.
// With 2 frames and 3 vertices that is two groups, frame 0 and frame 1, of three elements each. A
// missing block fails before its group is opened.
bool putVectorFrames(Z3mByteCursor &in, TextSink &out, const Z3mMeshHeaderV4 &header, const char *group,
                     const char *element, const char *failure) {
    for (uint32_t frame = 0; frame < header.frameCount; ++frame) {
        const uint8_t *block = takeBlock(in, header.vertexCount, z3mVec3Size);
        if (block == nullptr) {
            return fail(failure);
        }
        out.put("\t\t<%s frame=\"%u\">\n", group, frame);
        for (uint32_t i = 0; i < header.vertexCount; ++i, block += z3mVec3Size) {
            out.put("\t\t\t<%s x=\"%f\" y=\"%f\" z=\"%f\"/>\n", element, decodeZ3mFloat(block),
                    decodeZ3mFloat(block + 4), decodeZ3mFloat(block + 8));
        }
        out.put("\t\t</%s>\n", group);
    }
    return true;
}

// Takes the parts in their file order: header, texture name if any, vertices of all frames,
// normals of all frames, texture coordinates if any, indices. Taking too much or too little would
// make the next mesh header start at the wrong byte.
bool putMesh(Z3mByteCursor &in, TextSink &out) {
    const uint8_t *headerBytes = in.take(z3mMeshHeaderV4Size);
    if (headerBytes == nullptr) {
        return fail("Could not read mesh header!\n");
    }
    const Z3mMeshHeaderV4 header = decodeZ3mMeshHeaderV4(headerBytes);
    const bool textured = header.textures != 0;
    const uint32_t names = namedSlots(header.textures);
    // The XML form holds one texture; dropping the others would lose them.
    if (names > 1) {
        std::printf("Mesh names %u textures, but only one can be converted!\n", names);
        return false;
    }
    out.put("\t<Mesh name=\"%s\" ", xmlAttributeText(z3mFieldText(header.name, z3mNameSize - 1)).c_str());
    out.put("frameCount=\"%u\" vertexCount=\"%u\" indexCount=\"%u\" ", header.frameCount, header.vertexCount,
            header.indexCount);
    out.put("specularPower=\"%f\" opacity=\"%f\" ", header.specularPower, header.opacity);
    // Only bits 0 and 1 of properties reach the XML: 3 writes "true" twice, 4 writes "false"
    // twice.
    out.put("twoSided=\"%s\" ", (header.properties & 1) != 0 ? "true" : "false");
    out.put("customColor=\"%s\" ", (header.properties & 2) != 0 ? "true" : "false");
    out.put("diffuseTexture=\"%s\">\n", textured ? "true" : "false");
    putColour(out, "Diffuse", header.diffuseColor);
    putColour(out, "Specular", header.specularColor);
    if (textured) {
        std::string textureName;
        // textures may be nonzero with no slot bit set, as 0x20 is. Then no name is taken from the
        // file and an empty one is written, but texture coordinates are still read below.
        if (names == 1) {
            const uint8_t *nameBytes = in.take(z3mNameSize);
            if (nameBytes == nullptr) {
                return fail("Could not read texture name!\n");
            }
            textureName = z3mFieldText(reinterpret_cast<const char *>(nameBytes), z3mNameSize - 1);
        }
        out.put("\t\t<Texture name=\"%s\"/>\n", xmlAttributeText(textureName).c_str());
    }
    if (!putVectorFrames(in, out, header, "Vertices", "Vertex", "Could not read vertex data!\n") ||
        !putVectorFrames(in, out, header, "Normals", "Normal", "Could not read normal data!\n")) {
        return false;
    }
    // There is one set of coordinates for the whole mesh, shared by its frames, so the count is
    // vertexCount alone.
    if (textured) {
        const uint8_t *block = takeBlock(in, header.vertexCount, z3mVec2Size);
        if (block == nullptr) {
            return fail("Could not read texture coords!\n");
        }
        out.put("\t\t<TexCoords>\n");
        for (uint32_t i = 0; i < header.vertexCount; ++i, block += z3mVec2Size) {
            out.put("\t\t\t<ST s=\"%f\" t=\"%f\"/>\n", decodeZ3mFloat(block), decodeZ3mFloat(block + 4));
        }
        out.put("\t\t</TexCoords>\n");
    }
    const uint8_t *block = takeBlock(in, header.indexCount, z3mIndexSize);
    if (block == nullptr) {
        return fail("Could not read indexes!\n");
    }
    out.put("\t\t<Indices>\n");
    for (uint32_t i = 0; i < header.indexCount; ++i, block += z3mIndexSize) {
        out.put("\t\t\t<Ix i=\"%u\"/>\n", decodeZ3mU32(block));
    }
    out.put("\t\t</Indices>\n");
    out.put("\t</Mesh>\n");
    return true;
}

void putPreamble(TextSink &out) {
    out.put("<?xml version=\"1.0\" encoding=\"ASCII\" ?>\n");
    out.put("<!DOCTYPE Z3M SYSTEM \"z3m.dtd\">\n");
    out.put("<!--\n");
    out.put("\tThis file is an XML encoding of a Z3M binary\n");
    out.put("\tmodel, written by z3m2xml; xml2z3m turns it back into one.\n");
    out.put("\tThe form follows z3m.dtd.\n");
    out.put("-->\n");
    // xml2z3m compares this attribute with the exact text "4", so both must change together.
    out.put("<Z3M version=\"%d\">\n", 4);
}

}  // namespace

bool modelXmlWriter(FILE *input, FILE *output) {
    std::vector<uint8_t> bytes;
    try {
        if (!readAll(input, bytes)) {
            return fail("Could not read file header!\n");
        }
    } catch (const std::bad_alloc &) {
        return fail("Could not allocate buffer!\n");
    }
    Z3mByteCursor in(bytes.data(), bytes.size());
    const uint8_t *headerBytes = in.take(z3mFileHeaderSize);
    if (headerBytes == nullptr) {
        return fail("Could not read file header!\n");
    }
    const Z3mFileHeader header = decodeZ3mFileHeader(headerBytes);
    if (!hasZ3mId(header)) {
        return fail("Expected \"Z3M\" id was not found!\n");
    }
    if (header.version != 4) {
        std::printf("Version 4 expected, but version %d found!\n", header.version);
        return false;
    }
    // Output starts only after the id and version are accepted; a file refused before this point
    // leaves the output without any text.
    TextSink out(output);
    putPreamble(out);
    const uint8_t *modelBytes = in.take(z3mModelHeaderV4Size);
    if (modelBytes == nullptr) {
        return fail("Could not read model header!\n");
    }
    const Z3mModelHeaderV4 model = decodeZ3mModelHeaderV4(modelBytes);
    if (model.type != 0) {
        return fail("Unrecognized mesh type!\n");
    }
    // A meshCount of 0 gives a document without <Mesh> elements and still succeeds.
    for (uint32_t mesh = 0; mesh < model.meshCount; ++mesh) {
        if (!putMesh(in, out)) {
            return false;
        }
    }
    out.put("</Z3M>\n");
    // One check covers all the writes above. Text may still sit in the stream's buffer, so the
    // caller must also check fclose.
    if (out.hasFailed()) {
        return fail("Could not write the XML file!\n");
    }
    return true;
}

}}  // namespace Shared::Graphics
