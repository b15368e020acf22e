#include "types/upgrade_type.h"

#include "util/talvor_runtime_error.h"

using Shared::Platform::talvor_runtime_error;

namespace Zorvan { namespace Game {

UpgradeType::UpgradeType() = default;

UpgradeType::~UpgradeType() = default;

void UpgradeType::preLoad(const std::string &) { throw talvor_runtime_error("not built yet"); }

void UpgradeType::load(const std::string &, const TechTree *, const FactionType *, Shared::Util::Checksum *,
                       Shared::Util::Checksum *, LoadedFileList &, bool) {
    throw talvor_runtime_error("not built yet");
}

bool UpgradeType::isAffected(const UnitType *) const { return false; }

std::string UpgradeType::getName(bool translated) const { return translatedName("UpgradeTypeName_", translated); }

std::string UpgradeType::getReqDesc(bool translated) const { return ProducibleType::getReqDesc(translated); }

}}  // namespace Zorvan::Game
