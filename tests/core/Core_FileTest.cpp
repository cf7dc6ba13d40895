/*
 * Tests Core's streams: a memory file, a disk file and a write-only stream built on Core::File,
 * each checked byte for byte against images assembled by small helpers that mirror the wire
 * format. An object record is a presence byte, a length-prefixed class name and an int32 id; the
 * payload follows only the first time an id appears in a stream, so shared objects and cycles are
 * written once and re-linked on reading. Test classes are registered by name so ReadObject can
 * create them, and counting classes show which objects a load frees or hands to their holders.
 * Malformed input must set Failed, after which reads return null and zeros.
 */
#include "core/Core_File.h"
#include "core/Core_Runtime.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// A linked node: an int32 payload and a nested object record.
class Node : public Core::Object {
    CORE_OBJECT_CLASS(Node, "CoreTest::Node")
public:
    // Fields are written with no tags, so LoadFromFile must read them in exactly this order:
    // value, then the next record.
    void SaveToFile(Core::File& file) override
    {
        file.WriteInt32(value);
        file.WriteObject(next.Get());
    }
    void LoadFromFile(Core::File& file) override
    {
        value = file.ReadInt32();
        // Per the images below, a null next takes one 0 byte in the stream and reads back as an
        // empty RefPtr.
        Core::ReadObjectRef(file, next);
    }
    std::int32_t value = 0;
    Core::RefPtr<Node> next;
};

// A vector of references.
class List : public Core::Object {
    CORE_OBJECT_CLASS(List, "CoreTest::List")
public:
    // As the List images show, the vector goes out as an int32 count and then one record per
    // element, with a single 0 byte for a null element.
    void SaveToFile(Core::File& file) override { Core::WriteObjectVector(file, items); }
    void LoadFromFile(Core::File& file) override { Core::ReadObjectVector(file, items); }
    std::vector<Core::RefPtr<>> items;
};

// The registered name is the string written into every record; ReadObject looks it up to create an
// instance, and an unregistered name reads as null.
Core::ClassRegistrar s_nodeRegistrar("CoreTest::Node", &Core::CreateInstance<Node>);
Core::ClassRegistrar s_listRegistrar("CoreTest::List", &Core::CreateInstance<List>);

// Takes left by value and appends to that copy, so images can be built as expressions such as
// Record(...) + I32(0) without touching their parts.
Bytes operator+(Bytes left, const Bytes& right)
{
    left.insert(left.end(), right.begin(), right.end());
    return left;
}

// Goes through the unsigned bits so negatives keep their two's-complement image: I32(-2) is FE FF
// FF FF, matching what WriteInt32 emits.
Bytes I32(std::int32_t value)
{
    const auto bits = static_cast<std::uint32_t>(value);
    return {std::uint8_t(bits), std::uint8_t(bits >> 8), std::uint8_t(bits >> 16), std::uint8_t(bits >> 24)};
}

// Length first, then the raw characters with no terminator: Str("abc") is 03 00 00 00 'a' 'b' 'c'.
Bytes Str(const std::string& text)
{
    return I32(static_cast<std::int32_t>(text.size())) + Bytes(text.begin(), text.end());
}

// One object record header: presence, class name, id.
Bytes Record(const std::string& className, std::int32_t id)
{
    // Header only; the caller appends the payload, or nothing for a repeated id. For
    // "CoreTest::Node" with id 1 this is 01, then 0E 00 00 00 and the 14 name bytes, then 01 00 00
    // 00.
    return Bytes{1} + Str(className) + I32(id);
}

Bytes Contents(const Core::MemoryFile& file)
{
    // The check turns a null data pointer into an empty vector, so no range is built from a null
    // pointer.
    const std::uint8_t* data = file.GetData();
    return data == nullptr ? Bytes() : Bytes(data, data + file.GetSize());
}

class FileTest : public ::testing::Test {
protected:
    // Every test body runs between one Initialize and one Shutdown; the body's RefPtrs are locals,
    // so they are released before TearDown shuts the runtime down.
    void SetUp() override { m_runtime.Initialize(); }
    void TearDown() override { m_runtime.Shutdown(); }
    Core::Runtime m_runtime;
};

