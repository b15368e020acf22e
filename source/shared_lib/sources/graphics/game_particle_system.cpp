/*
 * A particle system that can carry a model and a group of child unit particle systems. Position,
 * offset, tween and the angle taken from its direction are handed on to the children, so they
 * follow the parent. Rendering draws the model and then the particles in the way the primitive
 * asks for. Saving nests the children in this system's own node, and loading builds them again
 * from it.
 */
#include "graphics/game_particle_system.h"

#include <algorithm>

#include "graphics/model.h"
#include "graphics/particle_math.h"
#include "graphics/particle_renderer.h"
#include "graphics/particle_words.h"
#include "graphics/unit_particle_system.h"
#include "util/conversion.h"
#include "util/streflop_math.h"
#include "xml/xml_node.h"


namespace Shared { namespace Graphics {

using Shared::Util::clampFloat;
using Shared::Util::formatFloat;
using Shared::Xml::XmlNode;

GameParticleSystem::GameParticleSystem(int particleCount) : ParticleSystem(particleCount) {}

// The children outlive their parent in the manager: they lose the link and
// fade out on their own.
GameParticleSystem::~GameParticleSystem() {
    for (UnitParticleSystem *child : children) {
        // Without this the child would keep a pointer to a destroyed parent.
        child->setParentParticleSystem(nullptr);
        child->fade();
    }
}

int GameParticleSystem::strToPrimitive(const std::string &word) {
    return particleWordCode(word, {"quad", "line"}, "Unknown particle primitive: ");
}

void GameParticleSystem::addChild(UnitParticleSystem *child) {
    child->setParentParticleSystem(this);
    children.push_back(child);
}

// Only takes the child out of the list: it is not deleted and its link to the parent is not
// touched. A child that is not in the list is ignored.
void GameParticleSystem::removeChild(UnitParticleSystem *child) {
    const auto found = std::find(children.begin(), children.end(), child);
    if (found != children.end()) {
        children.erase(found);
    }
}

int GameParticleSystem::getChildCount() const { return static_cast<int>(children.size()); }

ParticleSystem *GameParticleSystem::getChild(int index) {
    // at() throws std::out_of_range for a bad index; a negative one turns into a huge size_t and
    // throws too.
    return children.at(static_cast<size_t>(index));
}

void GameParticleSystem::setPos(const Vec3f &newPos) {
    pos = newPos;
    positionChildren();
}

void GameParticleSystem::setOffset(const Vec3f &newOffset) {
    offset = newOffset;
    positionChildren();
}

void GameParticleSystem::positionChildren() {
    // Computed from both fields each time, so setPos() and setOffset() may be called in either
    // order. With pos (10, 0, 5) and offset (1, 0, 2) the children go to (9, 0, 3).
    const Vec3f childPos = pos - offset;
    for (int i = getChildCount() - 1; i >= 0; --i) {
        getChild(i)->setPos(childPos);
    }
}

void GameParticleSystem::rotateChildren() {
    // The angle is measured from the z axis towards the x axis: direction (1, 0, 0) gives about
    // 1.5708 radians, which the next step turns into about 90 degrees.
    float angle = truncateDecimal(Shared::Util::streflopAtan2f(direction.x, direction.z));
    angle = truncateDecimal(angle * 360.0f / 6.283185f);
    for (UnitParticleSystem *child : children) {
        child->setRotation(angle);
    }
}

void GameParticleSystem::setTween(float relative, float absolute) {
    if (model != nullptr) {
        float t;
        // With no cycle the tween follows relative. Otherwise absolute repeats every modelCycle:
        // an absolute of 5 with a cycle of 2 leaves a remainder of 1, so t is 0.5.
        if (modelCycle == 0.0f) {
            t = relative;
        } else if (Shared::Util::streflopFabsf(absolute) <= 0.00001f) {
            t = 0.0f;
        } else {
            t = Shared::Util::streflopFmodf(absolute, modelCycle) / modelCycle;
        }
        // The remainder takes the sign of absolute, so a negative absolute ends up as 0 here.
        tween = clampFloat(truncateDecimal(t), 0.0f, 1.0f);
    }
    for (UnitParticleSystem *child : children) {
        // Children get the arguments as they came, not this system's tween, and they get them even
        // when this system has no model.
        child->setTween(relative, absolute);
    }
}

void GameParticleSystem::render(ParticleRenderer *particleRenderer, ModelRenderer *modelRenderer) const {
    if (!active) {
        return;
    }
    // The model does not replace the particles: a system with both draws both.
    if (model != nullptr) {
        particleRenderer->renderModel(this, modelRenderer);
    }
    if (primitive == pQuad) {
        particleRenderer->renderSystem(this);
    } else if (primitive == pLine) {
        particleRenderer->renderSystemLine(this);
    }
}

std::string GameParticleSystem::toString() const {
    std::string text = ParticleSystem::toString();
    text += "\nGameParticleSystem ";
    text += "\nchildren = " + std::to_string(children.size());
    text += "\nprimitive = " + std::to_string(primitive);
    text += "\nmodelCycle = " + formatFloat(modelCycle, 2);
    text += "\noffset = " + offset.getString();
    text += "\ndirection = " + direction.getString();
    text += "\ntween = " + formatFloat(tween, 2);
    return text;
}

void GameParticleSystem::saveGame(XmlNode *parentNode) const {
    XmlNode *node = parentNode->addChild("GameParticleSystem");
    // The base class writes inside this node, not beside it. loadGame() reads it from the same
    // place, so the nesting has to change in both or in neither.
    ParticleSystem::saveGame(node);
    for (const UnitParticleSystem *child : children) {
        child->saveGame(node);
    }
    // Stored as a number, so the numbering of the primitives is part of the saved format:
    // renumbering them would change what existing saved games mean.
    node->addAttribute("primitive", std::to_string(primitive));
    if (model != nullptr) {
        // As the texture: a system read from a saved game keeps the name the
        // file gave, not this machine's path of the model.
        node->addAttribute("model", modelFileLoadDeferred.empty() ? model->getFileName() : modelFileLoadDeferred);
    }
    node->addAttribute("modelCycle", formatFloat(modelCycle, 6));
    node->addAttribute("offset", offset.getString());
    node->addAttribute("direction", direction.getString());
    node->addAttribute("tween", formatFloat(tween, 6));
}

void GameParticleSystem::loadGame(const XmlNode *parentNode) {
    const XmlNode *node = parentNode->getChild("GameParticleSystem");
    ParticleSystem::loadGame(node);
    for (const XmlNode *childNode : node->getChildList("UnitParticleSystem")) {
        // Until it is in the list nothing else holds this child, so a failed load has to delete it
        // here before the error goes on.
        UnitParticleSystem *child = new UnitParticleSystem(2000);
        try {
            child->loadGame(childNode);
        } catch (...) {
            delete child;
            throw;
        }
        // The same two steps as addChild(), taken only after the load, so the list never holds a
        // half-read child.
        child->setParentParticleSystem(this);
        children.push_back(child);
    }
    primitive = node->getAttribute("primitive")->getIntValue();
    // Kept as a name only: the renderer resolves it below the content folders.
    if (node->hasAttribute("model")) {
        modelFileLoadDeferred = node->getAttribute("model")->getValue();
    }
    modelCycle = node->getAttribute("modelCycle")->getFloatValue();
    offset = Vec3f::strToVec3(node->getAttribute("offset")->getValue());
    direction = Vec3f::strToVec3(node->getAttribute("direction")->getValue());
    tween = node->getAttribute("tween")->getFloatValue();
}

}}  // namespace Shared::Graphics
