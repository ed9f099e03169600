// Arbitrary bytes as a history of games, handed over in blocks of a size the
// input chooses: every line is read or counted as unreadable, a record read
// writes back to the same record, and the tables are made from whatever was
// read without a fault.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "save/history.h"

namespace {

[[noreturn]] void fail(const std::string& why) {
    std::fprintf(stderr, "history fuzz: %s\n", why.c_str());
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::size_t piece = 1 + data[0] % 64;  // the first byte: the size of the blocks
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::size_t at = 0;
    std::vector<kazoot::GameRecord> records;
    kazoot::StatsCollector stats;
    const kazoot::HistoryScan scan = kazoot::scanHistory(
        [&](char* buffer, std::size_t room) {
            const std::size_t n = std::min({room, piece, bytes.size() - at});
            std::copy_n(bytes.data() + at, n, buffer);
            at += n;
            return n;
        },
        [&](const kazoot::GameRecord& record) {
            kazoot::GameRecord again;
            if (kazoot::decodeRecord(kazoot::encodeRecord(record), again) != kazoot::RecordRead::good ||
                !(again == record)) {
                fail("a record read does not write back to itself");
            }
            stats.add(record);
            records.push_back(record);
        });
    const long lines = std::count(bytes.begin(), bytes.end(), '\n') + 1;
    if (scan.good + scan.damaged + scan.laterVersion > lines) fail("more records than lines");
    if (static_cast<std::size_t>(scan.good) != records.size()) fail("a good record not handed over");
    kazoot::historyTable(records);
    kazoot::statsTable(stats.players());
    return 0;
}
