#include "server/room_host.h"

#include "server/screen_frames.h"

#include <sys/mman.h>
#include <unistd.h>

#include <boost/asio/post.hpp>
#include <boost/context/protected_fixedsize_stack.hpp>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <exception>
#include <limits>
#include <vector>

// AddressSanitizer must be told of every switch between the io_context's
// stack and a room's, or it takes an exception unwound on a room's stack for
// an overflow.
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/common_interface_defs.h>
#define KAZOOT_ROOM_STACK_SWITCH_NOTES 1
#endif

namespace kazoot::server {

namespace ctx = boost::context;

namespace {

#if defined(KAZOOT_ROOM_STACK_SWITCH_NOTES)
// Leaving a stack for the one at `bottom`; `fake` keeps the one left (nullptr: it ends).
void leavingStack(void** fake, const void* bottom, std::size_t size) {
    __sanitizer_start_switch_fiber(fake, bottom, size);
}
// Arrived on a stack; where the one left lies goes to `bottom` and `size`.
void arrivedOnStack(void* fake, const void** bottom, std::size_t* size) {
    __sanitizer_finish_switch_fiber(fake, bottom, size);
}
#else
void leavingStack(void**, const void*, std::size_t) {}
void arrivedOnStack(void*, const void**, std::size_t*) {}
#endif

}  // namespace

namespace {

// The room's stack: address space of 256 KiB with a guard page below it, of
// which only the pages the game touches take memory (a game's deepest call,
// the hard player's values worked out in a wait, touches well under that).
constexpr std::size_t kStackBytes = 256 * 1024;

// A stack allocator that tells its host where the stack lies, so the host
// can count the pages touched.
class WatchedStack {
public:
    WatchedStack(void*& bottom, std::size_t& size) : bottom_(bottom), size_(size) {}
    ctx::stack_context allocate() {
        ctx::stack_context stack = inner_.allocate();
        size_ = stack.size;
        bottom_ = static_cast<char*>(stack.sp) - stack.size;
        return stack;
    }
    void deallocate(ctx::stack_context& stack) noexcept {
        bottom_ = nullptr;
        size_ = 0;
        inner_.deallocate(stack);
    }

private:
    ctx::protected_fixedsize_stack inner_{kStackBytes};
    void*& bottom_;
    std::size_t& size_;
};

std::string number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", value);
    return text;
}

}  // namespace

void RoomTones::startTone(double frequencyHz, double seconds) {
    events_.soundEvent("{\"t\":\"tone\",\"hz\":" + number(frequencyHz) + ",\"s\":" + number(seconds) + "}");
}

void RoomTones::silence() { events_.soundEvent("{\"t\":\"silence\"}"); }

bool RoomTones::bell() {
    events_.soundEvent("{\"t\":\"bell\"}");
    return true;
}

PrinterResult RoomPrinter::send(std::string_view bytes) {
    job_.append(bytes);
    return {};
}

PrinterResult RoomPrinter::finish(const StopRequested& /*stopRequested*/) {
    if (!job_.empty()) events_.printed(job_);
    job_.clear();
    return {};
}

RoomHost::RoomHost(boost::asio::io_context& io, Clock& clock, RoomEvents& events)
    : RoomServices(events),
      Host(HostServices{clock, roomTones, roomPrinter}),
      io_(io),
      events_(events),
      timer_(io) {}

RoomHost::~RoomHost() {
    // A game still suspended is unwound by the fiber's destructor (Boost's
    // forced unwind), which runs no game code that could reach the room.
    stopping_ = true;
    alive_.reset();
    game_ = ctx::fiber{};
}

