// What a room costs kazoot-server: memory a room at the play field and CPU a
// roll. One room is played to the play field (four players, the first to
// move), its kept row copied under fresh codes until there are ROOMS, and
// the server started again on them: every room comes back at its play field,
// its game waiting on its own stack. Then the resident memory against an
// empty server's, and the server's CPU time over ROLLS rolls (Return on
// "Roll dice", each with its animation, tones and save) spread over the rooms.
//
//   server_rooms SERVER_BINARY ROOMS ROLLS      e.g. server_rooms build/dev/kazoot-server 10000 2000
#include <utility>  // before Boost 1.74's awaitable.hpp, which uses std::exchange without it

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "server/codes.h"

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using SteadyClock = std::chrono::steady_clock;

namespace {

[[noreturn]] void fail(const std::string& why) {
    std::fprintf(stderr, "server_rooms: %s\n", why.c_str());
    std::exit(1);
}

// A kazoot-server of its own, on a free port.
struct Server {
    pid_t pid = -1;
    unsigned short port = 0;

    Server(const std::string& binary, const std::filesystem::path& state) {
        int out[2];
        if (pipe(out) != 0) fail("pipe");
        pid = fork();
        if (pid == 0) {
            dup2(out[1], STDOUT_FILENO);
            close(out[0]);
            execl(binary.c_str(), binary.c_str(), "--listen", "127.0.0.1:0", "--state", state.c_str(), "--site",
                  state.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        close(out[1]);
        std::string line;
        char bytes[256];
        for (ssize_t n; line.find('\n') == std::string::npos && (n = read(out[0], bytes, sizeof bytes)) > 0;) {
            line.append(bytes, static_cast<std::size_t>(n));
        }
        close(out[0]);
        const std::size_t colon = line.rfind(':');
        if (colon == std::string::npos) fail("the server did not start: " + line);
        port = static_cast<unsigned short>(std::atoi(line.c_str() + colon + 1));
    }
    ~Server() {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
    }
    // A number from /proc/PID/status, in KiB.
    long statusKiB(const char* field) const {
        std::ifstream in("/proc/" + std::to_string(pid) + "/status");
        for (std::string line; std::getline(in, line);) {
            if (line.rfind(field, 0) == 0) return std::atol(line.c_str() + std::strlen(field));
        }
        return -1;
    }
    // User and system CPU seconds so far.
    double cpuSeconds() const {
        std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::size_t at = text.rfind(')') + 2;
        std::vector<std::string> fields;
        for (std::size_t end; (end = text.find(' ', at)) != std::string::npos; at = end + 1) {
            fields.push_back(text.substr(at, end - at));
        }
        return (std::atof(fields[11].c_str()) + std::atof(fields[12].c_str())) /
               static_cast<double>(sysconf(_SC_CLK_TCK));
    }
};

// A device: a WebSocket whose messages are counted as they come.
struct Device {
    asio::io_context& io;
    websocket::stream<beast::tcp_stream> ws;
    beast::flat_buffer buffer;
    std::vector<std::string> texts;
    int frames = 0;
    SteadyClock::time_point lastMessage = SteadyClock::now();

    Device(asio::io_context& context, unsigned short port) : io(context), ws(context) {
        beast::get_lowest_layer(ws).connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), port));
        websocket::permessage_deflate deflate;
        deflate.client_enable = true;
        ws.set_option(deflate);
        ws.handshake("127.0.0.1:" + std::to_string(port), "/ws");
        read();
    }
    void read() {
        ws.async_read(buffer, [this](const beast::error_code& error, std::size_t) {
            if (error) return;
            if (ws.got_text())
                texts.push_back(beast::buffers_to_string(buffer.data()));
            else
                ++frames;
            buffer.consume(buffer.size());
            lastMessage = SteadyClock::now();
            read();
        });
    }
    void send(const std::string& text) { ws.write(asio::buffer(text)); }
    void key(int code, bool extended = false) {
        send("{\"t\":\"key\",\"x\":" + std::string(extended ? "1" : "0") + ",\"c\":" + std::to_string(code) + "}");
    }
};

// Run the io_context until no message has come for `quietMs`.
void settle(asio::io_context& io, const std::vector<Device*>& devices, int quietMs) {
    for (;;) {
        io.restart();
        io.run_for(std::chrono::milliseconds(20));
        const auto now = SteadyClock::now();
        bool quiet = true;
        for (const Device* device : devices) {
            if (now - device->lastMessage < std::chrono::milliseconds(quietMs)) quiet = false;
        }
        if (quiet) return;
    }
}

