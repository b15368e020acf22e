/*
 * Loads, saves and animates a model made of an array of meshes. Loading checks the file header and
 * version, makes the meshes, lets each read its part from one shared cursor, and then joins those
 * with equal keys, so meshCount may end up below the count in the file. Saving writes a temporary
 * file, renames it over the target and only then deals with texture files that are no longer
 * needed. Animation passes a time to the interpolation data of the meshes and skips the work when
 * the time has not changed. The texture data roots are shared by all models and have to be set
 * before a load that relies on them.
 */
#include "graphics/model.h"

#include <sys/stat.h>

#include <cstdio>
#include <memory>
#include <new>
#include <unordered_map>

#include "graphics/graphics_error.h"
#include "graphics/texture2d.h"
#include "graphics/texture_conversions.h"
#include "graphics/z3m_byte_cursor.h"
#include "graphics/z3m_file_writer.h"
#include "graphics/z3m_format.h"
#include "platform/common/file_utils.h"
#include "platform/sdl/trace.h"
#include "util/headless_mode.h"
#include "util/string_utils.h"
#include "util/system_flags.h"
#include "util/talvor_runtime_error.h"

using Shared::Platform::talvor_runtime_error;
using Shared::Platform::traceFileName;
using Shared::Util::SystemFlags;

