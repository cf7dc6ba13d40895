// The frame header, the TCP reassembler and addresses, without sockets.
#include "NetworkTestSupport.h"

#include "network/Network_BroadcastData.h"
#include "network/Network_FrameHeader.h"
#include "network/Network_NetAddress.h"
#include "network/Network_StreamReassembly.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <climits>
#include <random>

using Network::FrameHeader;
using Network::NetAddress;
using Network::StreamReassembly;
using NetTest::Bytes;
using NetTest::MakeFrame;

namespace {

std::vector<unsigned char> Payload(std::mt19937& random, std::size_t size)
{
    std::vector<unsigned char> bytes(size);
    for (unsigned char& byte : bytes) {
        byte = static_cast<unsigned char>(random());
    }
    return bytes;
}

} // namespace

// Write stores the message id and then the total length, each as four little-endian bytes, so
// 0x108 becomes 08 01 00 00; Read needs all eight header bytes and refuses seven.
TEST(FrameHeader, IsLittleEndianIdThenTotalLength)
{
    unsigned char bytes[8];
    FrameHeader::Write(bytes, 0x01020304, 0x00000108);
    EXPECT_EQ(Bytes({0x04, 0x03, 0x02, 0x01, 0x08, 0x01, 0x00, 0x00}), std::vector<unsigned char>(bytes, bytes + 8));
    FrameHeader header;
    ASSERT_TRUE(FrameHeader::Read(bytes, 8, header));
    EXPECT_EQ(0x01020304, header.messageId);
    EXPECT_EQ(0x108, header.totalLength);
    EXPECT_FALSE(FrameHeader::Read(bytes, 7, header));
}

TEST(FrameHeader, DatagramIsTakenOnlyWhenItIsExactlyOneAcceptableFrame)
{
    struct Case {
        const char* what;
        std::vector<unsigned char> datagram;
        bool taken;
    };
    // MakeFrame gives header plus payload, 8 + 3 = 11 bytes here, with total length 11; one extra
    // byte makes the datagram longer than its claim, and dropping the last byte makes it shorter.
    std::vector<unsigned char> longer = MakeFrame(7, Bytes({1, 2, 3}));
    longer.push_back(9);
    std::vector<unsigned char> shorter = MakeFrame(7, Bytes({1, 2, 3}));
    shorter.pop_back();
    // The total length counts the header itself, so an 8-byte header-only datagram is whole and a
    // total of 7 is not; 0xFFFFFFF8 reads as -8.
    const Case cases[] = {
        {"empty", {}, false},
        {"shorter than a header", Bytes({1, 0, 0, 0, 8, 0, 0}), false},
        {"header only", Bytes({1, 0, 0, 0, 8, 0, 0, 0}), true},
        {"total length 7", Bytes({1, 0, 0, 0, 7, 0, 0, 0}), false},
        {"negative total length", Bytes({1, 0, 0, 0, 0xF8, 0xFF, 0xFF, 0xFF}), false},
        {"claims more than arrived", shorter, false},
        {"claims less than arrived", longer, false},
        {"one frame", MakeFrame(7, Bytes({1, 2, 3})), true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.taken, FrameHeader::IsWholeDatagram(c.datagram.data(), c.datagram.size())) << c.what;
    }
}