std::string field(const std::string& message, const std::string& name) {
    const std::string tag = "\"" + name + "\":\"";
    const std::size_t at = message.find(tag);
    if (at == std::string::npos) return {};
    return message.substr(at + tag.size(), message.find('"', at + tag.size()) - at - tag.size());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) fail("usage: server_rooms SERVER_BINARY ROOMS ROLLS");
    const std::string binary = argv[1];
    const int rooms = std::atoi(argv[2]);
    const int rolls = std::atoi(argv[3]);
    char pattern[] = "/tmp/kazoot-server-rooms-XXXXXX";
    if (mkdtemp(pattern) == nullptr) fail("mkdtemp");
    const std::filesystem::path folder = pattern;
    asio::io_context io;

    // One room to the play field: Space through the opening, 1, four names, y, Return.
    std::string code;
    std::string token;
    std::string watchOf;
    {
        Server server(binary, folder / "state");
        Device owner(io, server.port);
        owner.send("{\"t\":\"open\"}");
        settle(io, {&owner}, 300);
        code = field(owner.texts.front(), "room");
        token = field(owner.texts.front(), "token");
        watchOf = field(owner.texts.front(), "watch");
        for (int step = 0; step < 3; ++step) {
            owner.key(' ');
            settle(io, {&owner}, 300);
        }
        owner.key('1');
        settle(io, {&owner}, 200);
        owner.key('4');
        owner.key('\r');
        for (const char* name : {"Ann", "Bob", "Cy", "Di"}) {
            settle(io, {&owner}, 200);
            for (const char* c = name; *c; ++c) owner.key(*c);
            owner.key('\r');
        }
        settle(io, {&owner}, 200);
        owner.key('y');
        settle(io, {&owner}, 500);
        owner.key('\r');
        settle(io, {&owner}, 500);
    }

    // ROOMS copies of it under fresh codes.
    sqlite3* db = nullptr;
    if (sqlite3_open((folder / "state" / "rooms.sqlite3").c_str(), &db) != SQLITE_OK) fail("open the database");
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* copy = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO rooms (code, watch, members, game, empty_since) SELECT ?1, ?2, members, game, "
                       "empty_since FROM rooms WHERE code = ?3",
                       -1, &copy, nullptr);
    std::vector<std::string> codes{code};
    std::vector<std::string> watchCodes{watchOf};
    for (int i = 1; i < rooms; ++i) {
        codes.push_back(kazoot::server::newCode());
        const std::string watch = kazoot::server::newCode();
        watchCodes.push_back(watch);
        sqlite3_bind_text(copy, 1, codes.back().c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(copy, 2, watch.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(copy, 3, code.c_str(), -1, SQLITE_TRANSIENT);
        if (sqlite3_step(copy) != SQLITE_DONE) fail(std::string("copy a room: ") + sqlite3_errmsg(db));
        sqlite3_reset(copy);
    }
    sqlite3_finalize(copy);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);

    long emptyKiB = 0;
    {
        Server empty(binary, folder / "empty");
        std::this_thread::sleep_for(std::chrono::seconds(3));  // the hard player's values worked out meanwhile
        emptyKiB = empty.statusKiB("VmRSS:");
    }
    const auto startAt = SteadyClock::now();
    Server server(binary, folder / "state");
    const double startSeconds = std::chrono::duration<double>(SteadyClock::now() - startAt).count();
    std::this_thread::sleep_for(std::chrono::seconds(3));
    const long fullKiB = server.statusKiB("VmRSS:");
    std::printf("rooms %d: resident %ld KiB against %ld KiB empty: %.1f KiB a room; started in %.2f s\n", rooms,
                fullKiB, emptyKiB, static_cast<double>(fullKiB - emptyKiB) / rooms, startSeconds);

    // ROLLS rolls over up to 100 rooms, one device each, ten at a time.
    const int playing = std::min(rooms, 100);
    std::vector<std::unique_ptr<Device>> devices;
    std::vector<Device*> all;
    for (int i = 0; i < playing; ++i) {
        devices.push_back(std::make_unique<Device>(io, server.port));
        devices.back()->send("{\"t\":\"join\",\"room\":\"" + codes[static_cast<std::size_t>(i)] + "\",\"token\":\"" +
                             token + "\"}");
        all.push_back(devices.back().get());
    }
    settle(io, all, 300);
    const double idleFrom = server.cpuSeconds();
    std::this_thread::sleep_for(std::chrono::seconds(1));
    std::printf("idle: %.0f ms of CPU in a second\n", (server.cpuSeconds() - idleFrom) * 1e3);
    const double before = server.cpuSeconds();
    int frames = 0;
    std::size_t texts = 0;
    for (const auto& device : devices) frames -= device->frames, texts -= device->texts.size();
    for (int done = 0; done < rolls;) {
        std::vector<Device*> batch;
        for (int i = 0; i < 10 && done < rolls; ++i, ++done) {
            Device* device = devices[static_cast<std::size_t>(done % playing)].get();
            device->key('\r');
            batch.push_back(device);
        }
        settle(io, batch, 250);
    }
    const double cpu = server.cpuSeconds() - before;
    for (const auto& device : devices) frames += device->frames, texts += device->texts.size();
    std::printf("rolls %d: server CPU %.3f s, %.0f us a roll; %.1f screen frames and %.1f texts a roll to the device\n",
                rolls, cpu, cpu / rolls * 1e6, static_cast<double>(frames) / rolls, static_cast<double>(texts) / rolls);

    // The memory of a connected device: DEVICES more watchers (deflate
    // offered, as browsers do), each given the whole screen.
    const int watchers = std::min(4 * rooms, 4000);
    const long beforeKiB = server.statusKiB("VmRSS:");
    std::vector<std::unique_ptr<Device>> watching;
    for (int i = 0; i < watchers; ++i) {
        watching.push_back(std::make_unique<Device>(io, server.port));
        const std::string& watchCode = watchCodes[static_cast<std::size_t>(i % rooms)];
        watching.back()->send("{\"t\":\"watch\",\"watch\":\"" + watchCode + "\"}");
        if (i % 100 == 99) {
            io.restart();
            io.run_for(std::chrono::milliseconds(50));
        }
    }
    std::vector<Device*> watchingAll;
    for (const auto& device : watching) watchingAll.push_back(device.get());
    settle(io, watchingAll, 500);
    const long afterKiB = server.statusKiB("VmRSS:");
    std::printf("devices %d: resident %ld KiB more, %.1f KiB a device\n", watchers, afterKiB - beforeKiB,
                static_cast<double>(afterKiB - beforeKiB) / watchers);
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return 0;
}
