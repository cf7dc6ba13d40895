/*
 * Holds the non-template pieces of the state-machine header: the allocator source name and the
 * state index range check.
 */
#include "framework/Orvane_StateMachine.h"

namespace Orvane {

const char* const kStateMachineSourceName = "Orvane_StateMachine";

bool IsValidStateIndex(std::int32_t index, std::size_t count)
{
    return index >= 0 && static_cast<std::size_t>(index) < count;
}

} // namespace Orvane
