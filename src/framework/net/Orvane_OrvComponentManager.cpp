#include "framework/net/Orvane_OrvComponentManager.h"

namespace Orvane {

// Out of line so that the class's deleting destructor (the pool's sized release) has one
// home.
OrvComponentManager::~OrvComponentManager() = default;

} // namespace Orvane
