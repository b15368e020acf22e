/*
 * Defines one program-wide flag that starts out false.
 */
#include "util/headless_mode.h"

namespace Shared { namespace Util {

bool headlessMode = false;

}}  // namespace Shared::Util
