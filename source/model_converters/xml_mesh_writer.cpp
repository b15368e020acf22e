/*
 * Turns one <Mesh> element into the bytes of a binary mesh, checking the element's contents
 * against its own count attributes on the way. xmlMeshWriter first gathers attributes and colours,
 * writes the header from them, then sends each kind of data through writeGroups, which finds the
 * elements by name, has a callback write each item and compares the counts. The order of these
 * calls fixes the order of the bytes, so the order in which different kinds of child elements
 * stand in the XML does not matter. A false result from any step ends the mesh.
 */
#include "xml_mesh_writer.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "graphics/z3m_file_writer.h"
#include "graphics/z3m_format.h"
#include "xml_name_text.h"

namespace Shared { namespace Graphics {

namespace {

// Always false, so that a check can print its message and leave in one statement.
bool fail(const char *message) {
    std::fputs(message, stdout);
    return false;
}

const char *nameOf(xmlNodePtr node) { return reinterpret_cast<const char *>(node->name); }

// The type is tested first because the blanks between elements are nodes of the tree too. Names
// are compared with case, so "mesh" is not "Mesh".
bool isElement(xmlNodePtr node, const char *name) {
    return node->type == XML_ELEMENT_NODE && std::strcmp(nameOf(node), name) == 0;
}

// Looks at direct children only and keeps their document order, which becomes the order in the
// file. The pointers still belong to the document.
std::vector<xmlNodePtr> childElements(xmlNodePtr parent, const char *name) {
    std::vector<xmlNodePtr> found;
    for (xmlNodePtr child = parent->children; child != nullptr; child = child->next) {
        if (isElement(child, name)) {
            found.push_back(child);
        }
    }
    return found;
}

// Later children of the same name are ignored; null when there is none.
xmlNodePtr firstChildElement(xmlNodePtr parent, const char *name) {
    for (xmlNodePtr child = parent->children; child != nullptr; child = child->next) {
        if (isElement(child, name)) {
            return child;
        }
    }
    return nullptr;
}

// The attribute's text; a missing attribute is told and fails.
bool attributeText(xmlNodePtr node, const char *name, std::string &text) {
    xmlChar *value = xmlGetProp(node, reinterpret_cast<const xmlChar *>(name));
    if (value == nullptr) {
        std::printf("The <%s> element has no \"%s\" attribute!\n", nameOf(node), name);
        return false;
    }
    text = reinterpret_cast<const char *>(value);
    // xmlGetProp returns a newly allocated string that the caller must free. Its text has been
    // copied by now.
    xmlFree(value);
    return true;
}

// Decimal integer conversion: the leading digits, 0 when there are none. A sign
// or a value beyond 32 bits would silently become another count, so both fail.
bool attributeUnsigned(xmlNodePtr node, const char *name, uint32_t &value) {
    std::string text;
    if (!attributeText(node, name, text)) {
        return false;
    }
    size_t at = 0;
    // The cast matters: isspace and isdigit are undefined for negative values, and a char from
    // UTF-8 text can be negative.
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) {
        ++at;
    }
    if (at < text.size() && text[at] == '+') {
        ++at;
    }
    uint64_t number = 0;
    for (; at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])); ++at) {
        number = number * 10 + static_cast<uint64_t>(text[at] - '0');
        // Stopping at the first value beyond 32 bits keeps the 64-bit sum from wrapping on a long
        // row of digits and passing as a small number.
        if (number > 0xFFFFFFFFu) {
            break;
        }
    }
    // at now stands on the first character not used. "12abc" gives 12 and "abc" gives 0, but "-5"
    // stops at the minus sign and "4294967296" exceeds the range, so these two fail.
    if (number > 0xFFFFFFFFu || (at < text.size() && text[at] == '-')) {
        std::printf("The \"%s\" attribute of <%s> is not a number from 0 to 4294967295!\n", name, nameOf(node));
        return false;
    }
    value = static_cast<uint32_t>(number);
    return true;
}

// Decimal real conversion of the leading number (0 when there is none), stored
// as a float.
bool attributeFloat(xmlNodePtr node, const char *name, float &value) {
    std::string text;
    if (!attributeText(node, name, text)) {
        return false;
    }
    value = static_cast<float>(std::strtod(text.c_str(), nullptr));
    return true;
}

bool attributeFlag(xmlNodePtr node, const char *name, bool &value) {
    std::string text;
    if (!attributeText(node, name, text)) {
        return false;
    }
    // Only the exact text "true" sets the flag; "True" or "1" counts as false and is not a
    // failure.
    value = text == "true";
    return true;
}

// names and values run in parallel, and values needs room for count floats. It stops at the first
// missing attribute, so one message is printed, and the values before it are already stored.
bool attributeFloats(xmlNodePtr node, const char *const *names, int count, float *values) {
    for (int i = 0; i < count; ++i) {
        if (!attributeFloat(node, names[i], values[i])) {
            return false;
        }
    }
    return true;
}

