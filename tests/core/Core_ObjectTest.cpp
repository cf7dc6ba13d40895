/*
 * Tests Core::Object reference counting through RefPtr, copy and assignment rules, pool-backed
 * deletion by class size, creation by name through ClassRegistry, Clone, and the script hooks.
 * Tracked writes each destruction into a counter owned by the test, so a test can see the exact
 * release that deletes. It is registered by name at static initialization, so the registry test
 * can create it. Every ObjectTest case runs between Runtime Initialize and Shutdown. The script
 * test installs recording hooks into the global g_hookLog and removes them before it ends.
 */
#include "core/Core_Object.h"
#include "core/Core_Runtime.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// Counts destructions so a test can see exactly when the last release deletes.
class Tracked : public Core::Object {
    // The name given here is the one GetClassName reports, and the script test expects it as the
    // metatable name handed to the push hook.
    CORE_OBJECT_CLASS(Tracked, "CoreTest::Tracked")
public:
    // The counter defaults to none, so default-made instances such as the registry's or
    // neverPushed count nothing.
    explicit Tracked(int* destroyed = nullptr) : m_destroyed(destroyed) {}
    ~Tracked() override
    {
        if (m_destroyed != nullptr) {
            // The counter points at a test's local, so every Tracked that has one must be
            // destroyed before that local goes out of scope.
            ++*m_destroyed;
        }
    }
    double m_padding[5] = {};   // makes the class larger than Core::Object

private:
    int* m_destroyed;
};

// This runs before any test, which is why the registry test can create "CoreTest::Tracked" without
// registering it first.
Core::ClassRegistrar s_trackedRegistrar("CoreTest::Tracked", &Core::CreateInstance<Tracked>);

class ObjectTest : public ::testing::Test {
protected:
    void SetUp() override { m_runtime.Initialize(); }
    void TearDown() override { m_runtime.Shutdown(); }
    Core::Runtime m_runtime;
};

TEST_F(ObjectTest, NewObjectStartsAtZeroAndItsOnlyHolderDeletesIt)
{
    int destroyed = 0;
    // The tracked placement form takes a file and line. The object starts at count zero, so it is
    // not freed until a RefPtr has taken it and let it go.
    Tracked* object = new ("Core_ObjectTest", __LINE__) Tracked(&destroyed);
    EXPECT_EQ(object->GetReferenceCount(), 0);
    {
        Core::RefPtr<Tracked> holder(object);
        EXPECT_EQ(object->GetReferenceCount(), 1);
        Core::RefPtr<Tracked> second = holder;
        EXPECT_EQ(object->GetReferenceCount(), 2);
        // Release drops one reference and empties the holder. A second Release on the empty holder
        // must not touch the object.
        second.Release();
        EXPECT_EQ(second.Get(), nullptr);
        EXPECT_EQ(object->GetReferenceCount(), 1);
        second.Release();   // an empty holder releases nothing
        EXPECT_EQ(destroyed, 0);
    }
    // Leaving the scope releases the last holder: the count goes from 1 to 0 and the object is
    // deleted.
    EXPECT_EQ(destroyed, 1);
}

TEST_F(ObjectTest, AssigningTheHeldObjectChangesNothing)
{
    int destroyed = 0;
    Core::RefPtr<Tracked> holder(new ("Core_ObjectTest", __LINE__) Tracked(&destroyed));
    // Three forms of self-assignment follow. If any of them released before adding, the count
    // would reach 0 and delete the object it is about to hold.
    holder = holder.Get();
    holder = holder;
    holder.Assign(holder.Get());
    EXPECT_EQ(holder->GetReferenceCount(), 1);
    EXPECT_EQ(destroyed, 0);

    // Assigning another object releases the old one (its last holder) first.
    Core::RefPtr<Tracked> other(new ("Core_ObjectTest", __LINE__) Tracked(&destroyed));
    // The old object drops from 1 to 0 and is deleted, so destroyed becomes 1. The other object's
    // count goes from 1 to 2.
    holder = other;
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(other->GetReferenceCount(), 2);
    // A move hands over the reference without changing the count, which stays 2, and leaves the
    // source empty.
    Core::RefPtr<Tracked> moved(std::move(other));
    EXPECT_EQ(moved->GetReferenceCount(), 2);
    EXPECT_EQ(other.Get(), nullptr);
}

TEST_F(ObjectTest, CopyStartsAtZeroAndLeavesTheOriginalAlone)
{
    Core::RefPtr<Tracked> original(new ("Core_ObjectTest", __LINE__) Tracked());
    // The copy constructor and copy assignment do not carry the count: the copy stays at 0 and the
    // original keeps 1.
    Tracked copy(*original);
    EXPECT_EQ(copy.GetReferenceCount(), 0);
    EXPECT_EQ(original->GetReferenceCount(), 1);
    copy = *original;
    EXPECT_EQ(copy.GetReferenceCount(), 0);
    EXPECT_EQ(original->GetReferenceCount(), 1);
}

TEST_F(ObjectTest, DeletingDestructorGivesTheBlockBackWithTheClassSize)
{
    static_assert(sizeof(Tracked) > sizeof(Core::Object), "the test needs a larger subclass");
    Tracked* object = new ("Core_ObjectTest", __LINE__) Tracked();
    EXPECT_EQ(object->GetClassSize(), sizeof(Tracked));
    Core::Object* asBase = object;
    // Through the base pointer the count goes from 0 to 1 to 0. The deletion goes back to the pool
    // with GetClassSize, not sizeof(Core::Object).
    asBase->AddReference();
    asBase->ReleaseReference();
    // The block went back onto the list of sizeof(Tracked): the next block of that size is it.
    void* next = Core::TrackedNew(sizeof(Tracked), "Core_ObjectTest", __LINE__);
    // This relies on the pool reusing the most recently released block of a size first.
    EXPECT_EQ(next, static_cast<void*>(object));
    Core::PoolDelete(next, sizeof(Tracked));
}