TEST_F(FileTest, ValuesAreWrittenAsLittleEndianImages)
{
    Core::MemoryFile file;
    file.WriteInt32(-2);
    file.WriteUInt32(0x01020304u);
    file.WriteFloat(1.0f);
    file.WriteBool(true);
    file.WriteBool(false);
    file.WriteByte(0xAB);
    // Traced: -2 gives FE FF FF FF; 0x01020304 gives 04 03 02 01; 1.0f has the bits 0x3F800000, so
    // 00 00 80 3F; each bool is one byte, 01 and 00; the byte is AB. That makes 15 bytes in all.
    const Bytes expected = {0xFE, 0xFF, 0xFF, 0xFF, 0x04, 0x03, 0x02, 0x01, 0x00, 0x00, 0x80, 0x3F, 0x01, 0x00, 0xAB};
    EXPECT_EQ(Contents(file), expected);

    // Reading starts at the file's beginning even after the writes, because reading keeps its own
    // position; zero bytes left afterwards shows the reads consumed exactly what was written.
    EXPECT_EQ(file.ReadInt32(), -2);
    EXPECT_EQ(file.ReadUInt32(), 0x01020304u);
    EXPECT_EQ(file.ReadFloat(), 1.0f);
    EXPECT_TRUE(file.ReadBool());
    EXPECT_FALSE(file.ReadBool());
    EXPECT_EQ(file.ReadByte(), 0xAB);
    EXPECT_FALSE(file.Failed());
    EXPECT_EQ(file.GetBytesLeft(), 0u);
}

TEST_F(FileTest, GoldenStreamsOfNullObjectsEmptyStringsAndSharedObjects)
{
    Core::MemoryFile nullObject;
    nullObject.WriteObject(nullptr);
    // A null object is just the 0 presence byte, with no class name and no id.
    EXPECT_EQ(Contents(nullObject), (Bytes{0x00}));

    Core::MemoryFile emptyString;
    Core::WriteString(emptyString, "");
    // An empty string is only its zero length: four bytes and no characters.
    EXPECT_EQ(Contents(emptyString), (Bytes{0x00, 0x00, 0x00, 0x00}));

    Core::RefPtr<Node> node(new ("Core_FileTest", __LINE__) Node());
    node->value = 42;
    Core::MemoryFile twice;
    twice.WriteObject(node.Get());
    twice.WriteObject(node.Get());
    // The second write of the same object finds it already has id 1, so it emits the header alone;
    // this is what lets the reader map it back to one object.
    const Bytes expected = {
        0x01, 0x0E, 0x00, 0x00, 0x00, 'C', 'o', 'r', 'e', 'T', 'e', 's', 't', ':', ':', 'N', 'o', 'd', 'e',
        0x01, 0x00, 0x00, 0x00,   // id 1
        0x2A, 0x00, 0x00, 0x00,   // payload: value 42
        0x00,                     // payload: next is null
        0x01, 0x0E, 0x00, 0x00, 0x00, 'C', 'o', 'r', 'e', 'T', 'e', 's', 't', ':', ':', 'N', 'o', 'd', 'e',
        0x01, 0x00, 0x00, 0x00,   // the same id, no payload
    };
    EXPECT_EQ(Contents(twice), expected);

    // The second record's id is looked up rather than created again, so both reads return one new
    // instance, distinct from node; holder keeps that instance referenced.
    Core::Object* first = twice.ReadObject();
    Core::Object* second = twice.ReadObject();
    Core::RefPtr<> holder(first);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, second);
    EXPECT_NE(first, node.Get());
    EXPECT_EQ(static_cast<Node*>(first)->value, 42);
    EXPECT_FALSE(twice.Failed());
    EXPECT_EQ(twice.GetBytesLeft(), 0u);
}

TEST_F(FileTest, IdsCountFromOnePerStream)
{
    Core::RefPtr<Node> a(new ("Core_FileTest", __LINE__) Node());
    Core::RefPtr<Node> b(new ("Core_FileTest", __LINE__) Node());
    a->next = b;
    b->next = a;   // a cycle is written once per object and re-linked on reading
    Core::MemoryFile stream;
    // Ids start at 1 per stream. a is id 1; its next, b, becomes id 2; b's next points back to a
    // and is written as a bare id-1 header, which ends the recursion. Both payload values are 0.
    stream.WriteObject(a.Get());
    const Bytes expected = Record("CoreTest::Node", 1) + I32(0) + Record("CoreTest::Node", 2) + I32(0) +
                           Record("CoreTest::Node", 1);
    EXPECT_EQ(Contents(stream), expected);

    Core::MemoryFile second;
    // A fresh stream restarts its ids, so writing b first gives the identical image, with b as id
    // 1 and a as id 2.
    second.WriteObject(b.Get());
    EXPECT_EQ(Contents(second), expected);

    // The trailing id-1 header resolves to the first object read, so the cycle comes back as readA
    // -> copy of b -> readA.
    Node* readA = dynamic_cast<Node*>(stream.ReadObject());
    ASSERT_NE(readA, nullptr);
    ASSERT_NE(readA->next.Get(), nullptr);
    EXPECT_EQ(readA->next->next.Get(), readA);
    // Objects that hold each other through RefPtrs keep each other's counts above zero; cutting
    // one link in each graph lets both be freed.
    a->next.Release();      // break the cycles so both graphs are freed
    readA->next->next.Release();
}

