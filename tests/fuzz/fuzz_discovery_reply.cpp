// Any datagram, however odd, parses without reading past its bytes, and the
// fields keep their limits.
#include "Discovery_reply.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 4096)
        return 0;
    // An exact-size copy, so that a read past the end is caught.
    std::unique_ptr<char[]> exact(new char[size == 0 ? 1 : size]);
    if (size != 0)
        std::memcpy(exact.get(), data, size);
    const DiscoveryReply reply = ParseDiscoveryReply(exact.get(), static_cast<int>(size));
    if (reply.name.size() > kDeviceNameMax || reply.mac.size() > kDeviceMacMax)
        std::abort();
    if (reply.name.contains('\0') || reply.mac.contains('\0'))
        std::abort();
    (void)DecodeDeviceText(reply.name);
    return 0;
}
