#pragma once
// A priority level as callers give it (clamped to the platform's range) turned into the
// thread manager's priority for the threads the network layer starts.
#include <algorithm>

#include "pal/PAL_ThreadManager.h"

namespace Network {

inline int PriorityFromLevel(int level)
{
    const int clamped = std::min(std::max(level, static_cast<int>(PAL::ThreadPriority::Minimum)),
                                 static_cast<int>(PAL::ThreadPriority::Maximum));
    return PAL::ThreadManager::GetPriority(static_cast<PAL::ThreadPriority>(clamped));
}

} // namespace Network
