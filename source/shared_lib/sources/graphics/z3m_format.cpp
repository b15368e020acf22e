/*
 * Translates the records of a Z3M file between structs and their bytes on disk. Each field is
 * handled on its own, lowest byte first, so neither struct padding nor the host's byte order
 * affects the layout. The order of calls in a codec is the file layout, and an encoder must list
 * its fields exactly as its decoder does. Nothing here checks lengths, so the caller must supply a
 * buffer that holds the whole record.
 */
#include "graphics/z3m_format.h"

#include <cstring>

namespace Shared { namespace Graphics {

namespace {

// Reads and writes successive fields of one record, so that each codec below
// lists its fields in file order once.
class FieldDecoder {
public:
    explicit FieldDecoder(const uint8_t *bytes) : at(bytes) {}

    uint32_t u32() {
        const uint32_t value = decodeZ3mU32(at);
        at += 4;
        return value;
    }
    uint16_t u16() {
        // The low byte comes first: 0x34 followed by 0x12 gives 0x1234.
        const uint16_t value = static_cast<uint16_t>(at[0] | (at[1] << 8));
        at += 2;
        return value;
    }
    uint8_t u8() { return *at++; }
    float f32() {
        const float value = decodeZ3mFloat(at);
        at += 4;
        return value;
    }
    void floats(float *out, size_t count) {
        for (size_t i = 0; i < count; ++i) {
            out[i] = f32();
        }
    }
    void bytes(void *out, size_t count) {
        // Copied as it stands, with no terminator added, so a text field that fills its array has
        // none.
        std::memcpy(out, at, count);
        at += count;
    }

private:
    // Borrowed from the caller and moved on by each read, with no end to compare against.
    const uint8_t *at;
};

class FieldEncoder {
public:
    explicit FieldEncoder(uint8_t *bytes) : at(bytes) {}

