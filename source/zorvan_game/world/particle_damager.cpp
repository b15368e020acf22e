/*
 * Carries out what a projectile does on arrival: the damage, an impact sound, units it spawns and
 * a camera shake. The particle system calls update once, which resolves the attacker, runs these
 * steps in order and destroys the object. Between the shot and the arrival the object can be
 * written to a saved game and rebuilt from it; the skill then comes back by name and the
 * projectile entry by its place in the skill's list. The match objects it points to are borrowed,
 * not owned.
 */
#include "world/particle_damager.h"

#include <string>

#include "game/game.h"
#include "game/game_camera.h"
#include "graphics/particle_system.h"
#include "sound/random_sound_set.h"
#include "sound/sound_renderer.h"
#include "type_instances/unit.h"
#include "types/attack_skill_type.h"
#include "types/projectile_type.h"
#include "types/unit_type.h"
#include "util/system_flags.h"
#include "util/talvor_runtime_error.h"
#include "world/map.h"
#include "world/surface_cell.h"
#include "world/unit_updater.h"
#include "world/unit_updater_steps.h"
#include "world/world.h"
#include "xml/xml_node.h"

using Shared::Platform::talvor_runtime_error;
using Shared::Util::SystemFlags;

namespace Zorvan { namespace Game {

ParticleDamager::ParticleDamager(const Unit *attacker, const AttackSkillType *ast,
                                 const ProjectileType *projectileType, UnitUpdater *unitUpdater,
                                 GameCamera *gameCamera, const Vec2i &targetPos, int targetField)
    : attackerRef(attacker),
      ast(ast),
      projectileType(projectileType),
      unitUpdater(unitUpdater),
      gameCamera(gameCamera),
      targetPos(targetPos),
      targetField(targetField) {}

void ParticleDamager::update(Shared::Graphics::ParticleSystem *particleSystem) {
    // Looked up on arrival and not kept from the start of the flight. A null result skips both
    // branches below, leaving only the clean-up at the end.
    Unit *attacker = attackerRef.getUnit();
    if (attacker != nullptr && (ast == nullptr || projectileType == nullptr)) {
        // A restored projectile whose skill or list entry the tech tree no
        // longer has: it flies out without effect instead of hitting blind.
        SystemFlags::handleDebug(SystemFlags::debugError,
                                 "A projectile of unit [%d] lost its attack skill or projectile entry and is "
                                 "dropped without a hit\n",
                                 attacker->getId());
    } else if (attacker != nullptr && unitUpdater != nullptr) {
        // The condition also spares building the text for each hit when no records are kept.
        if (UnitUpdaterSteps::keepsSynchRecords()) {
            attacker->addNetworkCRCDecHp("Unit hitting [ParticleDamager::update] [" + targetPos.getString() +
                                         "] targetField = " + std::to_string(targetField));
        }
        // projectileType and ast are not null here, because the branch above took those cases. The
        // helpers called below rely on that and do not test them again.
        unitUpdater->hit(attacker, ast, targetPos, targetField, projectileType->getDamagePercentage());
        playImpactSound(attacker, particleSystem);
        // Spawning needs both a unit name and a positive count; an entry with a name and a count
        // of 0 spawns nothing.
        if (!projectileType->getSpawnUnit().empty() && projectileType->getSpawnUnitcount() > 0) {
            unitUpdater->spawnAttack(attacker, projectileType->getSpawnUnit(), projectileType->getSpawnUnitcount(),
                                     100, 100, 100, projectileType->getSpawnUnitAtTarget(), targetPos);
        }
        shake();
    }
    // The system is detached first, so it is left with no pointer to the deleted object. No member
    // may be used after the delete, and the object has to come from new.
    particleSystem->setObserver(nullptr);
    delete this;
}

// Picks a sound from the projectile's own hit sounds and falls back to the skill's projectile
// sounds when that gives none. Called from update only, after ast and projectileType were found
// not to be null.
void ParticleDamager::playImpactSound(const Unit *attacker,
                                      const Shared::Graphics::ParticleSystem *particleSystem) const {
    // The picks vary only what is heard.
    RandomSoundSet &own = const_cast<RandomSoundSet &>(projectileType->getHitSounds());
    Shared::Sound::StaticSound *sound = own.getRandomSound();
    if (sound == nullptr) {
        sound = const_cast<RandomSoundSet &>(ast->getProjectileSounds()).getRandomSound();
    }
    // A projectile whose system is not visible hits silently. The sound is placed at the attacker,
    // not at the target.
    if (sound != nullptr && particleSystem->getVisible()) {
        // Heard from the match's camera, as the attacker's own sounds are.
        const Shared::Graphics::Vec3f listener =
            gameCamera != nullptr ? gameCamera->getPos() : Shared::Graphics::Vec3f(0.0f, 0.0f, 0.0f);
        SoundRenderer::getInstance().playFx(sound, attacker->getCurrMidHeightVector(), listener);
    }
}

// Shakes the camera when the projectile type asks for it and its conditions hold. The target's
// surface cell serves twice: for the visibility test and, through its vertex, as the place the
// shake comes from.
void ParticleDamager::shake() const {
    if (!projectileType->isShake() || gameCamera == nullptr || unitUpdater == nullptr ||
        unitUpdater->getWorld() == nullptr) {
        return;
    }
    const World *world = unitUpdater->getWorld();
    const Map *map = world->getMap();
    const Vec2i surfacePos = Map::toSurfCoords(targetPos);
    const SurfaceCell *surfaceCell = map->getSurfaceCell(surfacePos);
    if (surfaceCell == nullptr) {
        return;
    }
    const int team = world->getThisTeamIndex();
    // The team index is tested before it reaches isVisible, since it can be negative; then only a
    // wholly shown map counts as seen.
    const bool seen =
        world->isWholeMapShownTo(world->getThisFactionIndex()) || (team >= 0 && surfaceCell->isVisible(team));
    // Without a renderer no quad is on screen.
    const bool inCameraView = false;
    if ((!projectileType->isShakeVisible() || seen) && (!projectileType->isShakeInCameraView() || inCameraView)) {
        gameCamera->shake(projectileType->getShakeDuration(), projectileType->getShakeIntensity(),
                          projectileType->isShakeCameraDistanceAffected(), surfaceCell->getVertex());
    }
}

// Entries are compared by address, so two entries with equal contents still have their own places.
int ParticleDamager::projectileIndex() const {
    if (ast == nullptr) {
        return -1;
    }
    const auto &projectiles = ast->getProjectileTypes();
    for (std::size_t i = 0; i < projectiles.size(); ++i) {
        if (projectiles[i] == projectileType) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

void ParticleDamager::saveGame(Shared::Xml::XmlNode *particleSystemNode) {
    Shared::Xml::XmlNode *node = particleSystemNode->addChild("ParticleDamager");
    attackerRef.saveGame(node);
    node->addAttribute("astName", ast != nullptr ? ast->getName() : std::string());
    node->addAttribute("astClass", std::to_string(ast != nullptr ? static_cast<int>(ast->getClass()) : -1));
    node->addAttribute("targetPos", targetPos.getString());
    node->addAttribute("targetField", std::to_string(targetField));
    // An entry that is not in the list is written as -1, which loadGame turns back into a null
    // projectileType.
    node->addAttribute("projectileIndex", std::to_string(projectileIndex()));
}

// Fills an object made by the default constructor. The skill has to be restored before the
// projectile entry, which is looked up in the skill's list. An error thrown midway leaves the
// members read so far changed.
void ParticleDamager::loadGame(const Shared::Xml::XmlNode *particleSystemNode, void *context) {
    const LoadContext *loading = static_cast<const LoadContext *>(context);
    if (loading == nullptr || loading->game == nullptr || loading->owner == nullptr) {
        throw talvor_runtime_error("ParticleDamager::loadGame needs the match and the unit of the system");
    }
    const Shared::Xml::XmlNode *node = particleSystemNode->getChild("ParticleDamager");
    World *world = loading->game->getWorld();
    attackerRef.loadGame(node, world);
    const int skillClass = node->getAttribute("astClass")->getIntValue();
    // Tested before the lookup because the static_cast below does not check the type: only a skill
    // of the attack class may be treated as an AttackSkillType.
    if (skillClass != scAttack) {
        throw talvor_runtime_error("Saved projectile of a skill of class " + std::to_string(skillClass) +
                                   " instead of an attack skill");
    }
    // Raises a clear error when the unit type has no such attack skill.
    ast = static_cast<const AttackSkillType *>(
        loading->owner->getType()->getSkillType(node->getAttribute("astName")->getValue(), scAttack));
    targetPos = Vec2i::strToVec2(node->getAttribute("targetPos")->getValue());
    targetField = node->getAttribute("targetField")->getIntValue();
    if (targetField != fLand && targetField != fAir) {
        throw talvor_runtime_error("Saved projectile target field " + std::to_string(targetField) +
                                   " is neither land nor air");
    }
    // The attribute is optional. If it is missing or outside the list, the pointer stays null and
    // update later drops the projectile without a hit: with 2 entries, indexes 0 and 1 are found,
    // while -1 and 2 give null.
    projectileType = nullptr;
    const Shared::Xml::XmlAttribute *index = node->getAttribute("projectileIndex", false);
    if (index != nullptr) {
        const int i = index->getIntValue();
        if (i >= 0 && i < static_cast<int>(ast->getProjectileTypes().size())) {
            projectileType = ast->getProjectileTypes()[i];
        }
    }
    // Without a world there is no updater, and update then only cleans up.
    unitUpdater = world != nullptr ? world->getUnitUpdater() : nullptr;
    gameCamera = loading->game->getGameCamera();
}

}}  // namespace Zorvan::Game
