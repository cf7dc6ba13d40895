#pragma once
// Orvane::ManagedObjects: the objects a game object, a level or a particle emitter manages.
// The owner holds each (one reference) under the name its script gave it and lets go of
// them at its cleanup; its saved record carries theirs, and a copy of the owner gets copies
// of them.
//
// Links. An object that may manage in turn (a game object, a particle emitter) has one
// owner at a time, never holds its own owner through others (managing it, or as a particle
// system holds its emitter), and stands at most kMaxDepth links below the first owner
// nobody manages; the game and its levels are nobody's to manage. The depth counts through
// particle systems as their records and copies nest: a system's record carries its
// emitter's, so the emitter's managed objects stand where the system's own do, one link
// below the system, and an emitter that several systems hold stands as deep as the deepest
// of them (each emitter's list knows the lists of the systems holding it). Add refuses a
// link that would break one of these, with one line on stderr, so the records and copies
// that follow the links end, nesting at most kMaxDepth deep. Add sees the links as they
// are when it is asked; a particle system given an emitter later (SetEmitter, or a record
// read) is not checked, as that is no managed link: a walk that comes round to where it
// was through such an emitter (one given to a system it manages) counts as too deep, and a
// copy that would nest deeper leaves those objects out and says so in one line. A saved
// record nested deeper than kMaxDepth is refused when written and when read.
//
// Saved form, inside the owner's record where its script's managed objects go (each owner's
// record says, in a byte before them, which form follows). This program writes the counted
// form for every owner whose script started, whether it still runs or has stopped since (an
// error, the budget), and for one read from such a record, whether reading started its
// script again or not: a reader starts the script again (an emitter's when its record asks),
// and only the counted form reads back whatever the Constructor adds then. An owner whose
// script never started writes no records.
//   counted: uint32 count; per object: its name (string), its class name (string), its own
//     record (no object header). Read into the objects the owner's script's "Constructor"
//     added, in order, where the class is the same; the reader makes the others and lets go
//     of those the Constructor added beyond the count, so the list read back is the list
//     saved. Only an object a reader can make again and read on its own is written so: one
//     of a registered class, not a layer, and held by no layer and linked by no mount (the
//     layer's or the mount's record names the object too, and the reader would make it
//     twice); a save holding another is refused.
//   earlier form, without a count: the records, one after another, of as many objects as
//     the Constructor adds, read into them.
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include "core/Core_File.h"
#include "core/Core_Object.h"
#include "core/Core_String.h"

class LuaScript;

namespace Orvane {

class ManagedObjects {
public:
    static constexpr uint32_t kMaxDepth = 256;
    // The value an owner's record gives the byte before the managed objects' records (its
    // script-running or similar byte, otherwise 0 or 1) when the counted form follows: once
    // the owner's script started, running or stopped.
    static constexpr uint8_t kCountedFormByte = 2;

    explicit ManagedObjects(Core::Object& owner) : m_owner(owner) { }
    ManagedObjects(const ManagedObjects&) = delete;
    ManagedObjects& operator=(const ManagedObjects&) = delete;
    ~ManagedObjects() { Clear(); }

    // Holds the object under the name. False, with one line on stderr for a link the rules
    // above refuse (silently for null or the owner itself). Asked from a script, the walks
    // over the links it makes to see whether they hold are charged to the script's call
    // (Lua_Budget.h), as is a refusal.
    bool Add(Core::Object* object, const Core::String& name);
    // Lets go of every object (each may be managed elsewhere from then on).
    void Clear();

    // For a particle system: its list is named to its emitter's list while it holds the
    // emitter, from the moment it takes it to the moment it lets go of it.
    void AddHolder(const ManagedObjects& system) { m_heldBy.insert(&system); }
    void RemoveHolder(const ManagedObjects& system) { m_heldBy.erase(&system); }

    std::size_t GetCount() const { return m_objects.size(); }
    Core::Object* Get(std::size_t index) const { return m_objects[index].Get(); }
    const Core::String& GetName(std::size_t index) const { return m_names[index]; }

    // For a copy of the owner: a copy of each of the source's objects under the same name,
    // each also handed to the script (when there is one) as a global of that name.
    void CopyFrom(const ManagedObjects& source, LuaScript* script);

    // The counted form. A stream whose records nest deeper than kMaxDepth is failed, as is
    // one that would hold an object the reader could not make again and read on its own.
    void Write(Core::File& file) const;
    // Reads the records that follow an owner's own, in the form its record says, then calls
    // the running script's "Load". Without a running script (null) the earlier form has no
    // records to read; the counted form is read all the same. The script gets each object
    // the reader makes as a global of its name.
    void Read(Core::File& file, bool counted, LuaScript* runningScript);

private:
    // The list that manages the owner, null when none.
    ManagedObjects* m_managedBy = nullptr;
    // An emitter's: the lists of the particle systems holding it (none for other owners).
    std::unordered_set<const ManagedObjects*> m_heldBy;
    Core::Object& m_owner;
    std::vector<Core::RefPtr<Core::Object>> m_objects;
    std::vector<Core::String> m_names;

    // Puts the object at the index (the end when the index is the count), letting go of
    // the one there.
    void ReadCounted(Core::File& file, LuaScript* script);
    // Into the objects held now.
    void ReadEarlierForm(Core::File& file);
    void Place(std::size_t index, Core::Object* object, const Core::String& name);
    void Unlink(std::size_t index);
    // Whether the target is the holder or below it: through managed objects, and through a
    // particle system's emitter (a copy of the system copies the emitter, and with it the
    // emitter's managed objects).
    static bool Holds(Core::Object* holder, const Core::Object* target);
    // How many links below the first owner nobody manages the owner stands (for an emitter,
    // the deepest of that and the systems holding it). Both walks answer at most
    // kMaxDepth + 1, which they also answer for a walk that comes round.
    uint32_t Depth() const;
    // How many links the deepest object below the owner stands below it (for a particle
    // system, its emitter's objects count as its own).
    uint32_t Height() const;
};

// A saved game refused while its records are written: marks the stream failed and keeps the
// reason, the first one the save meets, for the one line that tells of the refusal.
void RefuseSave(Core::File& file, const std::string& reason);
// The reason kept since it was last taken (empty when none), taken away.
std::string TakeSaveRefusal();

// The list of managed objects of an object that can manage (a game object, a level, a
// particle emitter); null for any other.
ManagedObjects* ManagedObjectsOf(Core::Object* object);

} // namespace Orvane