    void u32(uint32_t value) {
        encodeZ3mU32(value, at);
        at += 4;
    }
    void u16(uint16_t value) {
        at[0] = static_cast<uint8_t>(value);
        // The second byte takes the high half, matching what u16 in the decoder expects.
        at[1] = static_cast<uint8_t>(value >> 8);
        at += 2;
    }
    void u8(uint8_t value) { *at++ = value; }
    void f32(float value) {
        encodeZ3mFloat(value, at);
        at += 4;
    }
    void floats(const float *values, size_t count) {
        for (size_t i = 0; i < count; ++i) {
            f32(values[i]);
        }
    }
    void bytes(const void *values, size_t count) {
        std::memcpy(at, values, count);
        at += count;
    }

private:
    uint8_t *at;
};

// The six counts that versions 2 and 3 share at the start of a mesh header.
template <typename Header>
void decodeOldMeshCounts(FieldDecoder &in, Header &header) {
    // These six reads advance 24 bytes, and the caller goes on from there with the fields of its
    // own version.
    header.vertexFrameCount = in.u32();
    header.normalFrameCount = in.u32();
    header.texCoordFrameCount = in.u32();
    header.colorFrameCount = in.u32();
    header.pointCount = in.u32();
    header.indexCount = in.u32();
}

}  // namespace

uint32_t decodeZ3mU32(const uint8_t *bytes) {
    // Each byte is widened to unsigned before its shift, since shifting a byte of 0x80 or more by
    // 24 would not fit in a signed int. The bytes 1, 2, 0, 0 give 1 + 2 * 256 = 513.
    return static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8) |
           (static_cast<uint32_t>(bytes[2]) << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
}

float decodeZ3mFloat(const uint8_t *bytes) {
    const uint32_t bits = decodeZ3mU32(bytes);
    float value;
    // Copying the bits keeps the value exact and avoids reading an integer through a float
    // pointer, which the language does not allow.
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

void encodeZ3mU32(uint32_t value, uint8_t *bytes) {
    for (int i = 0; i < 4; ++i) {
        // Step i stores bits 8 * i and up, so 0x12345678 becomes 78 56 34 12.
        bytes[i] = static_cast<uint8_t>(value >> (8 * i));
    }
}

void encodeZ3mFloat(float value, uint8_t *bytes) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    encodeZ3mU32(bits, bytes);
}

// The id is taken over unchecked; hasZ3mId is the test for it.
Z3mFileHeader decodeZ3mFileHeader(const uint8_t *bytes) {
    Z3mFileHeader header;
    FieldDecoder in(bytes);
    in.bytes(header.id, sizeof(header.id));
    header.version = in.u8();
    return header;
}

void encodeZ3mFileHeader(const Z3mFileHeader &header, uint8_t *bytes) {
    FieldEncoder out(bytes);
    out.bytes(header.id, sizeof(header.id));
    out.u8(header.version);
}

// Compares just the three letters, so the id needs no terminator. The version is not looked at.
bool hasZ3mId(const Z3mFileHeader &header) { return std::memcmp(header.id, "Z3M", 3) == 0; }

Z3mModelHeaderV4 decodeZ3mModelHeaderV4(const uint8_t *bytes) {
    Z3mModelHeaderV4 header;
    FieldDecoder in(bytes);
    // The record takes three bytes, two for the count and one for the type, whatever the size of
    // the struct.
    header.meshCount = in.u16();
    header.type = in.u8();
    return header;
}

void encodeZ3mModelHeaderV4(const Z3mModelHeaderV4 &header, uint8_t *bytes) {
    FieldEncoder out(bytes);
    out.u16(header.meshCount);
    out.u8(header.type);
}

Z3mMeshHeaderV4 decodeZ3mMeshHeaderV4(const uint8_t *bytes) {
    Z3mMeshHeaderV4 header;
    FieldDecoder in(bytes);
    // The name may fill its field without a terminator, so it should be read through z3mFieldText.
    in.bytes(header.name, sizeof(header.name));
    header.frameCount = in.u32();
    header.vertexCount = in.u32();
    header.indexCount = in.u32();
    // After the name come 52 bytes: three counts, eight floats and two further integers, four
    // bytes each.
    in.floats(header.diffuseColor, 3);
    in.floats(header.specularColor, 3);
    header.specularPower = in.f32();
    header.opacity = in.f32();
    header.properties = in.u32();
    header.textures = in.u32();
    return header;
}

void encodeZ3mMeshHeaderV4(const Z3mMeshHeaderV4 &header, uint8_t *bytes) {
    FieldEncoder out(bytes);
    out.bytes(header.name, sizeof(header.name));
    out.u32(header.frameCount);
    out.u32(header.vertexCount);
    out.u32(header.indexCount);
    out.floats(header.diffuseColor, 3);
    out.floats(header.specularColor, 3);
    out.f32(header.specularPower);
    out.f32(header.opacity);
    out.u32(header.properties);
    out.u32(header.textures);
}

Z3mMeshHeaderV3 decodeZ3mMeshHeaderV3(const uint8_t *bytes) {
    Z3mMeshHeaderV3 header;
    FieldDecoder in(bytes);
    // The shared counts must be read first, because they open the record and the decoder only
    // moves forward.
    decodeOldMeshCounts(in, header);
    header.properties = in.u32();
    in.bytes(header.texName, sizeof(header.texName));
    return header;
}

Z3mMeshHeaderV2 decodeZ3mMeshHeaderV2(const uint8_t *bytes) {
    Z3mMeshHeaderV2 header;
    FieldDecoder in(bytes);
    decodeOldMeshCounts(in, header);
    header.hasTexture = in.u8();
    // These bytes have to be consumed even though they carry nothing, or texName would be read
    // from the wrong place.
    in.bytes(header.unused, sizeof(header.unused));
    in.bytes(header.texName, sizeof(header.texName));
    return header;
}

std::string z3mFieldText(const char *field, size_t size) {
    size_t length = 0;
    // The length is tested before the character, so a field with no terminator is taken whole and
    // never read past its end. The bytes 'a', 'b', 0, 'c' give "ab".
    while (length < size && field[length] != '\0') {
        ++length;
    }
    return std::string(field, length);
}

void setZ3mFieldText(char *field, size_t size, const std::string &text, size_t maxLength) {
    // Clearing the whole field ends short text with zeros and keeps leftover memory out of the
    // file.
    std::memset(field, 0, size);
    // A maxLength below size leaves room for a terminator. With size 8 and maxLength 7,
    // "textures1" is cut to "texture" and the last byte stays zero; with maxLength 8 the text
    // could fill the field.
    const size_t limit = maxLength < size ? maxLength : size;
    std::memcpy(field, text.data(), text.size() < limit ? text.size() : limit);
}

}}  // namespace Shared::Graphics