// The elements of one kind of data (for example <Vertices> holding <Vertex>):
// how many groups and items the mesh's counts ask for, and what is told when
// they disagree.
struct ItemGroups {
    const char *group;
    const char *item;
    // The frame count for vertices and normals, 1 for texture coordinates and indices.
    uint32_t expectedGroups;
    uint32_t expectedItems;
    // "Found %u <items>, expected %u!"
    const char *itemsText;
    const char *missingMessage;
};

// Writes every item of every group in document order; writeItem writes one.
template <typename WriteItem>
bool writeGroups(xmlNodePtr mesh, const ItemGroups &kind, WriteItem writeItem) {
    // Groups are taken as they stand in the document; their "frame" attribute is not read. A mesh
    // with no group at all fails here even when expectedGroups is 0.
    const std::vector<xmlNodePtr> groups = childElements(mesh, kind.group);
    if (groups.empty()) {
        return fail(kind.missingMessage);
    }
    for (xmlNodePtr group : groups) {
        uint32_t found = 0;
        for (xmlNodePtr item : childElements(group, kind.item)) {
            // When an attribute is at fault, the callback has already told it. When the write
            // itself failed, nothing is printed here: writeModel in xml2z3m.cpp asks the writer's
            // hasFailed and tells it.
            if (!writeItem(item)) {
                return false;
            }
            ++found;
        }
        // The count is compared after the items are written. With 4 vertices expected, a group of
        // 5 puts all five in the file and then fails the mesh.
        if (found != kind.expectedItems) {
            std::printf("Found %u %s, expected %u!\n", found, kind.itemsText, kind.expectedItems);
            return false;
        }
    }
    // The number of groups is compared last, so a wrong item count in any group is the problem
    // that gets told.
    if (groups.size() != kind.expectedGroups) {
        std::printf("Found %u <%s> elements, expected %u!\n", static_cast<unsigned>(groups.size()), kind.group,
                    kind.expectedGroups);
        return false;
    }
    return true;
}

struct MeshAttributes {
    // Already converted to the bytes the binary model holds, not the parser's UTF-8.
    std::string name;
    uint32_t frameCount = 0;
    uint32_t vertexCount = 0;
    uint32_t indexCount = 0;
    float specularPower = 0.0f;
    float opacity = 0.0f;
    bool twoSided = false;
    bool customColor = false;
    bool diffuseTexture = false;
};

// The chain stops at the first bad attribute, which keeps the output to one message.
bool readMeshAttributes(xmlNodePtr mesh, MeshAttributes &attributes) {
    std::string name;
    if (!attributeText(mesh, "name", name) || !attributeUnsigned(mesh, "frameCount", attributes.frameCount) ||
        !attributeUnsigned(mesh, "vertexCount", attributes.vertexCount) ||
        !attributeUnsigned(mesh, "indexCount", attributes.indexCount) ||
        !attributeFloat(mesh, "specularPower", attributes.specularPower) ||
        !attributeFloat(mesh, "opacity", attributes.opacity) || !attributeFlag(mesh, "twoSided", attributes.twoSided) ||
        !attributeFlag(mesh, "customColor", attributes.customColor) ||
        !attributeFlag(mesh, "diffuseTexture", attributes.diffuseTexture)) {
        return false;
    }
    attributes.name = modelNameFromXml(name);
    return true;
}

// Writes exactly one name field, to match the single texture slot that writeMeshHeader sets. Call
// it only for a mesh with diffuseTexture, directly after the header.
bool writeTextureName(xmlNodePtr mesh, Z3mFileWriter &out) {
    xmlNodePtr texture = firstChildElement(mesh, "Texture");
    if (texture == nullptr) {
        return fail("Could not find <Texture> element!\n");
    }
    std::string name;
    if (!attributeText(texture, "name", name)) {
        return false;
    }
    char field[z3mNameSize];
    setZ3mFieldText(field, sizeof(field), modelNameFromXml(name), z3mNameSize);
    out.write(field, sizeof(field));
    return true;
}

bool writeVectorGroups(xmlNodePtr mesh, Z3mFileWriter &out, const ItemGroups &kind) {
    static const char *const coordinates[] = {"x", "y", "z"};
    return writeGroups(mesh, kind, [&](xmlNodePtr item) {
        float values[3];
        // All three coordinates are read before any is written, so a missing one never leaves part
        // of a vector in the file.
        return attributeFloats(item, coordinates, 3, values) && out.writeFloats(values, 3);
    });
}

