// xml2z3m: writes a version-4 Z3M model from its XML form.
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/valid.h>
#include <libxml/xmlIO.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "graphics/z3m_file_writer.h"
#include "graphics/z3m_format.h"
#include "xml_mesh_writer.h"
#include "z3m_dtd.h"

using Shared::Graphics::Z3mFileWriter;

namespace {

// The one file the parser may open: the document named on the command line.
// Anything else a document points at (its DTD, external entities) is refused,
// so that a document cannot make the converter read other files.
std::string documentPath;
xmlExternalEntityLoader defaultLoader = nullptr;

xmlParserInputPtr documentOnlyLoader(const char *url, const char *id, xmlParserCtxtPtr context) {
    if (url != nullptr && documentPath == url) {
        return defaultLoader(url, id, context);
    }
    return nullptr;
}

// Validity problems are reported by the library on standard error and do not
// stop the conversion. The document's own DOCTYPE is not followed: every
// document is checked against the built-in copy of z3m.dtd.
void reportValidity(xmlDocPtr document) {
    xmlParserInputBufferPtr text = xmlParserInputBufferCreateMem(
        Shared::Graphics::z3mDtdText, static_cast<int>(sizeof(Shared::Graphics::z3mDtdText) - 1),
        XML_CHAR_ENCODING_NONE);
    xmlDtdPtr dtd = text != nullptr ? xmlIOParseDTD(nullptr, text, XML_CHAR_ENCODING_NONE) : nullptr;
    if (dtd == nullptr) {
        return;
    }
    xmlValidCtxtPtr validation = xmlNewValidCtxt();
    if (validation != nullptr) {
        xmlValidateDtd(validation, document, dtd);
        xmlFreeValidCtxt(validation);
    }
    xmlFreeDtd(dtd);
}

bool isVersion4(xmlNodePtr root) {
    xmlChar *version = xmlGetProp(root, reinterpret_cast<const xmlChar *>("version"));
    const bool four = version != nullptr && std::strcmp(reinterpret_cast<const char *>(version), "4") == 0;
    xmlFree(version);
    return four;
}

bool isMesh(xmlNodePtr node) {
    return node->type == XML_ELEMENT_NODE && std::strcmp(reinterpret_cast<const char *>(node->name), "Mesh") == 0;
}

// The whole model from the document's root; false after telling why.
bool writeModel(xmlDocPtr document, Z3mFileWriter &out, const char *outputPath) {
    xmlNodePtr root = xmlDocGetRootElement(document);
    if (root == nullptr || std::strcmp(reinterpret_cast<const char *>(root->name), "Z3M") != 0) {
        std::printf("Z3M document not found!\n");
        return false;
    }
    if (!isVersion4(root)) {
        std::printf("Only version 4 Z3M documents can be handled!\n");
        return false;
    }
    uint32_t meshCount = 0;
    for (xmlNodePtr child = root->children; child != nullptr; child = child->next) {
        meshCount += isMesh(child) ? 1 : 0;
    }
    if (meshCount > Shared::Graphics::z3mMaxMeshCountV4) {
        std::printf("Found %u meshes, but a model holds at most %u!\n", meshCount,
                    Shared::Graphics::z3mMaxMeshCountV4);
        return false;
    }
    uint8_t header[Shared::Graphics::z3mFileHeaderSize + Shared::Graphics::z3mModelHeaderV4Size];
    Shared::Graphics::encodeZ3mFileHeader(Shared::Graphics::Z3mFileHeader{{'Z', '3', 'M'}, 4}, header);
    Shared::Graphics::encodeZ3mModelHeaderV4(
        Shared::Graphics::Z3mModelHeaderV4{static_cast<uint16_t>(meshCount), 0},
        header + Shared::Graphics::z3mFileHeaderSize);
    out.write(header, sizeof(header));
    for (xmlNodePtr child = root->children; child != nullptr; child = child->next) {
        if (isMesh(child) && !Shared::Graphics::xmlMeshWriter(child, out)) {
            if (out.hasFailed()) {
                std::printf("Could not write file \"%s\"!\n", outputPath);
            }
            return false;
        }
    }
    return true;
}

}  // namespace

int main(int argc, char **argv) {
    if (argc != 3) {
        std::printf("Usage:\n");
        std::printf("\t%s infile.xml outfile.z3m\n", argc > 0 ? argv[0] : "xml2z3m");
        return 1;
    }
    LIBXML_TEST_VERSION
    documentPath = argv[1];
    defaultLoader = xmlGetExternalEntityLoader();
    xmlSetExternalEntityLoader(documentOnlyLoader);

    xmlParserCtxtPtr context = xmlNewParserCtxt();
    if (context == nullptr) {
        std::printf("Failed to allocate XML parser context!\n");
        return 1;
    }
    // No network, no entity substitution, no external DTD.
    xmlDocPtr document = xmlCtxtReadFile(context, argv[1], nullptr, XML_PARSE_NONET);
    if (document == nullptr) {
        std::printf("Could not parse XML file \"%s\"!\n", argv[1]);
        xmlFreeParserCtxt(context);
        return 1;
    }
    reportValidity(document);

    Z3mFileWriter out;
    bool converted = false;
    if (!out.open(argv[2])) {
        std::printf("Could not open file \"%s\" for writing!\n", argv[2]);
    } else {
        converted = writeModel(document, out, argv[2]);
    }
    xmlFreeDoc(document);
    xmlFreeParserCtxt(context);
    xmlCleanupParser();
    if (out.isOpen() && !out.close() && converted) {
        std::printf("Could not write file \"%s\"!\n", argv[2]);
        converted = false;
    }
    return converted ? 0 : 1;
}
