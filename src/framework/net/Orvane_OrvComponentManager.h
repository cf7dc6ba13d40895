// Orvane::OrvComponentManager: a networked game object's component record.
#pragma once
// A game object that takes part in a network session may be given one of these
// (GameObject::CreateNetworkComponents). It carries three slots that start null; nothing
// in the program fills them yet, so the record holds no behaviour of its own and owns
// nothing: it lives while its game object (or anything else) holds a reference on it.
#include "core/Core_Object.h"

namespace Orvane {

class OrvComponentManager : public Core::Object {
public:
    static constexpr int kSlotCount = 3;

    OrvComponentManager() = default;
    ~OrvComponentManager() override;
    OrvComponentManager(const OrvComponentManager&) = delete;
    OrvComponentManager& operator=(const OrvComponentManager&) = delete;

    void* slots[kSlotCount] = {nullptr, nullptr, nullptr};
};

} // namespace Orvane
