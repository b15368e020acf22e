/*
 * Holds the description of a particle effect: fills it from XML, applies it to running particle
 * systems, and writes it to and reads it from saved games. load reads the fields through a
 * ParticleElement and builds the child types, which this object owns. setValues later copies the
 * fields onto a system and creates one playing child system per child type. saveGame and loadGame
 * must agree on attribute names and units; neither touches the texture or the model.
 */
#include "graphics/particle_system_type.h"

#include "facilities/content_file_path.h"
#include "graphics/attack_particle_system.h"
#include "graphics/game_particle_system.h"
#include "graphics/particle_element.h"
#include "graphics/renderer_interface.h"
#include "graphics/texture2d.h"
#include "graphics/unit_particle_system.h"
#include "graphics/unit_particle_system_type.h"
#include "platform/common/file_utils.h"
#include "util/talvor_runtime_error.h"
#include "xml/xml_node.h"

namespace Zorvan { namespace Game {

using Shared::Graphics::GameParticleSystem;
using Shared::Graphics::RendererInterface;
using Shared::Graphics::Texture;
using Shared::Graphics::Vec3f;
using Shared::Graphics::Vec4f;
using Shared::Platform::talvor_runtime_error;
using Shared::Xml::XmlAttribute;
using Shared::Xml::XmlNode;

namespace {

// Each component is requested with the bounds 0 and 1, so colours are written as fractions and not
// as 0 to 255.
Vec4f readColor(const XmlNode &node) {
    return Vec4f(node.getAttribute("red")->getFloatValueInRange(0.0f, 1.0f),
                 node.getAttribute("green")->getFloatValueInRange(0.0f, 1.0f),
                 node.getAttribute("blue")->getFloatValueInRange(0.0f, 1.0f),
                 node.getAttribute("alpha")->getFloatValueInRange(0.0f, 1.0f));
}

// Content gives speeds per second, while the fields hold the step of one update: at 40 updates a
// second, 20 would become 0.5. Saved games hold the converted value, so loadGame must not convert
// again.
float perUpdate(float perSecond) { return perSecond / static_cast<float>(ParticleSystemType::updateFps); }

}  // namespace

// Zero or less passes whatever energyMax is, and equality is allowed: 10 alternations with an
// energy-max of 10 pass, 11 throw. Call it only once energyMax has its final value.
void checkAlternations(int alternations, int energyMax) {
    if (alternations > 0 && alternations > energyMax) {
        throw talvor_runtime_error("alternations (" + std::to_string(alternations) +
                                   ") cannot be bigger than energy-max (" + std::to_string(energyMax) + ")");
    }
}

ParticleSystemType::ParticleSystemType() = default;

// Defaulted here, where the header of UnitParticleSystemType is included, because destroying the
// unique_ptr children needs the complete type.
ParticleSystemType::~ParticleSystemType() = default;

ParticleSystemType &ParticleSystemType::operator=(const ParticleSystemType &other) {
    // Without this guard the loop below would append to the very vector it is walking, which
    // invalidates its iterators.
    if (this == &other) {
        return *this;
    }
    type = other.type;
    // Texture and model are taken over as they stand, so both types then refer to the same
    // objects; the children below are cloned instead.
    texture = other.texture;
    model = other.model;
    modelCycle = other.modelCycle;
    primitive = other.primitive;
    offset = other.offset;
    color = other.color;
    colorNoEnergy = other.colorNoEnergy;
    size = other.size;
    sizeNoEnergy = other.sizeNoEnergy;
    speed = other.speed;
    speedUpRelative = other.speedUpRelative;
    speedUpConstant = other.speedUpConstant;
    gravity = other.gravity;
    emissionRate = other.emissionRate;
    energyMax = other.energyMax;
    energyVar = other.energyVar;
    mode = other.mode;
    teamcolorNoEnergy = other.teamcolorNoEnergy;
    teamcolorEnergy = other.teamcolorEnergy;
    alternations = other.alternations;
    particleSystemStartDelay = other.particleSystemStartDelay;
    for (const std::unique_ptr<UnitParticleSystemType> &child : other.children) {
        // A unique_ptr cannot be copied, so a new child is made and filled through its own
        // assignment. Each of the two types then owns and deletes its own child.
        std::unique_ptr<UnitParticleSystemType> copy(new UnitParticleSystemType());
        *copy = *child;
        children.push_back(std::move(copy));
    }
    minmaxEnabled = other.minmaxEnabled;
    minHp = other.minHp;
    maxHp = other.maxHp;
    minmaxIsPercent = other.minmaxIsPercent;
    return *this;
}

// Wraps the node without a fallback, so every required element has to be in the node itself.
void ParticleSystemType::load(const XmlNode *particleSystemNode, const std::string &dir, RendererInterface *renderer,
                              LoadedFileList &loadedFileList, std::string parentLoader, std::string techtreePath) {
    load(ParticleElement(particleSystemNode), dir, renderer, loadedFileList, std::move(parentLoader),
         std::move(techtreePath));
}

// Elements fetched without a hasChild test are required. For the optional ones the member keeps
// the value it had when the element is absent, except mode, which is reset to "normal". The
// min/max fields and type are not read here. An exception part way leaves the fields read so far
// changed.
void ParticleSystemType::load(const ParticleElement &element, const std::string &dir, RendererInterface *renderer,
                              LoadedFileList &loadedFileList, std::string parentLoader, std::string techtreePath) {
    loadTexture(element, dir, renderer, loadedFileList, parentLoader);
    loadModel(element, dir, renderer, loadedFileList, parentLoader);
    primitive = element.getChild("primitive")->getAttribute("value")->getPortableValue();

    const XmlNode *offsetNode = element.getChild("offset");
    offset = Vec3f(offsetNode->getAttribute("x")->getFloatValue(), offsetNode->getAttribute("y")->getFloatValue(),
                   offsetNode->getAttribute("z")->getFloatValue());
    color = readColor(*element.getChild("color"));
    colorNoEnergy = readColor(*element.getChild("color-no-energy"));
    size = element.getFloatValue("size");
    sizeNoEnergy = element.getFloatValue("size-no-energy");
    speed = perUpdate(element.getFloatValue("speed"));
    // The two attributes are independent: either may be given alone, and the other member keeps
    // its value. Both are stored as written, without the per-update conversion that speed gets.
    if (element.hasChild("speedUp")) {
        const XmlNode *speedUpNode = element.getChild("speedUp");
        if (speedUpNode->hasAttribute("relative")) {
            speedUpRelative = speedUpNode->getAttribute("relative")->getFloatValue();
        }
        if (speedUpNode->hasAttribute("constant")) {
            speedUpConstant = speedUpNode->getAttribute("constant")->getFloatValue();
        }
    }
    gravity = perUpdate(element.getFloatValue("gravity"));
    emissionRate = element.getFloatValue("emission-rate");
    energyMax = element.getIntValue("energy-max");
    energyVar = element.getIntValue("energy-var");
    if (element.hasChild("teamcolorNoEnergy")) {
        teamcolorNoEnergy = element.getBoolValue("teamcolorNoEnergy");
    }
    if (element.hasChild("teamcolorEnergy")) {
        teamcolorEnergy = element.getBoolValue("teamcolorEnergy");
    }
    if (element.hasChild("alternations")) {
        alternations = element.getIntValue("alternations");
        // Depends on energy-max having been read above; moved further up, it would compare with
        // the old limit.
        checkAlternations(alternations, energyMax);
    }
    if (element.hasChild("particleSystemStartDelay")) {
        particleSystemStartDelay = element.getIntValue("particleSystemStartDelay");
    }
    // Kept as text and turned into a blend mode only when setValues applies it.
    mode = element.hasChild("mode") ? element.getChild("mode")->getAttribute("value")->getPortableValue() : "normal";
    loadChildren(element, dir, renderer, loadedFileList, parentLoader, techtreePath);
}

// A texture element whose value is false clears the texture and returns before the path is looked
// at, so nothing is recorded. With a null renderer no texture is created, but the path is still
// resolved and recorded, so the file list is the same with and without graphics.
void ParticleSystemType::loadTexture(const ParticleElement &element, const std::string &dir,
                                     RendererInterface *renderer, LoadedFileList &loadedFileList,
                                     const std::string &parentLoader) {
    const XmlNode *textureNode = element.getChild("texture");
    if (!textureNode->getAttribute("value")->getBoolValue()) {
        texture = nullptr;
        return;
    }
    texture = renderer != nullptr ? renderer->newTexture2D(Shared::Graphics::rsGame) : nullptr;
    const XmlAttribute *pathAttribute = textureNode->getAttribute("path");
    const std::string written = pathAttribute->getPortableValue();
    const std::string path = contentFilePath(*pathAttribute, dir);
    if (texture != nullptr) {
        // The pixmap's component count is settled before the file is loaded: one component in
        // alpha format for a luminance texture, four otherwise.
        if (textureNode->getAttribute("luminance")->getBoolValue()) {
            texture->setFormat(Texture::alpha);
            texture->getPixmap()->initComponents(1);
        } else {
            texture->getPixmap()->initComponents(4);
        }
        texture->load(path);
    }
    // The list is keyed by the resolved path, while the entry keeps the loader and the path as the
    // content wrote it.
    loadedFileList[path].push_back(std::make_pair(parentLoader, written));
}

// The model element is optional, unlike the texture. parentLoader is a non-const reference only
// because its address is handed to newModel.
void ParticleSystemType::loadModel(const ParticleElement &element, const std::string &dir,
                                   RendererInterface *renderer, LoadedFileList &loadedFileList,
                                   std::string &parentLoader) {
    // Cleared first, so that both early returns leave no model from an earlier load.
    model = nullptr;
    if (!element.hasChild("model")) {
        return;
    }
    const XmlNode *modelNode = element.getChild("model");
    if (!modelNode->getAttribute("value")->getBoolValue()) {
        return;
    }
    const XmlAttribute *pathAttribute = modelNode->getAttribute("path");
    const std::string written = pathAttribute->getPortableValue();
    const std::string path = contentFilePath(*pathAttribute, dir);
    if (renderer != nullptr) {
        model = renderer->newModel(Shared::Graphics::rsGame, path, false, &loadedFileList, &parentLoader);
    }
    // Recorded even with a null renderer, as for textures, and before the cycle check, so a bad
    // cycle value still leaves the file in the list.
    loadedFileList[path].push_back(std::make_pair(parentLoader, written));
    // Read from the model element directly and not through ParticleElement: an overriding model
    // element without cycles hides the cycles of the file's own model element, and modelCycle
    // keeps its value.
    if (modelNode->hasChild("cycles")) {
        modelCycle = modelNode->getChild("cycles")->getAttribute("value")->getFloatValue();
        // Zero is accepted; only values below it are refused.
        if (modelCycle < 0.0f) {
            throw talvor_runtime_error("negative model cycle value is bad");
        }
    }
}

// Builds one owned child type per particle-file entry. Each child reads its own file and may have
// children in turn, so loading recurses down the tree.
void ParticleSystemType::loadChildren(const ParticleElement &element, const std::string &dir,
                                      RendererInterface *renderer, LoadedFileList &loadedFileList,
                                      const std::string &parentLoader, const std::string &techtreePath) {
    if (!element.hasChild("child-particles")) {
        return;
    }
    const XmlNode *childrenNode = element.getChild("child-particles");
    if (!childrenNode->getAttribute("value")->getBoolValue()) {
        return;
    }
    // The count is taken without a name, while the index below picks particle-file elements, so
    // the list is expected to hold nothing else.
    const unsigned int childCount = static_cast<unsigned int>(childrenNode->getChildCount());
    for (unsigned int i = 0; i < childCount; ++i) {
        const XmlNode *particleFileNode = childrenNode->getChild("particle-file", i);
        const XmlAttribute *pathAttribute = particleFileNode->getAttribute("path");
        const std::string written = pathAttribute->getPortableValue();
        const std::string childPath = contentFilePath(*pathAttribute, dir);
        // Paths inside the child's file are resolved against that file's own folder and not
        // against the parent's dir.
        const std::string childDir = Shared::PlatformCommon::extractDirectoryPath(childPath);

        // Held by a unique_ptr from the start, so that an exception from load frees it; only a
        // fully loaded child reaches the list.
        std::unique_ptr<UnitParticleSystemType> child(new UnitParticleSystemType());
        // The particle-file node goes along with the path so that elements written inside it can
        // replace those of the child's file.
        child->load(particleFileNode, childDir, childPath, renderer, loadedFileList, parentLoader, techtreePath);
        loadedFileList[childPath].push_back(std::make_pair(parentLoader, written));
        children.push_back(std::move(child));
    }
}

// Creates a child system and fills it from its type. The caller receives a raw pointer and has to
// attach it to a parent or delete it.
Shared::Graphics::UnitParticleSystem *ParticleSystemType::newChildSystem(UnitParticleSystemType *childType,
                                                                         Shared::Graphics::ParticleOwner *owner) {
    Shared::Graphics::UnitParticleSystem *child = new Shared::Graphics::UnitParticleSystem(childParticleCount);
    // Owner and type are set before setValues, so they are already in place while the values are
    // applied.
    child->setParticleOwner(owner);
    child->setParticleSystemType(childType);
    try {
        childType->setValues(child);
    } catch (...) {
        // setValues may have attached grandchildren before it threw, so the whole tree is deleted
        // and not just this system.
        deleteSystemTree(child);
        throw;
    }
    return child;
}

// Applies the description to a system made by the caller. Children come first: each takes over the
// owner of ats, is filled completely, attached, and only then set playing. Once attached, a child
// belongs to the tree of ats, so if a later step throws, deleteSystemTree on ats reaches it too.
void ParticleSystemType::setValues(Shared::Graphics::AttackParticleSystem *ats) {
    for (const std::unique_ptr<UnitParticleSystemType> &childType : children) {
        Shared::Graphics::UnitParticleSystem *child = newChildSystem(childType.get(), ats->getParticleOwner());
        ats->addChild(child);
        child->setState(Shared::Graphics::ParticleSystem::sPlay);
    }
    // Texture, shape, offset, colours and speeds go through the shared helper; the setters that
    // follow need the AttackParticleSystem type.
    setCommonValues(ats);
    ats->setGravity(gravity);
    ats->setParticleSize(size);
    ats->setSizeNoEnergy(sizeNoEnergy);
    ats->setEmissionRate(emissionRate);
    ats->setMaxParticleEnergy(energyMax);
    ats->setVarParticleEnergy(energyVar);
    ats->setModel(model);
    ats->setModelCycle(modelCycle);
    ats->setTeamcolorNoEnergy(teamcolorNoEnergy);
    ats->setTeamcolorEnergy(teamcolorEnergy);
    ats->setAlternations(alternations);
    ats->setParticleSystemStartDelay(particleSystemStartDelay);
    ats->setBlendMode(Shared::Graphics::ParticleSystem::strToBlendMode(mode));
}

// Needs only a GameParticleSystem, so it can serve systems that are not attack systems. The
// primitive's name is interpreted here, each time it is applied, and not while loading.
void ParticleSystemType::setCommonValues(GameParticleSystem *system) const {
    system->setTexture(texture);
    system->setPrimitive(GameParticleSystem::strToPrimitive(primitive));
    system->setOffset(offset);
    system->setColor(color);
    system->setColorNoEnergy(colorNoEnergy);
    system->setSpeed(speed);
    system->setSpeedUpRelative(speedUpRelative);
    system->setSpeedUpConstant(speedUpConstant);
}

// Deletes depth first, taking the last child each time, so a system goes only after everything
// below it. The loop ends because each deletion lowers the count; a child that stayed in the list
// would be visited again after its deletion. The system must be non-null and created with new.
void ParticleSystemType::deleteSystemTree(Shared::Graphics::ParticleSystem *system) {
    // Each child leaves its parent's list when it is deleted.
    while (system->getChildCount() > 0) {
        deleteSystemTree(system->getChild(system->getChildCount() - 1));
    }
    delete system;
}

// Writes the fields into a node of its own under rootNode. Speed and gravity go out as per-update
// values, and floats keep six decimals, so 0.0000004 is saved as zero. Flags widen to 0 or 1.
void ParticleSystemType::saveGame(XmlNode *rootNode) const {
    XmlNode *node = rootNode->addChild("ParticleSystemType");
    node->addAttribute("type", type);
    node->addAttribute("modelCycle", savedFloat(modelCycle));
    node->addAttribute("primitive", primitive);
    node->addAttribute("offset", offset.getString());
    node->addAttribute("color", color.getString());
    node->addAttribute("colorNoEnergy", colorNoEnergy.getString());
    node->addAttribute("size", savedFloat(size));
    node->addAttribute("sizeNoEnergy", savedFloat(sizeNoEnergy));
    node->addAttribute("speed", savedFloat(speed));
    node->addAttribute("speedUpRelative", savedFloat(speedUpRelative));
    node->addAttribute("speedUpConstant", savedFloat(speedUpConstant));
    node->addAttribute("gravity", savedFloat(gravity));
    node->addAttribute("emissionRate", savedFloat(emissionRate));
    node->addAttribute("energyMax", savedInt(energyMax));
    node->addAttribute("energyVar", savedInt(energyVar));
    node->addAttribute("mode", mode);
    node->addAttribute("teamcolorNoEnergy", savedInt(teamcolorNoEnergy));
    node->addAttribute("teamcolorEnergy", savedInt(teamcolorEnergy));
    node->addAttribute("alternations", savedInt(alternations));
    node->addAttribute("particleSystemStartDelay", savedInt(particleSystemStartDelay));
    // Each child writes its two elements into a wrapper of its own, so that
    // loadGame finds them again as a pair.
    for (const std::unique_ptr<UnitParticleSystemType> &child : children) {
        // Recurses: a child with children of its own nests their wrappers inside its own.
        child->saveGame(node->addChild("UnitParticleSystemType"));
    }
    node->addAttribute("minmaxEnabled", savedInt(minmaxEnabled));
    node->addAttribute("minHp", savedInt(minHp));
    node->addAttribute("maxHp", savedInt(maxHp));
    node->addAttribute("minmaxIsPercent", savedInt(minmaxIsPercent));
}

// Reads back what saveGame wrote, from the ParticleSystemType node under rootNode. A renamed
// attribute has to change in both methods. Texture and model keep whatever they held before the
// call.
void ParticleSystemType::loadGame(const XmlNode *rootNode) {
    const XmlNode *node = rootNode->getChild("ParticleSystemType");
    type = node->getAttribute("type")->getValue();
    modelCycle = node->getAttribute("modelCycle")->getFloatValue();
    primitive = node->getAttribute("primitive")->getPrefixedValue("");
    offset = Vec3f::strToVec3(node->getAttribute("offset")->getValue());
    color = Vec4f::strToVec4(node->getAttribute("color")->getValue());
    colorNoEnergy = Vec4f::strToVec4(node->getAttribute("colorNoEnergy")->getValue());
    size = node->getAttribute("size")->getFloatValue();
    sizeNoEnergy = node->getAttribute("sizeNoEnergy")->getFloatValue();
    speed = node->getAttribute("speed")->getFloatValue();
    // Optional, unlike the neighbouring attributes: a save without them leaves the current values
    // in place.
    if (node->hasAttribute("speedUpRelative")) {
        speedUpRelative = node->getAttribute("speedUpRelative")->getFloatValue();
    }
    if (node->hasAttribute("speedUpConstant")) {
        speedUpConstant = node->getAttribute("speedUpConstant")->getFloatValue();
    }
    gravity = node->getAttribute("gravity")->getFloatValue();
    emissionRate = node->getAttribute("emissionRate")->getFloatValue();
    energyMax = node->getAttribute("energyMax")->getIntValue();
    energyVar = node->getAttribute("energyVar")->getIntValue();
    mode = node->getAttribute("mode")->getValue();
    teamcolorNoEnergy = node->getAttribute("teamcolorNoEnergy")->getIntValue() != 0;
    teamcolorEnergy = node->getAttribute("teamcolorEnergy")->getIntValue() != 0;
    alternations = node->getAttribute("alternations")->getIntValue();
    // The same rule as for content, applied after energyMax has been read, so a save that breaks
    // it raises an error here.
    checkAlternations(alternations, energyMax);
    particleSystemStartDelay = node->getAttribute("particleSystemStartDelay")->getIntValue();
    for (const XmlNode *childNode : node->getChildList("UnitParticleSystemType")) {
        std::unique_ptr<UnitParticleSystemType> child(new UnitParticleSystemType());
        // The child receives the wrapper node, within which it looks for its own elements, and
        // joins the list only if reading it did not throw.
        child->loadGame(childNode);
        children.push_back(std::move(child));
    }
    // Flags are stored as integers, and any value other than 0 counts as true.
    minmaxEnabled = node->getAttribute("minmaxEnabled")->getIntValue() != 0;
    minHp = node->getAttribute("minHp")->getIntValue();
    maxHp = node->getAttribute("maxHp")->getIntValue();
    minmaxIsPercent = node->getAttribute("minmaxIsPercent")->getIntValue() != 0;
}

}}  // namespace Zorvan::Game
