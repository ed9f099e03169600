// Fuzz the reader of what a device sends kazoot-server: any bytes must be
// read without a fault into one message of the protocol or a problem, and
// a message read holds only what the protocol allows.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "server/messages.h"

namespace {

using kazoot::server::decodeDeviceMessage;
using kazoot::server::DecodedMessage;
using kazoot::server::DeviceKind;

bool ascii(std::string_view text) {
    for (const char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const DecodedMessage decoded = decodeDeviceMessage(text);
    if (!decoded.message) {
        if (decoded.problem.empty()) std::abort();  // a refusal always says why
        return 0;
    }
    if (size > kazoot::server::kMaxDeviceMessageBytes) std::abort();
    const auto& message = *decoded.message;
    if (message.room.size() > 64 || message.token.size() > 64 || message.watch.size() > 64) std::abort();
    if (message.kind == DeviceKind::claim && (message.seat < 0 || message.seat > 255)) std::abort();
    // A join written out again is read back the same.
    if (message.kind == DeviceKind::join && ascii(message.room) && ascii(message.token)) {
        const std::string again = "{\"t\":\"join\",\"room\":" + kazoot::server::jsonBytes(message.room) +
                                  ",\"token\":" + kazoot::server::jsonBytes(message.token) + "}";
        const DecodedMessage reread = decodeDeviceMessage(again);
        if (!reread.message || reread.message->room != message.room || reread.message->token != message.token) {
            std::abort();
        }
    }
    return 0;
}
