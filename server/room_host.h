#pragma once

#include <boost/asio/io_context.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/context/fiber.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "console/host.h"
#include "console/program_exit.h"

namespace kazoot::server {

// What a room's host hands on to the room and asks of it. Called on the
// room's own stack while the game runs, so none of these may wait or start
// network work in place (sending is posted to the io_context).
class RoomEvents {
public:
    RoomEvents() = default;
    RoomEvents(const RoomEvents&) = delete;
    RoomEvents& operator=(const RoomEvents&) = delete;
    virtual ~RoomEvents() = default;

    // The screen changed: a changes frame for every device.
    virtual void screenChanged(const std::string& frame) = 0;
    // A tone, the silence or the bell, as a text message for every device.
    virtual void soundEvent(const std::string& message) = 0;
    // A print job handed over whole, for the device that printed it.
    virtual void printed(const std::string& bytes) = 0;
    // The next key the room lets through now, if any: a device's, or the
    // stand-in computer player's once its key is due.
    virtual std::optional<HostKey> nextKey(double nowSeconds) = 0;
    // The steady-clock time something the room plays by itself is due (the
    // stand-in's next key, or the moment it takes over); +infinity for none.
    virtual double dueAt(double nowSeconds) = 0;
    // The game let the last key it took do nothing, for this reason (a
    // refused pass, a full name field): for the device that pressed it.
    virtual void keyRefused(std::string_view reason) = 0;
};

// The tone output of a room: each tone, silence and bell is a message to the
// room's devices, which sound it themselves.
class RoomTones : public ToneOutput {
public:
    explicit RoomTones(RoomEvents& events) : events_(events) {}
    void startTone(double frequencyHz, double seconds) override;
    void silence() override;
    // Always rung: the devices have the bell.
    bool bell() override;

private:
    RoomEvents& events_;
};

// The printer of a room: the printed form goes to the device in control,
// which prints or saves it; never waits.
class RoomPrinter : public Printer {
public:
    explicit RoomPrinter(RoomEvents& events) : events_(events) {}
    PrinterResult send(std::string_view bytes) override;
    PrinterResult finish(const StopRequested& stopRequested) override;

private:
    RoomEvents& events_;
    std::string job_;
};

// The room's services, built before the Host that refers to them.
struct RoomServices {
    explicit RoomServices(RoomEvents& events) : roomTones(events), roomPrinter(events) {}
    RoomTones roomTones;
    RoomPrinter roomPrinter;
};

// A room's game is played on this host: the same Console and game as every
// other host, run on a small stack of its own (a Boost.Context fiber) on the
// server's io_context. Whenever the game waits, the fiber gives the thread
// back; a key for the room or the end of the wait (a timer) resumes it. So a
// waiting room costs no thread and no processor, only its stack's touched
// pages.
class RoomHost : private RoomServices, public Host {
public:
    RoomHost(boost::asio::io_context& io, Clock& clock, RoomEvents& events);
    ~RoomHost() override;

    // Start the game: `play` runs on the room's stack until it throws
    // ProgramExit (the menu's quit key, or the room told to stop) or fails;
    // `finished` is then told, on the io_context's own stack, how it ended.
    void start(std::function<void(Host&)> play, std::function<void(const ProgramExit&)> finished);

    // A key for the room was queued: a wait ends now.
    void keyArrived();
    // What the room plays by itself changed (dueAt may differ): a wait looks
    // again at when it must end.
    void rethink();
    // The room closes: the game unwinds at its next wait, without saving anything.
    void stop();

    // Whether the game is still running.
    bool running() const { return static_cast<bool>(game_); }
    // The screen as the devices were last sent it.
    const CellGrid& shown() const { return shown_; }
    // Bytes of the room's stack that the game has touched so far (its high-water mark).
    std::size_t stackBytesTouched() const;

    void present(const CellGrid& cells) override;
    std::optional<HostKey> pollKey() override;
    void idle(double seconds) override;
    void bell() override;
    bool stopRequested() override { return stopping_; }
    void keyRefused(std::string_view reason) override { events_.keyRefused(reason); }

private:
    // Run the game until its next wait.
    void resume();
    // Arm the timer for the end of the current wait.
    void armTimer(double untilSeconds);
    // Throw ProgramExit once the room is stopping.
    void throwIfStopped() const;

    boost::asio::io_context& io_;
    RoomEvents& events_;
    boost::asio::steady_timer timer_;
    boost::context::fiber game_;
    boost::context::fiber back_;  // the io_context's side, while the game runs
    void* stackBottom_ = nullptr;
    std::size_t stackSize_ = 0;
    const void* ioStackBottom_ = nullptr;  // the io_context's stack, for the sanitizer's notes of switches
    std::size_t ioStackSize_ = 0;
    std::optional<ProgramExit> exit_;
    std::function<void(const ProgramExit&)> finished_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);  // timers and posts hold it weakly
    CellGrid shown_{};
    double waitEnd_ = 0;       // the end of the current wait on the steady clock
    unsigned waitNumber_ = 0;  // which wait a timer belongs to
    bool waiting_ = false;     // the game is in idle()
    bool inside_ = false;      // the game is running now
    bool keyArrived_ = false;  // a key came during this wait
    bool stopping_ = false;
};

}  // namespace kazoot::server