void RoomHost::start(std::function<void(Host&)> play, std::function<void(const ProgramExit&)> finished) {
    finished_ = std::move(finished);
    game_ = ctx::fiber(std::allocator_arg, WatchedStack(stackBottom_, stackSize_),
                       [this, play = std::move(play)](ctx::fiber&& back) {
                           arrivedOnStack(nullptr, &ioStackBottom_, &ioStackSize_);
                           back_ = std::move(back);
                           try {
                               play(*this);
                               exit_ = ProgramExit{0, {}};
                           } catch (const ctx::detail::forced_unwind&) {
                               throw;
                           } catch (const ProgramExit& exit) {
                               exit_ = exit;
                           } catch (const std::exception& error) {
                               exit_ = ProgramExit{1, std::string("the room's game stopped: ") + error.what()};
                           } catch (...) {
                               exit_ = ProgramExit{1, "the room's game stopped by an unexpected error"};
                           }
                           leavingStack(nullptr, ioStackBottom_, ioStackSize_);
                           return std::move(back_);
                       });
    resume();
}

void RoomHost::resume() {
    if (!game_ || inside_) return;
    inside_ = true;
    void* fake = nullptr;
    leavingStack(&fake, stackBottom_, stackSize_);
    game_ = std::move(game_).resume();
    arrivedOnStack(fake, nullptr, nullptr);
    inside_ = false;
    if (!game_ && finished_) {
        auto finished = std::move(finished_);
        finished_ = nullptr;
        finished(exit_.value_or(ProgramExit{}));
    }
}

void RoomHost::keyArrived() {
    keyArrived_ = true;
    if (waiting_) resume();
}

void RoomHost::rethink() {
    if (waiting_) resume();
}

void RoomHost::stop() {
    stopping_ = true;
    if (waiting_) resume();
}

void RoomHost::throwIfStopped() const {
    if (stopping_) throw ProgramExit{0, "the room was closed"};
}

void RoomHost::present(const CellGrid& cells) {
    throwIfStopped();
    const std::string frame = changesFrame(shown_, cells);
    if (frame.empty()) return;
    shown_ = cells;
    events_.screenChanged(frame);
}

std::optional<HostKey> RoomHost::pollKey() {
    throwIfStopped();
    return events_.nextKey(clock().steadySeconds());
}

void RoomHost::bell() { events_.soundEvent("{\"t\":\"bell\"}"); }

void RoomHost::armTimer(double untilSeconds) {
    const double now = clock().steadySeconds();
    if (!std::isfinite(untilSeconds)) {
        timer_.cancel();
        return;
    }
    const double left = std::max(0.0, untilSeconds - now);
    timer_.expires_after(
        std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(left)));
    timer_.async_wait(
        [this, alive = std::weak_ptr<int>(alive_), number = waitNumber_](const boost::system::error_code& error) {
            if (error || alive.expired() || number != waitNumber_ || !waiting_) return;
            resume();
        });
}

// Wait until the wait's end, a key, or something the room plays by itself
// falls due; a look again (rethink) only moves the timer.
void RoomHost::idle(double seconds) {
    throwIfStopped();
    const double now = clock().steadySeconds();
    waitEnd_ = now + std::max(0.0, seconds);
    keyArrived_ = false;
    for (;;) {
        const double due = events_.dueAt(clock().steadySeconds());
        ++waitNumber_;
        armTimer(std::min(waitEnd_, due));
        waiting_ = true;
        void* fake = nullptr;
        leavingStack(&fake, ioStackBottom_, ioStackSize_);
        back_ = std::move(back_).resume();
        arrivedOnStack(fake, &ioStackBottom_, &ioStackSize_);
        waiting_ = false;
        throwIfStopped();
        const double after = clock().steadySeconds();
        if (keyArrived_ || after >= waitEnd_ || after >= events_.dueAt(after)) break;
    }
    ++waitNumber_;
}

std::size_t RoomHost::stackBytesTouched() const {
    if (stackBottom_ == nullptr) return 0;
    const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    std::vector<unsigned char> resident((stackSize_ + page - 1) / page);
    if (mincore(stackBottom_, stackSize_, resident.data()) != 0) return 0;
    std::size_t pages = 0;
    for (const unsigned char r : resident) pages += r & 1;
    return pages * page;
}

}  // namespace kazoot::server
