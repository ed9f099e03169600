/*
 * Turns parts of HTTP requests into usable values: a target into a file or a query value, a file
 * name into a media type, an Accept-Encoding header into a yes or no, and a text into a QR
 * picture. The functions keep no state between calls, and those returning an optional give an
 * empty one for input they refuse. siteFile decodes the path, rebuilds it segment by segment under
 * the site folder and leaves the last check to insideFolder, which siteSibling also uses for the
 * longer name.
 */
#include "server/http_files.h"

#include <qrencode.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <memory>
#include <system_error>

namespace kazoot::server {

namespace {

// Gives 0 to 15, or -1 for a character that is no hex digit; percentDecode relies on the negative
// value to refuse an escape such as "%4G".
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string lower(std::string_view text) {
    std::string out(text);
    // The lambda takes an unsigned char because std::tolower is undefined for negative values,
    // which a signed char holds for bytes above 127.
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

std::string_view trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

// The real place of `file` (symbolic links followed) when it is a regular
// file inside `root` (itself a real path); a link out of it gives nothing.
std::optional<std::filesystem::path> insideFolder(const std::filesystem::path& root,
                                                  const std::filesystem::path& file) {
    std::error_code error;
    // canonical fails on a path that does not exist, so a missing file leaves through the error
    // test below.
    const std::filesystem::path real = std::filesystem::canonical(file, error);
    if (error || !std::filesystem::is_regular_file(real, error)) return std::nullopt;
    // Compares whole path components, not characters: with root /srv/site, /srv/site/a.js uses up
    // all of root and passes, while /srv/site2/a.js stops at "site2" and is refused.
    const auto [rootEnd, realAt] = std::mismatch(root.begin(), root.end(), real.begin(), real.end());
    if (rootEnd != root.end()) return std::nullopt;
    return real;
}

}  // namespace

std::optional<std::string> percentDecode(std::string_view text, bool plusIsSpace) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%') {
            // Two characters must follow the '%': "%41" passes and gives 4 * 16 + 1 = 65, an "A",
            // while "%4" at the end of the text is refused.
            if (i + 2 >= text.size()) return std::nullopt;
            const int high = hexValue(text[i + 1]);
            const int low = hexValue(text[i + 2]);
            if (high < 0 || low < 0) return std::nullopt;
            out += static_cast<char>(high * 16 + low);
            // Steps over both digits, so decoded text is not decoded again: "%2541" gives "%41".
            i += 2;
        } else if (plusIsSpace && text[i] == '+') {
            out += ' ';
        } else {
            out += text[i];
        }
    }
    return out;
}

std::string_view targetPath(std::string_view target) { return target.substr(0, target.find('?')); }

std::optional<std::string> queryValue(std::string_view target, std::string_view name) {
    const std::size_t question = target.find('?');
    if (question == std::string_view::npos) return std::nullopt;
    std::string_view query = target.substr(question + 1);
    while (!query.empty()) {
        const std::size_t amp = query.find('&');
        const std::string_view pair = query.substr(0, amp);
        // After the last pair the query becomes empty, which ends the loop; this must happen
        // before the continue below, or a pair that does not match would be read forever.
        query = amp == std::string_view::npos ? std::string_view{} : query.substr(amp + 1);
        const std::size_t equals = pair.find('=');
        const std::optional<std::string> key = percentDecode(pair.substr(0, equals), true);
        // A badly escaped name is passed over, but the first matching name decides: "a=1&a=2"
        // gives "1", and a bad escape in its value gives none.
        if (!key || *key != name) continue;
        // A name without '=' gives an empty string, which a caller can tell from an absent
        // parameter.
        return percentDecode(equals == std::string_view::npos ? std::string_view{} : pair.substr(equals + 1), true);
    }
    return std::nullopt;
}

std::optional<std::filesystem::path> siteFile(const std::filesystem::path& site, std::string_view target) {
    const std::optional<std::string> path = percentDecode(targetPath(target), false);
    if (!path || path->empty() || path->front() != '/') return std::nullopt;
    // Tested on the decoded path, so "%00" and "%5C" are refused like the plain characters.
    if (path->find('\0') != std::string::npos || path->find('\\') != std::string::npos) return std::nullopt;
    std::filesystem::path relative;
    std::size_t at = 1;
    // "/a//b" yields the segments "a", "" and "b"; empty ones are dropped. As decoding came first,
    // "%2e%2e" is seen as ".." and "%2F" splits segments like a plain slash.
    while (at <= path->size()) {
        std::size_t end = path->find('/', at);
        if (end == std::string::npos) end = path->size();
        const std::string segment = path->substr(at, end - at);
        if (segment == "." || segment == "..") return std::nullopt;
        if (!segment.empty()) relative /= segment;
        at = end + 1;
    }
    std::error_code error;
    const std::filesystem::path root = std::filesystem::canonical(site, error);
    if (error) return std::nullopt;
    std::filesystem::path file = root / relative;
    // For "/" the relative path is empty, so the site folder itself is tested and gets its
    // index.html.
    if (std::filesystem::is_directory(file, error)) file /= "index.html";
    return insideFolder(root, file);
}

