#include "hosts/remote/room_session.h"

#include <limits>

#include "console/printable_text.h"
#include "console/program_exit.h"

namespace kazoot {

namespace {

constexpr Cell kGreyOnBlack = 0x0700;  // the PC's plain text

// Sound what the room sent, print its form, or end the run.
void actOn(Host& host, const RoomEvent& event) {
    switch (event.kind) {
        case RoomEvent::Kind::tone: host.toneOutput().startTone(event.frequencyHz, event.seconds); break;
        case RoomEvent::Kind::silence: host.toneOutput().silence(); break;
        case RoomEvent::Kind::bell:
            if (!host.toneOutput().bell()) host.bell();
            break;
        case RoomEvent::Kind::print: {
            // The room has already said "printing" on its screen; a printer
            // that fails here is this machine's affair, not the room's.
            if (host.printer().send(event.text).status == PrinterStatus::ok) {
                host.printer().finish([&host] { return host.stopRequested(); });
            }
            break;
        }
        case RoomEvent::Kind::refused: break;  // the room's screen already says whose turn it is
        case RoomEvent::Kind::ended:
            throw ProgramExit{
                event.status == 0 ? 0 : 1,
                event.text.empty() ? std::string() : "kazoot: the room's game ended: " + printableQuote(event.text)};
        case RoomEvent::Kind::lost: throw ProgramExit{1, "kazoot: " + event.text};
    }
}

}  // namespace

CellGrid joiningScreen(const std::string& where) {
    CellGrid screen;
    screen.fill(kGreyOnBlack | ' ');
    const std::string line = ("Joining the room at " + printableQuote(where, 40) + " ...").substr(0, kColumns);
    const std::size_t row = kRows / 2;
    const std::size_t column = (kColumns - line.size()) / 2;
    for (std::size_t i = 0; i < line.size(); ++i) {
        screen[row * kColumns + column + i] = static_cast<Cell>(kGreyOnBlack | static_cast<unsigned char>(line[i]));
    }
    return screen;
}

std::string roomLine(const std::optional<RoomView>& view, RoomConnection connection, const std::string& refusal,
                     const std::string& where) {
    switch (connection) {
        case RoomConnection::connecting: return "Joining the room at " + printableQuote(where, 40) + " ...";
        case RoomConnection::reconnecting:
            return "The connection to " + printableQuote(where, 40) + " was lost: trying again ...";
        case RoomConnection::connected: break;
    }
    if (!refusal.empty()) return printableQuote(refusal, kColumns);
    if (!view || view->seats.empty()) return "In the room at " + printableQuote(where, 40) + ": no players named yet.";
    return roomStatusLine(*view, kColumns);
}

void playInRoom(Host& host, RoomClient& client, const std::string& where, const ShowLine& showLine) {
    std::optional<RoomView> view;
    RoomConnection connection = RoomConnection::connecting;
    std::string refusal;
    std::string shownLine;
    // A host that cannot wake for the room's news is looked at this often.
    constexpr double kLookSeconds = 0.05;
    const double idleSeconds =
        host.wakeOnReadable(client.wakeFd()) ? std::numeric_limits<double>::infinity() : kLookSeconds;
    CellGrid screen = joiningScreen(where);
    for (;;) {
        RoomNews news = client.take();
        if (news.screen) screen = *news.screen;
        if (news.room) {
            view = news.room;
            refusal.clear();  // the room moved on
        }
        if (news.connection) connection = *news.connection;
        for (const RoomEvent& event : news.events) {
            if (event.kind == RoomEvent::Kind::refused) refusal = event.text;
        }
        if (showLine) {
            if (std::string line = roomLine(view, connection, refusal, where); line != shownLine) {
                shownLine = std::move(line);
                showLine(shownLine);
            }
        }
        // The screen first: a tone or a form belongs to what is shown.
        host.present(screen);
        for (const RoomEvent& event : news.events) actOn(host, event);
        while (const std::optional<HostKey> key = host.pollKey()) client.sendKey(*key);
        host.idle(idleSeconds);
    }
}

}  // namespace kazoot
