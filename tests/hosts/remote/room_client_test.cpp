/*
 * Runs a real RoomClient against small websocket servers on the loopback address and checks both
 * sides of the conversation. A server script runs on its own thread, stores what the client sent
 * and answers with text messages or binary screens, while the test thread collects the client's
 * news through waitFor. The tests follow a seat's token from the folder to the join message and
 * back, and cover dropped connections, refusals, watchers, playing on a host, and TLS. A client
 * has to be gone before its server is joined, because scripts often end in a read that lasts until
 * the client closes.
 */
#include "hosts/remote/room_client.h"
#include "console/program_exit.h"
#include "hosts/remote/room_session.h"
#include "hosts/scripted/scripted_host.h"

#include <poll.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

namespace kazoot {
namespace {

namespace beast = boost::beast;
namespace websocket = beast::websocket;
namespace net = boost::asio;
namespace fs = std::filesystem;
using tcp = net::ip::tcp;
using Socket = websocket::stream<tcp::socket>;

const std::string kRoom = "abcdefghijklmnopqrstuvwx27";
// The two tokens differ so that a test can tell whether the first one or a later replacement was
// sent or kept.
const std::string kToken = "tokentokentokentokentoken2";
const std::string kLater = "laterlaterlaterlaterlater3";

// A stand-in for the room's server on a free loopback port: each
// connection in turn is handed to the next of the test's scripts, on a
// thread of its own.
class StandInServer {
public:
    using Script = std::function<void(Socket&)>;

    // Port 0 lets the system pick a free port. The acceptor listens from here on, so a client may
    // connect before the thread reaches its first accept.
    explicit StandInServer(std::vector<Script> scripts) : acceptor_(io_, {net::ip::make_address("127.0.0.1"), 0}) {
        // The thread is started in the constructor's body, when all members exist; failures_ is
        // declared after thread_ and would not yet be there in the initializer list.
        thread_ = std::thread([this, scripts = std::move(scripts)] {
            for (const Script& script : scripts) {
                try {
                    // The socket lives for one turn of the loop, so the connection closes when its
                    // script ends, and the next script waits for a new one.
                    Socket ws(acceptor_.accept());
                    ws.accept();
                    script(ws);
                } catch (const std::exception& error) {
                    // An exception ends one script and not the loop, so later connections are
                    // still served. A closing readText throws when the client closes, so an
                    // ordinary ending is noted here as well.
                    failures_ += std::string(error.what()) + "\n";
                }
            }
        });
    }
    ~StandInServer() {
        acceptor_.close();
        // The thread uses members through `this`, so it must have ended before they are destroyed.
        thread_.join();
    }

    std::string link() const {
        return "http://127.0.0.1:" + std::to_string(acceptor_.local_endpoint().port()) + "/?room=" + kRoom;
    }
    // What went wrong in the scripts (read once the thread is done).
    const std::string& failures() const { return failures_; }

private:
    net::io_context io_;
    tcp::acceptor acceptor_;
    std::thread thread_;
    std::string failures_;
};

// The next text message the client sent.
std::string readText(Socket& ws) {
    beast::flat_buffer buffer;
    // A close or a broken connection makes this throw, so a script that waits here for the client
    // to leave goes no further.
    ws.read(buffer);
    return beast::buffers_to_string(buffer.data());
}

void sendText(Socket& ws, const std::string& text) {
    // The stream remembers the message type, so both senders set it each time; otherwise a text
    // sent after a screen would go out as binary.
    ws.text(true);
    ws.write(net::buffer(text));
}

// A whole screen of one cell over and over.
void sendScreen(Socket& ws, Cell cell) {
    // A screen message is a byte of 1 followed by two bytes for each cell, character first: 0x1F41
    // goes out as 0x41, 0x1F.
    std::string message(1, '\1');
    for (int i = 0; i < kCellCount; ++i)
        message += std::string{static_cast<char>(cell & 0xFF), static_cast<char>(cell >> 8)};
    ws.binary(true);
    ws.write(net::buffer(message));
}

std::string welcome(const std::string& token) {
    return R"({"t":"welcome","room":")" + kRoom + R"(","watch":"w","token":")" + token + R"(","role":"player"})";
}

// Wait until the client waiting has something. Keeps what came in `all`.
struct Collected {
    // Only the newest screen is kept, while events and connection states pile up in the order they
    // came.
    std::optional<CellGrid> screen;
    std::vector<RoomEvent> events;
    std::vector<RoomConnection> connections;
};

// Returns true as soon as `done` accepts what has been collected, which may be before any waiting,
// and false after ten seconds. What was collected stays in `all` either way.
bool waitFor(RoomClient& client, Collected& all, const std::function<bool(const Collected&)>& done) {
    // The deadline is fixed once, so a client that keeps waking the loop can't stretch the wait.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done(all)) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd wake{client.wakeFd(), POLLIN, 0};
        ::poll(&wake, 1, static_cast<int>(left.count()));
        // News is taken even when the poll timed out, so `done` sees the last of it before the
        // loop gives up.
        RoomNews news = client.take();
        if (news.screen) all.screen = news.screen;
        if (news.connection) all.connections.push_back(*news.connection);
        all.events.insert(all.events.end(), news.events.begin(), news.events.end());
    }
    return true;
}

bool hasEvent(const Collected& all, RoomEvent::Kind kind) {
    for (const RoomEvent& event : all.events)
        if (event.kind == kind) return true;
    return false;
}

class RoomClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the folder's name over the X characters, so this has to be a writable
        // array and not a pointer to a literal.
        char pattern[] = "/tmp/kazoot-room-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        folder_ = pattern;
    }
    void TearDown() override { fs::remove_all(folder_); }

    static RoomLink linkOf(const StandInServer& server) { return *parseRoomLink(server.link()).link; }

    fs::path folder_;
};

