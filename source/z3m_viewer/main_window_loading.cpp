// Content loading: the model, the three kinds of particle preview and the
// unit reader that fills the same lists.
#include <cstdio>
#include <exception>
#include <memory>

#include "error_report.h"
#include "graphics/model.h"
#include "graphics/particle_system_type_projectile.h"
#include "graphics/particle_system_type_splash.h"
#include "graphics/pixmap2d.h"
#include "graphics/projectile_particle_system.h"
#include "graphics/splash_particle_system.h"
#include "graphics/texture2d.h"
#include "graphics/unit_particle_system.h"
#include "graphics/unit_particle_system_type.h"
#include "main_window.h"
#include "platform/common/file_utils.h"
#include "renderer.h"
#include "startup_settings.h"
#include "util/properties.h"
#include "util/string_utils.h"
#include "util/system_flags.h"
#include "xml/xml_tree.h"

using Shared::Graphics::Vec3f;
using Shared::PlatformCommon::extractDirectoryPath;
using Shared::PlatformCommon::extractFileNameFromPath;
using Shared::PlatformCommon::isFileReadable;
using Shared::Util::SystemFlags;
using Shared::Xml::XmlNode;
using Shared::Xml::XmlTree;

namespace Shared { namespace Z3mViewer {

namespace {

const char *const loaderName = "z3mviewer";
const char *const particleCaption = "Not a Talvor particle XML file, or broken";
const char *const projectileCaption = "Not a Talvor projectile particle XML file, or broken";
const int unitParticleCount = 200;

// Every content file is read with the built-in path placeholders expanded.
void loadXml(XmlTree &tree, const std::string &path) {
    tree.load(path, Shared::Util::Properties::buildTagReplacementMap());
}

// The folder of a particle file without its last separator.
std::string particleFolder(const std::string &path) {
    // readUnitParameters takes the last component of this folder as the unit's name, and joined
    // adds a separator of its own, so none may be left at the end: units/mage/ becomes units/mage.
    std::string dir = extractDirectoryPath(path);
    if (!dir.empty() && dir.back() == '/') {
        dir.pop_back();
    }
    return dir;
}

// An empty folder gives the name alone; putting the separator in front would make it a path from
// the root.
std::string joined(const std::string &dir, const std::string &name) { return dir.empty() ? name : dir + "/" + name; }

}  // namespace

template <typename Type>
void MainWindow::loadParticleType(Type &type, const std::string &dir, const std::string &name) {
    // The mark remembers how much content the renderer holds. If the load throws halfway, what it
    // had added after the mark is dropped again and content loaded earlier stays. The type itself
    // belongs to the caller.
    const Renderer::ContentMark mark = renderer->markContent();
    Zorvan::Game::LoadedFileList loadedFiles;
    try {
        type.load(nullptr, dir, joined(dir, name), renderer, loadedFiles, loaderName, "");
    } catch (...) {
        renderer->endContentAfter(mark);
        throw;
    }
}

std::string MainWindow::getModelInfo() const {
    if (model == nullptr) {
        return std::string();
    }
    return "Meshes: " + std::to_string(model->getMeshCount()) + ", Vertices: " +
           std::to_string(model->getVertexCount()) + ", Triangles: " + std::to_string(model->getTriangleCount()) +
           ", Version: " + std::to_string(static_cast<int>(model->getFileVersion()));
}

void MainWindow::loadModel(const std::string &path) {
    try {
        if (!path.empty() && isFileReadable(path)) {
            modelPathList.push_back(path);
            std::printf("Adding model [%s] list size %zu\n", path.c_str(), modelPathList.size());
        }
        // The first frame makes the renderer and loads every listed file then.
        if (renderer == nullptr) {
            return;
        }
        std::string title = viewerTitle();
        for (const std::string &entry : modelPathList) {
            stopTimer();
            if (model != nullptr) {
                // The pointer is cleared right after the release, so a newModel that throws leaves
                // null and not a released model for renderFrame.
                renderer->endModel(Shared::Graphics::rsGlobal, model);
                model = nullptr;
            }
            try {
                model = renderer->newModel(Shared::Graphics::rsGlobal, entry, false, nullptr, nullptr);
            } catch (...) {
                // Without this a broken file would leave the timer stopped, and the picture would
                // stand still.
                startTimer();
                throw;
            }
            statusbarText = getModelInfo();
            updateStatusLine();
            startTimer();
            title = extractFileNameFromPath(entry) + " - " + title;
        }
        SetTitle(wxString::FromUTF8(title.c_str()));
    } catch (const std::exception &error) {
        reportError("Error", error.what());
    }
}

// The unit file is named after its folder: units/mage is looked up as units/mage/mage.xml. Both
// values start at 1 and stay so when that file is not readable; height also stays 1 when
// withHeight is false.
void MainWindow::readUnitParameters(const std::string &dir, bool withHeight, int &size, int &height) const {
    size = 1;
    height = 1;
    const std::string unitXml = joined(dir, extractFileNameFromPath(dir) + ".xml");
    if (SystemFlags::VERBOSE_MODE_ENABLED) {
        std::printf("In [%s::%s Line: %d] looking for unit XML [%s]\n", "main", __PRETTY_FUNCTION__, __LINE__,
                    unitXml.c_str());
    }
    if (!isFileReadable(unitXml)) {
        if (SystemFlags::VERBOSE_MODE_ENABLED) {
            std::printf("In [%s::%s Line: %d] unit XML NOT FOUND [%s] using default position values\n", "main",
                        __PRETTY_FUNCTION__, __LINE__, unitXml.c_str());
        }
        return;
    }
    XmlTree tree;
    loadXml(tree, unitXml);
    const XmlNode *parameters = tree.getRootNode()->getChild("parameters");
    size = parameters->getChild("size")->getAttribute("value")->getIntValue();
    if (withHeight) {
        height = parameters->getChild("height")->getAttribute("value")->getIntValue();
    }
}

// The colour is the first pixel of the player's colour texture. This needs a renderer, which the
// particle loaders make sure of before they call loadParticlePreview.
Vec3f MainWindow::selectedTeamColor() const {
    return renderer->getPlayerColorTexture(playerColor)->getPixmap()->getPixel3f(0, 0);
}

// The common path of the three particle loaders. The preview binds the member lists of one kind,
// and makeSystem supplies the step that differs: building one system from a loaded type. A
// readable path starts that kind afresh; any other only loads the listed files, and expects
// endContent to have emptied the types and systems before.
template <typename Type, typename System, typename MakeSystem>
void MainWindow::loadParticlePreview(const std::string &path, const ParticlePreview<Type, System> &preview,
                                     MakeSystem makeSystem) {
    stopTimer();
    const bool newFile = !path.empty() && isFileReadable(path);
    try {
        if (newFile) {
            // Releases the model and the systems of all kinds, not only this one. It must come
            // before the types are deleted, as the systems were built from them. The other path
            // lists are untouched, so with no unit set a restart loads their files again.
            endRendererContent();
            deleteParticleTypes(preview.types, preview.systems);
            // With Ctrl held the earlier paths stay, and the loop below loads them again along
            // with the new one, since their types were just deleted.
            if (!isControlKeyPressed) preview.pathList.clear();
            preview.pathList.push_back(path);
            if (SystemFlags::VERBOSE_MODE_ENABLED) {
                std::printf("In [%s::%s Line: %d] added file [%s]\n", "main", __PRETTY_FUNCTION__, __LINE__,
                            path.c_str());
            }
        }
        if (!preview.pathList.empty()) {
            std::string title = viewerTitle();
            const Vec3f teamColor = selectedTeamColor();
            unsigned int index = 0;
            for (const std::string &file : preview.pathList) {
                const std::string dir = particleFolder(file);
                const std::string name = extractFileNameFromPath(file);
                title = name + " - " + title;
                if (SystemFlags::VERBOSE_MODE_ENABLED) {
                    std::printf("In [%s::%s Line: %d] loading [%s] idx = %u\n", "main", __PRETTY_FUNCTION__,
                                __LINE__, file.c_str(), index);
                }
                int size = 1;
                int height = 1;
                readUnitParameters(dir, preview.readsHeight, size, height);
                if (preview.checksXmlFirst) {
                    // A file that is not well-formed is reported by the XML reader alone.
                    XmlTree check;
                    loadXml(check, joined(dir, name));
                }
                // The smart pointer frees the type if loading throws. After that the list holds it
                // as a raw pointer until deleteParticleTypes.
                std::unique_ptr<Type> type(new Type());
                loadParticleType(*type, dir, name);
                preview.types.push_back(type.release());

                // Every type listed so far gets one more system.
                for (Type *each : preview.types) {
                    System *system = makeSystem(*each, size, height);
                    system->setFactionColor(teamColor);
                    preview.systems.push_back(system);
                    system->setVisible(true);
                    // From here the renderer looks after the system and releases it in end();
                    // preview.systems keeps a second pointer to it, which endRendererContent
                    // clears.
                    renderer->manageParticleSystem(system);
                }
                ++index;
            }
            SetTitle(wxString::FromUTF8(title.c_str()));
            // On a reload the caller does this once, after all kinds are loaded; after a single
            // new file it has to happen here.
            if (newFile) {
                renderer->initModelManager();
                renderer->initTextureManager();
            }
        }
    } catch (const std::exception &error) {
        // The first failing file ends the loop: the files after it are not loaded and the window
        // title stays as it was, but what was loaded before it stays in the scene. The timer
        // starts again either way.
        reportError(preview.caption, error.what());
    }
    startTimer();
}

void MainWindow::loadParticle(const std::string &path) {
    if (renderer == nullptr) {
        return;
    }
    if (SystemFlags::VERBOSE_MODE_ENABLED) {
        std::printf("In [%s::%s Line: %d] about to load [%s]\n", "main", __PRETTY_FUNCTION__, __LINE__,
                    path.c_str());
    }
    const ParticlePreview<Zorvan::Game::UnitParticleSystemType, Shared::Graphics::UnitParticleSystem> preview = {
        particlePathList, unitParticleSystemTypes, unitParticleSystems, particleCaption, true, false};
    loadParticlePreview(path, preview, [](Zorvan::Game::UnitParticleSystemType &type, int size, int height) {
        auto *system = new Shared::Graphics::UnitParticleSystem(unitParticleCount);
        system->setParticleSystemType(&type);
        type.setValues(system);
        // The system is raised by half the unit's height: a height of 3 gives y = 1.5. A size of 0
        // or less leaves the position untouched.
        if (size > 0) {
            system->setPos(Vec3f(0.0f, height * 0.5f, 0.0f));
        }
        return system;
    });
}

void MainWindow::loadProjectileParticle(const std::string &path) {
    if (renderer == nullptr) {
        return;
    }
    if (SystemFlags::VERBOSE_MODE_ENABLED) {
        std::printf("In [%s::%s Line: %d] about to load [%s] particleProjectilePathList.size() = %zu\n", "main",
                    __PRETTY_FUNCTION__, __LINE__, path.c_str(), particleProjectilePathList.size());
    }
    const ParticlePreview<Zorvan::Game::ParticleSystemTypeProjectile, Shared::Graphics::ProjectileParticleSystem>
        preview = {particleProjectilePathList, projectileParticleSystemTypes, projectileParticleSystems,
                   projectileCaption, true, true};
    loadParticlePreview(path, preview, [](Zorvan::Game::ParticleSystemTypeProjectile &type, int size, int height) {
        Shared::Graphics::ProjectileParticleSystem *system = type.create(nullptr);
        // The path starts at half the unit's height and ends at a point set by its measures: size
        // 2 and height 1 give a flight from (0, 0.5, 0) to (4, 2, 2).
        if (size > 0) {
            system->setPath(Vec3f(0.0f, height * 0.5f, 0.0f), Vec3f(2.0f * size, 2.0f * height, 2.0f * height));
        }
        return system;
    });
    if (SystemFlags::VERBOSE_MODE_ENABLED) {
        std::printf("In [%s::%s Line: %d] after load [%s]\n", "main", __PRETTY_FUNCTION__, __LINE__, path.c_str());
    }
}

void MainWindow::loadSplashParticle(const std::string &path) {
    if (renderer == nullptr) {
        return;
    }
    if (SystemFlags::VERBOSE_MODE_ENABLED) {
        std::printf("In [%s::%s Line: %d] about to load [%s] particleSplashPathList.size() = %zu\n", "main",
                    __PRETTY_FUNCTION__, __LINE__, path.c_str(), particleSplashPathList.size());
    }
    // The splash reads the unit's size but places nothing by it; its errors
    // carry the projectile's caption.
    const ParticlePreview<Zorvan::Game::ParticleSystemTypeSplash, Shared::Graphics::SplashParticleSystem> preview = {
        particleSplashPathList, splashParticleSystemTypes, splashParticleSystems, projectileCaption, false, true};
    loadParticlePreview(path, preview,
                        [](Zorvan::Game::ParticleSystemTypeSplash &type, int, int) { return type.create(nullptr); });
    if (SystemFlags::VERBOSE_MODE_ENABLED) {
        std::printf("In [%s::%s Line: %d] after load [%s] particleSplashPathList.size() = %zu\n", "main",
                    __PRETTY_FUNCTION__, __LINE__, path.c_str(), particleSplashPathList.size());
    }
}

// Remembers a unit and the skill wanted from it, reads the unit's XML and appends the files of
// that skill to the path lists. It loads none of them: that is left to the loaders that run
// afterwards. With an empty path it reads the remembered unit again, and without one it returns
// with the scene unchanged.
void MainWindow::loadUnit(const std::string &path, const std::string &skillName) {
    if (!path.empty() && isFileReadable(path)) {
        unitPath = path;
        // Names add up over calls, and the search below tries them in this order.
        unitSkillNames.push_back(skillName);
    }
    if (unitPath.empty()) {
        return;
    }
    stopTimer();
    endContent();
    try {
        const std::string unitXml = unitPath + "/" + Shared::Util::extractLastPathComponent(unitPath) + ".xml";
        const std::string title = unitPath + " - " + viewerTitle();
        std::string modelFile;
        std::string particleFile;
        std::string projectileFile;
        std::string splashFile;
        const bool found = isFileReadable(unitXml);
        std::printf("Loading unit from file [%s] fileFound = %d\n", unitXml.c_str(), found ? 1 : 0);
        // An unreadable unit file is no error: the printed line says so, the lists stay as they
        // are and the title is still set.
        if (found) {
            XmlTree tree;
            loadXml(tree, unitXml);
            const XmlNode *skill = nullptr;
            const XmlNode *root = tree.getRootNode();
            // The outer loop goes over the wanted names, so their order decides and not that of
            // the file: if the unit has two of the wanted skills, the name asked for first wins.
            for (const std::string &wanted : unitSkillNames) {
                if (skill != nullptr) break;
                const XmlNode *skills = root->getChild("skills");
                for (unsigned int j = 0; j < skills->getChildCount() && skill == nullptr; ++j) {
                    const XmlNode *candidate = skills->getChild("skill", j);
                    if (candidate->getChild("name")->getAttribute("value")->getPortableValue() == wanted) {
                        skill = candidate;
                        std::printf("Found skill [%s]\n", wanted.c_str());
                    }
                }
            }
            if (skill != nullptr) {
                const std::string prefix = unitPath + "/";
                modelFile = skill->getChild("animation")->getAttribute("path")->getPortableValue(prefix);
                std::printf("Found skill model [%s]\n", modelFile.c_str());
                if (skill->hasChildInChain("particles")) {
                    const XmlNode *particles = skill->getChild("particles");
                    // A particle needs both the switch set to true and a file entry; only the
                    // exact text true counts.
                    if (particles->getAttribute("value")->getPortableValue() == "true" &&
                        particles->hasChildInChain("particle-file")) {
                        particleFile =
                            prefix + particles->getChild("particle-file")->getAttribute("path")->getPortableValue();
                        std::printf("Found skill particle [%s]\n", particleFile.c_str());
                    }
                }
                const char *const kinds[] = {"projectile", "splash"};
                for (const char *kind : kinds) {
                    if (!skill->hasChildInChain(kind)) continue;
                    const XmlNode *node = skill->getChild(kind);
                    // Two switches must be true, the one on the node and the one on its particle;
                    // either alone leaves that file name empty.
                    if (node->getAttribute("value")->getPortableValue() != "true" ||
                        !node->hasChildInChain("particle")) {
                        continue;
                    }
                    const XmlNode *particle = node->getChild("particle");
                    if (particle->getAttribute("value")->getPortableValue() != "true") continue;
                    const std::string file = prefix + particle->getAttribute("path")->getPortableValue();
                    std::string &target = std::string(kind) == "projectile" ? projectileFile : splashFile;
                    target = file;
                    std::printf("Found skill skill %s particle [%s]\n", kind, file.c_str());
                }
            }
        }
        // The lists are filled only after all of the XML has been read, so an exception on the way
        // adds nothing rather than half a unit.
        if (!modelFile.empty()) {
            modelPathList.push_back(modelFile);
            std::printf("Added skill model [%s]\n", modelFile.c_str());
        }
        if (!particleFile.empty()) {
            particlePathList.push_back(particleFile);
            std::printf("Added skill particle [%s]\n", particleFile.c_str());
        }
        if (!projectileFile.empty()) {
            particleProjectilePathList.push_back(projectileFile);
            std::printf("Added skill projectile particle [%s]\n", projectileFile.c_str());
        }
        if (!splashFile.empty()) {
            particleSplashPathList.push_back(splashFile);
            std::printf("Added skill splash particle [%s]\n", splashFile.c_str());
        }
        SetTitle(wxString::FromUTF8(title.c_str()));
    } catch (const std::exception &error) {
        reportError(particleCaption, error.what());
    }
}

}}  // namespace Shared::Z3mViewer
