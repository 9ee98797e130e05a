#pragma once

// HTTP transfers of the update service: the version texts and the archives. Only HTTPS is used,
// checked against the system's certificate store (or a given CA file); plain HTTP is accepted for
// loopback addresses only, which the tests serve. Proxies come from the environment (https_proxy,
// no_proxy). Redirects are not followed. Every transfer has time-outs and a size limit, and can be
// cancelled from another thread.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

namespace kw {

// Results of FetchText and DownloadFile.
enum TransferResult : int {
    kTransferDone = 1,
    kTransferNoHandle = 0, // the transfer library could not be set up
    kTransferFailed = -1,  // refused address, no connection, a status other than 200, too big, time-out, disk
    kTransferCancelled = -2,
};

struct TransferSettings {
    std::string caFile; // empty: the system's store
    long connectTimeoutMs = 15000;
    long stallSeconds = 30;     // a transfer receiving nothing this long fails
    long totalTimeoutMs = 0;    // 0: no limit on the whole transfer
    size_t maxTextBytes = 4096; // FetchText replies larger than this fail
    uint64_t maxFileBytes = 512ull << 20;
};

struct FetchResult {
    int result = kTransferFailed;
    std::string text; // the body, UTF-8, when result is kTransferDone
    std::string error;
};

class UpdateTransfer {
public:
    using Progress = std::function<void(int percent)>;

    explicit UpdateTransfer(TransferSettings settings = {}) : settings_(std::move(settings)) {}

    // Whether `address` may be used: https://, or http:// to 127.0.0.1, ::1 or localhost.
    static bool AddressAllowed(const std::string& address);

    // GET of the whole body.
    FetchResult FetchText(const std::string& address);

    // GET into the file at `path` (an existing file there is replaced). Progress in percent goes to
    // `progress`, each value only when it differs from the last: 0 at the start, 2 once the transfer
    // is set up, 8 once the server has answered with status 200, 10 once the file exists, then
    // 10 + 90 × received ÷ length after every piece when the server gave a length of at least
    // 10240 bytes, and 100 when everything is written. On every outcome other than kTransferDone no
    // file is left at `path`.
    int DownloadFile(const std::string& address, const std::filesystem::path& path, const Progress& progress,
                     std::string* error = nullptr);

    // Any thread: abandons the running transfer and every later one until ClearCancel.
    void Cancel() { cancelled_.store(true); }
    void ClearCancel() { cancelled_.store(false); }
    bool Cancelled() const { return cancelled_.load(); }

private:
    TransferSettings settings_;
    std::atomic<bool> cancelled_{false};
};

} // namespace kw
