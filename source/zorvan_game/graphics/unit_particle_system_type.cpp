/*
 * Reads the emitter settings of a particle effect from XML, checks them, and copies them onto live
 * particle systems. Loading runs the base class first, then shape, radius and timing, where the
 * radius step depends on the shape already read. setValues then pushes the stored values, base
 * ones included, into a system and attaches a new system per child type. Saving and loading a game
 * carry the same fields through one XML element, so a new field has to be added to the copy, the
 * element load, setValues, saveGame and loadGame.
 */
#include "graphics/unit_particle_system_type.h"

#include <cmath>
#include <limits>

#include "graphics/particle_element.h"
#include "graphics/particle_file.h"
#include "graphics/unit_particle_system.h"
#include "util/streflop_math.h"
#include "util/talvor_runtime_error.h"
#include "xml/xml_node.h"

namespace Zorvan { namespace Game {

using Shared::Graphics::GameParticleSystem;
using Shared::Graphics::ParticleSystem;
using Shared::Graphics::RendererInterface;
using Shared::Graphics::UnitParticleSystem;
using Shared::Graphics::Vec3f;
using Shared::Platform::talvor_runtime_error;
using Shared::Xml::XmlNode;

namespace {

// The inner radius a cone needs so that its particles have a direction.
const float minConicalRadius = 0.001f;

// Serves the zero test in loadShape, where only a length of exactly 0 matters.
float directionLength(const Vec3f &v) { return Shared::Util::streflopSqrtf(v.y * v.y + v.x * v.x + v.z * v.z); }

// Whole seconds of the file as updates; refused when the count would not fit.
int secondsToUpdates(float seconds, const char *what) {
    // The integer division gives the largest count of whole seconds whose product with updateFps
    // still fits an int. Comparing the absolute value covers large negative input too.
    const float limit = static_cast<float>(std::numeric_limits<int>::max() / ParticleSystemType::updateFps);
    if (std::fabs(seconds) >= limit) {
        throw talvor_runtime_error(std::string("particle effect ") + what + " is too long");
    }
    // The cast drops the fraction before multiplying: 2.7 seconds count as 2 * updateFps updates,
    // and 0.9 seconds as 0.
    return static_cast<int>(seconds) * ParticleSystemType::updateFps;
}

}  // namespace

UnitParticleSystemType::UnitParticleSystemType() = default;

UnitParticleSystemType::~UnitParticleSystemType() = default;

UnitParticleSystemType &UnitParticleSystemType::operator=(const UnitParticleSystemType &other) {
    // Returns before the base copy, so that assigning a type to itself leaves its children alone.
    if (this == &other) {
        return *this;
    }
    ParticleSystemType::operator=(other);
    shape = other.shape;
    angle = other.angle;
    radius = other.radius;
    minRadius = other.minRadius;
    emissionRateFade = other.emissionRateFade;
    direction = other.direction;
    relative = other.relative;
    meshName = other.meshName;
    relativeDirection = other.relativeDirection;
    fixed = other.fixed;
    staticParticleCount = other.staticParticleCount;
    isVisibleAtNight = other.isVisibleAtNight;
    isVisibleAtDay = other.isVisibleAtDay;
    isDaylightAffected = other.isDaylightAffected;
    radiusBasedStartenergy = other.radiusBasedStartenergy;
    delay = other.delay;
    lifetime = other.lifetime;
    startTime = other.startTime;
    endTime = other.endTime;
    return *this;
}

void UnitParticleSystemType::load(const XmlNode *particleFileNode, const std::string &dir, const std::string &path,
                                  RendererInterface *renderer, LoadedFileList &loadedFileList,
                                  std::string parentLoader, std::string techtreePath) {
    // The file reader calls back with the element to use, and the lambda hands it to the
    // ParticleElement overload, where the values are read. The lambda holds its arguments by
    // reference, which is enough as long as it runs within this call.
    ParticleFile::read(particleFileNode, path, loadedFileList, parentLoader, techtreePath,
                       "Zorvan::Game::UnitParticleSystemType::load", [&](const ParticleElement &element) {
                           load(element, dir, renderer, loadedFileList, parentLoader, techtreePath);
                       });
}

void UnitParticleSystemType::load(const XmlNode *particleSystemNode, const std::string &dir,
                                  RendererInterface *renderer, LoadedFileList &loadedFileList,
                                  std::string parentLoader, std::string techtreePath) {
    // Wraps the single node so that both ways of loading end in the same overload and share its
    // defaults and checks.
    load(ParticleElement(particleSystemNode), dir, renderer, loadedFileList, std::move(parentLoader),
         std::move(techtreePath));
}

void UnitParticleSystemType::load(const ParticleElement &element, const std::string &dir,
                                  RendererInterface *renderer, LoadedFileList &loadedFileList,
                                  std::string parentLoader, std::string techtreePath) {
    ParticleSystemType::load(element, dir, renderer, loadedFileList, parentLoader, techtreePath);
    // Must come before loadRadius, which looks at shape to decide whether a cone needs a minimum
    // radius. Start and end time are not read from the element; they keep their values until a
    // setter, a copy or loadGame changes them.
    loadShape(element);
    emissionRateFade = element.hasChild("emission-rate-fade") ? element.getFloatValue("emission-rate-fade") : 0.0f;
    loadRadius(element);
    relative = element.getBoolValue("relative");
    meshName = element.hasChild("meshName") ? element.getChild("meshName")->getAttribute("value")->getPrefixedValue("")
                                            : std::string();
    // An omitted element gives true here, although the member starts as false in a new object; the
    // same holds for radiusBasedStartenergy below. A type that was never loaded therefore differs
    // from one loaded with neither element.
    relativeDirection = element.hasChild("relativeDirection") ? element.getBoolValue("relativeDirection") : true;
    staticParticleCount =
        element.hasChild("static-particle-count") ? element.getIntValue("static-particle-count") : 0;
    isVisibleAtNight = element.hasChild("isVisibleAtNight") ? element.getBoolValue("isVisibleAtNight") : true;
    isVisibleAtDay = element.hasChild("isVisibleAtDay") ? element.getBoolValue("isVisibleAtDay") : true;
    isDaylightAffected = element.hasChild("isDaylightAffected") ? element.getBoolValue("isDaylightAffected") : false;
    radiusBasedStartenergy =
        element.hasChild("radiusBasedStartenergy") ? element.getBoolValue("radiusBasedStartenergy") : true;
    fixed = element.getBoolValue("fixed");
    loadTiming(element);
}

void UnitParticleSystemType::loadShape(const ParticleElement &element) {
    // Angle and shape are reset first, so loading again into the same object keeps no old angle
    // when the new shape is linear or spherical.
    angle = 0.0f;
    shape = UnitParticleSystem::sLinear;
    if (element.hasChild("shape")) {
        const XmlNode *shapeNode = element.getChild("shape");
        shape = UnitParticleSystem::strToShape(shapeNode->getAttribute("value")->getPortableValue());
        if (shape == UnitParticleSystem::sConical) {
            angle = shapeNode->getChild("angle")->getAttribute("value")->getFloatValue();
        }
    }
    // A sphere needs no direction element. The member keeps whatever it held before, so it says
    // nothing about a spherical effect.
    if (shape == UnitParticleSystem::sSpherical) {
        return;
    }
    const XmlNode *directionNode = element.getChild("direction");
    direction = Vec3f(directionNode->getAttribute("x")->getFloatValue(),
                      directionNode->getAttribute("y")->getFloatValue(),
                      directionNode->getAttribute("z")->getFloatValue());
    // A cone opens around its direction, so a zero vector is refused. A linear shape with
    // direction (0, 0, 0) passes.
    if (shape == UnitParticleSystem::sConical && directionLength(direction) == 0.0f) {
        throw talvor_runtime_error("direction cannot be zero");
    }
}

void UnitParticleSystemType::loadRadius(const ParticleElement &element) {
    radius = element.getFloatValue("radius");
    minRadius = element.hasChild("min-radius") ? element.getFloatValue("min-radius") : 0.0f;
    // Tested before the cone adjustment, against the values as written. With min-radius left out
    // it also refuses a negative radius, since 0 > -1.
    if (minRadius > radius) {
        throw talvor_runtime_error("min-radius cannot be bigger than radius");
    }
    // Raises radius along with minRadius so that the inner one never ends up larger. A cone with
    // radius 0 and no min-radius gets 0.001 for both; one with radius 0.5 gets 0.001 and keeps
    // 0.5.
    if (minRadius == 0.0f && shape == UnitParticleSystem::sConical) {
        minRadius = minConicalRadius;
        if (radius < minConicalRadius) {
            radius = minConicalRadius;
        }
    }
}

void UnitParticleSystemType::loadTiming(const ParticleElement &element) {
    delay = 0;
    if (element.hasChild("delay")) {
        const float seconds = element.getFloatValue("delay");
        // Checked on the seconds as written: -0.5 would be cut to 0 by the conversion and pass
        // unnoticed afterwards.
        if (seconds < 0.0f) {
            throw talvor_runtime_error("particle effect delay cannot be negative");
        }
        delay = secondsToUpdates(seconds, "delay");
    }
    // Stored as it is, in no need of conversion, when the element is left out.
    lifetime = -1;
    if (element.hasChild("lifetime")) {
        const float seconds = element.getFloatValue("lifetime");
        // The exact comparison works because -1 has an exact float form. Values such as -0.5 and
        // -2 raise, while 0 is accepted.
        if (seconds < 0.0f && seconds != -1.0f) {
            throw talvor_runtime_error(
                "particle effect lifetime cannot be negative (-1 means inherited from parent particle)");
        }
        lifetime = secondsToUpdates(seconds, "lifetime");
    }
}

void UnitParticleSystemType::setValues(UnitParticleSystem *ups) {
    for (const std::unique_ptr<UnitParticleSystemType> &childType : children) {
        // Each call makes new child systems and adds them, so calling setValues twice on one
        // system adds the children twice. They are given the same particle owner as their parent.
        ups->addChild(newChildSystem(childType.get(), ups->getParticleOwner()));
    }
    ups->setModel(model);
    ups->setModelCycle(modelCycle);
    setCommonValues(ups);
    ups->setShape(shape);
    ups->setAngle(angle);
    ups->setDirection(direction);
    ups->setGravity(gravity);
    ups->setParticleSize(size);
    ups->setSizeNoEnergy(sizeNoEnergy);
    ups->setEmissionRate(emissionRate);
    ups->setMaxParticleEnergy(energyMax);
    ups->setVarParticleEnergy(energyVar);
    ups->setFixed(fixed);
    ups->setRelative(relative);
    ups->setMeshName(meshName);
    ups->setRelativeDirection(relativeDirection);
    ups->setDelay(delay);
    ups->setLifetime(lifetime);
    ups->setEmissionRateFade(emissionRateFade);
    ups->setTeamcolorNoEnergy(teamcolorNoEnergy);
    ups->setTeamcolorEnergy(teamcolorEnergy);
    ups->setAlternations(alternations);
    ups->setParticleSystemStartDelay(particleSystemStartDelay);
    ups->setIsVisibleAtNight(isVisibleAtNight);
    ups->setIsVisibleAtDay(isVisibleAtDay);
    ups->setIsDaylightAffected(isDaylightAffected);
    ups->setStaticParticleCount(staticParticleCount);
    ups->setRadius(radius);
    ups->setMinRadius(minRadius);
    // The mode is kept as text and turned into a blend mode on each call.
    ups->setBlendMode(ParticleSystem::strToBlendMode(mode));
    ups->setRadiusBasedStartenergy(radiusBasedStartenergy);
    // Has to follow the general setters above, because its zeros replace the emission rate and
    // direction they have just set. With staticParticleCount 50 and emissionRate 10 the system
    // ends with rate 0. As the member direction is cleared too, getDirection and saveGame give the
    // zero vector from then on.
    if (staticParticleCount > 0) {
        ups->setEmissionRate(0.0f);
        ups->setSpeed(0.0f);
        direction = Vec3f(0.0f, 0.0f, 0.0f);
        ups->setDirection(direction);
    }
    ups->setStartTime(startTime);
    ups->setEndTime(endTime);
}

void UnitParticleSystemType::saveGame(XmlNode *rootNode) const {
    ParticleSystemType::saveGame(rootNode);
    // The attribute names here are the ones loadGame looks up, so a renaming must be made in both.
    // Flags are written as integers, and direction as one string that strToVec3 reads back.
    XmlNode *node = rootNode->addChild("UnitParticleSystemType");
    // Saved as the bare number of the shape, not its name as in the particle file, so renumbering
    // the shapes would change what an existing saved game means.
    node->addAttribute("shape", savedInt(shape));
    node->addAttribute("angle", savedFloat(angle));
    node->addAttribute("radius", savedFloat(radius));
    node->addAttribute("minRadius", savedFloat(minRadius));
    node->addAttribute("emissionRateFade", savedFloat(emissionRateFade));
    node->addAttribute("direction", direction.getString());
    node->addAttribute("relative", savedInt(relative));
    node->addAttribute("meshName", meshName);
    node->addAttribute("relativeDirection", savedInt(relativeDirection));
    node->addAttribute("fixed", savedInt(fixed));
    node->addAttribute("staticParticleCount", savedInt(staticParticleCount));
    node->addAttribute("isVisibleAtNight", savedInt(isVisibleAtNight));
    node->addAttribute("isVisibleAtDay", savedInt(isVisibleAtDay));
    node->addAttribute("isDaylightAffected", savedInt(isDaylightAffected));
    node->addAttribute("radiusBasedStartenergy", savedInt(radiusBasedStartenergy));
    node->addAttribute("delay", savedInt(delay));
    node->addAttribute("lifetime", savedInt(lifetime));
    node->addAttribute("startTime", savedFloat(startTime));
    node->addAttribute("endTime", savedFloat(endTime));
}

void UnitParticleSystemType::loadGame(const XmlNode *rootNode) {
    // Follows the order of saveGame: the base reads its own element from rootNode, then the
    // sibling is read. Values are taken as saved, without the checks and cone adjustment of the
    // particle file load.
    ParticleSystemType::loadGame(rootNode);
    const XmlNode *node = rootNode->getChild("UnitParticleSystemType");
    shape = node->getAttribute("shape")->getIntValue();
    angle = node->getAttribute("angle")->getFloatValue();
    radius = node->getAttribute("radius")->getFloatValue();
    minRadius = node->getAttribute("minRadius")->getFloatValue();
    emissionRateFade = node->getAttribute("emissionRateFade")->getFloatValue();
    direction = Vec3f::strToVec3(node->getAttribute("direction")->getValue());
    relative = node->getAttribute("relative")->getIntValue() != 0;
    // The one attribute that may be absent, which gives an empty name; the others are fetched
    // without asking first.
    meshName = node->hasAttribute("meshName") ? node->getAttribute("meshName")->getValue() : std::string();
    relativeDirection = node->getAttribute("relativeDirection")->getIntValue() != 0;
    fixed = node->getAttribute("fixed")->getIntValue() != 0;
    staticParticleCount = node->getAttribute("staticParticleCount")->getIntValue();
    isVisibleAtNight = node->getAttribute("isVisibleAtNight")->getIntValue() != 0;
    isVisibleAtDay = node->getAttribute("isVisibleAtDay")->getIntValue() != 0;
    isDaylightAffected = node->getAttribute("isDaylightAffected")->getIntValue() != 0;
    radiusBasedStartenergy = node->getAttribute("radiusBasedStartenergy")->getIntValue() != 0;
    // Already counted in updates, as loadTiming left it, so neither delay nor lifetime is
    // multiplied by updateFps again.
    delay = node->getAttribute("delay")->getIntValue();
    lifetime = node->getAttribute("lifetime")->getIntValue();
    startTime = node->getAttribute("startTime")->getFloatValue();
    endTime = node->getAttribute("endTime")->getFloatValue();
}

}}  // namespace Zorvan::Game
