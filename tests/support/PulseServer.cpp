/*
 * Runs a private PulseAudio server and tone players as child processes for the tests. Spawn starts
 * a program with posix_spawn: standard input and output go to /dev/null, standard error is
 * appended to a log, and the environment is the caller's with some variables replaced. PulseServer
 * starts the server in its temporary folder, then polls the folder's native socket until it
 * accepts a connection. Tone writes a raw sample file and plays it with pacat, then waits until
 * the server lists one more sink input. KillAndWait ends every child with SIGKILL and reaps it.
 */
#include "tests/support/PulseServer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace kw::test {

namespace {

constexpr const char* kPulseAudio = "/usr/bin/pulseaudio";
constexpr const char* kPacat = "/usr/bin/pacat";

// The environment of the calling process with `changes` set.
std::vector<std::string> EnvironmentWith(const std::vector<std::pair<std::string, std::string>>& changes) {
    std::vector<std::string> entries;
    for (char** entry = environ; *entry; ++entry) {
        const std::string text = *entry;
        bool replaced = false;
        // An entry is dropped when it starts with one of the changed names followed by "=". Each
        // changed variable therefore appears once, added at the end, even when it was not set
        // before.
        for (const auto& [name, value] : changes) {
            replaced = replaced || text.starts_with(name + "=");
        }
        if (!replaced) {
            entries.push_back(text);
        }
    }
    for (const auto& [name, value] : changes) {
        entries.push_back(name + "=" + value);
    }
    return entries;
}

// The pointers point into `texts`, which must stay alive and unchanged while they are used. The
// final null ends the list, as argv and envp require.
std::vector<char*> Pointers(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (std::string& text : texts) {
        pointers.push_back(text.data());
    }
    pointers.push_back(nullptr);
    return pointers;
}

pid_t Spawn(const char* program, std::vector<std::string> arguments, std::vector<std::string> environment,
            const std::string& log) {
    // The program path itself becomes argv[0].
    arguments.insert(arguments.begin(), program);
    std::vector<char*> argv = Pointers(arguments);
    std::vector<char*> envp = Pointers(environment);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    // Standard error is appended, so a server started again adds to the same log.
    posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    pid_t pid = -1;
    const int spawned = ::posix_spawn(&pid, program, &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // A spawn that fails gives -1, which the other functions here treat as no process.
    return spawned == 0 ? pid : -1;
}

// waitpid after SIGKILL reaps the child, so no zombie is left. Resetting pid to -1 makes a second
// call do nothing.
void KillAndWait(pid_t& pid) {
    if (pid <= 0) {
        return;
    }
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    pid = -1;
}

// A connect that succeeds shows the server is listening, and the socket is closed at once.
// sun_path is zeroed by the {} initializer, so the copy stays terminated. A path with no room left
// for that terminator counts as not accepting.
bool Accepts(const std::filesystem::path& socketPath) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return false;
    }
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string path = socketPath.string();
    if (path.size() >= sizeof address.sun_path) {
        ::close(fd);
        return false;
    }
    std::copy(path.begin(), path.end(), address.sun_path);
    const bool connected = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return connected;
}

} // namespace

PulseServer::PulseServer() {
    Start();
}

PulseServer::~PulseServer() {
    Kill();
}

bool PulseServer::Installed() {
    return ::access(kPulseAudio, X_OK) == 0 && ::access(kPacat, X_OK) == 0;
}

