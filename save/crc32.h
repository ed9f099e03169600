#pragma once

#include <cstdint>
#include <string_view>

namespace kazoot {

// The CRC-32 of zlib, PNG and Ethernet (reflected polynomial 0xEDB88320) of
// some bytes; `crc32("123456789")` is 0xCBF43926.
std::uint32_t crc32(std::string_view bytes);

}  // namespace kazoot
