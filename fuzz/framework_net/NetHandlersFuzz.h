// The driver behind the host's and the client's message-handler fuzz targets.
#ifndef VELMORA_FUZZ_FRAMEWORK_NET_HANDLERS_H
#define VELMORA_FUZZ_FRAMEWORK_NET_HANDLERS_H

#include <cstddef>
#include <cstdint>

namespace NetHandlersFuzz {

// One session of the given side, made without sockets, fed the messages the input spells.
int Run(bool host, const std::uint8_t* data, std::size_t size);

} // namespace NetHandlersFuzz

#endif