namespace Shared { namespace Graphics {

namespace {

// Held inside the function so that the list is built on first use, even when that happens while
// other static objects are being set up.
std::vector<std::string> &textureDataRoots() {
    static std::vector<std::string> roots;
    return roots;
}

// The text after the last '.' anywhere in the path (the whole path without one),
// lower-cased: the model format.
std::string modelExtension(const std::string &path) {
    // For "units/Tank.Z3M" this gives "z3m". A dot in a folder name counts too: "a.b/tank" gives
    // "b/tank", which load and save then refuse as an unknown format.
    const size_t dot = path.find_last_of('.');
    return Shared::Util::toLowerCase(dot == std::string::npos ? path : path.substr(dot + 1));
}

// Closes the file on every way out of a reader, exceptions included. A unique_ptr does not call
// its deleter for a null pointer, so a failed open never reaches fclose.
struct FileCloser {
    void operator()(FILE *file) const { std::fclose(file); }
};

// The model file opened for reading, with its size.
std::unique_ptr<FILE, FileCloser> openModelFile(const std::string &path, size_t &size) {
    std::unique_ptr<FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (file == nullptr) {
        std::printf("In [%s::%s] cannot load file = [%s]\n", traceFileName(__FILE__), __FUNCTION__, path.c_str());
        // The true marks an error that wants no stack trace, as the rethrow in loadZ3m shows by
        // passing the negated wantStackTrace.
        throw talvor_runtime_error("Error opening z3m model file [" + path + "]", true);
    }
    struct stat status;
    // On some systems fopen succeeds on a directory, so that is ruled out here before the size is
    // used as the bound for parsing.
    if (fstat(fileno(file.get()), &status) != 0 || S_ISDIR(status.st_mode)) {
        throw talvor_runtime_error("Error reading z3m model file [" + path + "]");
    }
    size = static_cast<size_t>(status.st_size);
    return file;
}

// The mesh count of versions 2 and 3. A file that ends before it (or holds only
// zero bytes of it) has no meshes.
uint32_t readOldMeshCount(Z3mByteCursor &in) {
    if (in.remaining() >= z3mMeshCountV3Size) {
        uint32_t count = 0;
        in.takeU32s(&count, 1);
        return count;
    }
    // The missing bytes stay zero, so a cut-off field can still be decoded. Two remaining zero
    // bytes give 0 and an empty model, while a nonzero byte among them gives a nonzero count and
    // is refused.
    uint8_t partial[z3mMeshCountV3Size] = {0, 0, 0, 0};
    const size_t available = static_cast<size_t>(in.remaining());
    const uint8_t *rest = in.take(available);
    std::copy(rest, rest + available, partial);
    const uint32_t count = decodeZ3mU32(partial);
    if (count != 0) {
        throwGraphicsError(true, "The file ends inside its mesh count.");
    }
    return 0;
}

}  // namespace

// The last times start at -1, so a first blend at a time from 0 to 1 differs from them and is
// carried out.
Model::Model()
    : textureManager(nullptr),
      fileVersion(0),
      meshCount(0),
      lastTData(-1.0f),
      lastCycleData(false),
      lastTVertex(-1.0f),
      lastCycleVertex(false) {
    refuseInHeadlessMode();
}

Model::~Model() = default;

void Model::setTextureDataRoots(const std::vector<std::string> &roots) { textureDataRoots() = roots; }

const std::vector<std::string> &Model::getTextureDataRoots() { return textureDataRoots(); }

Mesh *Model::resetMeshes(uint32_t count) {
    // The new array is made before the old one is released. If the allocation throws, the model
    // keeps its former meshes and the count that fits them.
    meshes.reset(new Mesh[count]);
    meshCount = count;
    return meshes.get();
}

// ---- Loading ----

void Model::load(const std::string &path, bool deletePixMapAfterLoad, LoadedFileList *loadedFileList,
                 std::string *loader) {
    fileName = path;
    sourceLoader = loader != nullptr ? *loader : "";
    // The names above are recorded even in headless mode, but the format is not checked, no file
    // is opened and the meshes stay as they were.
    if (Shared::Util::headlessMode) {
        return;
    }
    const std::string extension = modelExtension(path);
    if (extension != "z3m") {
        throw talvor_runtime_error("#1 Unknown model format [" + extension + "] file [" + path + "]");
    }
    loadZ3m(path, deletePixMapAfterLoad, loadedFileList, loader);
}

void Model::loadZ3m(const std::string &path, bool deletePixMapAfterLoad, LoadedFileList *loadedFileList,
                    std::string *loader) {
    // The reason comes after the file it is about; the log keeps the trace.
    const std::string prefix = "The model " + path + " cannot be read:\n";
    try {
        sourceLoader = loader != nullptr ? *loader : "";
        readZ3m(path, deletePixMapAfterLoad, loadedFileList);
    } catch (const talvor_runtime_error &error) {
        SystemFlags::handleDebug(SystemFlags::debugError, "In [%s::%s Line: %d] Error [%s]\n",
                                 traceFileName(__FILE__), __FUNCTION__, __LINE__, error.what());
        // The new error keeps the original's wish about a stack trace; the flag is negated because
        // the constructor takes the opposite sense.
        throw talvor_runtime_error(prefix + error.what(), !error.wantStackTrace());
    } catch (const std::exception &error) {
        SystemFlags::handleDebug(SystemFlags::debugError, "In [%s::%s Line: %d] Error [%s]\n",
                                 traceFileName(__FILE__), __FUNCTION__, __LINE__, error.what());
        throw talvor_runtime_error(prefix + error.what());
    }
}

void Model::readZ3m(const std::string &path, bool deletePixMapAfterLoad, LoadedFileList *loadedFileList) {
    // Read as it is parsed: the arrays go from the file straight into the meshes.
    size_t size = 0;
    const auto file = openModelFile(path, size);
    // Recorded once the file has opened, so a missing file is not listed, though one that fails
    // later in parsing is.
    if (loadedFileList != nullptr) {
        (*loadedFileList)[path].push_back(std::make_pair(sourceLoader, sourceLoader));
    }
    // The cursor borrows the file, which has to stay open until the last mesh is read; being
    // declared earlier, it is also destroyed later.
    Z3mByteCursor in(file.get(), size);
    const uint8_t *headerBytes = in.take(z3mFileHeaderSize);
    if (headerBytes == nullptr) {
        throwGraphicsError(true, "The file is %zu bytes long, too short for a model's header.", size);
    }
    const Z3mFileHeader header = decodeZ3mFileHeader(headerBytes);
    if (!hasZ3mId(header)) {
        // The id is three characters with no terminator, so the length is given explicitly before
        // it is printed as text.
        const std::string id(header.id, 3);
        std::printf("In [%s::%s] file = [%s] fileheader.id = [%s]\n", traceFileName(__FILE__), __FUNCTION__,
                    path.c_str(), id.c_str());
        throw talvor_runtime_error("Not a valid Z3M model", true);
    }
    fileVersion = header.version;
    const bool verbose = SystemFlags::VERBOSE_MODE_ENABLED;
    if (verbose) {
        std::printf("Load model, fileVersion = %d\n", fileVersion);
    }
    uint32_t count = 0;
    // Starts at the version 4 size and is lowered to the version 3 size for versions 2 and 3, so
    // the check on the count below fits the layout in use.
    size_t meshHeaderSize = z3mMeshHeaderV4Size;
    if (fileVersion == 4) {
        const uint8_t *modelBytes = in.take(z3mModelHeaderV4Size);
        if (modelBytes == nullptr) {
            throwGraphicsError(true, "The file ends inside its model header.");
        }
        const Z3mModelHeaderV4 modelHeader = decodeZ3mModelHeaderV4(modelBytes);
        count = modelHeader.meshCount;
        if (verbose) {
            std::printf("meshCount = %u\n", count);
        }
        if (modelHeader.type != 0) {
            throw talvor_runtime_error("Invalid model type");
        }
    } else if (fileVersion == 3 || fileVersion == 2) {
        count = readOldMeshCount(in);
        meshHeaderSize = z3mMeshHeaderV3Size;
        if (verbose) {
            std::printf("meshCount = %u\n", count);
        }
    } else {
        throw talvor_runtime_error("Invalid model version: " + std::to_string(fileVersion));
    }
    // Every mesh needs at least its header, so a count the file cannot back is
    // refused before the meshes are made.
    if (!in.has(count, meshHeaderSize)) {
        throwGraphicsError(true, "The file declares %s, more than the %llu bytes left in it hold.",
                           Shared::Util::countedNoun(count, "mesh", "meshes").c_str(),
                           static_cast<unsigned long long>(in.remaining()));
    }
    try {
        // The count comes from the file, so running out of memory is reported as a fault of this
        // model, with the count in the message.
        resetMeshes(count);
    } catch (const std::bad_alloc &error) {
        throwGraphicsError(true, "Error on line: %d size: %d msg: %s\n", __LINE__, static_cast<int>(count),
                           error.what());
    }
    MeshLoadSettings settings;
    settings.folder = Shared::PlatformCommon::extractDirectoryPath(path);
    settings.textureManager = textureManager;
    settings.deletePixMapAfterLoad = deletePixMapAfterLoad;
    settings.loadedFileList = loadedFileList;
    settings.sourceLoader = sourceLoader;
    settings.modelFile = path;
    settings.dataRoots = getTextureDataRoots();
    // The meshes lie one after another in the file and share the cursor, so they must be read in
    // order: each starts where the one before it stopped.
    for (uint32_t i = 0; i < meshCount; ++i) {
        if (fileVersion == 4) {
            meshes[i].loadV4(i, in, settings);
        } else if (fileVersion == 3) {
            meshes[i].loadV3(i, in, settings);
        } else {
            meshes[i].loadV2(i, in, settings);
        }
        meshes[i].buildInterpolationData();
    }
    // Comes last, since the keys and the copies need fully loaded meshes. From here on a mesh's
    // index may differ from its place in the file.
    joinMatchingMeshes();
}

// ---- Saving ----

void Model::save(const std::string &path, const std::string &textureFormat, bool keepSmallest,
                 TextureConversions *conversions) {
    const std::string extension = modelExtension(path);
    if (extension != "z3m") {
        throw talvor_runtime_error("#2 Unknown model format [" + extension + "] file [" + path + "]");
    }
    saveZ3m(path, textureFormat, keepSmallest, conversions);
}

void Model::saveZ3m(const std::string &path, const std::string &textureFormat, bool keepSmallest,
                    TextureConversions *conversions) {
    // writeZ3m narrows the count to 16 bits, where 65537 would turn into 1, so it is checked
    // before any file is touched.
    if (meshCount > z3mMaxMeshCountV4) {
        throwGraphicsError(true, "A model of %u meshes cannot be saved: the file holds at most %u", meshCount,
                           z3mMaxMeshCountV4);
    }
    MeshSaveState state;
    state.textureFormat = Shared::Util::toLowerCase(textureFormat);
    state.keepSmallest = keepSmallest;
    state.textureManager = textureManager;
    state.setModelFile(path);
    // Stands in when the caller passes no record of conversions. The state keeps a pointer to it,
    // so it has to live until the clean-up at the end.
    TextureConversions ownConversions;
    state.conversions = conversions != nullptr ? conversions : &ownConversions;
    // The target is replaced only by a complete file: a failed save leaves it
    // as it was.
    const std::string temporaryPath = path + "cvt";
    writeZ3m(temporaryPath, state);
    if (!Shared::PlatformCommon::renameFile(temporaryPath, path)) {
        Shared::PlatformCommon::removeFile(temporaryPath);
        throw talvor_runtime_error("Cannot replace [" + path + "] with the saved model [" + temporaryPath + "]");
    }
    // A replaced original may still be named by a model the run has not
    // converted: the run decides at its end. A discarded conversion is this
    // save's own file.
    for (const auto &entry : state.filesToDelete) {
        if (state.referencedFiles.count(entry.first) != 0) {
            continue;
        }
        if (state.conversions->isReplacedOriginal(entry.first)) {
            state.conversions->recordUnnamedOriginal(entry.first);
        } else {
            Shared::PlatformCommon::removeFile(entry.first);
        }
    }
    // Settles the originals recorded during this save when it had its own record. With a record
    // from the caller this one is empty, and those originals are left for the caller to settle.
    ownConversions.removeUnnamedOriginals();
}

void Model::writeZ3m(const std::string &temporaryPath, MeshSaveState &state) {
    Z3mFileWriter out;
    if (!out.open(temporaryPath)) {
        throw talvor_runtime_error("Cant open file for writing: [" + temporaryPath + "]");
    }
    try {
        uint8_t header[z3mFileHeaderSize + z3mModelHeaderV4Size];
        // The file is written as version 4 whatever version was loaded, so saving a version 2 or 3
        // model converts it. The model header carries a zero beside the count, and readZ3m refuses
        // a nonzero type.
        encodeZ3mFileHeader(Z3mFileHeader{{'Z', '3', 'M'}, 4}, header);
        encodeZ3mModelHeaderV4(Z3mModelHeaderV4{static_cast<uint16_t>(meshCount), 0}, header + z3mFileHeaderSize);
        out.write(header, sizeof(header));
        // A failed write ends the loop early instead of encoding the remaining meshes. The result
        // of close then decides whether the file counts as written.
        for (uint32_t i = 0; i < meshCount && !out.hasFailed(); ++i) {
            meshes[i].save(i, out, state);
        }
        if (!out.close()) {
            throw talvor_runtime_error("Error writing model file [" + temporaryPath + "]");
        }
    } catch (...) {
        // Catches whatever a mesh throws while saving as well as the error above. The file is
        // closed before it is removed, because some systems refuse to delete an open file. The
        // rethrow keeps saveZ3m from reaching the rename.
        out.close();
        Shared::PlatformCommon::removeFile(temporaryPath);
        throw;
    }
}

// ---- Animation ----

void Model::updateInterpolationData(float t, bool cycle) {
    // This call and the one for vertices each keep their own last time, so an update of vertices
    // at some time does not make a full update at that same time look done.
    blendMeshes(t, cycle, lastTData, lastCycleData, &InterpolationData::update);
}

void Model::updateInterpolationVertices(float t, bool cycle) {
    blendMeshes(t, cycle, lastTVertex, lastCycleVertex, &InterpolationData::updateVertices);
}

void Model::blendMeshes(float t, bool cycle, float &lastT, bool &lastCycle,
                        void (InterpolationData::*blend)(float, bool)) {
    // The comparison is exact on purpose: any change of time or cycle, however small, blends
    // again, and a repeated call with the same pair costs nothing.
    if (t == lastT && cycle == lastCycle) {
        return;
    }
    for (uint32_t i = 0; i < meshCount; ++i) {
        // Meshes without interpolation data return null here and keep their fixed vertices.
        if (InterpolationData *data = meshes[i].getInterpolationData()) {
            (data->*blend)(t, cycle);
        }
    }
    lastT = t;
    lastCycle = cycle;
}

// ---- Whole-model operations ----

void Model::joinMatchingMeshes() {
    std::vector<std::vector<uint32_t>> groups;
    std::unordered_map<std::string, size_t> groupOfKey;
    for (uint32_t i = 0; i < meshCount; ++i) {
        // The next free group number is offered with the key. If the key is already known, emplace
        // changes nothing and returns the existing entry, so keys A, B, A give the groups {0, 2}
        // and {1}, in order of first appearance.
        const auto inserted = groupOfKey.emplace(meshes[i].joinKey(), groups.size());
        if (inserted.second) {
            groups.emplace_back();
        }
        groups[inserted.first->second].push_back(i);
    }
    // As many groups as meshes means no two keys matched, so the array stays as it is and nothing
    // is copied.
    if (groups.size() == meshCount) {
        return;
    }
    // Built beside the old array, because the members of later groups are still read from it.
    std::unique_ptr<Mesh[]> joined(new Mesh[groups.size()]);
    for (size_t g = 0; g < groups.size(); ++g) {
        const std::vector<uint32_t> &members = groups[g];
        // The first member supplies the base of the joined mesh, and the others are appended in
        // their original order.
        meshes[members[0]].copyInto(joined[g], true, true);
        for (size_t m = 1; m < members.size(); ++m) {
            joined[g].appendMesh(meshes[members[m]]);
        }
        // The interpolation data built while loading belonged to the separate meshes, so it is
        // built again for the joined vertices.
        joined[g].buildInterpolationData();
    }
    // This frees the old array, so pointers to meshes taken before the join are no longer valid.
    meshes = std::move(joined);
    meshCount = static_cast<uint32_t>(groups.size());
}

void Model::deletePixels() {
    for (uint32_t i = 0; i < meshCount; ++i) {
        for (int slot = 0; slot < Mesh::textureSlotCount; ++slot) {
            // Slots without a texture return null and are skipped. A texture used by several
            // meshes receives the call once for each use.
            if (Texture2D *texture = meshes[i].getTexture(slot)) {
                texture->deletePixels();
            }
        }
    }
}

uint32_t Model::getTriangleCount() const {
    uint32_t total = 0;
    for (uint32_t i = 0; i < meshCount; ++i) {
        // Divided per mesh, so leftover indices in different meshes never add up to a triangle:
        // two meshes of 4 indices count as 2 triangles.
        total += meshes[i].getIndexCount() / 3;
    }
    return total;
}

uint32_t Model::getVertexCount() const {
    uint32_t total = 0;
    for (uint32_t i = 0; i < meshCount; ++i) {
        // Vertices are counted as stored, once each, however many triangles refer to them.
        total += meshes[i].getVertexCount();
    }
    return total;
}

}}  // namespace Shared::Graphics
