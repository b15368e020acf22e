/*
 * Turns a tileset folder and its XML file into the data that dresses a map, then picks ground
 * images for single cells. Loading runs in one direction: the folder is found by name, the
 * checksums take the XML file, and the surfaces, object kinds, sounds and parameters are read in
 * that order, with each failure rethrown under the XML path. Two parallel tables per surface type,
 * probabilities and images, link loading to later use: a variation number chosen from the first
 * indexes the second. One random generator, seeded at load, serves both the weather draw and the
 * surface variations. Without graphics the tables keep their length but hold null images.
 */
#include "world/tileset.h"

#include "facilities/content_file_path.h"

#include <cstdio>
#include <ctime>
#include <exception>
#include <memory>

#include "facilities/game_util.h"
#include "global/lang.h"
#include "global/logger.h"
#include "graphics/object_particle_system_type.h"
#include "graphics/particle_element.h"
#include "graphics/pixmap2d.h"
#include "graphics/pixmap3d.h"
#include "graphics/renderer.h"
#include "graphics/texture2d.h"
#include "graphics/texture3d.h"
#include "platform/common/file_utils.h"
#include "types/content_loading.h"
#include "types/object_model_type.h"
#include "util/headless_mode.h"
#include "util/path_component.h"
#include "util/properties.h"
#include "util/streflop_math.h"
#include "util/string_utils.h"
#include "util/system_flags.h"
#include "util/talvor_runtime_error.h"
#include "xml/xml_tree.h"

using Shared::Graphics::Pixmap2D;
using Shared::Graphics::Texture2D;
using Shared::Graphics::Vec2f;
using Shared::Graphics::Vec3f;
using Shared::Platform::talvor_runtime_error;
using Shared::Util::Checksum;
using Shared::Util::SystemFlags;
using Shared::Xml::XmlAttribute;
using Shared::Xml::XmlNode;

