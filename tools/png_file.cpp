/*
 * Enlarges RGBA pixels into an RGB PNG and reads PNGs back as RGBA, both through libpng's
 * simplified interface. Each direction starts from a zeroed image description and turns a libpng
 * failure into a PngError carrying libpng's message. Output goes to a neighbouring name first and
 * takes the real name only after both the encoding and the close have succeeded.
 */
#include "tools/png_file.h"

#include <png.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <system_error>

namespace kazoot::picture {

namespace {

// The simplified interface's picture description, zeroed as libpng requires.
png_image blankImage() {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    return image;
}

}  // namespace

void writePng(const std::filesystem::path& path, std::span<const std::uint8_t> rgba, int width, int height, int scale) {
    if (width <= 0 || height <= 0 || scale <= 0 || rgba.size() != std::size_t(width) * height * 4) {
        throw PngError("a picture of " + std::to_string(width) + " x " + std::to_string(height) + " pixels needs " +
                       std::to_string(std::size_t(width) * height * 4) + " bytes");
    }
    const int outWidth = width * scale;
    const int outHeight = height * scale;
    std::vector<std::uint8_t> rgb(std::size_t(outWidth) * outHeight * 3);
    for (int y = 0; y < outHeight; ++y) {
        for (int x = 0; x < outWidth; ++x) {
            // Integer division repeats source pixels: at scale 3, output columns 0 to 2 read
            // source column 0 and columns 3 to 5 read column 1. Alpha is dropped.
            const std::uint8_t* from = rgba.data() + (std::size_t(y / scale) * width + x / scale) * 4;
            std::uint8_t* to = rgb.data() + (std::size_t(y) * outWidth + x) * 3;
            to[0] = from[0];
            to[1] = from[1];
            to[2] = from[2];
        }
    }
    png_image image = blankImage();
    image.width = static_cast<png_uint_32>(outWidth);
    image.height = static_cast<png_uint_32>(outHeight);
    image.format = PNG_FORMAT_RGB;

    const std::filesystem::path partial = path.string() + ".partial";
    std::FILE* file = std::fopen(partial.c_str(), "wb");
    if (file == nullptr) throw PngError("cannot write " + path.string() + ": " + std::strerror(errno));
    const bool written = png_image_write_to_stdio(&image, file, 0, rgb.data(), 0, nullptr) != 0;
    const std::string why = written ? std::string() : image.message;
    png_image_free(&image);
    // Closing flushes buffered bytes, so a full disk may show only here; its result counts as much
    // as libpng's.
    const bool closed = std::fclose(file) == 0;
    std::error_code error;
    if (written && closed) std::filesystem::rename(partial, path, error);
    if (!written || !closed || error) {
        // This reuses the error code, so the reason for a failed rename is not in the message.
        std::filesystem::remove(partial, error);
        throw PngError("cannot write " + path.string() + (why.empty() ? "" : ": " + why));
    }
}

PngPicture readPng(const std::filesystem::path& path) {
    png_image image = blankImage();
    if (png_image_begin_read_from_file(&image, path.c_str()) == 0) {
        const std::string why = image.message;
        png_image_free(&image);
        throw PngError("cannot read " + path.string() + ": " + why);
    }
    // Set between the two read calls: libpng converts to this format, and PNG_IMAGE_SIZE below
    // depends on it, giving width x height x 4 bytes.
    image.format = PNG_FORMAT_RGBA;
    PngPicture picture;
    picture.width = static_cast<int>(image.width);
    picture.height = static_cast<int>(image.height);
    picture.rgba.resize(PNG_IMAGE_SIZE(image));
    if (png_image_finish_read(&image, nullptr, picture.rgba.data(), 0, nullptr) == 0) {
        const std::string why = image.message;
        png_image_free(&image);
        throw PngError("cannot read " + path.string() + ": " + why);
    }
    return picture;
}

}  // namespace kazoot::picture
