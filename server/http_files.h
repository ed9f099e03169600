#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace kazoot::server {

// The file a request's path names inside the site folder, or none when the
// path is not one the server gives out: percent escapes undone, "/" and a
// folder mean its index.html; NUL, a backslash, "." or ".." segments, and
// anything whose real place (symbolic links followed) lies outside the
// folder are refused.
std::optional<std::filesystem::path> siteFile(const std::filesystem::path& site, std::string_view target);

// The file `file` (found by siteFile) with `suffix` added to its name
// ("index.html.br"), when that is a file inside the site folder too.
std::optional<std::filesystem::path> siteSibling(const std::filesystem::path& site, const std::filesystem::path& file,
                                                 std::string_view suffix);

// The path part of a request target (before '?'), and the value of one
// query parameter, percent escapes and '+' undone; none when it is absent
// or badly escaped.
std::string_view targetPath(std::string_view target);
std::optional<std::string> queryValue(std::string_view target, std::string_view name);

// Undo percent escapes; none for a bad escape. `plusIsSpace` for query values.
std::optional<std::string> percentDecode(std::string_view text, bool plusIsSpace);

// The media type of a file by its name's ending.
std::string_view mediaType(const std::filesystem::path& file);

// Whether an Accept-Encoding header accepts `coding` ("br", "gzip").
bool acceptsEncoding(std::string_view acceptEncoding, std::string_view coding);

// The QR code of `text` as an SVG picture, or none when it cannot be made.
std::optional<std::string> qrSvg(std::string_view text);

// The longest text a QR code is made of.
constexpr std::size_t kMaxQrTextBytes = 512;

}  // namespace kazoot::server
