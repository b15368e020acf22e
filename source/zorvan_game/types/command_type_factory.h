#pragma once

#include <string>

#include "types/command_class.h"
#include "types/command_type.h"
#include "util/factory.h"

namespace Zorvan { namespace Game {

// The command classes by the names that "command" elements give in their
// "type" element.
class CommandTypeFactory : public Shared::Util::MultiFactory<CommandType> {
public:
    CommandTypeFactory();

    // The process-wide factory, made on first use (safe against concurrent
    // first use) and destroyed at process exit.
    static CommandTypeFactory &getInstance();

    // The class of the command type that name makes, learnt from a throw-away
    // instance; raises "Unknown class identifier: " for an unknown name.
    CommandClass getClassOf(const std::string &className) const;
};

}}  // namespace Zorvan::Game
