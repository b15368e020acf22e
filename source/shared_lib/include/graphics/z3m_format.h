#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The byte layout of Z3M model files: the fixed-size records of versions 2, 3
// and 4 and their little-endian encoding. Every multi-byte value is stored
// little-endian, floats as IEEE-754 single precision; records follow one another
// without padding. The model code and the two model converters share these
// definitions, which need nothing beyond the standard library.
namespace Shared { namespace Graphics {

constexpr size_t z3mFileHeaderSize = 4;
constexpr size_t z3mModelHeaderV4Size = 3;
constexpr size_t z3mMeshCountV3Size = 4;
constexpr size_t z3mMeshHeaderV4Size = 116;
constexpr size_t z3mMeshHeaderV3Size = 92;
constexpr size_t z3mMeshHeaderV2Size = 92;
constexpr size_t z3mNameSize = 64;
constexpr size_t z3mTextureSlotCount = 5;
constexpr size_t z3mVec3Size = 12;
constexpr size_t z3mVec2Size = 8;
constexpr size_t z3mIndexSize = 4;
// A colour frame of versions 2 and 3: diffuse red, green, blue and opacity.
constexpr size_t z3mColorFrameSize = 16;
// Version 4 stores the mesh count in 16 bits.
constexpr uint32_t z3mMaxMeshCountV4 = 0xFFFF;

// Bits of the version-4 mesh properties.
constexpr uint32_t z3mPropertyCustomColor = 1;
constexpr uint32_t z3mPropertyTwoSided = 2;
constexpr uint32_t z3mPropertyNoSelect = 4;
constexpr uint32_t z3mPropertyGlow = 8;

// Bits of the version-3 mesh properties.
constexpr uint32_t z3mV3PropertyNoTexture = 1;
constexpr uint32_t z3mV3PropertyTwoSided = 2;
constexpr uint32_t z3mV3PropertyCustomColor = 4;

struct Z3mFileHeader {
    char id[3];
    uint8_t version;
};

struct Z3mModelHeaderV4 {
    uint16_t meshCount;
    uint8_t type;
};

struct Z3mMeshHeaderV4 {
    char name[z3mNameSize];
    uint32_t frameCount;
    uint32_t vertexCount;
    uint32_t indexCount;
    float diffuseColor[3];
    float specularColor[3];
    float specularPower;
    float opacity;
    uint32_t properties;
    uint32_t textures;
};

struct Z3mMeshHeaderV3 {
    uint32_t vertexFrameCount;
    uint32_t normalFrameCount;
    uint32_t texCoordFrameCount;
    uint32_t colorFrameCount;
    uint32_t pointCount;
    uint32_t indexCount;
    uint32_t properties;
    char texName[z3mNameSize];
};

struct Z3mMeshHeaderV2 {
    uint32_t vertexFrameCount;
    uint32_t normalFrameCount;
    uint32_t texCoordFrameCount;
    uint32_t colorFrameCount;
    uint32_t pointCount;
    uint32_t indexCount;
    uint8_t hasTexture;
    uint8_t unused[2];
    char texName[z3mNameSize];
};

// Decoding takes exactly the record's size in bytes; encoding writes exactly that
// many. Names go through as raw bytes.
Z3mFileHeader decodeZ3mFileHeader(const uint8_t *bytes);
void encodeZ3mFileHeader(const Z3mFileHeader &header, uint8_t *bytes);
Z3mModelHeaderV4 decodeZ3mModelHeaderV4(const uint8_t *bytes);
void encodeZ3mModelHeaderV4(const Z3mModelHeaderV4 &header, uint8_t *bytes);
Z3mMeshHeaderV4 decodeZ3mMeshHeaderV4(const uint8_t *bytes);
void encodeZ3mMeshHeaderV4(const Z3mMeshHeaderV4 &header, uint8_t *bytes);
Z3mMeshHeaderV3 decodeZ3mMeshHeaderV3(const uint8_t *bytes);
Z3mMeshHeaderV2 decodeZ3mMeshHeaderV2(const uint8_t *bytes);

// The "Z3M" letters of the file header.
bool hasZ3mId(const Z3mFileHeader &header);

// A fixed-size text field: the bytes up to the first zero byte, never more than
// size bytes.
std::string z3mFieldText(const char *field, size_t size);
// Fills the field with the first maxLength bytes of text and zero bytes after
// them (maxLength below size keeps a terminating zero).
void setZ3mFieldText(char *field, size_t size, const std::string &text, size_t maxLength);

// Single little-endian values, for writers that emit them one by one.
void encodeZ3mU32(uint32_t value, uint8_t *bytes);
void encodeZ3mFloat(float value, uint8_t *bytes);
uint32_t decodeZ3mU32(const uint8_t *bytes);
float decodeZ3mFloat(const uint8_t *bytes);

}}  // namespace Shared::Graphics