TEST_F(RoomClientTest, JoinsWithTheKeptTokenThenShowsTheScreenAndSendsKeys) {
    // Strings filled by a script are declared before the server, so they outlive its thread, which
    // the server's destructor joins.
    std::string join, key;
    StandInServer server({[&](Socket& ws) {
        join = readText(ws);
        sendText(ws, welcome(kLater));
        sendScreen(ws, 0x1F41);
        key = readText(ws);
        sendText(ws, R"({"t":"tone","hz":440,"s":0.5})");
        readText(ws);  // until the client closes
    }});
    SeatTokens tokens(folder_);
    std::string problem;
    // The token has to be in the folder before the client starts, since the join message is
    // expected to carry it.
    ASSERT_TRUE(tokens.keep(kRoom, kToken, problem));
    Collected all;
    {
        // The inner block ends the client first, which closes the connection and releases the
        // script's last read before the server is joined.
        RoomClient client(linkOf(server), SeatWish{}, tokens);
        ASSERT_TRUE(waitFor(client, all, [](const Collected& c) { return c.screen && !c.connections.empty(); }));
        // Index 1999 is the last cell of an 80 by 25 screen, so the whole message must have been
        // unpacked.
        EXPECT_EQ((*all.screen)[1999], 0x1F41);
        EXPECT_EQ(all.connections.back(), RoomConnection::connected);
        client.sendKey(HostKey{true, 72});
        // The script sends the tone after reading the key, so once the tone is here `key` has been
        // filled.
        ASSERT_TRUE(waitFor(client, all, [](const Collected& c) { return hasEvent(c, RoomEvent::Kind::tone); }));
    }
    EXPECT_EQ(join, R"({"t":"join","room":")" + kRoom + R"(","token":")" + kToken + R"("})");
    EXPECT_EQ(key, R"({"t":"key","x":1,"c":72})");
    EXPECT_EQ(tokens.find(kRoom), kLater);  // the room's newest token is the one kept
    EXPECT_EQ(all.events.front().frequencyHz, 440.0);
}

TEST_F(RoomClientTest, ComesBackByItselfToItsSeatAfterTheConnectionDrops) {
    std::string again;
    StandInServer server({
        [&](Socket& ws) {
            readText(ws);
            sendText(ws, welcome(kToken));
            sendScreen(ws, 0x0741);
            // This closes the TCP socket under the websocket, so the client gets no close message
            // with a code that could explain the end.
            ws.next_layer().close();  // the server gone without a word
        },
        [&](Socket& ws) {
            again = readText(ws);
            sendText(ws, welcome(kToken));
            sendScreen(ws, 0x0742);
            readText(ws);
        },
    });
    RoomClient client(linkOf(server), SeatWish{}, SeatTokens(folder_));
    Collected all;
    // Only the second script sends 0x0742, so this screen proves that the client connected again
    // unasked.
    ASSERT_TRUE(waitFor(client, all, [](const Collected& c) { return c.screen && (*c.screen)[0] == 0x0742; }));
    // The folder held no token at the start; the one in this second join came from the first
    // welcome.
    EXPECT_EQ(again, R"({"t":"join","room":")" + kRoom + R"(","token":")" + kToken + R"("})");
    ASSERT_FALSE(all.connections.empty());
    EXPECT_EQ(all.connections.back(), RoomConnection::connected);  // news keeps only the latest state
    // A drop after a welcome is something to recover from, so it must not be reported as the final
    // `lost`.
    EXPECT_FALSE(hasEvent(all, RoomEvent::Kind::lost));
}