TEST_F(FileTest, VectorsOfReferencesRoundTrip)
{
    Core::RefPtr<List> list(new ("Core_FileTest", __LINE__) List());
    Core::RefPtr<Node> shared(new ("Core_FileTest", __LINE__) Node());
    shared->value = 7;
    // The same node fills two slots around a null, so it is written once and referenced a second
    // time by id.
    list->items = {shared, nullptr, shared};
    Core::MemoryFile stream;
    stream.WriteObject(list.Get());
    // Traced: the List is id 1 with count 3; the first element is a Node with id 2, value 7 and a
    // null next; a 0 byte stands for the null element; the third element is a bare Node header
    // with id 2.
    const Bytes expected = Record("CoreTest::List", 1) + I32(3) + Record("CoreTest::Node", 2) + I32(7) +
                           Bytes{0} /* its next */ + Bytes{0} /* null element */ + Record("CoreTest::Node", 2);
    EXPECT_EQ(Contents(stream), expected);

    Core::RefPtr<List> read;
    {
        Core::MemoryFile input;
        // input is a separate stream filled from stream's bytes, inside its own scope, so it is
        // already destroyed when the reference counts are checked.
        input.Write(stream.GetData(), stream.GetSize());
        read.Assign(dynamic_cast<List*>(input.ReadObject()));
        EXPECT_FALSE(input.Failed());
    }
    // The stream's own hold on what it created is handed over when it goes away.
    ASSERT_NE(read.Get(), nullptr);
    ASSERT_EQ(read->items.size(), 3u);
    EXPECT_EQ(read->items[0].Get(), read->items[2].Get());
    EXPECT_EQ(read->items[1].Get(), nullptr);
    // Once input is gone, the node is held only by items[0] and items[2], a count of 2, and the
    // list only by read, a count of 1. The stream keeps no extra reference.
    EXPECT_EQ(read->items[0]->GetReferenceCount(), 2);
    EXPECT_EQ(read->GetReferenceCount(), 1);
}

// A load that fails part-way frees every object it created once the stream goes away;
// a good load hands them to their holders.
class Counted : public Core::Object {
    CORE_OBJECT_CLASS(Counted, "CoreTest::Counted")
public:
    // s_alive counts live Counted objects, CountedLeaf included through this base constructor, so
    // tests can see exactly what a load freed.
    Counted() { ++s_alive; }
    ~Counted() override { --s_alive; }
    void SaveToFile(Core::File& file) override { file.WriteObject(next.Get()); }
    void LoadFromFile(Core::File& file) override { Core::ReadObjectRef(file, next); }
    Core::RefPtr<Counted> next;
    static int s_alive;
};
int Counted::s_alive = 0;
Core::ClassRegistrar s_countedRegistrar("CoreTest::Counted", &Core::CreateInstance<Counted>);

