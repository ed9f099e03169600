#pragma once

#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "server/room_store.h"

namespace kazoot::server {

// A store that keeps the rooms through another on a thread of its own, so
// the io thread never waits on the disk (a write, a checkpoint's flush):
// each change is queued and the thread wakes at once to write what is
// queued as one transaction. A room saved again before the thread got to it
// is written once, as it is now. The window a SIGKILL can lose is the
// moment between a move and its write, well under a millisecond when the
// disk keeps up.
class RoomWriter : public RoomStore {
public:
    explicit RoomWriter(RoomStore& inner);
    // Everything queued is written before the thread ends.
    ~RoomWriter() override;

    std::vector<StoredRoom> loadAll() override;
    void save(const StoredRoom& room) override;
    void recordFinished(const std::string& code, const std::string& historyLine) override;
    void remove(const std::string& code) override;

    // Wait until everything queued so far is written.
    void flush();

private:
    struct Change {
        enum class Kind { save, record, remove } kind;
        StoredRoom room;  // save: the room; record, remove: its code
        std::string line;
    };

    void run();

    RoomStore& inner_;
    std::mutex mutex_;       // the queue and its counts
    std::mutex storeMutex_;  // the inner store, while a batch is written or the rooms loaded
    std::condition_variable wake_;
    std::condition_variable written_;
    std::deque<Change> queue_;
    std::map<std::string, std::size_t> pendingSave_;  // code -> its save's place in queue_, counted from taken_
    std::size_t taken_ = 0;                           // changes handed to the thread so far
    std::size_t done_ = 0;                            // changes written so far
    bool stopping_ = false;
    bool failed_ = false;
    std::thread thread_;
};

}  // namespace kazoot::server