TEST_F(RoomClientTest, ClaimsTheSeatOfTheNameAskedForAndKeepsItsToken) {
    std::string claim;
    StandInServer server({[&](Socket& ws) {
        readText(ws);
        sendText(ws, welcome(kToken));
        sendText(
            ws,
            R"({"t":"room","seats":[{"name":"Ann","taken":true},{"name":"Bob","taken":false}],"turn":-1,"you":-1})");
        // The wish "bob" must match "Bob" whatever the case. Seats count from 0, so with Ann at 0
        // the claim is for seat 1.
        claim = readText(ws);
        sendText(ws, R"({"t":"seated","seat":1,"token":")" + kLater + R"("})");
        sendText(ws, R"({"t":"bell"})");
        readText(ws);
    }});
    const SeatTokens tokens(folder_);
    {
        RoomClient client(linkOf(server), SeatWish{"bob", false}, tokens);
        Collected all;
        // The bell is sent after the seated message, so its arrival means the claim has been read
        // and answered.
        ASSERT_TRUE(waitFor(client, all, [](const Collected& c) { return hasEvent(c, RoomEvent::Kind::bell); }));
    }
    EXPECT_EQ(claim, R"({"t":"claim","seat":1})");
    // The welcome brought one token and the claimed seat another; the seat's own must replace the
    // first.
    EXPECT_EQ(tokens.find(kRoom), kLater);
}

TEST_F(RoomClientTest, AWatcherSendsNoKeysAndKeepsNoToken) {
    std::string first, next;
    StandInServer server({[&](Socket& ws) {
        first = readText(ws);
        sendText(
            ws, R"({"t":"welcome","room":"","watch":")" + kRoom + R"(","token":")" + kToken + R"(","role":"watcher"})");
        sendScreen(ws, 0x0741);
        try {
            // When the client closes without sending, readText throws before the assignment and
            // `next` stays empty; a key would have filled it.
            next = readText(ws);  // the close, when the client goes: no key before it
        } catch (const std::exception&) {
        }
    }});
    std::string link = server.link();
    // The same identifier is offered as a watch link, which must make the client send a watch
    // message in place of a join.
    link.replace(link.find("?room="), 6, "?watch=");
    {
        RoomClient client(*parseRoomLink(link).link, SeatWish{}, SeatTokens(folder_));
        Collected all;
        ASSERT_TRUE(waitFor(client, all, [](const Collected& c) { return c.screen.has_value(); }));
        client.sendKey(HostKey{false, 13});
        client.sendKey(HostKey{false, '1'});
    }
    EXPECT_EQ(first, R"({"t":"watch","watch":")" + kRoom + R"("})");
    EXPECT_EQ(next, "");
    // The welcome did carry a token, so this shows that a watcher drops it and doesn't merely lack
    // one.
    EXPECT_FALSE(SeatTokens(folder_).find(kRoom));
}

TEST_F(RoomClientTest, TheRoomsScreenSoundsAndFormReachTheHostUntilTheRoomsGameEnds) {
    StandInServer server({[&](Socket& ws) {
        readText(ws);
        sendText(ws, welcome(kToken));
        sendScreen(ws, 0x1F41);
        sendText(ws, R"({"t":"tone","hz":523.25,"s":0.125})");
        sendText(ws, R"({"t":"bell"})");
        sendText(ws, R"({"t":"print","text":"A\u00c9\u000d\u000a"})");
        sendText(ws, R"({"t":"ended","status":0,"message":""})");
        readText(ws);
    }});
    ScriptedHost host;
    host.setIdleLimit(1e12);  // the news comes in real time, while the scripted clock runs on
    RoomClient client(linkOf(server), SeatWish{}, SeatTokens(folder_));
    try {
        playInRoom(host, client, "h:1");
        // The room's end is expected to leave playInRoom as a ProgramExit with the status and
        // message of the "ended" text, so a plain return counts as a failure.
        ADD_FAILURE() << "playInRoom returned";
    } catch (const ProgramExit& exit) {
        EXPECT_EQ(exit.status, 0);
        EXPECT_EQ(exit.message, "");
    }
    EXPECT_EQ(host.presented()[0], 0x1F41);
    ASSERT_EQ(host.tones().size(), 1u);
    EXPECT_DOUBLE_EQ(host.tones()[0].frequencyHz, 523.25);
    EXPECT_EQ(host.bells().size(), 1u);
    const std::vector<std::string> jobs = {"A\xC9\r\n"};
    EXPECT_EQ(host.printJobs(), jobs);
}