namespace Zorvan { namespace Game {

namespace {

// Single-precision pi less one unit in the last place: the factor every peer
// turns wave angles with (multiplied first, then divided by 180).
const float wavePi = 3.1415925f;

// Writes only while the error log is enabled. The caller passes its own function and line, since
// the macros would otherwise name this helper.
void logError(const char *function, int line, const std::string &text) {
    if (SystemFlags::getFlagsForType(SystemFlags::debugError).enabled) {
        SystemFlags::handleDebug(SystemFlags::debugError, "In [%s::%s Line: %d] Error [%s]\n", __FILE__, function,
                                 line, text.c_str());
    }
}

// Clears the headless flag while a cut surface's image is read for its width,
// and sets it again however the read ends.
class HeadlessFlagLift {
public:
    // Remembers the flag instead of assuming it was set, so on a machine with graphics the lift
    // changes nothing, and nested lifts unwind to the right value.
    HeadlessFlagLift() : saved(Shared::Util::headlessMode) { Shared::Util::headlessMode = false; }
    ~HeadlessFlagLift() { Shared::Util::headlessMode = saved; }
    HeadlessFlagLift(const HeadlessFlagLift &) = delete;
    HeadlessFlagLift &operator=(const HeadlessFlagLift &) = delete;

private:
    bool saved;
};

// A content path of the tileset: below its folder (or where a path tag
// points), never outside; recorded in the loaded-file list.
std::string tilesetFilePath(const XmlAttribute &pathAttribute, const std::string &folder,
                            const std::string &xmlPath, LoadedFileList &loadedFileList) {
    // The path is resolved before it is recorded, so the list is keyed by the resolved path. A
    // file named twice gets two entries under one key, each with the XML file and the path as
    // written there.
    const std::string path = contentFilePath(pathAttribute, folder);
    loadedFileList[path].push_back(std::make_pair(xmlPath, pathAttribute.getValue()));
    return path;
}

// A missing child gives the default, but a child that is present is read through its "value"
// attribute.
float optionalValue(const XmlNode *node, const char *childName, float defaultValue) {
    return node->hasChild(childName) ? node->getChild(childName)->getAttribute("value")->getFloatValue()
                                     : defaultValue;
}

Vec3f lightColor(const XmlNode *node) {
    return Vec3f(node->getAttribute("red")->getFloatValue(), node->getAttribute("green")->getFloatValue(),
                 node->getAttribute("blue")->getFloatValue());
}

// The % operator keeps the sign of the dividend, so -1 % 4 is -1, which cannot index a table;
// adding the divisor gives 3. The divisor must be above zero.
int positiveModulo(int value, int divisor) {
    const int rest = value % divisor;
    return rest < 0 ? rest + divisor : rest;
}

}  // namespace

Tileset::Tileset() = default;

Tileset::~Tileset() {
    // Runs for every tileset, named or not: a load that failed halfway may already have stored
    // images.
    deleteSurfacePixmaps();
    // Only a loaded tileset is unloaded on the loading screen: every world
    // holds an empty one, also in tools and tests that have no settings for
    // the texts (and a destructor must not raise).
    if (!name.empty()) {
        try {
            Logger::getInstance().add(Lang::getInstance().getString("LogScreenGameUnLoadingTileset"), true);
        } catch (const std::exception &) {
        }
    }
}

// The tables hold raw owning pointers, so they are freed by hand. Null entries from a headless
// load are harmless to delete, and clearing the lists keeps a second call from freeing anything
// twice.
void Tileset::deleteSurfacePixmaps() {
    for (std::vector<Pixmap2D *> &pixmaps : surfacePixmaps) {
        for (Pixmap2D *pixmap : pixmaps) {
            delete pixmap;
        }
        pixmaps.clear();
    }
}

Checksum Tileset::loadTileset(const std::vector<std::string> &pathList, const std::string &tilesetName,
                              Checksum *checksum, LoadedFileList &loadedFileList) {
    Checksum tilesetChecksum;
    // The name comes from the match settings, which a host sends: it may only
    // name a folder directly inside a data folder.
    if (Shared::Util::isSafePathComponent(tilesetName)) {
        // Each folder is copied because the trailing slash is added in place and the caller's list
        // is const. The first folder holding the name wins; if loading from it fails, the error
        // leaves this method and later folders are not tried.
        for (std::string folder : pathList) {
            Shared::PlatformCommon::ensureTrailingSlash(folder);
            const std::string candidate = folder + tilesetName;
            if (Shared::PlatformCommon::isdir(candidate)) {
                load(candidate, checksum, &tilesetChecksum, loadedFileList);
                return tilesetChecksum;
            }
        }
    }
    // Reached both when no folder holds the name and when the name itself was refused above.
    throw talvor_runtime_error("Error could not find tileset [" + tilesetName + "]\n", true);
}

void Tileset::load(const std::string &dir, Checksum *checksum, Checksum *tilesetChecksum,
                   LoadedFileList &loadedFileList) {
    // Seeded before the content is read, because the weather is drawn from this generator while
    // the parameters load. The seed is the clock, so the weather and variations can differ from
    // one load to the next.
    random.init(static_cast<int32_t>(std::time(nullptr)));
    std::string folder = dir;
    // Trailing separators would leave the last path component empty. For example "data/forest//"
    // becomes "data/forest", the name "forest" and the XML path "data/forest/forest.xml". A lone
    // "/" is left as it is.
    while (folder.size() > 1 && (folder.back() == '/' || folder.back() == '\\')) {
        folder.pop_back();
    }
    // Set before any content is read, so the destructor treats a tileset whose load failed partway
    // as a loaded one and logs its unloading.
    name = Shared::Util::extractLastPathComponent(folder);
    folder += "/";
    const std::string xmlPath = folder + name + ".xml";
    // The same file enters three sums: the caller's running one, the one loadTileset returns, and
    // the one this object keeps for getChecksumValue.
    checksum->addFile(xmlPath);
    tilesetChecksum->addFile(xmlPath);
    checksumValue.addFile(xmlPath);

    try {
        loadContent(folder, xmlPath, checksum, tilesetChecksum, loadedFileList);
    } catch (const talvor_runtime_error &error) {
        logError(__FUNCTION__, __LINE__, error.what());
        // The new error carries over the wish of the caught one about a stack trace; the
        // constructor's flag has the opposite sense, hence the negation.
        throw talvor_runtime_error("Error loading tileset: " + xmlPath + "\nMessage: " + error.what(),
                                   !error.wantStackTrace());
    } catch (const std::exception &error) {
        logError(__FUNCTION__, __LINE__, error.what());
        throw talvor_runtime_error("Error: " + xmlPath + "\n" + error.what());
    }
}

void Tileset::loadContent(const std::string &folder, const std::string &xmlPath, Checksum *, Checksum *,
                          LoadedFileList &loadedFileList) {
    showLoadingLine("LogScreenGameLoadingTileset", name);
    {
        // The tree lives only in this block, so the nodes handed to the loaders must not be kept
        // by them; it is gone before the language strings are loaded.
        Shared::Xml::XmlTree xmlTree;
        xmlTree.load(xmlPath, Shared::Util::Properties::buildTagReplacementMap());
        loadedFileList[xmlPath].push_back(std::make_pair(folder, folder));
        const XmlNode *root = xmlTree.getRootNode();

        loadSurfaces(root->getChild("surfaces"), folder, xmlPath, loadedFileList);
        loadObjects(root->getChild("objects"), folder, folder, xmlPath, loadedFileList);
        ambientSounds.load(folder, root->getChild("ambient-sounds"), loadedFileList, xmlPath);
        loadParameters(root->getChild("parameters"), folder, xmlPath, loadedFileList);
    }
    Lang::getInstance().loadTilesetStrings(name);
}

void Tileset::loadSurfaces(const XmlNode *surfacesNode, const std::string &folder, const std::string &xmlPath,
                           LoadedFileList &loadedFileList) {
    for (int i = 0; i < surfCount; ++i) {
        // A tileset may give fewer surfaces: the third stands in for the rest.
        const XmlNode *surfaceNode = surfacesNode->hasChildAtIndex("surface", static_cast<unsigned>(i))
                                         ? surfacesNode->getChild("surface", static_cast<unsigned>(i))
                                         : surfacesNode->getChild("surface", 2);
        const int partSize =
            surfaceNode->hasAttribute("partsize") ? surfaceNode->getAttribute("partsize")->getIntValue() : 0;
        // Checked before the zero test below, which would send a negative size to the cutting code
        // as if it were valid.
        if (partSize < 0) {
            throw talvor_runtime_error("Surface " + std::to_string(i) + " of tileset [" + xmlPath +
                                       "] has a negative part size: " + std::to_string(partSize));
        }
        // A nonzero part size means one large picture cut into a grid; zero or no attribute means
        // a list of separate images, each with its own probability.
        if (partSize != 0) {
            loadCutSurface(i, surfaceNode, partSize, folder, xmlPath, loadedFileList);
            continue;
        }
        // Counts every child of the surface, and the loop then asks for that many "texture" nodes,
        // so other kinds of children do not belong here.
        const size_t count = surfaceNode->getChildCount();
        // The variation of a cell is chosen modulo this count.
        if (count == 0) {
            throw talvor_runtime_error("Surface " + std::to_string(i) + " of tileset [" + xmlPath +
                                       "] has no textures");
        }
        for (size_t k = 0; k < count; ++k) {
            const XmlNode *textureNode = surfaceNode->getChild("texture", static_cast<unsigned>(k));
            const std::string path =
                tilesetFilePath(*textureNode->getAttribute("path"), folder, xmlPath, loadedFileList);
            std::unique_ptr<Pixmap2D> pixmap;
            if (!Shared::Util::headlessMode) {
                pixmap.reset(new Pixmap2D());
                pixmap->initComponents(3);
                pixmap->load(path);
            }
            // Both lists grow together, even when headless, where a null image is stored.
            // Variation numbers and image counts thus agree with those of a machine that draws.
            surfaceProbabilities[i].push_back(textureNode->getAttribute("prob")->getFloatValue());
            surfacePixmaps[i].push_back(pixmap.release());
        }
    }
}

// Cuts one square-celled grid out of a single picture. The caller guarantees a part size above
// zero, which the division below relies on. A width of 256 with parts of 64 gives 4 parts per row
// and 16 stored images.
void Tileset::loadCutSurface(int index, const XmlNode *surfaceNode, int partSize, const std::string &folder,
                             const std::string &xmlPath, LoadedFileList &loadedFileList) {
    const XmlNode *textureNode = surfaceNode->getChild("texture");
    const std::string path = tilesetFilePath(*textureNode->getAttribute("path"), folder, xmlPath, loadedFileList);
    // Taken before the lift below clears the flag; the later steps need to know the real mode.
    const bool headless = Shared::Util::headlessMode;
    std::unique_ptr<Pixmap2D> image;
    {
        // Even a headless server reads the image, for its width.
        HeadlessFlagLift lift;
        image.reset(new Pixmap2D());
        image->initComponents(3);
        image->load(path);
    }
    const int width = image->getW();
    if (width % 64 != 0) {
        throw talvor_runtime_error("width % 64 != 0");
    }
    if (width % partSize != 0) {
        throw talvor_runtime_error("width % partsize != 0");
    }
    const int parts = width / partSize;
    partsPerRow[index] = parts;
    // The outer loop walks columns and the inner one rows from the top, so the part at column l
    // and row m is stored at l * parts + m. chooseVariation computes its index in the same order;
    // changing one without the other would scramble the picture on the ground.
    for (int l = 0; l < parts; ++l) {
        for (int m = 0; m < parts; ++m) {
            std::unique_ptr<Pixmap2D> part;
            if (!headless) {
                part.reset(new Pixmap2D());
                part->init(partSize, partSize, 3);
                // Row 0 of a pixmap is the bottom of the picture: the part whose
                // top left corner is (p * l, p * m) starts that far from the top.
                part->copyImagePart(partSize * l, image->getH() - partSize * m - partSize, *image);
            }
            // A negative probability marks the surface as cut: chooseVariation looks at the first
            // entry and then picks by position instead of by chance.
            surfaceProbabilities[index].push_back(-1.0f);
            surfacePixmaps[index].push_back(part.release());
        }
    }
    // Frees the picture with the flag cleared, the same state it was loaded in. Left to the end of
    // the method, it would be freed with the flag set again.
    if (headless) {
        HeadlessFlagLift lift;
        image.reset();
    }
}

void Tileset::loadObjects(const XmlNode *objectsNode, const std::string &dir, const std::string &folder,
                          const std::string &xmlPath, LoadedFileList &loadedFileList) {
    // The position of an "object" node in the XML is its kind, so reordering the nodes changes
    // what each index of getObjectType stands for.
    for (int j = 0; j < objCount; ++j) {
        const XmlNode *objectNode = objectsNode->getChild("object", static_cast<unsigned>(j));
        const int count = static_cast<int>(objectNode->getChildCount());
        const bool walkable = objectNode->getAttribute("walkable")->getBoolValue();
        // A height counts only for objects that block the way; on a walkable one the attribute is
        // ignored and 0 is used.
        const int height = !walkable && objectNode->hasAttribute("height")
                               ? objectNode->getAttribute("height")->getIntValue()
                               : 0;
        // Must come before the models are loaded, since it gives the type its model count and
        // class index.
        objectTypes[j].init(count, j, walkable, height);
        for (int k = 0; k < count; ++k) {
            const XmlNode *modelNode = objectNode->getChild("model", static_cast<unsigned>(k));
            const std::string path =
                tilesetFilePath(*modelNode->getAttribute("path"), folder, xmlPath, loadedFileList);
            ObjectModelType *variant = objectTypes[j].loadModel(path, &loadedFileList, xmlPath);
            if (modelNode->hasAttribute("anim-speed")) {
                variant->setAnimSpeed(modelNode->getAttribute("anim-speed")->getIntValue());
            }
            if (modelNode->hasChild("particles")) {
                const XmlNode *particlesNode = modelNode->getChild("particles");
                // The node's own value switches the whole list: with false, the particle files are
                // neither loaded nor recorded.
                if (particlesNode->getAttribute("value")->getBoolValue()) {
                    for (size_t l = 0; l < particlesNode->getChildCount(); ++l) {
                        const XmlNode *particleFileNode =
                            particlesNode->getChild("particle-file", static_cast<unsigned>(l));
                        const std::string particlePath = tilesetFilePath(*particleFileNode->getAttribute("path"),
                                                                         folder, xmlPath, loadedFileList);
                        // Held by a smart pointer while loading, so a file that fails to load does
                        // not leak it; afterwards the model variant receives the raw pointer.
                        std::unique_ptr<ObjectParticleSystemType> particleType(new ObjectParticleSystemType());
                        particleType->load(particleFileNode, dir, particlePath, Renderer::getLoaderInterface(),
                                           loadedFileList, xmlPath, "");
                        variant->addParticleSystem(particleType.release());
                    }
                }
            }
            // Allowed unless the tileset says otherwise. The setting may be written as an
            // attribute or as a child node, and the attribute wins when both are there.
            bool rotationAllowed = true;
            if (modelNode->hasAttribute("rotationAllowed")) {
                rotationAllowed = modelNode->getAttribute("rotationAllowed")->getBoolValue();
            } else if (modelNode->hasChild("rotationAllowed")) {
                rotationAllowed = modelNode->getChild("rotationAllowed")->getAttribute("value")->getBoolValue();
            }
            variant->setRotationAllowed(rotationAllowed);
            // The two flags default in opposite ways: a missing randomPositionEnabled means true,
            // a missing smoothTwoFrameAnim means false.
            variant->setRandomPositionEnabled(
                !modelNode->hasAttribute("randomPositionEnabled") ||
                modelNode->getAttribute("randomPositionEnabled")->getBoolValue());
            variant->setSmoothTwoFrameAnim(modelNode->hasAttribute("smoothTwoFrameAnim") &&
                                           modelNode->getAttribute("smoothTwoFrameAnim")->getBoolValue());
        }
    }
    // The minimap colours were read from the model textures while loading.
    for (ObjectType &objectType : objectTypes) {
        // Done only after every kind and variant is loaded.
        objectType.deletePixels();
    }
}

void Tileset::loadParameters(const XmlNode *parametersNode, const std::string &folder, const std::string &xmlPath,
                             LoadedFileList &loadedFileList) {
    const XmlNode *waterNode = parametersNode->getChild("water");
    Shared::Graphics::RendererInterface *renderer = Renderer::getLoaderInterface();
    // With no renderer the pointer stays null, and each later use of the water texture is guarded
    // by that. The waves, fog, light and weather are still read.
    waterTex = renderer != nullptr ? renderer->newTexture3D(Shared::Graphics::rsGame) : nullptr;
    if (waterTex != nullptr) {
        waterTex->setMipmap(false);
        waterTex->setWrapMode(Shared::Graphics::Texture::repeat);
    }
    waterEffects = waterNode->getAttribute("effects")->getBoolValue();
    for (const XmlNode *waveNode : waterNode->getChildList("wave")) {
        WaterWave wave;
        wave.amplitude = waveNode->getAttribute("amplitude")->getFloatValue();
        wave.frequency = waveNode->getAttribute("frequency")->getFloatValue();
        wave.speed = waveNode->getAttribute("speed")->getFloatValue();
        // Degrees in the XML become radians here, so 90 is stored as about 1.5708.
        wave.angle = waveNode->getAttribute("angle")->getFloatValue() * wavePi / 180.0f;
        waterWaves.push_back(wave);
    }
    const std::vector<XmlNode *> waterTextures = waterNode->getChildList("texture");
    if (waterTex != nullptr) {
        // The slice count has to be set before the loop fills the slices, one for each "texture"
        // node in file order.
        waterTex->getPixmap()->init(static_cast<int>(waterTextures.size()), 4);
    }
    for (size_t i = 0; i < waterTextures.size(); ++i) {
        // Resolved outside the guard below, so the water images appear in the loaded-file list
        // even without a renderer.
        const std::string path =
            tilesetFilePath(*waterTextures[i]->getAttribute("path"), folder, xmlPath, loadedFileList);
        if (waterTex != nullptr) {
            waterTex->getPixmap()->loadSlice(path, static_cast<int>(i));
        }
    }

    const XmlNode *fogNode = parametersNode->getChild("fog");
    fog = fogNode->getAttribute("enabled")->getBoolValue();
    // With fog off the other attributes are not read and may be absent; mode, density and colour
    // keep the values they had.
    if (fog) {
        fogMode = fogNode->getAttribute("mode")->getIntValueInRange(1, 2);
        fogDensity = fogNode->getAttribute("density")->getFloatValue();
        fogColor = Vec3f(fogNode->getAttribute("color-red")->getFloatValueInRange(0.0f, 1.0f),
                         fogNode->getAttribute("color-green")->getFloatValueInRange(0.0f, 1.0f),
                         fogNode->getAttribute("color-blue")->getFloatValueInRange(0.0f, 1.0f));
    }
    sunLightColor = lightColor(parametersNode->getChild("sun-light"));
    moonLightColor = lightColor(parametersNode->getChild("moon-light"));
    shadowIntensity = optionalValue(parametersNode, "shadow-intensity", 0.2f);

    const XmlNode *weatherNode = parametersNode->getChild("weather");
    const float sun = weatherNode->getAttribute("sun")->getFloatValueInRange(0.0f, 1.0f);
    const float rain = weatherNode->getAttribute("rain")->getFloatValueInRange(0.0f, 1.0f);
    // The draw covers -1 to 1 and its absolute value folds it onto 0 to 1, the range
    // weatherForDraw expects. It also advances the generator that the surface variations use
    // later.
    weather = weatherForDraw(Shared::Util::streflopFabsf(random.randRange(-1.0f, 1.0f)), sun, rain);

    const float air = optionalValue(parametersNode, "air-height", 5.0f);
    // Kept within 5 to 15: a tileset asking for 3 gets 5, and one asking for 20 gets 15.
    airHeight = air < 5.0f ? 5.0f : (air > 15.0f ? 15.0f : air);
}

// Lays the chances end to end, and snow gets what is left. With sun 0.5 and rain 0.3, a draw of
// 0.4 is sunny, 0.7 rainy and 0.9 snowy. The comparisons are strict, so a draw equal to sun is no
// longer sunny. If the two chances add up to more than 1, sun keeps its full share and rain is cut
// short.
Weather Tileset::weatherForDraw(float v, float sun, float rain) {
    if (v < sun) {
        return wSunny;
    }
    return v < sun + rain ? wRainy : wSnowy;
}

const Pixmap2D *Tileset::getSurfacePixmap(int type, int variation) const {
    // Map files may hold any surface byte: the type is kept inside the table.
    const int safeType = type < 0 ? 0 : (type >= surfCount ? surfCount - 1 : type);
    const std::vector<Pixmap2D *> &pixmaps = surfacePixmaps[safeType];
    // An empty list would make the modulo below divide by zero. Callers must expect null here, and
    // also from a headless load, whose entries are null themselves.
    if (pixmaps.empty()) {
        return nullptr;
    }
    return pixmaps[static_cast<size_t>(positiveModulo(variation, static_cast<int>(pixmaps.size())))];
}

int Tileset::chooseVariation(int type, float r, int y, int x) const {
    // The same clamping as in getSurfacePixmap, so the variation is chosen from the table of the
    // surface whose image is then fetched: -3 becomes 0 and 9 becomes 5.
    const int safeType = type < 0 ? 0 : (type >= surfCount ? surfCount - 1 : type);
    const std::vector<float> &probabilities = surfaceProbabilities[safeType];
    if (probabilities.empty()) {
        return 0;
    }
    const int count = static_cast<int>(probabilities.size());
    if (probabilities[0] < 0.0f) {
        // A cut surface ignores r and tiles its picture over the map. With 4 parts per row, the
        // cell at x 5, y 2 gets 2 + 4 * 1 = 6, the part in column 1, row 2 from the top.
        // Neighbouring cells therefore show neighbouring parts, and the picture repeats every 4
        // cells.
        const int parts = partsPerRow[safeType] > 0 ? partsPerRow[safeType] : 1;
        return positiveModulo(positiveModulo(y, parts) + parts * positiveModulo(x, parts), count);
    }
    // Adds up the probabilities until they reach r. With 0.6, 0.3 and 0.1, a draw of 0.7 passes
    // 0.6 and stops at 0.9, giving variation 1.
    float sum = 0.0f;
    for (int i = 0; i < count; ++i) {
        sum += probabilities[static_cast<size_t>(i)];
        if (sum >= r) {
            return i;
        }
    }
    // Probabilities that sum to less than r end here, so the first image also takes the share the
    // tileset left unassigned.
    return 0;
}

void Tileset::addSurfaceTexture(int leftUp, int rightUp, int leftDown, int rightDown, Vec2f &coord,
                                const Texture2D *&texture, int y, int x) {
    SurfaceAtlasEntry entry;
    // Four equal corners need just one image, chosen by the probabilities or the position.
    // Otherwise the entry is built from four images, one per corner.
    if (leftUp == rightUp && leftUp == leftDown && leftUp == rightDown) {
        const float r = random.randRange(0.0f, 1.0f);
        entry = SurfaceAtlasEntry(getSurfacePixmap(leftUp, chooseVariation(leftUp, r, y, x)));
    } else {
        // One number serves all four corners, and getSurfacePixmap wraps it to each surface's own
        // image count. The probabilities and the cell's position play no part in a mixed cell.
        const int variation = random.randRange(0, 2);
        entry = SurfaceAtlasEntry(getSurfacePixmap(leftUp, variation), getSurfacePixmap(rightUp, variation),
                                  getSurfacePixmap(leftDown, variation), getSurfacePixmap(rightDown, variation));
    }
    // The atlas fills in the entry's coordinate and texture, so they can be copied out only after
    // this call.
    surfaceAtlas.addSurface(&entry);
    coord = entry.coord;
    texture = entry.texture;
}

}}  // namespace Zorvan::Game
