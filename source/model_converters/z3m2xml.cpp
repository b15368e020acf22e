// z3m2xml: writes the XML form of a version-4 Z3M model.
#include <cstdio>

#include "model_xml_writer.h"

int main(int argc, char **argv) {
    if (argc != 3) {
        std::printf("Usage:\n");
        std::printf("\t%s infile.z3m outfile.xml\n", argc > 0 ? argv[0] : "z3m2xml");
        return 1;
    }
    FILE *input = std::fopen(argv[1], "rb");
    if (input == nullptr) {
        std::printf("Could not open file \"%s\" for binary reading.\n", argv[1]);
        return 1;
    }
    FILE *output = std::fopen(argv[2], "w");
    if (output == nullptr) {
        std::printf("Could not open file \"%s\" for writing.\n", argv[2]);
        std::fclose(input);
        return 1;
    }
    bool converted = Shared::Graphics::modelXmlWriter(input, output);
    std::fclose(input);
    // Buffered text reaches the disk only here; a full disk shows now.
    if (std::fclose(output) != 0 && converted) {
        std::printf("Could not write the XML file!\n");
        converted = false;
    }
    return converted ? 0 : 1;
}
