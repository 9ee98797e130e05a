/*
 * Builds the pieces the update tests run against. UpdateTestServer uses the openssl command line
 * to make a throwaway CA and a certificate for 127.0.0.1. It then starts update_server.py in a
 * child process that serves Root(), and learns the port from the first line the child prints. The
 * destructor stops and reaps that child. TestSigner holds an Ed25519 key pair from libsodium,
 * writes the public half as hex and signs bytes. MakeZip writes entries through minizip into a
 * temporary file and returns its bytes, and NoiseBytes gives repeatable bytes that should not
 * compress.
 */
#include "tests/update/UpdateTestParts.h"

#include <sodium.h>
#include <zip.h>

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kw::test {

UpdateTestServer::UpdateTestServer() {
    const std::filesystem::path d = dir_.path();
    std::filesystem::create_directories(Root());
    WriteFile(d / "ext.txt", "subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\n");
    // Each path is single-quoted and preceded by a space, so the shell keeps paths with spaces as
    // one argument.
    const auto file = [&d](const char* name) { return " '" + (d / name).string() + "'"; };
    const std::string ec = " -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes";
    // The three openssl steps are joined by &&, so a failing step stops the rest. They make a
    // self-signed CA, a server key with its request, and that request signed by the CA with
    // ext.txt. 2>&1 sends openssl's messages into output for error_.
    const std::string commands =
        "( openssl req -x509 -days 2 -subj '/CN=Update Test CA'" + ec + " -keyout" + file("ca.key") +
        " -out" + file("ca.pem") + " && openssl req -subj '/CN=127.0.0.1'" + ec + " -keyout" +
        file("server.key") + " -out" + file("server.csr") +
        " && openssl x509 -req -days 2 -CAcreateserial -in" + file("server.csr") + " -CA" + file("ca.pem") +
        " -CAkey" + file("ca.key") + " -extfile" + file("ext.txt") + " -out" + file("server.pem") + " ) 2>&1";
    std::string output;
    // On failure pid_ stays -1 and port_ stays 0, so Running() is false and the destructor kills
    // nothing.
    if (RunCommand(commands, output) != 0) {
        error_ = "openssl failed: " + output;
        return;
    }
    int out[2];
    if (::pipe(out) != 0) {
        error_ = "no pipe";
        return;
    }
    const std::string script = std::string(KW_SOURCE_DIR) + "/tests/update/update_server.py";
    // In the child, stdout becomes the pipe's write end so the port line reaches the parent.
    // _exit(127) ends the child if python3 cannot be started.
    pid_ = ::fork();
    if (pid_ == 0) {
        ::dup2(out[1], 1);
        ::close(out[0]);
        ::close(out[1]);
        ::execlp("python3", "python3", script.c_str(), Root().c_str(), (d / "server.pem").c_str(),
                 (d / "server.key").c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(out[1]);
    // The parent has closed its write end, so once the child exits, read returns 0 and the loop
    // stops instead of waiting out the timeout.
    std::string line;
    pollfd wait{out[0], POLLIN, 0};
    // Reads until a newline has arrived, the pipe ends, or 10 s pass without data.
    while (line.find('\n') == std::string::npos && ::poll(&wait, 1, 10000) > 0) {
        char buffer[64];
        const ssize_t n = ::read(out[0], buffer, sizeof(buffer));
        if (n <= 0) {
            break;
        }
        line.append(buffer, static_cast<size_t>(n));
    }
    ::close(out[0]);
    // atoi takes the leading digits, so "8443\n" gives 8443. Empty or non-numeric output gives 0,
    // which Running() treats as not started.
    port_ = std::atoi(line.c_str());
    if (port_ <= 0) {
        error_ = "the server did not start";
    }
}

UpdateTestServer::~UpdateTestServer() {
    // SIGTERM and then waitpid, so the child neither outlives the test nor stays a zombie.
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        int status = 0;
        ::waitpid(pid_, &status, 0);
    }
}

std::string UpdateTestServer::Address(const std::string& path) const {
    return "https://127.0.0.1:" + std::to_string(port_) + "/" + path;
}

TestSigner::TestSigner() {
    if (sodium_init() >= 0) {
        // If sodium_init fails, no key pair is generated.
        crypto_sign_keypair(public_.data(), secret_.data());
    }
}

void TestSigner::WriteKeyFile(const std::filesystem::path& path) const {
    std::string text;
    char hex[3];
    // Each of the 32 bytes becomes two lowercase hex digits, so the file holds 64 digits and a
    // newline. hex has room for the terminating null that snprintf writes.
    for (const unsigned char byte : public_) {
        std::snprintf(hex, sizeof(hex), "%02x", byte);
        text += hex;
    }
    WriteFile(path, text + "\n");
}

std::string TestSigner::Sign(const std::string& bytes) const {
    // The detached signature is crypto_sign_BYTES (64) raw bytes, kept apart from the signed data.
    std::string signature(crypto_sign_BYTES, '\0');
    crypto_sign_detached(reinterpret_cast<unsigned char*>(signature.data()), nullptr,
                         reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), secret_.data());
    return signature;
}

std::string MakeZip(const std::vector<ZipEntry>& entries) {
    TempDir dir;
    const std::filesystem::path path = dir / "made.zip";
    // The archive is built in a file and read back whole. An empty string means the file could not
    // be created.
    zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    if (!zip) {
        return {};
    }
    for (const ZipEntry& entry : entries) {
        zip_fileinfo info{};
        info.tmz_date.tm_year = 2026;
        info.tmz_date.tm_mon = 0;
        info.tmz_date.tm_mday = 2;
        info.tmz_date.tm_hour = 12;
        // The upper 16 bits of the external attributes carry the Unix mode, e.g. 0100644 << 16.
        // Readers take them as a mode because the made-by value names Unix: (3 << 8) | 20 = 788.
        info.external_fa = static_cast<uLong>(entry.unixMode) << 16;
        const uLong madeBy = (3u << 8) | 20u; // Unix
        // With compress false, method 0 stores the data and level is 0, so the bytes appear
        // verbatim in the archive. -MAX_WBITS asks for a raw deflate stream without a zlib header,
        // as ZIP entries hold.
        zipOpenNewFileInZip4_64(zip, entry.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                                entry.compress ? Z_DEFLATED : 0, entry.compress ? 6 : 0, 0, -MAX_WBITS,
                                DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0, madeBy, 0, 0);
        zipWriteInFileInZip(zip, entry.data.data(), static_cast<unsigned>(entry.data.size()));
        zipCloseFileInZip(zip);
    }
    zipClose(zip, nullptr);
    return ReadFile(path);
}

std::string NoiseBytes(size_t count, uint32_t seed) {
    std::string bytes(count, '\0');
    // Seed 0 gives state 1, not 0, which the shift-and-xor steps would keep at 0 forever.
    uint32_t x = seed * 2654435761u + 1;
    for (char& c : bytes) {
        // Three shift-and-xor steps per byte, then the low 8 bits become the byte, so the same
        // seed and count always give the same bytes.
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        c = static_cast<char>(x & 0xFF);
    }
    return bytes;
}

} // namespace kw::test