bool writeIndices(xmlNodePtr mesh, Z3mFileWriter &out, const MeshAttributes &attributes) {
    // Tested before any index is written: 7 leaves a remainder of 1 and fails. 0 passes, and then
    // needs an <Indices> element without <Ix> children.
    if (attributes.indexCount % 3 != 0) {
        std::printf("An index count of %u is not a whole number of triangles!\n", attributes.indexCount);
        return false;
    }
    const ItemGroups indices = {"Indices", "Ix", 1, attributes.indexCount, "indices",
                                "No <Indices> found!\n"};
    return writeGroups(mesh, indices, [&](xmlNodePtr item) {
        uint32_t index = 0;
        if (!attributeUnsigned(item, "i", index)) {
            return false;
        }
        // Indices count from 0, so a mesh with 4 vertices accepts 0 to 3.
        if (index >= attributes.vertexCount) {
            std::printf("Index %u is not below the vertex count %u!\n", index, attributes.vertexCount);
            return false;
        }
        return out.writeU32s(&index, 1);
    });
}

void writeMeshHeader(const MeshAttributes &attributes, const float diffuse[3], const float specular[3],
                     Z3mFileWriter &out) {
    Z3mMeshHeaderV4 header;
    std::memset(&header, 0, sizeof(header));
    setZ3mFieldText(header.name, z3mNameSize, attributes.name, z3mNameSize - 1);
    header.frameCount = attributes.frameCount;
    header.vertexCount = attributes.vertexCount;
    header.indexCount = attributes.indexCount;
    // The size comes from the header's field because diffuse is a pointer here, despite its [3],
    // and sizeof on it would give the size of a pointer.
    std::memcpy(header.diffuseColor, diffuse, sizeof(header.diffuseColor));
    std::memcpy(header.specularColor, specular, sizeof(header.specularColor));
    header.specularPower = attributes.specularPower;
    header.opacity = attributes.opacity;
    // The XML names of the two bits are those of the files it was made from.
    header.properties = (attributes.twoSided ? 1u : 0u) | (attributes.customColor ? 2u : 0u);
    // Bit 0 announces one texture name after the header; modelXmlWriter reads a name for that bit.
    header.textures = attributes.diffuseTexture ? 1 : 0;
    uint8_t bytes[z3mMeshHeaderV4Size];
    encodeZ3mMeshHeaderV4(header, bytes);
    out.write(bytes, sizeof(bytes));
}

}  // namespace

// Expects two levels, such as <Diffuse> holding <Color r="1" g="0" b="0"/>. When g or b is
// missing, colour already holds the channels before it, so use it only after success.
bool xmlColorReader(xmlNodePtr mesh, const char *childName, float colour[3]) {
    xmlNodePtr child = firstChildElement(mesh, childName);
    if (child == nullptr) {
        std::printf("Could not find child node \"%s\"!\n", childName);
        return false;
    }
    xmlNodePtr color = firstChildElement(child, "Color");
    if (color == nullptr) {
        std::printf("Could not find <Color> child of \"%s\"!\n", childName);
        return false;
    }
    static const char *const channels[] = {"r", "g", "b"};
    return attributeFloats(color, channels, 3, colour);
}

bool xmlMeshWriter(xmlNodePtr mesh, Z3mFileWriter &out) {
    MeshAttributes attributes;
    float diffuse[3];
    float specular[3];
    // Everything the header needs is read before the first write, so a bad attribute or colour
    // adds no bytes for this mesh.
    if (!readMeshAttributes(mesh, attributes) || !xmlColorReader(mesh, "Diffuse", diffuse) ||
        !xmlColorReader(mesh, "Specular", specular)) {
        return false;
    }
    writeMeshHeader(attributes, diffuse, specular, out);
    if (attributes.diffuseTexture && !writeTextureName(mesh, out)) {
        return false;
    }
    const ItemGroups vertices = {"Vertices", "Vertex", attributes.frameCount, attributes.vertexCount,
                                 "vertices", "No <Vertices> found!\n"};
    const ItemGroups normals = {"Normals", "Normal", attributes.frameCount, attributes.vertexCount,
                                "normals", "No <Normals> found!\n"};
    // All frames of vertices come before the first frame of normals, as putMesh in
    // model_xml_writer.cpp reads them.
    if (!writeVectorGroups(mesh, out, vertices) || !writeVectorGroups(mesh, out, normals)) {
        return false;
    }
    // Without diffuseTexture, any <TexCoords> in the mesh is ignored; with it, exactly one is
    // needed, however many frames there are.
    if (attributes.diffuseTexture) {
        static const char *const coordinates[] = {"s", "t"};
        const ItemGroups texCoords = {"TexCoords", "ST", 1, attributes.vertexCount,
                                      "texture coordinates", "No <TexCoords> found!\n"};
        const bool written = writeGroups(mesh, texCoords, [&](xmlNodePtr item) {
            float values[2];
            return attributeFloats(item, coordinates, 2, values) && out.writeFloats(values, 2);
        });
        if (!written) {
            return false;
        }
    }
    return writeIndices(mesh, out, attributes);
}

}}  // namespace Shared::Graphics
