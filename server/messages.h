#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "console/host.h"

namespace kazoot::server {

// The largest message a device may send, in bytes.
constexpr std::size_t kMaxDeviceMessageBytes = 4096;

// What a device asks for in one text message.
enum class DeviceKind { open, join, watch, claim, release, key, full };

// One message from a device, read and checked.
struct DeviceMessage {
    DeviceKind kind = DeviceKind::full;
    std::string room;   // join: the room's play code
    std::string token;  // join: a token of the room, or empty
    std::string watch;  // watch: the room's watch code
    int seat = -1;      // claim: 0-based seat
    HostKey key;        // key
};

// A message read, or why it is none of this protocol's.
struct DecodedMessage {
    std::optional<DeviceMessage> message;
    std::string problem;  // a few words for the close reason when there is no message
};

// Read one text message of a device: a JSON object with its kind in "t" and
// that kind's fields. Anything else (bad JSON, nested values, an unknown
// kind, a field of the wrong type or out of range) is a problem.
DecodedMessage decodeDeviceMessage(std::string_view text);

// `text` as a JSON string, quotes included. Bytes 128-255 are taken as code
// page 437 (the game's names and texts) and written as the Unicode glyphs
// they show.
std::string jsonText(std::string_view text);

// `bytes` as a JSON string of \u00XX escapes for bytes that need them,
// each byte a character 0-255 (the printed form's raw bytes).
std::string jsonBytes(std::string_view bytes);

}  // namespace kazoot::server
