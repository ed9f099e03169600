/*
 * Queues room changes in memory and writes them to another store from a thread of its own, a batch
 * at a time. Callers append under mutex_ and wake run(), which takes the whole queue, lets go of
 * mutex_ and writes the batch under storeMutex_ inside one together(). Two running counts, taken_
 * and done_, number the changes, so flush() can tell when those queued before it are through.
 */
#include "server/room_writer.h"

#include <cstdio>
#include <exception>

namespace kazoot::server {

// thread_ is the last member declared, so the mutexes, queue and counts exist before run() starts
// using them.
RoomWriter::RoomWriter(RoomStore& inner) : inner_(inner), thread_([this] { run(); }) {}

RoomWriter::~RoomWriter() {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

std::vector<StoredRoom> RoomWriter::loadAll() {
    // Changes still queued go out first, or the list would lack them. flush() has let go of mutex_
    // before storeMutex_ is taken; run() takes mutex_ while holding storeMutex_, so holding both
    // here in the other order could deadlock.
    flush();
    const std::lock_guard<std::mutex> lock(storeMutex_);
    return inner_.loadAll();
}

void RoomWriter::save(const StoredRoom& room) {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        const auto pending = pendingSave_.find(room.code);
        if (pending != pendingSave_.end()) {
            // Places count from the first change ever queued: with taken_ at 5, place 7 is
            // queue_[2].
            queue_[pending->second - taken_].room = room;  // not written yet: written as it is now
            return;
        }
        pendingSave_[room.code] = taken_ + queue_.size();
        queue_.push_back(Change{Change::Kind::save, room, {}});
    }
    wake_.notify_one();
}

void RoomWriter::recordFinished(const std::string& code, const std::string& historyLine) {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        StoredRoom room;
        room.code = code;
        queue_.push_back(Change{Change::Kind::record, std::move(room), historyLine});
    }
    wake_.notify_one();
}

void RoomWriter::remove(const std::string& code) {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        pendingSave_.erase(code);  // a save queued before stays before the removal; a later one comes after
        StoredRoom room;
        room.code = code;
        queue_.push_back(Change{Change::Kind::remove, std::move(room), {}});
    }
    wake_.notify_one();
}

void RoomWriter::flush() {
    std::unique_lock<std::mutex> lock(mutex_);
    const std::size_t target = taken_ + queue_.size();
    written_.wait(lock, [&] { return done_ >= target; });
}

void RoomWriter::run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
        if (queue_.empty() && stopping_) return;
        std::deque<Change> batch;
        batch.swap(queue_);
        taken_ += batch.size();
        // The places point into the batch now; one left behind would be smaller than taken_ and
        // its index would wrap around.
        pendingSave_.clear();
        // The queue is free for the io thread while the batch is written.
        lock.unlock();
        const std::lock_guard<std::mutex> storeLock(storeMutex_);
        try {
            inner_.together([&] {
                for (const Change& change : batch) {
                    switch (change.kind) {
                        case Change::Kind::save: inner_.save(change.room); break;
                        case Change::Kind::record: inner_.recordFinished(change.room.code, change.line); break;
                        case Change::Kind::remove: inner_.remove(change.room.code); break;
                    }
                }
            });
            if (failed_) std::fprintf(stderr, "kazoot-server: the room database works again\n");
            failed_ = false;
        } catch (const std::exception& error) {
            // Said once until it works again; the rooms play on from memory meanwhile.
            if (!failed_) std::fprintf(stderr, "kazoot-server: %s\n", error.what());
            failed_ = true;
        }
        lock.lock();
        // Counted after a failure too, or flush() would wait forever.
        done_ += batch.size();
        written_.notify_all();
    }
}

}  // namespace kazoot::server