TEST_F(RoomClientTest, AStaleTokenIsForgottenAndAMissingRoomEndsIt) {
    std::string second, third;
    StandInServer server({
        [&](Socket& ws) {
            readText(ws);
            // Codes from 4000 to 4999 are left to applications by the websocket standard, so Beast
            // has no names for them and the number is cast. After 4005 the client must join again
            // without the kept token.
            ws.close(websocket::close_reason(static_cast<websocket::close_code>(4005), "not a token of this room"));
            readText(ws);
        },
        [&](Socket& ws) {
            second = readText(ws);
            sendText(ws, welcome(kLater));
            // 4004 is final: the client reports `lost` with the server's reason and forgets the
            // token that the second welcome had just given it.
            ws.close(websocket::close_reason(static_cast<websocket::close_code>(4004), "no such room"));
            readText(ws);
        },
    });
    const SeatTokens tokens(folder_);
    std::string problem;
    ASSERT_TRUE(tokens.keep(kRoom, kToken, problem));
    RoomClient client(linkOf(server), SeatWish{}, tokens);
    Collected all;
    ASSERT_TRUE(waitFor(client, all, [](const Collected& c) { return hasEvent(c, RoomEvent::Kind::lost); }));
    EXPECT_EQ(second, R"({"t":"join","room":")" + kRoom + R"("})");
    EXPECT_NE(all.events.back().text.find("no such room"), std::string::npos) << all.events.back().text;
    EXPECT_FALSE(tokens.find(kRoom)) << "the token of a room that is gone is kept";
}

TEST_F(RoomClientTest, AServerThatIsNotThereIsSaidAtOnce) {
    std::string link;
    {
        // A port that was free a moment ago, and now has no one behind it.
        net::io_context io;
        // The acceptor is closed at the end of this block, so the connection attempt finds nobody
        // listening.
        tcp::acceptor acceptor(io, {net::ip::make_address("127.0.0.1"), 0});
        link = "http://127.0.0.1:" + std::to_string(acceptor.local_endpoint().port()) + "/?room=" + kRoom;
    }
    RoomClient client(*parseRoomLink(link).link, SeatWish{}, SeatTokens(folder_));
    Collected all;
    // A first connection that fails is reported as `lost`, unlike a drop after a welcome, which
    // the client repairs by itself.
    ASSERT_TRUE(waitFor(client, all, [](const Collected& c) { return hasEvent(c, RoomEvent::Kind::lost); }));
    EXPECT_NE(all.events.back().text.find("cannot reach the room's server at 127.0.0.1:"), std::string::npos)
        << all.events.back().text;
}

// An https link: the connection goes over TLS, and the server's certificate
// must be one the system's authorities vouch for, for the link's host.
class RoomClientTlsTest : public RoomClientTest {
protected:
    void SetUp() override {
        // The base class makes the folder that the key and the certificate are written to, so it
        // has to run first.
        RoomClientTest::SetUp();
        // A certificate for 127.0.0.1 that is its own authority.
        const std::string command =
            "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 1 "
            "-subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1 -keyout " +
            (folder_ / "key.pem").string() + " -out " + (folder_ / "cert.pem").string() + " >/dev/null 2>&1";
        if (std::system(command.c_str()) != 0) GTEST_SKIP() << "no openssl to make a certificate with";
        const char* before = std::getenv("SSL_CERT_FILE");
        // The value is copied because a later setenv may invalidate the pointer from getenv. An
        // empty optional means the variable was not set, so TearDown removes it and doesn't leave
        // it set to an empty text.
        savedCertFile_ = before ? std::optional<std::string>(before) : std::nullopt;
    }
    void TearDown() override {
        if (savedCertFile_)
            ::setenv("SSL_CERT_FILE", savedCertFile_->c_str(), 1);
        else
            ::unsetenv("SSL_CERT_FILE");
        RoomClientTest::TearDown();
    }

