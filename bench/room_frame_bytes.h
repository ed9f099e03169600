#pragma once

// What a room device receives for a run of screens: kazoot-server's screen
// frames (server/screen_frames) as it sends them over a WebSocket, each one
// message compressed by permessage-deflate the way Boost.Beast compresses
// it on the server (kazoot-server's settings: 10-bit window, memLevel 3,
// Beast's default level 8, the window kept from message to message), with
// the frame header a server's unmasked frame carries.

#include <boost/beast/zlib/deflate_stream.hpp>
#include <cstddef>
#include <string>
#include <vector>

#include "console/host.h"
#include "server/screen_frames.h"

namespace kazoot::bench {

class RoomFrameBytes {
public:
    RoomFrameBytes() { deflater_.reset(8, 10, 3, boost::beast::zlib::Strategy::normal); }

    // The screen is now `cells`: the bytes on the wire for its frame, both
    // compressed (a browser offers permessage-deflate) and plain; 0 when
    // nothing changed, as the room then sends nothing.
    struct Sent {
        long deflated = 0;
        long plain = 0;
    };
    Sent present(const CellGrid& cells) {
        const std::string frame = first_ ? server::wholeScreenFrame(cells) : server::changesFrame(shown_, cells);
        first_ = false;
        shown_ = cells;
        if (frame.empty()) return {};
        const std::size_t packed = deflate(frame);
        return {header(packed) + static_cast<long>(packed), header(frame.size()) + static_cast<long>(frame.size())};
    }

private:
    // A server's frame header: 2 bytes, 4 from 126 bytes of payload, 10 from 64 KiB.
    static long header(std::size_t payload) { return payload < 126 ? 2 : payload < 65536 ? 4 : 10; }

    // The compressed payload's size, as Beast makes it: the message, a block
    // flush, a full flush, and the flush's last four bytes (00 00 ff ff) left off.
    std::size_t deflate(const std::string& message) {
        out_.resize(message.size() + 64);
        boost::beast::zlib::z_params zs;
        zs.next_in = message.data();
        zs.avail_in = message.size();
        zs.next_out = out_.data();
        zs.avail_out = out_.size();
        boost::beast::error_code ec;
        deflater_.write(zs, boost::beast::zlib::Flush::none, ec);
        deflater_.write(zs, boost::beast::zlib::Flush::block, ec);
        deflater_.write(zs, boost::beast::zlib::Flush::full, ec);
        return zs.total_out - 4;
    }

    boost::beast::zlib::deflate_stream deflater_;
    std::vector<char> out_;
    CellGrid shown_{};
    bool first_ = true;
};

}  // namespace kazoot::bench
