/*
 * Starts the server as a child process and talks to it as a device would. ServerProcess forks,
 * reads the chosen port from the child's first output line and reaps the child in stop().
 * DeviceClient keeps one asynchronous read pending, and its handler files texts, paints binary
 * frames into the screen and starts the next read. No thread runs the io_context: messages arrive
 * only while send() or waitUntil() turns it, so the state that the queries read does not change
 * between calls.
 */
#include "tests/server/server_harness.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "console/cp437.h"
#include "server/screen_frames.h"

namespace kazoot::test {

namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = boost::asio::ip::tcp;
using Clock = std::chrono::steady_clock;

TempFolder::TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kazoot-server-test-XXXXXX").string();
    // mkdtemp replaces the X's in place, so it needs the string's own writable buffer.
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempFolder::~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

ServerProcess::ServerProcess(const std::filesystem::path& state, std::vector<std::string> options) {
    // The file lies beside the state folder: /x/state gives /x/state-stderr.txt. The parent folder
    // must therefore exist already.
    errorsFile_ = state.parent_path() / (state.filename().string() + "-stderr.txt");
    int out[2];
    // The pipe's own descriptors close at exec, while the copy dup2 makes for standard output does
    // not inherit the flag and stays open.
    if (pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    std::vector<std::string> arguments{KAZOOT_SERVER_BINARY, "--listen", "127.0.0.1:0", "--state", state.string()};
    arguments.insert(arguments.end(), options.begin(), options.end());
    pid_ = fork();
    if (pid_ == 0) {
        dup2(out[1], STDOUT_FILENO);
        const int errors = open(errorsFile_.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        if (errors >= 0) dup2(errors, STDERR_FILENO);
        std::vector<char*> argv;
        for (std::string& argument : arguments) argv.push_back(argument.data());
        argv.push_back(nullptr);
        // execv returns only on failure. _exit then ends the child without running the exit
        // handlers it copied from the test process.
        execv(argv[0], argv.data());
        _exit(127);
    }
    // With the parent's copy of the write end closed, a child that dies early shows up as end of
    // file instead of a wait for the full deadline.
    close(out[1]);
    // The first line says where it listens: "... http://127.0.0.1:PORT/".
    std::string line;
    const auto deadline = Clock::now() + std::chrono::seconds(20);
    while (line.find('\n') == std::string::npos && Clock::now() < deadline) {
        pollfd ready{out[0], POLLIN, 0};
        if (poll(&ready, 1, 100) <= 0) continue;
        char bytes[256];
        const ssize_t n = read(out[0], bytes, sizeof bytes);
        if (n <= 0) break;
        line.append(bytes, static_cast<std::size_t>(n));
    }
    close(out[0]);
    const std::size_t colon = line.rfind(':');
    if (line.find("listening on") == std::string::npos || colon == std::string::npos) {
        // The destructor does not run when a constructor throws, so the child has to be ended
        // here. That also completes the error text used below.
        stop(SIGKILL);
        throw std::runtime_error("kazoot-server did not start: " + line + errors());
    }
    port_ = static_cast<unsigned short>(std::atoi(line.c_str() + colon + 1));
}

ServerProcess::~ServerProcess() {
    if (pid_ > 0) stop(SIGKILL);
    std::error_code ignored;
    std::filesystem::remove(errorsFile_, ignored);
}

int ServerProcess::stop(int signal) {
    if (pid_ <= 0) return -1;
    kill(pid_, signal);
    int status = 0;
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    // Polls every 10 ms rather than blocking, so that a process that does not react to the signal
    // can be killed after 10 s. The result is then 128 + 9 = 137.
    while (waitpid(pid_, &status, WNOHANG) == 0) {
        if (Clock::now() > deadline) {
            kill(pid_, SIGKILL);
            waitpid(pid_, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Once reaped, the number may be given to another process. Clearing it keeps a second stop(),
    // or the destructor, from signalling that one.
    pid_ = -1;
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    return 128 + WTERMSIG(status);
}

std::string ServerProcess::errors() const {
    std::ifstream in(errorsFile_);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

long ServerProcess::residentKiB() const {
    std::ifstream in("/proc/" + std::to_string(pid_) + "/status");
    std::string line;
    while (std::getline(in, line)) {
        // atol skips the blanks after the six characters of the tag and stops at the unit. After
        // stop() there is no such process file, and the result is -1.
        if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
    }
    return -1;
}

DeviceClient::DeviceClient(unsigned short port, Setup setup) : ws_(io_) {
    tcp::socket& socket = beast::get_lowest_layer(ws_).socket();
    socket.open(tcp::v4());
    // The buffer size is set before connecting, because TCP settles its window scaling during the
    // handshake.
    if (setup.receiveBufferBytes > 0)
        socket.set_option(boost::asio::socket_base::receive_buffer_size(setup.receiveBufferBytes));
    beast::get_lowest_layer(ws_).expires_after(std::chrono::seconds(10));
    socket.connect(tcp::endpoint(boost::asio::ip::make_address("127.0.0.1"), port));
    if (setup.deflate) {
        websocket::permessage_deflate deflate;
        deflate.client_enable = true;
        ws_.set_option(deflate);
    }
    const std::string origin = setup.origin;
    ws_.set_option(websocket::stream_base::decorator([origin](websocket::request_type& request) {
        if (!origin.empty()) request.set(boost::beast::http::field::origin, origin);
    }));
    ws_.handshake("127.0.0.1:" + std::to_string(port), "/ws");
    // Lifts the 10 s limit, which would otherwise break off a later read on a quiet connection.
    beast::get_lowest_layer(ws_).expires_never();
    readNext();
}

DeviceClient::~DeviceClient() {
    beast::error_code ignored;
    // Drops the connection without a WebSocket close frame, as a device does that simply vanishes.
    beast::get_lowest_layer(ws_).socket().close(ignored);
}

void DeviceClient::readNext() {
    ws_.async_read(buffer_, [this](const beast::error_code& error, std::size_t) {
        // Any read error counts as closed, and no further read is started. The code stays 0 if the
        // server sent no close frame.
        if (error) {
            closed_ = true;
            closeCode_ = ws_.reason().code;
            closeReason_ = std::string(ws_.reason().reason.c_str());
            return;
        }
        const std::string message = beast::buffers_to_string(buffer_.data());
        // async_read appends to the buffer, so the message has to be removed before the next one
        // comes in.
        buffer_.consume(buffer_.size());
        if (ws_.got_text()) {
            texts_.push_back(message);
        } else {
            if (!message.empty() && message[0] == server::kWholeScreenFrame) ++wholeScreens_;
            if (!server::applyScreenFrame(message, screen_)) badFrame_ = true;
        }
        readNext();
    });
}

void DeviceClient::send(const std::string& message, bool binary) {
    ws_.binary(binary);
    bool done = false;
    ws_.async_write(boost::asio::buffer(message), [&done](const beast::error_code&, std::size_t) { done = true; });
    // The write refers to the message without copying it, so send() waits for its completion.
    // Incoming messages may be handled in the same loop.
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    while (!done && Clock::now() < deadline) {
        io_.restart();
        io_.run_one_for(std::chrono::milliseconds(100));
    }
}

void DeviceClient::key(char character) {
    // The cast keeps codes above 127 positive: '\x81' is sent as 129, not -127.
    send("{\"t\":\"key\",\"x\":0,\"c\":" + std::to_string(static_cast<unsigned char>(character)) + "}");
}

void DeviceClient::extended(int scanCode) { send("{\"t\":\"key\",\"x\":1,\"c\":" + std::to_string(scanCode) + "}"); }

void DeviceClient::keys(std::string_view characters) {
    for (const char c : characters) key(c);
}

bool DeviceClient::waitUntil(const std::function<bool()>& done, double seconds) {
    const auto deadline =
        Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    while (!done()) {
        // After the close nothing more can arrive, so the condition is asked one last time. For
        // the same reason drain() returns early on a closed connection.
        if (closed_) return done();
        const auto now = Clock::now();
        if (now >= deadline) return false;
        // An io_context that has run out of work stays stopped, and run_one_for would return at
        // once without this restart.
        io_.restart();
        io_.run_one_for(std::min<Clock::duration>(deadline - now, std::chrono::milliseconds(50)));
    }
    return true;
}

bool DeviceClient::waitForText(std::string_view text, double seconds) {
    return waitUntil([&] { return shows(text); }, seconds);
}

void DeviceClient::drain(double seconds) {
    waitUntil([] { return false; }, seconds);
}

std::string DeviceClient::row(int row) const {
    std::string text;
    for (int column = 0; column < kColumns; ++column) {
        const auto code = static_cast<std::uint8_t>(screen_[(row - 1) * kColumns + column] & 0xFF);
        // One character per cell keeps columns in place. Code 0 shows as a blank and other
        // unprintable codes as '#'; colours are dropped, so a change of colour alone leaves dump()
        // as it was.
        text += code >= 32 && code < 127 ? static_cast<char>(code) : (code == 0 ? ' ' : '#');
    }
    return text;
}

bool DeviceClient::shows(std::string_view text) const {
    for (int r = 1; r <= kRows; ++r) {
        if (row(r).find(text) != std::string::npos) return true;
    }
    return false;
}

std::string DeviceClient::dump() const {
    std::string text;
    for (int r = 1; r <= kRows; ++r) text += row(r) + "\n";
    return text;
}

std::string DeviceClient::last(std::string_view kind) const {
    // The match is textual and expects no blank after the colon. The closing quote keeps a kind
    // from matching a longer one that begins with it.
    const std::string tag = "\"t\":\"" + std::string(kind) + "\"";
    for (auto it = texts_.rbegin(); it != texts_.rend(); ++it) {
        if (it->find(tag) != std::string::npos) return *it;
    }
    return {};
}

int DeviceClient::count(std::string_view kind) const {
    const std::string tag = "\"t\":\"" + std::string(kind) + "\"";
    int n = 0;
    for (const std::string& text : texts_) n += text.find(tag) != std::string::npos ? 1 : 0;
    return n;
}

std::string jsonField(const std::string& message, std::string_view name) {
    const std::string tag = "\"" + std::string(name) + "\":\"";
    const std::size_t at = message.find(tag);
    if (at == std::string::npos) return {};
    const std::size_t start = at + tag.size();
    // The value ends at the next quote and escapes are not decoded, which suits plain codes and
    // names of roles.
    return message.substr(start, message.find('"', start) - start);
}

long jsonNumber(const std::string& message, std::string_view name, long otherwise) {
    const std::string tag = "\"" + std::string(name) + "\":";
    const std::size_t at = message.find(tag);
    // The default of -999 tells a missing field from -1, which is a real value of "turn".
    if (at == std::string::npos) return otherwise;
    return std::strtol(message.c_str() + at + tag.size(), nullptr, 10);
}

}  // namespace kazoot::test
