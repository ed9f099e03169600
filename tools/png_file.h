#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <stdexcept>
#include <vector>

namespace kazoot::picture {

// A PNG file that could not be written or read.
class PngError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// An RGBA picture in memory, four bytes a pixel, row after row.
struct PngPicture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
};

// Write an RGBA picture as an RGB PNG file, each pixel enlarged to a block of
// `scale` x `scale`. The file is written beside its place and renamed over
// it, so a failure leaves no half picture behind.
void writePng(const std::filesystem::path& path, std::span<const std::uint8_t> rgba, int width, int height,
              int scale = 1);

// Read a PNG file of any kind as RGBA.
PngPicture readPng(const std::filesystem::path& path);

}  // namespace kazoot::picture
