#pragma once

#include "types/skill_type.h"
#include "util/factory.h"

namespace Zorvan { namespace Game {

// Makes a skill type from the class name of a skill's "type" element.
class SkillTypeFactory : public Shared::Util::MultiFactory<SkillType> {
public:
    SkillTypeFactory();

    // The process-wide factory, built on first use.
    static SkillTypeFactory &getInstance();
};

}}  // namespace Zorvan::Game
