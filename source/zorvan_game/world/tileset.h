#pragma once

#include <string>
#include <vector>

#include "graphics/particle_system_type.h"
#include "graphics/vec.h"
#include "types/object_type.h"
#include "util/checksum.h"
#include "util/random_gen.h"
#include "world/ambient_sound_set.h"
#include "world/surface_atlas.h"

namespace Shared { namespace Graphics {
class Pixmap2D;
class Texture2D;
class Texture3D;
}}  // namespace Shared::Graphics

namespace Shared { namespace Xml {
class XmlNode;
}}  // namespace Shared::Xml

namespace Zorvan { namespace Game {

enum Weather { wSunny = 0, wRainy = 1, wSnowy = 2 };

// One water wave of the tileset; the angle in radians.
struct WaterWave {
    float amplitude = 0.0f;
    float frequency = 0.0f;
    float speed = 0.0f;
    float angle = 0.0f;
};

// What dresses a map: the ground images of the six surface types, the ten
// object kinds, the ambient sounds, water, fog, light, weather and air height,
// read from the tileset's XML file. Owns its surface images and object kinds.
class Tileset {
public:
    static const int surfCount = 6;
    static const int objCount = 10;

    Tileset();
    ~Tileset();
    Tileset(const Tileset &) = delete;
    Tileset &operator=(const Tileset &) = delete;

    // Loads the tileset of that name from the first data folder holding it;
    // the result sums the tileset's own files.
    Shared::Util::Checksum loadTileset(const std::vector<std::string> &pathList, const std::string &tilesetName,
                                       Shared::Util::Checksum *checksum, LoadedFileList &loadedFileList);
    void load(const std::string &dir, Shared::Util::Checksum *checksum, Shared::Util::Checksum *tilesetChecksum,
              LoadedFileList &loadedFileList);

    // The atlas texture of a surface cell with these corner surface types
    // (0..5); one random draw per call.
    void addSurfaceTexture(int leftUp, int rightUp, int leftDown, int rightDown, Shared::Graphics::Vec2f &coord,
                           const Shared::Graphics::Texture2D *&texture, int y, int x);
    // The image number variation modulo the surface's image count.
    const Shared::Graphics::Pixmap2D *getSurfacePixmap(int type, int variation) const;
    // The variation a draw r in 0..1 picks for a uniform cell of surface type
    // at (x, y).
    int chooseVariation(int type, float r, int y, int x) const;
    // The weather a draw v in 0..1 gives with these chances.
    static Weather weatherForDraw(float v, float sun, float rain);

    const ObjectType *getObjectType(int index) const { return &objectTypes[index]; }
    const SurfaceAtlas *getSurfaceAtlas() const { return &surfaceAtlas; }
    int getSurfaceImageCount(int type) const { return static_cast<int>(surfaceProbabilities[type].size()); }
    float getSurfaceProbability(int type, int variation) const { return surfaceProbabilities[type][variation]; }
    int getPartsPerRow(int type) const { return partsPerRow[type]; }
    const Shared::Graphics::Texture3D *getWaterTex() const { return waterTex; }
    bool getWaterEffects() const { return waterEffects; }
    const std::vector<WaterWave> &getWaterWaves() const { return waterWaves; }
    bool getFog() const { return fog; }
    int getFogMode() const { return fogMode; }
    float getFogDensity() const { return fogDensity; }
    const Shared::Graphics::Vec3f &getFogColor() const { return fogColor; }
    const Shared::Graphics::Vec3f &getSunLightColor() const { return sunLightColor; }
    const Shared::Graphics::Vec3f &getMoonLightColor() const { return moonLightColor; }
    float getShadowIntensity() const { return shadowIntensity; }
    Weather getWeather() const { return weather; }
    // A match without rain effects turns rain into clear weather (and so no
    // rain ambience plays).
    void setWeather(Weather value) { weather = value; }
    float getAirHeight() const { return airHeight; }
    const AmbientSoundSet *getAmbientSounds() const { return &ambientSounds; }
    // For the day clock, which plays and stops them.
    AmbientSoundSet *getAmbientSounds() { return &ambientSounds; }
    Shared::Util::Checksum *getChecksumValue() { return &checksumValue; }
    const std::string &getName() const { return name; }
    // The generator of the surface variations and the weather.
    Shared::Util::RandomGen &getRandom() { return random; }

private:
    void loadContent(const std::string &dir, const std::string &xmlPath, Shared::Util::Checksum *checksum,
                     Shared::Util::Checksum *tilesetChecksum, LoadedFileList &loadedFileList);
    void loadSurfaces(const Shared::Xml::XmlNode *surfacesNode, const std::string &folder,
                      const std::string &xmlPath, LoadedFileList &loadedFileList);
    void loadCutSurface(int index, const Shared::Xml::XmlNode *surfaceNode, int partSize, const std::string &folder,
                        const std::string &xmlPath, LoadedFileList &loadedFileList);
    void loadObjects(const Shared::Xml::XmlNode *objectsNode, const std::string &dir, const std::string &folder,
                     const std::string &xmlPath, LoadedFileList &loadedFileList);
    void loadParameters(const Shared::Xml::XmlNode *parametersNode, const std::string &folder,
                        const std::string &xmlPath, LoadedFileList &loadedFileList);
    void deleteSurfacePixmaps();

    SurfaceAtlas surfaceAtlas;
    ObjectType objectTypes[objCount];
    std::vector<float> surfaceProbabilities[surfCount];
    std::vector<Shared::Graphics::Pixmap2D *> surfacePixmaps[surfCount];
    int partsPerRow[surfCount] = {0, 0, 0, 0, 0, 0};
    Shared::Util::RandomGen random;
    Shared::Graphics::Texture3D *waterTex = nullptr;
    bool waterEffects = false;
    bool fog = false;
    int fogMode = 0;
    float fogDensity = 0.0f;
    Shared::Graphics::Vec3f fogColor;
    Shared::Graphics::Vec3f sunLightColor;
    Shared::Graphics::Vec3f moonLightColor;
    float shadowIntensity = 0.2f;
    Weather weather = wSunny;
    float airHeight = 5.0f;
    std::vector<WaterWave> waterWaves;
    AmbientSoundSet ambientSounds;
    Shared::Util::Checksum checksumValue;
    std::string name;
};

}}  // namespace Zorvan::Game