TEST(StreamReassembly, TenThousandFramesInRandomSplitsComeOutWholeAndInOrder)
{
    // A fixed seed makes the frame sizes and the split points the same on every run, so a failing
    // split can be reproduced.
    std::mt19937 random(20261214);
    std::vector<std::vector<unsigned char>> sent;
    std::vector<unsigned char> stream;
    for (int i = 0; i < 10000; ++i) {
        // Frames 0, 500, 1000 and so on carry 70000 to 73999 payload bytes and the rest fewer than
        // 300, so twenty frames span many reads of at most 3000 bytes.
        const std::size_t size = (i % 500 == 0) ? 70000 + random() % 4000 : random() % 300;
        sent.push_back(MakeFrame(i, Payload(random, size)));
        stream.insert(stream.end(), sent.back().begin(), sent.back().end());
    }
    StreamReassembly reassembly;
    std::size_t offset = 0;
    std::size_t received = 0;
    while (offset < stream.size()) {
        // Each read is 1 to 3000 bytes, cut short at the end of the stream.
        const std::size_t step = std::min<std::size_t>(stream.size() - offset, 1 + random() % 3000);
        ASSERT_TRUE(reassembly.Append(stream.data() + offset, step));
        offset += step;
        unsigned char* frame = nullptr;
        std::int32_t length = 0;
        // Each taken frame includes its header and is compared against MakeFrame's output; the
        // caller owns the new[] buffer and frees it.
        while (reassembly.TakeFrame(frame, length) == StreamReassembly::Result::Frame) {
            ASSERT_LT(received, sent.size());
            ASSERT_EQ(sent[received], std::vector<unsigned char>(frame, frame + length)) << "frame " << received;
            delete[] frame;
            ++received;
        }
        // Never more than one frame's rest plus one read is held.
        ASSERT_LE(reassembly.GetHeldBytes(), 74008u + 3000u);
    }
    EXPECT_EQ(sent.size(), received);
    // Once the last frame is taken, no leftover bytes remain.
    EXPECT_EQ(0u, reassembly.GetHeldBytes());
}

TEST(StreamReassembly, HostileHeadersEndTheStreamAndValidOnesWait)
{
    enum Outcome { kFrame, kWaits, kMalformed };
    struct Case {
        const char* what;
        std::vector<unsigned char> bytes;
        Outcome outcome;
    };
    const std::int32_t cap = FrameHeader::kMaxTotalLength;
    // Builds a bare header with message id 5 and the given total length.
    auto header = [](std::int32_t total) {
        std::vector<unsigned char> bytes(8);
        FrameHeader::Write(bytes.data(), 5, total);
        return bytes;
    };
    // Totals below the header size of 8 or above the cap are malformed, while a total at the cap
    // waits for its body; the truncated body claims 11 bytes but has only 2 of its 3 payload
    // bytes.
    const Case cases[] = {
        {"nothing", {}, kWaits},
        {"partial header", Bytes({5, 0, 0}), kWaits},
        {"header only, empty payload", header(8), kFrame},
        {"total length 0", header(0), kMalformed},
        {"total length 7", header(7), kMalformed},
        {"total length -1", header(-1), kMalformed},
        {"most negative total length", header(INT_MIN), kMalformed},
        {"one past the cap", header(cap + 1), kMalformed},
        {"largest int", header(INT_MAX), kMalformed},
        {"at the cap, body missing", header(cap), kWaits},
        {"truncated body", Bytes({5, 0, 0, 0, 11, 0, 0, 0, 1, 2}), kWaits},
    };
    for (const Case& c : cases) {
        StreamReassembly reassembly;
        // The empty case skips Append, so TakeFrame runs on a reassembler that was never given
        // bytes.
        ASSERT_TRUE(c.bytes.empty() || reassembly.Append(c.bytes.data(), c.bytes.size())) << c.what;
        unsigned char* frame = nullptr;
        std::int32_t length = 0;
        const StreamReassembly::Result result = reassembly.TakeFrame(frame, length);
        // Deleting a null pointer does nothing, so this is fine when no frame came out.
        delete[] frame;
        const Outcome seen = result == StreamReassembly::Result::Frame
                                 ? kFrame
                                 : (result == StreamReassembly::Result::NeedMore ? kWaits : kMalformed);
        EXPECT_EQ(c.outcome, seen) << c.what;
        if (c.outcome == kMalformed) {
            // Out of step for good: nothing more is taken in.
            EXPECT_FALSE(reassembly.Append(header(8).data(), 8)) << c.what;
            EXPECT_EQ(StreamReassembly::Result::Malformed, reassembly.TakeFrame(frame, length)) << c.what;
        }
        // A header within the cap never makes the reader hold more than it was given.
        EXPECT_LE(reassembly.GetCapacity(), StreamReassembly::kReadChunk) << c.what;
    }
}

