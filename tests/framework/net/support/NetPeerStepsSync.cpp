// Object steps of the network test peer: a level of two layers whose objects the session
// keeps in step, and the commands a test drives them with.
//
//   objects-setup                       -> "objects-setup ok"   (the level; template "bee")
//   object-add <layer> <x> <y>          -> "object-added <owner> <number>" | "object-added none"
//   object-move <owner> <number> <x> <y>  -> "moved <0|1>"
//   object-remove <owner> <number>      -> "removing <0|1>"
//   object-where <owner> <number>       -> "where at <x> <y> target <tx> <ty> settled <passes>"
//                                          | "where none"
//   objects-ready                       -> "ready <0|1>"
//
// Every loop pass the layers take in their queues and update their objects, as a game's
// frame would; a copy driven from the network moves half-way to its target each pass.
// "settled" counts the passes from the last change of a copy's target until it came within
// 0.01 of it (-1 while it has not).
#include "support/NetPeer.h"

#include "framework/Orvane_GameObject.h"
#include "framework/Orvane_Layer.h"
#include "framework/Orvane_Level.h"
#include "framework/net/Orvane_NetObjectID.h"
#include "framework/net/Orvane_NetObjects.h"
#include "framework/net/Orvane_OrvNet.h"
#include "framework/net/Orvane_OrvPlayer.h"

#include <map>
#include <ostream>
#include <string>

