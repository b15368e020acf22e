#include "types/object_model_type.h"

#include "graphics/object_particle_system_type.h"

namespace Zorvan { namespace Game {

ObjectModelType::ObjectModelType(Shared::Graphics::Model *model) : model(model) {}

ObjectModelType::~ObjectModelType() {
    // Last first, the reverse of the order they were added in. The model stays
    // with the renderer.
    for (auto it = particleTypes.rbegin(); it != particleTypes.rend(); ++it) {
        delete *it;
    }
}

void ObjectModelType::addParticleSystem(ObjectParticleSystemType *particleSystem) {
    particleTypes.push_back(particleSystem);
}

}}  // namespace Zorvan::Game