TEST(StreamReassembly, FramesBeforeABadHeaderStillComeOut)
{
    std::vector<unsigned char> stream = MakeFrame(1, Bytes({10, 11}));
    // This header claims a total of 3, less than the 8-byte header, so the stream goes malformed
    // only after the good frame.
    const std::vector<unsigned char> bad = Bytes({2, 0, 0, 0, 3, 0, 0, 0});
    stream.insert(stream.end(), bad.begin(), bad.end());
    StreamReassembly reassembly;
    ASSERT_TRUE(reassembly.Append(stream.data(), stream.size()));
    unsigned char* frame = nullptr;
    std::int32_t length = 0;
    ASSERT_EQ(StreamReassembly::Result::Frame, reassembly.TakeFrame(frame, length));
    // The first frame is 10 bytes: 8 of header and the 2 payload bytes.
    EXPECT_EQ(10, length);
    delete[] frame;
    EXPECT_EQ(StreamReassembly::Result::Malformed, reassembly.TakeFrame(frame, length));
}

TEST(NetAddress, ResolvesTextAndPorts)
{
    struct Case {
        const char* host;
        int port;
        const char* address;
        int storedPort;
    };
    const Case cases[] = {
        {"127.0.0.1", 3000, "127.0.0.1", 3000},
        {"10.1.2.3", 40000, "10.1.2.3", 40000},
        {"10.1.2.3", 65535, "10.1.2.3", 65535},
        {"10.1.2.3", 0, "10.1.2.3", 0},
        {"10.1.2.3", 65536, "10.1.2.3", 0},
        {"10.1.2.3", -5, "10.1.2.3", 0},
        // The all-ones address reads as "no address", as a name that does not resolve.
        {"255.255.255.255", 3000, "0.0.0.0", 3000},
        {"localhost", 1, "127.0.0.1", 1},
        {"no-such-host.invalid", 80, "0.0.0.0", 80},
        {nullptr, 3000, "0.0.0.0", 3000},
    };
    for (const Case& c : cases) {
        NetAddress address(c.host, c.port);
        char dotted[INET_ADDRSTRLEN] = {};
        // The stored sin_addr is turned back into dotted text so it can be compared as a string.
        inet_ntop(AF_INET, &address.address.sin_addr, dotted, sizeof(dotted));
        EXPECT_STREQ(c.address, dotted) << (c.host ? c.host : "null");
        EXPECT_EQ(c.storedPort, address.GetPort()) << (c.host ? c.host : "null");
        EXPECT_EQ(AF_INET, address.address.sin_family);
        // The text is what the address was made from.
        EXPECT_EQ(c.host ? std::string(c.host) : std::string(), std::string(address.text.c_str()));
    }
}

TEST(NetAddress, EqualityIgnoresTheText)
{
    // The two addresses differ only in their text, which equality does not look at; port and
    // address must both match.
    NetAddress a("127.0.0.1", 3000);
    NetAddress b("127.0.0.1", 3000);
    b.text = "somewhere else";
    EXPECT_TRUE(a == b);
    EXPECT_FALSE(a == NetAddress("127.0.0.1", 3001));
    EXPECT_FALSE(a == NetAddress("127.0.0.2", 3000));
}

TEST(BroadcastTarget, TrailingBytesOfTheLocalAddressBecome255)
{
    const NetAddress local("192.168.37.20", 0);
    const struct {
        int kind;
        const char* target;
    } cases[] = {{1, "192.168.37.255"}, {2, "192.168.255.255"}, {3, "192.255.255.255"}, {0, "255.255.255.255"},
                 {7, "255.255.255.255"}};
    for (const auto& c : cases) {
        const NetAddress target = Network::Orv_Broadcast_Data::MakeTarget(local, c.kind, 3000);
        EXPECT_EQ(std::string(c.target), target.text.c_str()) << "kind " << c.kind;
        // The target takes the port passed to MakeTarget, not the local address's port of 0.
        EXPECT_EQ(3000, target.GetPort());
    }
}
