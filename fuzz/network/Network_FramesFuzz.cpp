// Feeds arbitrary bytes to the stream reassembler in splits chosen by the input itself,
// and checks what comes out: every frame is whole (its header's length, within the cap),
// the frames joined give back exactly the bytes fed in up to the last cut, a malformed
// header is final, and the bytes held never exceed one frame plus one read.
#include "network/Network_FrameHeader.h"
#include "network/Network_StreamReassembly.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

using Network::FrameHeader;
using Network::StreamReassembly;

namespace {

void Check(bool condition)
{
    if (!condition) {
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The first byte picks the split pattern; the rest is the stream.
    if (size == 0) {
        return 0;
    }
    const unsigned seed = data[0];
    const std::uint8_t* stream = data + 1;
    const std::size_t length = size - 1;

    StreamReassembly reassembly;
    std::vector<std::uint8_t> joined;
    std::size_t offset = 0;
    std::size_t step = 1 + seed % 17;
    bool malformed = false;
    while (offset < length && !malformed) {
        const std::size_t take = std::min(step, length - offset);
        std::size_t granted = 0;
        std::uint8_t* room = reassembly.PrepareWrite(take, granted);
        Check(room != nullptr && granted > 0 && granted <= take);
        std::memcpy(room, stream + offset, granted);
        reassembly.CommitWrite(granted);
        offset += granted;
        step = 1 + (step * 31 + seed) % 97;
        for (;;) {
            unsigned char* frame = nullptr;
            std::int32_t frameLength = 0;
            const StreamReassembly::Result result = reassembly.TakeFrame(frame, frameLength);
            if (result == StreamReassembly::Result::Frame) {
                FrameHeader header;
                Check(FrameHeader::Read(frame, static_cast<std::size_t>(frameLength), header));
                Check(header.totalLength == frameLength && FrameHeader::IsAcceptableLength(frameLength));
                joined.insert(joined.end(), frame, frame + frameLength);
                delete[] frame;
                continue;
            }
            if (result == StreamReassembly::Result::Malformed) {
                malformed = true;
                std::size_t none = 0;
                Check(reassembly.PrepareWrite(1, none) == nullptr && none == 0);
            }
            break;
        }
        // What is held is the rest after the last frame, never more than one frame plus a read.
        Check(joined.size() + reassembly.GetHeldBytes() == offset);
        Check(reassembly.GetHeldBytes() <=
              static_cast<std::size_t>(FrameHeader::kMaxTotalLength) + StreamReassembly::kReadChunk);
    }
    Check(joined.empty() || std::memcmp(joined.data(), stream, joined.size()) == 0);
    // The same bytes as one datagram.
    (void)FrameHeader::IsWholeDatagram(stream, length);
    return 0;
}
