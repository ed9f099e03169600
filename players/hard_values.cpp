/*
 * Writes a policy's finished chances to a file and fills a new policy from one, so that the long
 * computation need not be repeated. Saving and loading walk the same list of spans over the
 * policy's arrays, so the order of that list is part of the file format. Saving turns each chance
 * into a 16-bit code, takes differences, splits them into bytes and packs them as xz behind one
 * line of text; loading undoes these steps in reverse. That line must match the receiving policy
 * exactly, as the packed data carries no shape of its own.
 */
#include "players/hard_values.h"

#include <lzma.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>

namespace kazoot {

namespace {

constexpr std::uint16_t kNeverCode = 0;  // a move that is not there (kept as -1)
// Chances as codes 1 .. 65535 from a little below 0 to a little above 1 (the
// iterations' last rounds may leave a chance a hair outside).
constexpr double kLowest = -1.0 / 64, kHighest = 1.0 + 1.0 / 64;
// Code 1 is kLowest and code 65535 is kHighest, with steps of about 0.0000157 between. A chance
// comes back within about half a step: 0.0 gets code 994 and returns as roughly 0.000001.
constexpr double kStepSize = (kHighest - kLowest) / 65534.0;
// How far back the code lies that each code is subtracted from. The layout line names neither this
// nor the code range, and the checksum covers the differences, not the chances, so a change to
// either needs a changed layout line to keep old files from loading as other chances.
constexpr std::size_t kStride = 13;
constexpr std::uint64_t kMostBytes = 256u << 20;

// Every array of values in the file's order, each as floats or doubles.
struct Arrays {
    std::vector<std::span<float>> floats;
    std::span<double> doubles;
    std::size_t count() const {
        std::size_t n = doubles.size();
        for (const auto& array : floats) n += array.size();
        return n;
    }
};

// The spans point into the policy's own arrays: loading writes through them, and they must not
// outlive the policy.
Arrays arraysOf(HardPolicy& policy) {
    Arrays arrays;
    arrays.floats = policy.gridValues();
    if (ExactPlay* exact = policy.exactValues()) {
        const ExactPlay::Values values = exact->values();
        arrays.floats.push_back(values.roll);
        arrays.floats.push_back(values.pass);
        arrays.doubles = values.lastTurns;
    }
    return arrays;
}

// The first line of a file for this policy, the checksum apart.
std::string layoutLine(HardPolicy& policy, const Arrays& arrays) {
    const HardPolicySettings& s = policy.settings();
    std::ostringstream line;
    // 17 digits tell any two doubles apart, so even a slightly different bend gives another line.
    line.precision(17);
    line << "kazoot hard values 1: target " << s.target << (s.houseRules ? " house" : " standing") << " grid "
         << s.gridPoints << " bend " << s.gridBend << " margin " << s.marginPoints << " exact " << s.exactTarget
         << " margin " << s.exactMarginPoints;
    if (const ExactPlay* exact = policy.exactValues()) line << " discount " << exact->settings().discount;
    line << " arrays " << arrays.floats.size() << " values " << arrays.count() << " doubles " << arrays.doubles.size();
    return line.str();
}

constexpr double kNever = -1.0;

std::uint16_t codeOf(double value) {
    if (value == kNever) return kNeverCode;
    return static_cast<std::uint16_t>(1 + std::lround((value - kLowest) / kStepSize));
}

double valueOf(std::uint16_t code) { return code == kNeverCode ? kNever : kLowest + (code - 1) * kStepSize; }

// Must be asked before codeOf, whose cast to 16 bits would wrap a value outside the range. NaN
// fails every comparison here and is refused.
bool fits(double value) { return value == kNever || (value >= kLowest && value <= kHighest); }

// Padded to 16 digits, the length loadHardValues counts on.
std::string hex(std::uint64_t value) {
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
    return text;
}

}  // namespace

std::string hardValuesFileName(bool houseRules) { return houseRules ? "hard-house.values" : "hard-standing.values"; }

bool saveHardValues(HardPolicy& policy, const std::filesystem::path& file, std::string& error) {
    if (!policy.ready()) {
        error = "the values are not all worked out";
        return false;
    }
    const Arrays arrays = arraysOf(policy);
    std::vector<std::uint16_t> codes;
    codes.reserve(arrays.count());
    auto add = [&](double value) {
        if (!fits(value)) return false;
        codes.push_back(codeOf(value));
        return true;
    };
    for (const auto& array : arrays.floats) {
        for (float value : array) {
            if (!add(value)) {
                error = "a value no chance could be: " + std::to_string(value);
                return false;
            }
        }
    }
    for (double value : arrays.doubles) {
        if (!add(value)) {
            error = "a value no chance could be: " + std::to_string(value);
            return false;
        }
    }
    // Neighbours differ little: their differences, high bytes then low bytes.
    std::vector<std::uint8_t> planes(codes.size() * 2);
    for (std::size_t i = 0; i < codes.size(); ++i) {
        // The difference wraps modulo 65536: code 5 after code 10 is stored as 65531, and 10 +
        // 65531 wraps back to 5 on loading.
        const auto delta = static_cast<std::uint16_t>(codes[i] - (i >= kStride ? codes[i - kStride] : 0));
        planes[i] = static_cast<std::uint8_t>(delta >> 8);
        planes[codes.size() + i] = static_cast<std::uint8_t>(delta & 0xff);
    }
    const std::uint64_t check = lzma_crc64(planes.data(), planes.size(), 0);
    std::vector<std::uint8_t> packed(lzma_stream_buffer_bound(planes.size()));
    std::size_t packedSize = 0;
    if (lzma_easy_buffer_encode(6, LZMA_CHECK_CRC64, nullptr, planes.data(), planes.size(), packed.data(), &packedSize,
                                packed.size()) != LZMA_OK) {
        error = "xz could not compress the values";
        return false;
    }
    const std::filesystem::path partial = file.string() + ".partial";
    {
        // The inner block closes the stream before the rename, which some platforms refuse for an
        // open file.
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        out << layoutLine(policy, arrays) << " check " << hex(check) << "\n";
        out.write(reinterpret_cast<const char*>(packed.data()), static_cast<std::streamsize>(packedSize));
        if (!out.flush()) {
            error = "could not write " + partial.string();
            return false;
        }
    }
    std::error_code renamed;
    // Only a completely written file takes the final name, replacing an older one there.
    std::filesystem::rename(partial, file, renamed);
    if (renamed) {
        error = "could not write " + file.string() + ": " + renamed.message();
        return false;
    }
    return true;
}

bool loadHardValues(HardPolicy& policy, const std::filesystem::path& file, std::string& error) {
    if (policy.gridReady()) {
        error = "the values are already being worked out";
        return false;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = "no file " + file.string();
        return false;
    }
    const Arrays arrays = arraysOf(policy);
    const std::string expected = layoutLine(policy, arrays) + " check ";
    std::string line;
    if (!std::getline(in, line) || line.size() != expected.size() + 16 || line.compare(0, expected.size(), expected)) {
        error = file.string() + " is for other settings";
        return false;
    }
    const std::string checkText = line.substr(expected.size());
    const std::vector<std::uint8_t> packed((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::size_t count = arrays.count();
    std::vector<std::uint8_t> planes(count * 2);
    // A copy, because the decoder takes a pointer and may write back the memory it would have
    // needed.
    std::uint64_t memoryLimit = kMostBytes;
    std::size_t inAt = 0, outAt = 0;
    const lzma_ret unpacked = lzma_stream_buffer_decode(&memoryLimit, 0, nullptr, packed.data(), &inAt, packed.size(),
                                                        planes.data(), &outAt, planes.size());
    // Packed data that ends early, runs on past its end or unpacks to another size is refused.
    if (unpacked != LZMA_OK || inAt != packed.size() || outAt != planes.size()) {
        error = file.string() + " is damaged";
        return false;
    }
    if (hex(lzma_crc64(planes.data(), planes.size(), 0)) != checkText) {
        error = file.string() + " is damaged (its checksum differs)";
        return false;
    }
    std::vector<std::uint16_t> codes(count);
    for (std::size_t i = 0; i < count; ++i) {
        // Must run upwards, since each code needs the restored one kStride before it.
        codes[i] = static_cast<std::uint16_t>((i >= kStride ? codes[i - kStride] : 0) +
                                              ((planes[i] << 8) | planes[count + i]));
    }
    std::size_t at = 0;
    auto next = [&] { return valueOf(codes[at++]); };
    for (const auto& array : arrays.floats) {
        // The policy's arrays are first written here, after every check has passed.
        for (float& value : array) value = static_cast<float>(next());
    }
    for (double& value : arrays.doubles) value = next();
    policy.takeValues();
    return true;
}

}  // namespace kazoot