TEST_F(FileTest, FailedLoadFreesWhatItCreated)
{
    // A Counted with id 1 whose next is a Counted with id 2; the trailing 0 is that object's null
    // next. Dropping the last byte leaves that next unread.
    const Bytes chainOfTwo = Record("CoreTest::Counted", 1) + Record("CoreTest::Counted", 2) + Bytes{0};
    struct Case {
        const char* name;
        Bytes bytes;
        bool failed;
        int aliveWhileHeld;   // objects alive while the caller holds the root of a good load
    };
    // aliveWhileHeld only counts in the good case; a failed case expects no object alive once
    // input is gone. The last case fails because id 1 reappears under another class name.
    const Case cases[] = {
        {"good chain", chainOfTwo, false, 2},
        {"chain cut short", Bytes(chainOfTwo.begin(), chainOfTwo.end() - 1), true, 2},
        {"second record's id cut short", Record("CoreTest::Counted", 1) + Bytes{1} + Str("CoreTest::Counted") + Bytes{2, 0}, true, 1},
        {"id reused under another class", Record("CoreTest::Counted", 1) + Record("CoreTest::Node", 1), true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case must start with nothing alive; otherwise a leak from the previous case would
        // be counted against this one.
        ASSERT_EQ(Counted::s_alive, 0);
        Core::RefPtr<Counted> root;
        {
            Core::MemoryFile input;
            input.Write(c.bytes.data(), c.bytes.size());
            // read is a raw pointer; after a failed load it is never assigned, so only the
            // stream's own hold on it remains.
            Core::Object* read = input.ReadObject();
            EXPECT_EQ(input.Failed(), c.failed);
            // As callers do: keep the result of a good load, drop a failed one unheld.
            if (!input.Failed()) {
                root.Assign(dynamic_cast<Counted*>(read));
            }
        }
        // Checked after input's scope ends: destroying the stream is what frees a failed load's
        // objects and leaves a good load's objects with root.
        EXPECT_EQ(Counted::s_alive, c.failed ? 0 : c.aliveWhileHeld);
        // Dropping the last hold on the root frees it, and its next RefPtr then frees the rest of
        // the chain.
        root.Release();
        EXPECT_EQ(Counted::s_alive, 0);
    }
}

// Holds what it reads only where its class says: a list of one class (a record of another
// class reads as null there) and a plain pointer that holds nothing.
class CountedLeaf : public Counted {
    CORE_OBJECT_CLASS(CountedLeaf, "CoreTest::CountedLeaf")
};
// Holder has no SaveToFile of its own; its streams are built by hand in the test below.
class Holder : public Core::Object {
    CORE_OBJECT_CLASS(Holder, "CoreTest::Holder")
public:
    void LoadFromFile(Core::File& file) override
    {
        Core::ReadObjectVector(file, leaves);
        // plain is a raw pointer filled without a reference, so an object reachable only through
        // it is freed once the stream goes away.
        Core::ReadObjectPointer(file, plain);
    }
    std::vector<Core::RefPtr<CountedLeaf>> leaves;
    Core::Object* plain = nullptr;
};
Core::ClassRegistrar s_countedLeafRegistrar("CoreTest::CountedLeaf", &Core::CreateInstance<CountedLeaf>);
Core::ClassRegistrar s_holderRegistrar("CoreTest::Holder", &Core::CreateInstance<Holder>);

TEST_F(FileTest, GoodLoadFreesWhatItCreatedAndNobodyHolds)
{
    // A CountedLeaf with id 2 and a null next.
    const Bytes leaf = Record("CoreTest::CountedLeaf", 2) + Bytes{0};
    struct Case {
        const char* name;
        Bytes bytes;   // after the holder's own record header
        int aliveWhileHeld;
    };
    // Traced: a list of two where the Counted with id 3 is not a CountedLeaf, so it reads as null
    // and is freed, leaving 1 alive; an object read only into plain, so 0; a chain of ids 2 and 3
    // hanging from plain, so 0; plain naming the list's own leaf by id 2, so 1.
    const Case cases[] = {
        {"list record of another class", I32(2) + leaf + Record("CoreTest::Counted", 3) + Bytes{0} + Bytes{0}, 1},
        {"object read only into a plain pointer", I32(0) + Record("CoreTest::Counted", 2) + Bytes{0}, 0},
        {"chain held only by an object nobody holds",
         I32(0) + Record("CoreTest::Counted", 2) + Record("CoreTest::Counted", 3) + Bytes{0}, 0},
        {"plain pointer to an object the list holds", I32(1) + leaf + Record("CoreTest::CountedLeaf", 2), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(Counted::s_alive, 0);
        Core::RefPtr<Holder> root;
        {
            // Every case starts with the Holder's header as id 1, which is why the records inside
            // it start at id 2.
            const Bytes bytes = Record("CoreTest::Holder", 1) + c.bytes;
            Core::MemoryFile input(bytes.data(), bytes.size());
            root.Assign(dynamic_cast<Holder*>(input.ReadObject()));
            ASSERT_FALSE(input.Failed());
            // Nothing left over shows that every record was read whole, including the ones that
            // were dropped.
            EXPECT_EQ(input.GetBytesLeft(), 0u);
        }
        ASSERT_NE(root.Get(), nullptr);
        EXPECT_EQ(Counted::s_alive, c.aliveWhileHeld);
        // Only the last case has both a list element and a plain pointer; there the two must be
        // the same object.
        if (!root->leaves.empty() && root->plain != nullptr) {
            EXPECT_EQ(root->plain, root->leaves[0].Get());
        }
        root.Release();
        EXPECT_EQ(Counted::s_alive, 0);
    }
}

TEST_F(FileTest, ReadStringCases)
{
    struct Case {
        const char* name;
        Bytes bytes;
        const char* expected;   // the target starts as "old"
        bool failed;
    };
    // A zero length leaves the target as it was. Text stops at the first NUL. A negative length,
    // INT32_MIN, or any length larger than the bytes left fails the stream and leaves the target
    // untouched.
    const Case cases[] = {
        {"empty string leaves the target", Bytes{0, 0, 0, 0}, "old", false},
        {"plain text", Str("abc"), "abc", false},
        {"cut at the first NUL", I32(3) + Bytes{'a', 0, 'c'}, "a", false},
        {"negative length", I32(-1) + Bytes{'a', 'b'}, "old", true},
        {"smallest length", I32(INT32_MIN), "old", true},
        {"huge length", I32(0x7FFFFFFF) + Bytes{'a'}, "old", true},
        {"length past the bytes left", I32(5) + Bytes{'a', 'b'}, "old", true},
        {"truncated length", Bytes{2, 0, 0}, "old", true},
        {"nothing at all", Bytes{}, "old", true},
    };
    for (const Case& c : cases) {
        // A fresh file and target for each case, so one case's failure does not carry over into
        // the next.
        Core::MemoryFile file(c.bytes.data(), c.bytes.size());
        Core::String text("old");
        Core::ReadString(file, text);
        EXPECT_EQ(text, c.expected) << c.name;
        EXPECT_EQ(file.Failed(), c.failed) << c.name;
    }
}

TEST_F(FileTest, HostileObjectStreamsFailCleanly)
{
    struct Case {
        const char* name;
        Bytes bytes;
        bool objectExpected;   // ReadObject of the first record returns an object
    };
    // A complete Node record with id 1, value 5 and a null next; used only by the forged-record
    // check after the loop.
    const Bytes node = Record("CoreTest::Node", 1) + I32(5) + Bytes{0};
    // Cases with a broken header return no object. Once a header is whole, an object comes back
    // even if its payload, a nested record or a vector count is bad, but the stream still ends up
    // failed.
    const Case cases[] = {
        {"empty input", Bytes{}, false},
        {"negative class-name length", Bytes{1} + I32(-5) + I32(1), false},
        {"huge class-name length", Bytes{1} + I32(0x7FFFFFF0) + Bytes{'O', 'b'}, false},
        {"class name cut short", Bytes{1} + I32(6) + Bytes{'O', 'b', 'j'}, false},
        {"id cut short", Bytes{1} + Str("Object") + Bytes{1, 0}, false},
        {"payload cut short", Record("CoreTest::Node", 1) + Bytes{5, 0}, true},
        {"nested record cut short", Record("CoreTest::Node", 1) + I32(5) + Bytes{1} + I32(14), true},
        {"huge vector count", Record("CoreTest::List", 1) + Bytes{0xFF, 0xFF, 0xFF, 0xFF} + Bytes{0, 0}, true},
        {"vector count past the bytes left", Record("CoreTest::List", 1) + I32(3) + Bytes{0, 0}, true},
        {"known id under another class name", Record("CoreTest::Node", 1) + I32(5) + Record("Object", 1), true},
    };
    for (const Case& c : cases) {
        Core::MemoryFile file(c.bytes.data(), c.bytes.size());
        // Holding the result in a RefPtr frees a partly loaded object at the end of each
        // iteration.
        Core::RefPtr<> object(file.ReadObject());
        EXPECT_EQ(object.Get() != nullptr, c.objectExpected) << c.name;
        EXPECT_TRUE(file.Failed()) << c.name;
        // A failed stream keeps answering null and zeros.
        EXPECT_EQ(file.ReadObject(), nullptr) << c.name;
        EXPECT_EQ(file.ReadInt32(), 0) << c.name;
    }
    // The forged record is not the earlier object.
    const Bytes forged = node + Record("Object", 1);
    Core::MemoryFile file(forged.data(), forged.size());
    Core::RefPtr<> first(file.ReadObject());
    EXPECT_NE(first.Get(), nullptr);
    EXPECT_FALSE(file.Failed());
    // The id-1 record under the name "Object" yields null and fails the stream, rather than
    // handing back the Node already read under that id.
    EXPECT_EQ(file.ReadObject(), nullptr);
    EXPECT_TRUE(file.Failed());
}

TEST_F(FileTest, UnknownClassReadsAsNullWithoutGrowingTheRegistry)
{
    // The count before reading, to show that an unknown name adds no entry to the registry.
    const std::size_t registered = Core::ClassRegistry::GetInstance().GetCount();
    // Three reads succeed without failing and consume every byte, so no payload is read after an
    // unknown class's header, even when its id repeats.
    const Bytes bytes = Record("Bogus", 1) + Record("Bogus", 1) + Bytes{0};
    Core::MemoryFile file(bytes.data(), bytes.size());
    EXPECT_EQ(file.ReadObject(), nullptr);
    EXPECT_EQ(file.ReadObject(), nullptr);   // the same id and name again: still null
    EXPECT_EQ(file.ReadObject(), nullptr);
    EXPECT_FALSE(file.Failed());
    EXPECT_EQ(Core::ClassRegistry::GetInstance().GetCount(), registered);
}

TEST_F(FileTest, NestingDeeperThanTheLimitFailsInsteadOfOverflowingTheStack)
{
    Bytes deep;
    // Each Node's payload is its value followed by its next record, so every link nests one level
    // deeper; the final 0 ends the chain.
    const int depth = Core::File::kMaxObjectNesting + 10;
    for (int i = 1; i <= depth; ++i) {
        deep = deep + Record("CoreTest::Node", i) + I32(i);
    }
    deep = deep + Bytes{0};
    Core::MemoryFile file(deep.data(), deep.size());
    // The head still comes back even though the stream failed; the chain as read stops at exactly
    // kMaxObjectNesting nodes.
    Core::RefPtr<Node> head(dynamic_cast<Node*>(file.ReadObject()));
    ASSERT_NE(head.Get(), nullptr);
    EXPECT_TRUE(file.Failed());
    int length = 0;
    for (Node* node = head.Get(); node != nullptr; node = node->next.Get()) {
        ++length;
    }
    EXPECT_EQ(length, Core::File::kMaxObjectNesting);

    // Exactly at the limit is fine.
    Bytes atLimit;
    // Exactly kMaxObjectNesting nodes and the null terminator read without failing and consume
    // every byte.
    for (int i = 1; i <= Core::File::kMaxObjectNesting; ++i) {
        atLimit = atLimit + Record("CoreTest::Node", i) + I32(i);
    }
    atLimit = atLimit + Bytes{0};
    Core::MemoryFile ok(atLimit.data(), atLimit.size());
    Core::RefPtr<> okHead(ok.ReadObject());
    EXPECT_FALSE(ok.Failed());
    EXPECT_EQ(ok.GetBytesLeft(), 0u);
}

// Writing nests as reading does: a chain the reader follows is written and read back whole;
// one deeper fails the write instead of running the stack out (100,000 links), so no stream
// a reader would refuse is ever written as sound.
TEST_F(FileTest, AWriteNestsNoDeeperThanAReadFollows)
{
    struct Case {
        int links;
        bool written;
    };
    for (const Case& c : {Case {Core::File::kMaxObjectNesting, true}, Case {Core::File::kMaxObjectNesting + 1, false},
                          Case {100000, false}}) {
        SCOPED_TRACE(c.links);
        Core::RefPtr<Node> head(new Node());
        Node* last = head.Get();
        // Values run from 0 to links-1, with head staying at 0, so the read-back loop can check
        // both order and length.
        for (int i = 1; i < c.links; ++i) {
            last->next = new Node();
            last = last->next.Get();
            last->value = i;
        }
        Core::MemoryFile out;
        out.WriteObject(head.Get());
        EXPECT_EQ(!c.written, out.Failed());
        if (c.written) {
            Core::MemoryFile in(out.GetData(), static_cast<std::size_t>(out.GetSize()));
            Core::RefPtr<Node> read(dynamic_cast<Node*>(in.ReadObject()));
            EXPECT_FALSE(in.Failed());
            int length = 0;
            for (Node* node = read.Get(); node != nullptr; node = node->next.Get())
                EXPECT_EQ(length++, node->value);
            EXPECT_EQ(c.links, length);
        }
        // A long chain goes without a deep recursion of its own either.
        while (head && head->next) {
            // next is copied before head's link is released so it stays held; each step then frees
            // one node with no chain of nested destructors.
            Core::RefPtr<Node> next = head->next;
            head->next.Release();
            head = next;
        }
    }
}

TEST_F(FileTest, MemoryFileReadsPastTheEndCopyWhatRemainsAndZeroTheRest)
{
    const std::uint8_t bytes[] = {1, 2, 3};
    Core::MemoryFile file(bytes, sizeof(bytes));
    EXPECT_EQ(file.GetSize(), 3);
    std::uint8_t out[6] = {9, 9, 9, 9, 9, 9};
    file.Read(out, 1);
    // Only two bytes remain, so this read copies 2 and 3 and zero-fills the last three slots of
    // out, which yields 1 2 3 0 0 0.
    file.Read(out + 1, 5);
    const std::uint8_t expected[6] = {1, 2, 3, 0, 0, 0};
    EXPECT_EQ(0, std::memcmp(out, expected, sizeof(out)));
    EXPECT_TRUE(file.Failed());

    // ClearBuffer empties the data, resets the read position and clears Failed, so the file can be
    // reused.
    file.ClearBuffer();
    EXPECT_EQ(file.GetSize(), 0);
    EXPECT_EQ(file.GetReadPosition(), 0);
    EXPECT_FALSE(file.Failed());
    file.WriteInt32(11);
    file.WriteInt32(12);
    EXPECT_EQ(file.ReadInt32(), 11);
    file.WriteInt32(13);   // writing appends; the read position stays
    EXPECT_EQ(file.ReadInt32(), 12);
    EXPECT_EQ(file.ReadInt32(), 13);
}

// A stream with no buffer of its own: every value reaches it through Write.
class WriteOnlyFile : public Core::File {
public:
    void Write(const void* bytes, std::size_t count) override
    {
        const auto* first = static_cast<const std::uint8_t*>(bytes);
        written.insert(written.end(), first, first + count);
    }
    // Reads give zeros and report no bytes left; the tests only write to this stream.
    void Read(void* buffer, std::size_t count) override { std::memset(buffer, 0, count); }
    std::size_t GetBytesLeft() const override { return 0; }
    Bytes written;
};

// Thousands of values of every width, and now and then a block larger than the buffer so
// far, written in a mixed order: the bytes cross every growth of a memory file's buffer.
// Each value is also appended to `expected` as its stream image.
void WriteMixedValues(Core::File& file, Bytes& expected)
{
    const auto append = [&expected](const Bytes& image) {
        expected.insert(expected.end(), image.begin(), image.end());
    };
    // A fixed-seed linear congruential sequence, so every call writes the same values. seed % 7
    // picks the kind, and value is the top 24 bits of the seed.
    std::uint32_t seed = 12345;
    for (int i = 0; i < 20000; ++i) {
        seed = seed * 1664525u + 1013904223u;
        const std::uint32_t value = seed >> 8;
        switch (seed % 7) {
        case 0:
            file.WriteByte(static_cast<std::uint8_t>(value));
            expected.push_back(static_cast<std::uint8_t>(value));
            break;
        case 1:
            file.WriteBool((value & 1) != 0);
            expected.push_back(static_cast<std::uint8_t>(value & 1));
            break;
        case 2:
            // value is below 2^24, so negating it cannot overflow int32.
            file.WriteInt32(-static_cast<std::int32_t>(value));
            append(I32(-static_cast<std::int32_t>(value)));
            break;
        case 3:
            file.WriteUInt32(value);
            append(I32(static_cast<std::int32_t>(value)));
            break;
        case 4: {
            // A 24-bit integer times 0.25 is exact in a float; its image is its IEEE bits through
            // I32.
            const float number = static_cast<float>(value) * 0.25f;
            std::uint32_t bits;
            std::memcpy(&bits, &number, sizeof(bits));
            file.WriteFloat(number);
            append(I32(static_cast<std::int32_t>(bits)));
            break;
        }
        case 5: {
            // Strings of 0 to 8 copies of one letter.
            const std::string text(value % 9, static_cast<char>('a' + value % 26));
            Core::WriteString(file, Core::String(text.c_str()));
            append(Str(text));
            break;
        }
        default: {
            // When value % 97 is 0 the block is 70000 to 74999 bytes; otherwise it is 0 to 12. Its
            // image is an int32 count followed by the bytes.
            const Bytes block(value % 97 == 0 ? 70000 + value % 5000 : value % 13, static_cast<std::uint8_t>(value));
            Core::WriteBytes(file, block);
            append(I32(static_cast<std::int32_t>(block.size())));
            append(block);
            break;
        }
        }
    }
}

TEST_F(FileTest, ManySmallWritesGiveTheSameBytesWhereverTheBufferGrows)
{
    Bytes expected;
    Core::MemoryFile memory;
    WriteMixedValues(memory, expected);
    // This guards that the run is long enough to include the large blocks.
    ASSERT_GT(expected.size(), 200000u);
    // Comparing with == inside EXPECT_TRUE keeps a failure from printing both large vectors.
    EXPECT_TRUE(Contents(memory) == expected);

    // The same values through Write alone.
    Bytes ignored;
    WriteOnlyFile plain;
    WriteMixedValues(plain, ignored);
    // The stream with no buffer gets the identical bytes from the same values.
    EXPECT_TRUE(plain.written == expected);

    // After ClearBuffer the buffer is written again from its start.
    memory.ClearBuffer();
    memory.WriteByte(7);
    EXPECT_EQ(Contents(memory), Bytes {7});
    memory.ClearBuffer();
    ignored.clear();
    WriteMixedValues(memory, ignored);
    // Refilling after a clear gives the same image, so nothing left over from the earlier fill
    // shows through.
    EXPECT_TRUE(Contents(memory) == expected);

    // A stream made from bytes holds exactly them, and what is written next follows them
    // (read back in order).
    Core::MemoryFile copy(expected.data(), 5);
    copy.WriteUInt32(0xA1B2C3D4u);
    copy.WriteByte(9);
    EXPECT_EQ(Contents(copy),
              Bytes(expected.begin(), expected.begin() + 5) + I32(static_cast<std::int32_t>(0xA1B2C3D4u)) + Bytes {9});
    std::uint8_t head[5];
    copy.Read(head, sizeof(head));
    EXPECT_EQ(Bytes(head, head + 5), Bytes(expected.begin(), expected.begin() + 5));
    EXPECT_EQ(copy.ReadUInt32(), 0xA1B2C3D4u);
    EXPECT_EQ(copy.ReadByte(), 9);
    EXPECT_FALSE(copy.Failed());
}

TEST_F(FileTest, ByteVectorsRoundTripAndCountsAreBounded)
{
    Core::MemoryFile file;
    Core::WriteBytes(file, {1, 2, 3});
    EXPECT_EQ(Contents(file), (Bytes{3, 0, 0, 0, 1, 2, 3}));
    std::vector<std::uint8_t> read;
    Core::ReadBytes(file, read);
    EXPECT_EQ(read, (Bytes{1, 2, 3}));

    // The count -1 fails the stream, and the earlier {1, 2, 3} in read is cleared; a failed
    // ReadString, by contrast, leaves its target alone.
    const Bytes hostile = I32(-1) + Bytes{1, 2};
    Core::MemoryFile bad(hostile.data(), hostile.size());
    Core::ReadBytes(bad, read);
    EXPECT_TRUE(read.empty());
    EXPECT_TRUE(bad.Failed());
}

class DiskFileTest : public FileTest {
protected:
    void SetUp() override
    {
        FileTest::SetUp();
        // mkdtemp replaces the XXXXXX in place, so pattern ends up naming the unique directory it
        // created.
        char pattern[] = "/tmp/velmora_core_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_directory = pattern;
    }
    void TearDown() override
    {
        // rmdir removes only an empty directory, so the tests here write nothing but save.bin
        // inside it.
        std::remove((m_directory + "/save.bin").c_str());
        rmdir(m_directory.c_str());
        FileTest::TearDown();
    }
    std::string m_directory;
};

TEST_F(DiskFileTest, WritesAndReadsObjectStreamsThroughBackslashPaths)
{
    // Backslash separators are this program's own; they become '/' at the open call.
    Core::String path((m_directory + "\\save.bin").c_str());
    Core::RefPtr<Node> node(new ("Core_FileTest", __LINE__) Node());
    node->value = -3;
    {
        // out has a scope of its own, so it is closed, with its buffered bytes written, before the
        // file is opened for reading.
        Core::DiskFile out(path, Core::DiskFile::kWrite);
        ASSERT_FALSE(out.Failed());
        out.WriteObject(node.Get());
        // The string after the object shows the reader stops exactly at the object's end.
        Core::WriteString(out, "tail");
        EXPECT_FALSE(out.Failed());
    }
    Core::DiskFile in(path, Core::DiskFile::kRead);
    ASSERT_FALSE(in.Failed());
    Core::RefPtr<Node> read(dynamic_cast<Node*>(in.ReadObject()));
    ASSERT_NE(read.Get(), nullptr);
    EXPECT_EQ(read->value, -3);
    Core::String tail;
    Core::ReadString(in, tail);
    EXPECT_EQ(tail, "tail");
    EXPECT_FALSE(in.Failed());
    EXPECT_EQ(in.GetBytesLeft(), 0u);

    // Past the end: zeros and a failed stream.
    EXPECT_EQ(in.ReadInt32(), 0);
    EXPECT_TRUE(in.Failed());
}

TEST_F(DiskFileTest, HostileLengthsAreBoundedByTheFileSize)
{
    Core::String path((m_directory + "/save.bin").c_str());
    {
        Core::DiskFile out(path, Core::DiskFile::kWrite);
        // The file holds only 8 bytes, so a length bound by the file's size fails and leaves the
        // target as "old".
        out.WriteInt32(1000000);   // a string length far past the end of the file
        out.WriteInt32(0);
    }
    Core::DiskFile in(path, Core::DiskFile::kRead);
    Core::String text("old");
    Core::ReadString(in, text);
    EXPECT_EQ(text, "old");
    EXPECT_TRUE(in.Failed());
}

// The last bytes of a write wait in the stream's buffer: a failure to hand them over is
// seen at Flush, and bytes handed over are in the file while it is still open.
TEST_F(DiskFileTest, AWriteThatFailsOnlyWhenHandedOverShowsAtFlush)
{
    // The device opens, but any write to it fails for lack of space; WriteInt32 only fills the
    // buffer, so the failure appears at Flush.
    Core::DiskFile full(Core::String("/dev/full"), Core::DiskFile::kWrite);
    ASSERT_TRUE(full.IsOpen());
    full.WriteInt32(7);
    full.Flush();
    EXPECT_TRUE(full.Failed());

    const std::string path = m_directory + "/save.bin";
    Core::DiskFile out(Core::String(path.c_str()), Core::DiskFile::kWrite);
    out.WriteInt32(7);
    out.Flush();
    EXPECT_FALSE(out.Failed());
    struct stat written;
    // Checked while out is still open: after Flush, the file already holds its 4 bytes.
    ASSERT_EQ(0, stat(path.c_str(), &written));
    EXPECT_EQ(4, written.st_size);
}

TEST_F(DiskFileTest, OpenFailuresShowInFailed)
{
    // With mode 2 the file does not open and reports Failed.
    Core::DiskFile otherMode(Core::String((m_directory + "/save.bin").c_str()), 2);
    EXPECT_FALSE(otherMode.IsOpen());
    EXPECT_TRUE(otherMode.Failed());

    Core::DiskFile missing(Core::String((m_directory + "/missing.bin").c_str()), Core::DiskFile::kRead);
    EXPECT_TRUE(missing.Failed());
    // A file that failed to open answers ReadObject with null, just as any failed stream does.
    EXPECT_EQ(missing.ReadObject(), nullptr);
}

} // namespace
