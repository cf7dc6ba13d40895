// libFuzzer target over Core's stream reader: arbitrary bytes in a MemoryFile, read back
// as object records and strings. The first byte picks the reading pattern.
#include "core/Core_File.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

// A class with every kind of field a payload may carry: values, a string, a byte vector,
// a nested reference and a vector of references.
class FuzzNode : public Core::Object {
    CORE_OBJECT_CLASS(FuzzNode, "Fuzz::Node")
public:
    FuzzNode() { Live().push_back(this); }
    ~FuzzNode() override
    {
        std::vector<FuzzNode*>& live = Live();
        for (std::size_t i = 0; i < live.size(); ++i) {
            if (live[i] == this) {
                live[i] = live.back();
                live.pop_back();
                break;
            }
        }
    }
    void SaveToFile(Core::File& file) override {}
    void LoadFromFile(Core::File& file) override
    {
        m_value = file.ReadInt32();
        m_scale = file.ReadFloat();
        m_visible = file.ReadBool();
        Core::ReadString(file, m_name);
        Core::ReadBytes(file, m_bytes);
        Core::ReadObjectRef(file, m_next);
        Core::ReadObjectVector(file, m_children);
    }

    // Every node alive, so each run can cut the cycles a stream may build and free them.
    static std::vector<FuzzNode*>& Live()
    {
        static std::vector<FuzzNode*>* live = new std::vector<FuzzNode*>();
        return *live;
    }
    void Unlink()
    {
        m_next.Release();
        m_children.clear();
    }

private:
    std::int32_t m_value = 0;
    float m_scale = 0.0f;
    bool m_visible = false;
    Core::String m_name;
    std::vector<std::uint8_t> m_bytes;
    Core::RefPtr<> m_next;
    std::vector<Core::RefPtr<>> m_children;
};

// A class with an empty payload.
class FuzzLeaf : public Core::Object {
    CORE_OBJECT_CLASS(FuzzLeaf, "Fuzz::Leaf")
};

Core::ClassRegistrar s_node("Fuzz::Node", &Core::CreateInstance<FuzzNode>);
Core::ClassRegistrar s_leaf("Fuzz::Leaf", &Core::CreateInstance<FuzzLeaf>);

void FreeEverything(std::vector<Core::RefPtr<>>& results)
{
    std::vector<FuzzNode*> nodes = FuzzNode::Live();
    for (FuzzNode* node : nodes) {
        node->AddReference();   // pinned while the links are cut
    }
    for (FuzzNode* node : nodes) {
        node->Unlink();
    }
    for (FuzzNode* node : nodes) {
        node->ReleaseReference();
    }
    results.clear();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) {
        return 0;
    }
    const std::uint8_t pattern = data[0] % 3;
    std::vector<Core::RefPtr<>> results;
    {
        Core::MemoryFile file(data + 1, size - 1);
        Core::String text;
        for (int round = 0; round < 64 && !file.Failed() && file.GetBytesLeft() > 0; ++round) {
            if (pattern == 0 || (pattern == 2 && round % 2 == 0)) {
                results.emplace_back(file.ReadObject());
            } else {
                Core::ReadString(file, text);
            }
        }
    }
    // The stream is gone, so it pins nothing: every node still alive must have a holder
    // (a result or another node); one that nobody holds was left behind by the load.
    for (FuzzNode* node : FuzzNode::Live()) {
        if (node->GetReferenceCount() <= 0) {
            __builtin_trap();
        }
    }
    FreeEverything(results);
    if (!FuzzNode::Live().empty()) {
        __builtin_trap();   // a node survived: the reader left an object with a dangling owner
    }
    return 0;
}
