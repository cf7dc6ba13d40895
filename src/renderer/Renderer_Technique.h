#pragma once
#include <vector>

#include "core/Core_Object.h"
#include "core/Core_RefPtr.h"
#include "renderer/Renderer_Pass.h"
#include "renderer/Renderer_State.h"

namespace Renderer {

// Passes and the restore list: one reset copy of every state class the passes use, which
// Begin fills from the device and End applies again, so no pass leaks its settings.
class Technique : public Core::Object {
public:
    Technique() = default;
    Core::Object* Clone() override;

    void AddPass(const Core::RefPtr<Pass>& pass) { passes.push_back(pass); }
    Core::RefPtr<Pass> GetPass(int index) const { return passes[static_cast<size_t>(index)]; }
    int GetPassCount() const { return static_cast<int>(passes.size()); }
    // Builds the restore list; call after the last pass has been added.
    void Build();
    void Begin();
    void End();

    const std::vector<Core::RefPtr<State>>& GetRestoreList() const { return restore; }

private:
    std::vector<Core::RefPtr<Pass>> passes;
    std::vector<Core::RefPtr<State>> restore;
};

} // namespace Renderer
