#pragma once

#include <cstddef>
#include <vector>

#include "sound/random_sound_set.h"
#include "types/command_type.h"

namespace Zorvan { namespace Game {

class BuildSkillType;
class MoveSkillType;
class UnitType;

// Place and raise buildings of the listed unit types. The command owns the
// sounds of its two sound sets and deletes each exactly once.
class BuildCommandType : public CommandType {
public:
    BuildCommandType();
    ~BuildCommandType() override;

    void update(UnitUpdater *unitUpdater, Unit *unit, int frameIndex) const override;
    void load(int id, const Shared::Xml::XmlNode *n, const std::string &dir, const TechTree *techTree,
              const FactionType *factionType, const UnitType &unitType, LoadedFileList &loadedFileList,
              const std::string &parentLoader) override;
    std::string getDesc(const TotalUpgrade *totalUpgrade, bool translated) const override;
    std::string toString(bool translated) const override;
    bool movesUnit() const override { return true; }

    const MoveSkillType *getMoveSkillType() const { return moveSkillType; }
    const BuildSkillType *getBuildSkillType() const { return buildSkillType; }
    int getBuildingCount() const { return static_cast<int>(buildings.size()); }
    const UnitType *getBuilding(int i) const { return buildings.at(static_cast<std::size_t>(i)); }
    // Drawing a sound changes the set's random state; the unit updater draws.
    RandomSoundSet &getStartSounds() const { return startSounds; }
    RandomSoundSet &getBuiltSounds() const { return builtSounds; }

private:
    void loadSounds(const Shared::Xml::XmlNode *soundNode, const std::string &dir, RandomSoundSet &sounds,
                    LoadedFileList &loadedFileList, const std::string &parentLoader);
    static void deleteSounds(RandomSoundSet &sounds);

    const MoveSkillType *moveSkillType = nullptr;
    const BuildSkillType *buildSkillType = nullptr;
    std::vector<const UnitType *> buildings;
    // Mutable: drawing from a set is the one change a loaded command sees.
    mutable RandomSoundSet startSounds;
    mutable RandomSoundSet builtSounds;
};

}}  // namespace Zorvan::Game
