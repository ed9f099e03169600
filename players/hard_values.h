#pragma once

#include <filesystem>
#include <string>

#include "players/hard_policy.h"

namespace kazoot {

// The hard player's values in a file, worked out once when the game is built
// and read back in a fraction of the time: every chance kept in 16 bits (steps
// of 1/63548, the "no such move" mark apart), each as the change from the one
// before, the changes' high and low bytes apart, all compressed with xz. A
// line of text leads: the policy's settings, the size of each kind of array
// and a checksum of the 16-bit values, so a file for other settings, a
// damaged one or one cut short is never read into the policy.

// The name of the file of a rule set's values.
std::string hardValuesFileName(bool houseRules);

// Write the values of a policy whose values are all worked out (it is not
// changed); false (with
// `error` saying why) if they could not be written.
bool saveHardValues(HardPolicy& policy, const std::filesystem::path& file, std::string& error);

// Fill in a policy whose values are not worked out yet from a file written
// for the same settings, and take them: true when it is ready. False (with
// `error` saying why) when the file is missing, damaged or for other
// settings; the policy is then as it was, to be worked out as before.
bool loadHardValues(HardPolicy& policy, const std::filesystem::path& file, std::string& error);

}  // namespace kazoot
