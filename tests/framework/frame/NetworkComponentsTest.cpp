// A game object's network component record: none at first, a new empty one per
// CreateNetworkComponents with the earlier one let go, and the last let go with the object.
#include "framework/Orvane_GameObject.h"
#include "framework/net/Orvane_OrvComponentManager.h"

#include <gtest/gtest.h>

namespace {

TEST(NetworkComponents, EachCallGivesANewEmptyRecordAndTheObjectLetsGoOfItsLast)
{
    Core::RefPtr<Orvane::GameObject> object(new ("NetworkComponentsTest", __LINE__) Orvane::GameObject());
    EXPECT_EQ(object->GetNetworkComponents(), nullptr);

    object->CreateNetworkComponents();
    Core::RefPtr<Orvane::OrvComponentManager> first(object->GetNetworkComponents());
    ASSERT_NE(first.Get(), nullptr);
    for (void* slot : first->slots)
        EXPECT_EQ(slot, nullptr);
    EXPECT_EQ(first->GetReferenceCount(), 2) << "the object and this test";

    object->CreateNetworkComponents();
    Core::RefPtr<Orvane::OrvComponentManager> second(object->GetNetworkComponents());
    ASSERT_NE(second.Get(), nullptr);
    EXPECT_NE(second.Get(), first.Get());
    EXPECT_EQ(first->GetReferenceCount(), 1) << "the object let go of the earlier record";
    EXPECT_EQ(second->GetReferenceCount(), 2);
    for (void* slot : second->slots)
        EXPECT_EQ(slot, nullptr);

    // A copy of the object starts without one: the record is not shared.
    Core::RefPtr<Orvane::GameObject> copy(new ("NetworkComponentsTest", __LINE__) Orvane::GameObject(*object));
    EXPECT_EQ(copy->GetNetworkComponents(), nullptr);
    EXPECT_EQ(second->GetReferenceCount(), 2);

    object.Release();
    EXPECT_EQ(second->GetReferenceCount(), 1) << "the object let go of its record when it went";
}

} // namespace
