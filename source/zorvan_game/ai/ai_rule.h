#pragma once

#include <string>

#include "global/control_type.h"

namespace Shared { namespace Xml {
class XmlNode;
}}  // namespace Shared::Xml

namespace Zorvan { namespace Game {

class Ai;

// The computer-player levels, each with its network twin: the rules and the
// Ai's operations treat the two alike.
inline bool isCpuEasyLevel(ControlType type) { return type == ctCpuEasy || type == ctNetworkCpuEasy; }
inline bool isCpuNormalLevel(ControlType type) { return type == ctCpu || type == ctNetworkCpu; }
inline bool isCpuUltraLevel(ControlType type) { return type == ctCpuUltra || type == ctNetworkCpuUltra; }
inline bool isCpuMegaLevel(ControlType type) { return type == ctCpuMega || type == ctNetworkCpuMega; }

// One rule of a computer player: a condition tested at the rule's own
// interval and the action that follows a true test in the same AI step.
// Rules read the world and give orders only through their Ai and its
// AiInterface, and draw only from the Ai's generator, so every peer makes
// the same choices. What test stores in a rule's members is mostly scratch
// state for the execute that follows; what a rule keeps from one test to the
// next decides when it is tested again, so it goes into the saved game.
class AiRule {
public:
    explicit AiRule(Ai *ai) : ai(ai) {}
    virtual ~AiRule() = default;
    AiRule(const AiRule &) = delete;
    AiRule &operator=(const AiRule &) = delete;

    // How often the rule is tested. It may change only while the rule is
    // tested or executed, or when it is loaded: the Ai passes over the steps
    // in which, by the intervals after its last step, no rule has its turn.
    virtual int getIntervalMs() const = 0;
    virtual std::string getName() const = 0;
    virtual bool test() = 0;
    virtual void execute() = 0;

    // What the rule keeps between its tests, as attributes of the saved
    // game's "Ai" node; a file without them leaves the rule as it starts.
    virtual void saveGame(Shared::Xml::XmlNode * /*aiNode*/) const {}
    virtual void loadGame(const Shared::Xml::XmlNode * /*aiNode*/) {}

protected:
    Ai *ai;
};

}}  // namespace Zorvan::Game