    // A TLS server on a free port that welcomes one device and sends it a screen.
    void serveOnce(tcp::acceptor& acceptor, std::string& join, std::string& failure) {
        try {
            net::ssl::context tls(net::ssl::context::tls_server);
            tls.use_certificate_chain_file((folder_ / "cert.pem").string());
            tls.use_private_key_file((folder_ / "key.pem").string(), net::ssl::context::pem);
            websocket::stream<beast::ssl_stream<tcp::socket>> ws(acceptor.accept(), tls);
            // The layers open from the inside out: TCP accept, TLS handshake, then the websocket
            // upgrade. If the client rejects the certificate the handshake throws, and `join`
            // stays empty.
            ws.next_layer().handshake(net::ssl::stream_base::server);
            ws.accept();
            beast::flat_buffer buffer;
            ws.read(buffer);
            join = beast::buffers_to_string(buffer.data());
            ws.text(true);
            ws.write(net::buffer(welcome(kToken)));
            std::string screen(1, '\1');
            // Both bytes of every cell are 0x41, so the client must show 0x4141.
            screen.append(2 * kCellCount, '\x41');
            ws.binary(true);
            ws.write(net::buffer(screen));
            // Holds the connection open until the client closes it, so the screen isn't followed
            // by a drop.
            ws.read(buffer);
        } catch (const std::exception& error) {
            failure = error.what();
        }
    }

    std::optional<std::string> savedCertFile_;
};

TEST_F(RoomClientTlsTest, AnHttpsLinkPlaysOverTlsWithTheCertificateChecked) {
    net::io_context io;
    // The acceptor is made on the test's thread, so the port is known for the link and already
    // listening when the client starts.
    tcp::acceptor acceptor(io, {net::ip::make_address("127.0.0.1"), 0});
    const std::string link =
        "https://127.0.0.1:" + std::to_string(acceptor.local_endpoint().port()) + "/?room=" + kRoom;
    std::string join, failure;
    std::thread server([&] { serveOnce(acceptor, join, failure); });
    ::setenv("SSL_CERT_FILE", (folder_ / "cert.pem").c_str(), 1);
    {
        RoomClient client(*parseRoomLink(link).link, SeatWish{}, SeatTokens(folder_));
        Collected all;
        // Not ASSERT: the server's thread is joined below whatever happens.
        if (waitFor(client, all, [](const Collected& c) { return c.screen.has_value(); })) {
            // A screen can only arrive if the client accepted the certificate, which SSL_CERT_FILE
            // names as an authority for this test.
            EXPECT_EQ((*all.screen)[0], 0x4141);
        } else {
            ADD_FAILURE() << "no screen over TLS: " << failure;
        }
    }
    // Joined after the client's block, because serveOnce keeps reading until the client closes;
    // only then are `join` and `failure` final.
    server.join();
    EXPECT_EQ(join, R"({"t":"join","room":")" + kRoom + R"("})") << failure;
}

TEST_F(RoomClientTlsTest, AServerWhoseCertificateNoAuthorityVouchesForIsRefused) {
    net::io_context io;
    tcp::acceptor acceptor(io, {net::ip::make_address("127.0.0.1"), 0});
    const std::string link =
        "https://127.0.0.1:" + std::to_string(acceptor.local_endpoint().port()) + "/?room=" + kRoom;
    std::string join, failure;
    std::thread server([&] { serveOnce(acceptor, join, failure); });
    // An empty file leaves OpenSSL without any authority from this variable, so the server's
    // self-signed certificate has nobody to vouch for it.
    std::ofstream(folder_ / "none.pem") << "";
    ::setenv("SSL_CERT_FILE", (folder_ / "none.pem").c_str(), 1);
    {
        RoomClient client(*parseRoomLink(link).link, SeatWish{}, SeatTokens(folder_));
        Collected all;
        if (waitFor(client, all, [](const Collected& c) { return hasEvent(c, RoomEvent::Kind::lost); })) {
            EXPECT_NE(all.events.back().text.find("certificate verify failed"), std::string::npos)
                << all.events.back().text;
        } else {
            // Recorded without leaving the test, because destroying a thread that has not been
            // joined would end the whole program.
            ADD_FAILURE() << "the unchecked server was not refused";
        }
    }
    server.join();
    // The join message can carry a seat's token, so the check has to fail before anything is sent,
    // and not just end the connection afterwards.
    EXPECT_EQ(join, "") << "the seat's join went to a server not checked";
}

}  // namespace
}  // namespace kazoot