std::optional<std::filesystem::path> siteSibling(const std::filesystem::path& site, const std::filesystem::path& file,
                                                 std::string_view suffix) {
    std::error_code error;
    const std::filesystem::path root = std::filesystem::canonical(site, error);
    if (error) return std::nullopt;
    std::filesystem::path sibling = file;
    // += extends the file name, where /= would add a path component. The longer name can be a link
    // of its own, so it goes through insideFolder again.
    sibling += suffix;
    return insideFolder(root, sibling);
}

std::string_view mediaType(const std::filesystem::path& file) {
    static const std::map<std::string, std::string_view> kTypes{
        {".html", "text/html; charset=utf-8"},
        {".js", "text/javascript; charset=utf-8"},
        {".mjs", "text/javascript; charset=utf-8"},
        {".css", "text/css; charset=utf-8"},
        {".json", "application/json"},
        {".webmanifest", "application/manifest+json"},
        {".wasm", "application/wasm"},
        {".png", "image/png"},
        {".svg", "image/svg+xml"},
        {".ico", "image/x-icon"},
        {".txt", "text/plain; charset=utf-8"},
        {".dat", "application/octet-stream"},
        {".data", "application/octet-stream"},
        {".ttf", "font/ttf"},
        {".woff2", "font/woff2"},
    };
    // Only the last ending counts: "index.html.br" is looked up as ".br" and gets the default
    // type, so ask with the name that has no suffix added.
    const auto found = kTypes.find(lower(file.extension().string()));
    return found == kTypes.end() ? std::string_view("application/octet-stream") : found->second;
}

bool acceptsEncoding(std::string_view acceptEncoding, std::string_view coding) {
    std::string_view rest = acceptEncoding;
    while (!rest.empty()) {
        const std::size_t comma = rest.find(',');
        std::string_view item = trim(rest.substr(0, comma));
        rest = comma == std::string_view::npos ? std::string_view{} : rest.substr(comma + 1);
        const std::size_t semicolon = item.find(';');
        const std::string name = lower(trim(item.substr(0, semicolon)));
        // `name` is in lower case here and `coding` is compared as given, so callers must pass
        // `coding` in lower case.
        if (name != coding && name != "*") continue;
        if (semicolon == std::string_view::npos) return true;
        // "q=0" (or 0.0, 0.00, 0.000) refuses it.
        std::string_view parameters = trim(item.substr(semicolon + 1));
        if (parameters.size() >= 2 && (parameters[0] == 'q' || parameters[0] == 'Q') && parameters[1] == '=') {
            const std::string_view value = parameters.substr(2);
            const bool zero =
                !value.empty() && value[0] == '0' && value.find_first_not_of("0.", 0) == std::string_view::npos;
            return !zero;
        }
        return true;
    }
    return false;
}

std::optional<std::string> qrSvg(std::string_view text) {
    if (text.empty() || text.size() > kMaxQrTextBytes) return std::nullopt;
    // The unique_ptr frees the code on each way out. Version 0 lets the library choose the
    // smallest symbol that fits.
    const std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeData(static_cast<int>(text.size()), reinterpret_cast<const unsigned char*>(text.data()), 0,
                          QR_ECLEVEL_M),
        &QRcode_free);
    if (!code) return std::nullopt;
    const int width = code->width;
    constexpr int kQuiet = 4;  // the blank border a reader needs, in modules
    const int size = width + 2 * kQuiet;
    std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 " + std::to_string(size) + " " +
                      std::to_string(size) +
                      "\" shape-rendering=\"crispEdges\"><rect width=\"100%\" height=\"100%\" fill=\"#fff\"/>"
                      "<path fill=\"#000\" d=\"";
    for (int y = 0; y < width; ++y) {
        for (int x = 0; x < width;) {
            // The lowest bit of a module's byte tells dark from light; the other bits hold other
            // marks and must be masked off.
            if ((code->data[y * width + x] & 1) == 0) {
                ++x;
                continue;
            }
            int run = 1;
            while (x + run < width && (code->data[y * width + x + run] & 1) != 0) ++run;
            // One rectangle covers a whole run of dark modules, which keeps the path short: a run
            // of 3 at x = 0, y = 0 becomes "M4 4h3v1h-3z", moved by the border of 4.
            svg += "M" + std::to_string(x + kQuiet) + " " + std::to_string(y + kQuiet) + "h" + std::to_string(run) +
                   "v1h-" + std::to_string(run) + "z";
            x += run;
        }
    }
    svg += "\"/></svg>\n";
    return svg;
}

}  // namespace kazoot::server