TEST_F(ObjectTest, RegistryCreatesByNameAndUnknownNamesGiveNullWithoutGrowing)
{
    Core::ClassRegistry& registry = Core::ClassRegistry::GetInstance();
    Core::RefPtr<> plain(registry.CreateObject("Object"));
    ASSERT_NE(plain.Get(), nullptr);
    EXPECT_STREQ(plain->GetClassName(), "Object");
    EXPECT_EQ(plain->GetClassSize(), sizeof(Core::Object));
    EXPECT_EQ(plain->GetReferenceCount(), 1);

    Core::RefPtr<> tracked(registry.CreateObject("CoreTest::Tracked"));
    ASSERT_NE(tracked.Get(), nullptr);
    EXPECT_STREQ(tracked->GetClassName(), "CoreTest::Tracked");

    // Taking the count now lets the test check that failed lookups add no entries.
    const std::size_t count = registry.GetCount();
    EXPECT_EQ(registry.CreateObject("NoSuchClass"), nullptr);
    EXPECT_EQ(registry.CreateObject("NoSuchClass"), nullptr);
    EXPECT_EQ(registry.CreateObject("object"), nullptr);   // names are case-sensitive
    EXPECT_EQ(registry.CreateObject(""), nullptr);
    // A null name gives null, the same as an unknown name.
    EXPECT_EQ(registry.CreateObject(nullptr), nullptr);
    EXPECT_EQ(registry.GetCount(), count);
    EXPECT_FALSE(registry.IsRegistered("NoSuchClass"));
}

TEST_F(ObjectTest, CloneOfAPlainObjectIsAFreshObject)
{
    Core::RefPtr<> original(Core::Object::Create());
    Core::RefPtr<> clone(original->Clone());
    ASSERT_NE(clone.Get(), nullptr);
    EXPECT_NE(clone.Get(), original.Get());
    EXPECT_STREQ(clone->GetClassName(), "Object");
    EXPECT_EQ(clone->GetReferenceCount(), 1);
    // A freshly created object has no script engine attached.
    EXPECT_EQ(original->GetScriptEngine(), nullptr);
}

// Stands in for the script library: records what core hands to the push and the
// destructor's notice, and keeps one handle per pushed object in the object's slot.
struct HookLog {
    std::vector<std::string> pushes;
    std::vector<void*> gone;
    int handles = 0;
};
HookLog g_hookLog;

// The handle slot belongs to the object. It is filled only on the first push, so later pushes of
// the same object log the same number. The returned 1 is what PushToScript reports.
int RecordPush(lua_State*, Core::Base* object, void** handle, const char* metatable)
{
    if (*handle == nullptr) {
        *handle = reinterpret_cast<void*>(static_cast<std::intptr_t>(++g_hookLog.handles));
    }
    g_hookLog.pushes.push_back(std::string(metatable) + "#" +
                               std::to_string(reinterpret_cast<std::intptr_t>(*handle)) +
                               (object != nullptr ? "" : " null"));
    return 1;
}

void RecordGone(void* handle)
{
    g_hookLog.gone.push_back(handle);
}

TEST_F(ObjectTest, ScriptPushGoesThroughTheInstalledHookAndDeathIsReportedOnce)
{
    int destroyed = 0;
    Core::RefPtr<Tracked> object(new ("Core_ObjectTest", __LINE__) Tracked(&destroyed));
    // With no hooks installed, PushToScript returns 0.
    EXPECT_EQ(object->PushToScript(nullptr), 0) << "no script library: nothing pushed";

    // Resetting the log restarts the handle numbers at 1, which the expected strings below depend
    // on.
    g_hookLog = HookLog{};
    Core::Base::InstallScriptHooks({&RecordPush, &RecordGone});
    EXPECT_EQ(object->PushToScript(nullptr), 1);
    EXPECT_EQ(object->PushToScript(nullptr), 1);
    {
        // The copy does not share the original's handle slot, so its first push gets handle 2.
        // When the scope ends, the copy reports 2 and neverPushed reports nothing, because its
        // slot is still null.
        Tracked copy(*object);   // another object: a handle of its own once pushed
        Tracked neverPushed;
        EXPECT_EQ(copy.PushToScript(nullptr), 1);
    }
    Core::RefPtr<> plain(Core::Object::Create());
    plain->PushToScript(nullptr);
    Core::Base base;
    base.PushToScript(nullptr);
    // Trace: the object pushed twice gives #1 twice, the copy #2, the plain Object #3 and the Base
    // #4.
    EXPECT_EQ(g_hookLog.pushes, (std::vector<std::string>{"CoreTest::Tracked#1", "CoreTest::Tracked#1",
                                                          "CoreTest::Tracked#2", "Object#3", "Base#4"}));
    EXPECT_EQ(g_hookLog.gone, std::vector<void*>{reinterpret_cast<void*>(2)}) << "only the pushed copy reports";

    object.Release();
    // Two Tracked objects counted into destroyed: the copy, which shares the pointer, and the
    // original.
    EXPECT_EQ(destroyed, 2);
    EXPECT_EQ(g_hookLog.gone, (std::vector<void*>{reinterpret_cast<void*>(2), reinterpret_cast<void*>(1)}));
    plain.Release();
    // The plain object reports handle 3. The Base on the stack is still alive here and is
    // destroyed only after the hooks are removed.
    EXPECT_EQ(g_hookLog.gone.size(), 3u);
    // Removing the hooks keeps objects made in later tests from writing into g_hookLog.
    Core::Base::InstallScriptHooks({nullptr, nullptr});
}

} // namespace
