// The client's message handlers on arbitrary messages from the local network (NetHandlersFuzz.cpp):
//   bash tools/fuzz.sh fuzz_framework_net_client 60
#include "NetHandlersFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return NetHandlersFuzz::Run(false, data, size);
}
