// Fuzz the terminal's key decoder: any bytes, split anywhere and arriving
// at any pace, must decode without a fault into keys the PC could give.
//
// The input's first byte picks how the bytes are split and timed; the rest
// are the bytes a terminal sent.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <string_view>

#include "console/host.h"
#include "hosts/terminal/key_decoder.h"

namespace {

using kazoot::HostKey;

// Every key the decoder gives must be one the game can be handed: an
// ordinary key is never NUL, an extended key never scan code 0.
void checkKey(const HostKey& key) {
    if (key.code == 0) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const unsigned pace = data[0];
    const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);

    // The Linux console's ESC Tab, which only its description names.
    kazoot::KeyDecoder decoder({{"\033\t", HostKey{true, 15}}});
    std::deque<HostKey> keys;
    double now = 0.0;
    const std::size_t chunk = 1 + (pace & 7);      // 1-8 bytes arrive together
    const double gapSeconds = (pace >> 3) * 0.02;  // 0-620 ms between them
    for (std::size_t at = 0; at < bytes.size(); at += chunk) {
        if (auto deadline = decoder.deadline(); deadline && *deadline <= now) decoder.expire(keys);
        decoder.feed(bytes.substr(at, chunk), now, keys);
        now += gapSeconds;
    }
    if (decoder.deadline()) decoder.expire(keys);
    if (decoder.deadline()) std::abort();  // nothing may stay held back once expired
    for (const HostKey& key : keys) checkKey(key);
    return 0;
}
