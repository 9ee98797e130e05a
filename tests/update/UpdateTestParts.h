#pragma once

// What the update tests are built from: the update service as a real HTTPS server on 127.0.0.1
// with a certificate of a CA made for the test, a signing key pair made at test time, and ZIP
// archives written entry by entry.

#include "tests/support/TestSupport.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <sys/types.h>
#include <vector>

namespace kw::test {

class UpdateTestServer {
public:
    UpdateTestServer();
    ~UpdateTestServer();
    UpdateTestServer(const UpdateTestServer&) = delete;
    UpdateTestServer& operator=(const UpdateTestServer&) = delete;

    bool Running() const { return port_ > 0; }
    const std::string& Error() const { return error_; }
    // The folder whose files are served.
    std::filesystem::path Root() const { return dir_ / "root"; }
    std::filesystem::path CaFile() const { return dir_ / "ca.pem"; }
    // "https://127.0.0.1:<port>/" + path
    std::string Address(const std::string& path) const;

private:
    // A proxy of the machine's environment must not stand between the tests and the server.
    ScopedEnv noProxy_{"no_proxy", "127.0.0.1,localhost"};
    ScopedEnv noProxyUpper_{"NO_PROXY", "127.0.0.1,localhost"};
    TempDir dir_;
    pid_t pid_ = -1;
    int port_ = 0;
    std::string error_;
};

class TestSigner {
public:
    TestSigner(); // a fresh key pair
    // The public key as the product's key file holds it.
    void WriteKeyFile(const std::filesystem::path& path) const;
    std::string Sign(const std::string& bytes) const;

private:
    std::array<unsigned char, 32> public_{};
    std::array<unsigned char, 64> secret_{};
};

struct ZipEntry {
    std::string name;
    std::string data;
    uint32_t unixMode = 0100644; // stored as the entry's Unix mode
    bool compress = true;
};

// The bytes of a ZIP archive holding `entries`.
std::string MakeZip(const std::vector<ZipEntry>& entries);

// Bytes that do not compress.
std::string NoiseBytes(size_t count, uint32_t seed = 1);

} // namespace kw::test
