#include <signal.h>
#include <unistd.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/signal_set.hpp>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/image_folder.h"
#include "hosts/clock/clock.h"
#include "players/computer_seat.h"
#include "server/codes.h"
#include "server/options.h"
#include "server/redis_room_store.h"
#include "server/room_writer.h"
#include "server/server.h"
#include "server/sqlite_room_store.h"

namespace {

constexpr int kUsageStatus = 2;
constexpr int kFaultStatus = 1;

// This program's own path, for the page built beside it.
std::filesystem::path executablePath() {
    std::error_code error;
    return std::filesystem::read_symlink("/proc/self/exe", error);
}

// Read the hard player's values (or, without the build's files, work out
// its grid a slice at a time between the io context's other work), so that
// the first stand-in or F3 does not stall every room for a second. Without
// the files the exact values for small targets are left to a room whose
// game seats a hard player (its idle work).
void prepareHardPlayer(boost::asio::io_context& io, bool houseRules) {
    boost::asio::post(io, [&io, houseRules] {
        if (!kazoot::prepareHardGrid(houseRules, 4)) prepareHardPlayer(io, houseRules);
    });
}

}  // namespace

// The program entry: reads the options, opens the state folder, listens and
// runs every room until SIGTERM or SIGINT.
int main(int argc, char** argv) {
    using namespace kazoot::server;
    const ParsedServerOptions parsed = parseServerOptions(std::vector<std::string>(argv, argv + argc));
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "%s\n", parsed.error.c_str());
        return kUsageStatus;
    }
    ServerOptions options = parsed.options;
    if (options.help) return std::fputs(serverHelpText().c_str(), stdout) < 0 ? kFaultStatus : 0;
    if (options.version) return std::fputs(serverVersionText().c_str(), stdout) < 0 ? kFaultStatus : 0;
    if (options.state.empty() && options.redis.empty()) {
        options.state = defaultStateFolder([](const char* name) { return std::getenv(name); });
    }
    std::optional<RedisAddress> redis;
    if (!options.redis.empty() && !(redis = parseRedisAddress(options.redis))) {
        std::fprintf(stderr, "kazoot-server: --redis needs an address such as redis://127.0.0.1:6379\n");
        return kUsageStatus;
    }
    if (options.state.empty() && !redis) {
        std::fprintf(stderr, "kazoot-server: no state folder: give --state DIR (HOME is not set)\n");
        return kUsageStatus;
    }
    if (options.site.empty()) options.site = defaultSiteFolder(executablePath(), KAZOOT_SERVER_INSTALLED_SITE);
    if (options.site.empty()) {
        std::fprintf(stderr, "kazoot-server: no page folder found (give --site DIR); serving rooms only\n");
    }
    signal(SIGPIPE, SIG_IGN);

    try {
        std::unique_ptr<SqliteRoomStore> database;
        std::unique_ptr<RoomStore> store;
        RedisRoomStore* shared = nullptr;
        if (redis) {
            auto made = std::make_unique<RedisRoomStore>(*redis, newCode(), "", RedisRoomStore::kLeaseMilliseconds,
                                                         options.idleCloseSeconds + 3600);
            shared = made.get();
            store = std::move(made);
        } else {
            // One process alone: SQLite, written by a thread of its own.
            database = std::make_unique<SqliteRoomStore>(options.state);
            store = std::make_unique<RoomWriter>(*database);
        }
        kazoot::SystemClock clock;
        RoomSettings settings;
        settings.standInSeconds = options.standInSeconds;
        settings.standInPlayer = options.standInPlayer;
        settings.idleCloseSeconds = options.idleCloseSeconds;
        settings.instantComputer = options.instantComputer;
        settings.houseRules = options.houseRules;
        settings.imageFolder = kazoot::findImageFolder();
        // The hard player's values as the build worked them out, beside the pictures.
        kazoot::setHardValuesFolder(settings.imageFolder);
        settings.imageFoldersLookedIn = kazoot::imageFoldersLookedIn();

        boost::asio::io_context io(1);
        Server server(io, options, *store, clock, settings);
        server.start();
        if (shared) {
            // Where this process's devices reach it, for devices that asked another process of the site.
            const std::string host =
                options.address.find(':') != std::string::npos ? "[" + options.address + "]" : options.address;
            shared->setProcessUrl(!options.publicUrl.empty()
                                      ? options.publicUrl
                                      : "ws://" + host + ":" + std::to_string(server.port()) + "/ws");
            if (!shared->heartbeat()) {
                std::fprintf(stderr, "kazoot-server: Redis at %s does not answer; no room opens until it does\n",
                             options.redis.c_str());
            }
        }
        boost::asio::signal_set stopSignals(io, SIGINT, SIGTERM);
        stopSignals.async_wait([&server](const boost::system::error_code& error, int) {
            if (!error) server.stop();
        });
        prepareHardPlayer(io, options.houseRules);
        std::printf("kazoot-server: listening on http://%s:%u/\n",
                    options.address.find(':') != std::string::npos ? ("[" + options.address + "]").c_str()
                                                                   : options.address.c_str(),
                    static_cast<unsigned>(server.port()));
        std::fflush(stdout);
        io.run();
        store->leave();
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "kazoot-server: %s\n", error.what());
        return kFaultStatus;
    }
}