bool PulseServer::Start() {
    if (pid_ > 0) {
        return true;
    }
    const std::string dir = dir_.path().string();
    // The server gets two null sinks, a and b, and a native socket with anonymous access in the
    // private folder. Each -L loads one module.
    const std::vector<std::string> arguments = {
        "-n",
        "-L",
        "module-null-sink sink_name=a",
        "-L",
        "module-null-sink sink_name=b",
        "-L",
        "module-native-protocol-unix auth-anonymous=1 socket=" + dir + "/native",
        "--exit-idle-time=-1",
        "--daemonize=no",
        "--use-pid-file=no",
        "--disable-shm=yes",
        "--log-target=stderr",
    };
    pid_ = Spawn(kPulseAudio, arguments,
                 EnvironmentWith({{"HOME", dir},
                                  {"XDG_RUNTIME_DIR", dir},
                                  {"PULSE_RUNTIME_PATH", dir},
                                  {"PULSE_STATE_PATH", dir},
                                  {"PULSE_CONFIG", "/dev/null"}}),
                 dir + "/server.log");
    if (pid_ <= 0) {
        return false;
    }
    // The socket is polled every 5 ms for at most 5 s. A server that exits early is reaped by the
    // WNOHANG wait. On timeout, the server is killed and reaped, and Start returns false.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < until) {
        if (Accepts(dir_.path() / "native")) {
            return true;
        }
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1; // ended before it was ready; server.log says why
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    KillAndWait(pid_);
    return false;
}

void PulseServer::Kill() {
    KillAndWait(pid_);
}

std::string PulseServer::Address() const {
    return "unix:" + (dir_.path() / "native").string();
}

// pactl's standard error is discarded, so only its standard output reaches `output`.
int PulseServer::Pactl(const std::string& arguments, std::string& output) const {
    return RunCommand("PULSE_SERVER='" + Address() + "' pactl " + arguments + " 2>/dev/null", output);
}

int PulseServer::Pactl(const std::string& arguments) const {
    std::string output;
    return Pactl(arguments, output);
}

void PulseServer::RenderInSmallBlocks() const {
    // Each sink, a then b, is suspended and resumed at once. The pactl exit codes are not checked.
    for (const char* sink : {"a", "b"}) {
        Pactl(std::string("suspend-sink ") + sink + " 1");
        Pactl(std::string("suspend-sink ") + sink + " 0");
    }
}

PulseServer::Tone::Tone(const PulseServer& server, const std::string& sink, float frequency, float amplitude,
                        double seconds, int latencyMs) {
    constexpr int kRate = 48000;
    // The counter is shared by all Tones in the process, so each Tone writes its own file:
    // tone1.raw, tone2.raw and so on.
    static int played = 0;
    const std::filesystem::path file = server.Folder() / ("tone" + std::to_string(++played) + ".raw");
    {
        // The samples are interleaved stereo, with the same value on both channels. For example,
        // 10 s at 48000 Hz gives 480000 frames, which is 960000 floats.
        const size_t frames = static_cast<size_t>(seconds * kRate);
        std::vector<float> samples(2 * frames);
        for (size_t i = 0; i < frames; ++i) {
            samples[2 * i] = samples[2 * i + 1] =
                amplitude *
                std::sin(2.0f * static_cast<float>(M_PI) * frequency * static_cast<float>(i) / kRate);
        }
        std::ofstream out(file, std::ios::binary);
        out.write(reinterpret_cast<const char*>(samples.data()),
                  static_cast<std::streamsize>(samples.size() * sizeof(float)));
    }
    // These options must match the file as it was written: float32le, 48000 Hz, two channels.
    std::vector<std::string> arguments = {"--playback",   "--raw",        "--format=float32le",
                                          "--rate=48000", "--channels=2", "--device=" + sink,
                                          file.string()};
    if (latencyMs > 0) {
        arguments.push_back("--latency-msec=" + std::to_string(latencyMs));
    }
    // Returns once the player's stream is on the server, so what the caller does next (such as
    // RenderInSmallBlocks) finds it there.
    const auto streams = [&server] {
        std::string list;
        server.Pactl("list short sink-inputs", list);
        return std::count(list.begin(), list.end(), '\n');
    };
    const auto before = streams();
    pid_ = Spawn(kPacat, arguments, EnvironmentWith({{"PULSE_SERVER", server.Address()}}),
                 (server.Folder() / "pacat.log").string());
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    // Polls every 10 ms for at most 3 s, and only while the player was spawned. If its stream
    // never shows up, the constructor returns anyway.
    while (pid_ > 0 && streams() <= before && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

PulseServer::Tone::~Tone() {
    KillAndWait(pid_);
}

} // namespace kw::test