namespace {

// The level lives in a function-local static, so every command and the tick share one instance. It
// stays null until objects-setup runs, and LayerAt and the tick treat null as no level; a second
// objects-setup replaces it with a fresh one.
Core::RefPtr<Orvane::Level>& TheLevel()
{
    static Core::RefPtr<Orvane::Level> level;
    return level;
}

// Turns a layer index into a layer. A negative index, one past the end or a missing level gives
// null, so after setup "object-add 2 0 0" answers "object-added none". The session's objects also
// get this function as their layer lookup.
Orvane::Layer* LayerAt(int32_t index)
{
    Orvane::Level* level = TheLevel().Get();
    if (level == nullptr || index < 0 || static_cast<uint32_t>(index) >= level->GetLayersCount())
        return nullptr;
    return level->GetLayer(static_cast<uint32_t>(index));
}

// Bookkeeping for the "settled" figure of one object: the target seen last, the passes since that
// target changed, and the pass at which the object first came within 0.01 of it.
struct Settling {
    Math::Vector2D target;
    int passes = 0;
    int settledAfter = -1;
};

// Keyed by the object's address. The tick adds an entry for each network object it sees.
std::map<const Orvane::GameObject*, Settling>& Settlings()
{
    static std::map<const Orvane::GameObject*, Settling> settlings;
    return settlings;
}

// A throw from std::stof (no leading number, or out of range) becomes false. Text after a leading
// number is accepted, so "1.5x" reads as 1.5.
bool Number(const std::string& text, float& value)
{
    try {
        value = std::stof(text);
        return true;
    } catch (...) {
        return false;
    }
}

// Works like Number but uses std::stol, so "12abc" reads as 12.
bool Integer(const std::string& text, int32_t& value)
{
    try {
        value = static_cast<int32_t>(std::stol(text));
        return true;
    } catch (...) {
        return false;
    }
}

// Answers false only when owner or number is missing or unreadable, which fails the command. A
// pair that names no object still answers true with `object` null, and the callers report that as
// "moved 0", "removing 0" or "where none".
bool FindObject(Orvane::OrvNet& net, const std::vector<std::string>& args, Core::RefPtr<Orvane::GameObject>& object)
{
    int32_t owner = 0;
    int32_t number = 0;
    if (args.size() < 3 || !Integer(args[1], owner) || !Integer(args[2], number))
        return false;
    object = net.FindNetworkObject(owner, number);
    return true;
}

// Builds two layers, each made with its index as a float, and gives the session LayerAt for its
// layer lookup. It then offers the "bee" template that object-add uses. Only the answer tells
// whether the session took the template; the command itself always succeeds.
const bool s_setup = NetPeer::RegisterPeerCommand(
    "objects-setup", [](Orvane::OrvNet& net, const std::vector<std::string>&, std::ostream& out) {
        TheLevel() = Core::RefPtr<Orvane::Level>(new ("NetSyncPeerSteps", __LINE__) Orvane::Level());
        for (int i = 0; i < 2; ++i)
            TheLevel()->AddLayer(new ("NetSyncPeerSteps", __LINE__) Orvane::Layer(static_cast<float>(i)));
        net.GetObjects().SetLayerLookup(&LayerAt);
        Core::RefPtr<Orvane::GameObject> bee(new ("NetSyncPeerSteps", __LINE__) Orvane::GameObject());
        bee->SetName("bee");
        const bool added = net.AddBaseNetObject(bee.Get(), "bee");
        NetPeer::Say(out, added ? "objects-setup ok" : "objects-setup failed");
        return true;
    });

// Argument errors return false. A missing layer, or an object that comes back without a network
// identity, answers "object-added none" instead. For example, "object-add 1 3 4" places a bee at
// (3, 4) in layer 1 and answers its owner and number.
const bool s_add = NetPeer::RegisterPeerCommand(
    "object-add", [](Orvane::OrvNet&, const std::vector<std::string>& args, std::ostream& out) {
        int32_t layer = 0;
        float x = 0.0f;
        float y = 0.0f;
        if (args.size() < 4 || !Integer(args[1], layer) || !Number(args[2], x) || !Number(args[3], y))
            return false;
        Orvane::Layer* target = LayerAt(layer);
        Orvane::GameObject* object = target ? target->AddNetworkGameObject("bee", nullptr) : nullptr;
        const Orvane::NetObjectID* identity = object ? object->GetNetworkIdentity() : nullptr;
        if (identity == nullptr) {
            NetPeer::Say(out, "object-added none");
            return true;
        }
        object->SetPosition(Math::Vector2D(x, y));
        NetPeer::Say(
            out, "object-added " + std::to_string(identity->GetOwner()) + " " + std::to_string(identity->GetNumber()));
        return true;
    });

const bool s_move = NetPeer::RegisterPeerCommand(
    "object-move", [](Orvane::OrvNet& net, const std::vector<std::string>& args, std::ostream& out) {
        Core::RefPtr<Orvane::GameObject> object;
        float x = 0.0f;
        float y = 0.0f;
        // The x and y of the move sit at args[3] and args[4], after the owner and number that
        // FindObject reads.
        if (!FindObject(net, args, object) || args.size() < 5 || !Number(args[3], x) || !Number(args[4], y))
            return false;
        if (object)
            object->SetPosition(Math::Vector2D(x, y));
        NetPeer::Say(out, object ? "moved 1" : "moved 0");
        return true;
    });

const bool s_remove = NetPeer::RegisterPeerCommand(
    "object-remove", [](Orvane::OrvNet& net, const std::vector<std::string>& args, std::ostream& out) {
        Core::RefPtr<Orvane::GameObject> object;
        if (!FindObject(net, args, object))
            return false;
        bool removing = false;
        // The object leaves through its own layer. The identity is then looked up again, so
        // "removing 1" means the session no longer finds the object right after the call. An
        // object with no layer answers "removing 0".
        if (object && object->GetLayer() != nullptr) {
            object->GetLayer()->RemoveGameObject(object.Get());
            removing = !net.FindNetworkObject(object->GetNetworkIdentity()->GetOwner(),
                                              object->GetNetworkIdentity()->GetNumber());
        }
        NetPeer::Say(out, removing ? "removing 1" : "removing 0");
        return true;
    });

const bool s_where = NetPeer::RegisterPeerCommand(
    "object-where", [](Orvane::OrvNet& net, const std::vector<std::string>& args, std::ostream& out) {
        Core::RefPtr<Orvane::GameObject> object;
        if (!FindObject(net, args, object))
            return false;
        // An object whose removal is queued is still listed until its layer takes it out.
        if (!object || object->IsDestroyed()) {
            NetPeer::Say(out, "where none");
            return true;
        }
        const Math::Vector2D at = object->GetPosition();
        const Math::Vector2D target = object->GetNetworkTargetPosition();
        const auto it = Settlings().find(object.Get());
        // An object that no tick has seen yet has no entry and reports -1.
        const int settled = it != Settlings().end() ? it->second.settledAfter : -1;
        NetPeer::Say(out,
                     "where at " + std::to_string(at.x) + " " + std::to_string(at.y) + " target " +
                         std::to_string(target.x) + " " + std::to_string(target.y) + " settled " +
                         std::to_string(settled));
        return true;
    });

const bool s_ready = NetPeer::RegisterPeerCommand(
    "objects-ready", [](Orvane::OrvNet& net, const std::vector<std::string>&, std::ostream& out) {
        const Orvane::OrvPlayer* local = net.GetLocalPlayer();
        // Answers 1 only when a local player exists and reports ready.
        NetPeer::Say(out, local != nullptr && local->IsReady() ? "ready 1" : "ready 0");
        return true;
    });

// Layers update first, so positions have already moved when the gap is measured. For a copy whose
// gap halves each pass from 1, the gap is 0.0156 after six halvings and 0.0078 after seven, so the
// seventh is the first within 0.01.
const bool s_tick = NetPeer::RegisterPeerTick([](Orvane::OrvNet& net, float dt, std::ostream&) {
    Orvane::Level* level = TheLevel().Get();
    if (level == nullptr)
        return;
    for (uint32_t i = 0; i < level->GetLayersCount(); ++i)
        level->GetLayer(i)->UpdatePass(dt);
    for (const Core::RefPtr<Orvane::GameObject>& object : net.GetObjects().GetNetworkObjects()) {
        // The first time an object is seen, operator[] makes a default entry for it.
        Settling& s = Settlings()[object.Get()];
        const Math::Vector2D target = object->GetNetworkTargetPosition();
        // The comparison is exact, so any change of target starts the count again from this pass.
        if (target != s.target) {
            s.target = target;
            s.passes = 0;
            s.settledAfter = -1;
        }
        ++s.passes;
        // Once set, settledAfter holds until the target changes, even if the copy drifts away
        // again.
        if (s.settledAfter < 0 && (object->GetPosition() - target).Length() <= 0.01f)
            s.settledAfter = s.passes;
    }
});

} // namespace
