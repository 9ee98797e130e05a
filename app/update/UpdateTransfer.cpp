/*
 * Runs single transfers with libcurl, either collecting a short text reply or streaming a file to
 * disk, under size, time and stall limits. Perform configures the handle and shares one
 * TransferState with three callbacks. OnHeader accepts only a final 200 answer and, for downloads,
 * creates the file there. OnBody stores the body and posts progress, and OnProgress aborts on the
 * object's cancelled flag. Perform turns the state's flags into a result code and error text.
 * DownloadFile then syncs and closes the file, or removes it on failure.
 */
#include "app/update/UpdateTransfer.h"

#include <curl/curl.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <unistd.h>

namespace kw {

namespace {

// Used as curl's receive buffer size and as the smallest announced length for which body progress
// is posted.
constexpr long kPieceBytes = 10240;

void GlobalInit() {
    static std::once_flag once;
    // curl_global_init must not run concurrently, so it runs once, on the first transfer.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct CurlDeleter {
    void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};
using CurlHandle = std::unique_ptr<CURL, CurlDeleter>;

struct UrlDeleter {
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};

std::string Lower(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return text;
}

// What one transfer's callbacks share.
struct TransferState {
    const std::atomic<bool>* cancelled = nullptr;
    CURL* curl = nullptr;
    uint64_t limit = 0;
    uint64_t received = 0;
    bool tooBig = false;
    bool badStatus = false;
    bool diskFailed = false;
    bool started = false; // a final 200 answer's headers have ended
    // FetchText
    std::string* text = nullptr;
    // DownloadFile
    const std::filesystem::path* path = nullptr;
    int fd = -1;
    int64_t length = -1;
    int lastPercent = -1;
    const UpdateTransfer::Progress* progress = nullptr;

    // Calls the progress callback only when the percentage has changed, so pieces that land on the
    // same share are reported once.
    void Post(int percent) {
        if (progress && *progress && percent != lastPercent) {
            lastPercent = percent;
            (*progress)(percent);
        }
    }
};

size_t OnHeader(char* data, size_t size, size_t count, void* user) {
    auto* state = static_cast<TransferState*>(user);
    const size_t bytes = size * count;
    // curl passes each header line separately, and the block ends with an empty line of CRLF or
    // LF.
    const bool blank = bytes <= 2 && (bytes == 0 || data[0] == '\r' || data[0] == '\n');
    if (!blank) {
        return bytes;
    }
    long status = 0;
    curl_easy_getinfo(state->curl, CURLINFO_RESPONSE_CODE, &status);
    // On a 1xx code the answer is an interim one such as 100 Continue, so the block is let through
    // and the next one is judged.
    if (status >= 100 && status < 200) {
        return bytes; // an interim answer; the final one follows
    }
    if (status != 200) {
        state->badStatus = true;
        // Returning fewer bytes than given makes curl abort the transfer with a write error;
        // Perform reports the flag set here instead.
        return 0;
    }
    curl_off_t length = -1;
    curl_easy_getinfo(state->curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    state->length = length;
    // An announced length over the limit fails before any body arrives; an unknown or zero length
    // is left to OnBody's running count.
    if (length > 0 && static_cast<uint64_t>(length) > state->limit) {
        state->tooBig = true;
        return 0;
    }
    state->started = true;
    if (state->path) {
        state->Post(8);
        std::error_code ignored;
        // The file is recreated with O_EXCL and O_NOFOLLOW, so opening fails rather than writing
        // through a link or an existing file placed there.
        std::filesystem::remove(*state->path, ignored);
        state->fd = ::open(state->path->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (state->fd < 0) {
            state->diskFailed = true;
            return 0;
        }
        state->Post(10);
    }
    return bytes;
}

size_t OnBody(char* data, size_t size, size_t count, void* user) {
    auto* state = static_cast<TransferState*>(user);
    const size_t bytes = size * count;
    if (state->cancelled->load() || !state->started) {
        return 0;
    }
    if (state->received + bytes > state->limit) {
        state->tooBig = true;
        return 0;
    }
    state->received += bytes;
    if (state->text) {
        state->text->append(data, bytes);
        return bytes;
    }
    size_t written = 0;
    // write may store fewer bytes than asked, so the loop continues at the new offset; EINTR
    // retries, and zero or any other error marks the disk as failed.
    while (written < bytes) {
        const ssize_t n = ::write(state->fd, data + written, bytes - written);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            state->diskFailed = true;
            return 0;
        }
        written += static_cast<size_t>(n);
    }
    // Body progress spans 10 to 99. With 2,048,000 announced bytes and 1,024,000 received, share
    // is 90*1024000/2048000 = 45, posting 55. Reaching the length gives 89 and posts 99, leaving
    // 100 for DownloadFile once the file is closed.
    if (state->length >= kPieceBytes) {
        const uint64_t share = state->received >= static_cast<uint64_t>(state->length)
                                   ? 89
                                   : 90 * state->received / static_cast<uint64_t>(state->length);
        state->Post(static_cast<int>(10 + share));
    }
    return bytes;
}

// Returning nonzero from the transfer-info callback makes curl abort, so a cancel also stops a
// transfer that is waiting for data.
int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<TransferState*>(user)->cancelled->load() ? 1 : 0;
}

// Runs a prepared transfer; the result and, on failure, why.
int Perform(CURL* curl, const TransferSettings& settings, const std::string& address, TransferState& state,
            std::string& error) {
    // Plain http is allowed only for a loopback address, since AddressAllowed accepts http only
    // there; any other address is limited to https.
    const bool plainAllowed =
        UpdateTransfer::AddressAllowed(address) && Lower(address).rfind("http://", 0) == 0;
    curl_easy_setopt(curl, CURLOPT_URL, address.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, plainAllowed ? "http" : "https");
    // Redirects are not followed, so a 3xx answer ends in OnHeader as a bad status.
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, "Keywright-Update");
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!settings.caFile.empty()) {
        curl_easy_setopt(curl, CURLOPT_CAINFO, settings.caFile.c_str());
    }
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, settings.connectTimeoutMs);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, settings.stallSeconds);
    if (settings.totalTimeoutMs > 0) {
        curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, settings.totalTimeoutMs);
    }
    curl_easy_setopt(curl, CURLOPT_BUFFERSIZE, kPieceBytes);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, OnHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &state);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, OnBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &state);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, OnProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &state);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, nullptr);
    state.curl = curl;

    const CURLcode code = curl_easy_perform(curl);
    // Checked in this order so that a cancel or a flag set by a callback is reported instead of
    // the generic curl error caused by the abort.
    if (state.cancelled->load()) {
        error = "cancelled";
        return kTransferCancelled;
    }
    if (state.badStatus) {
        long status = 0;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
        error = "the server answered " + std::to_string(status);
        return kTransferFailed;
    }
    if (state.tooBig) {
        error = "the reply is larger than allowed";
        return kTransferFailed;
    }
    if (state.diskFailed) {
        error = "the file could not be written";
        return kTransferFailed;
    }
    if (code != CURLE_OK) {
        error = curl_easy_strerror(code);
        return kTransferFailed;
    }
    if (!state.started) {
        error = "no answer";
        return kTransferFailed;
    }
    return kTransferDone;
}

} // namespace

bool UpdateTransfer::AddressAllowed(const std::string& address) {
    std::unique_ptr<CURLU, UrlDeleter> url(curl_url());
    if (!url || curl_url_set(url.get(), CURLUPART_URL, address.c_str(), 0) != CURLUE_OK) {
        return false;
    }
    char* scheme = nullptr;
    char* host = nullptr;
    if (curl_url_get(url.get(), CURLUPART_SCHEME, &scheme, 0) != CURLUE_OK ||
        curl_url_get(url.get(), CURLUPART_HOST, &host, 0) != CURLUE_OK) {
        curl_free(scheme);
        return false;
    }
    const std::string schemeText = Lower(scheme);
    const std::string hostText = Lower(host);
    curl_free(scheme);
    curl_free(host);
    if (schemeText == "https") {
        return true;
    }
    return schemeText == "http" &&
           (hostText == "127.0.0.1" || hostText == "[::1]" || hostText == "localhost");
}

FetchResult UpdateTransfer::FetchText(const std::string& address) {
    FetchResult result;
    if (!AddressAllowed(address)) {
        result.error = "only https addresses are used";
        return result;
    }
    GlobalInit();
    CurlHandle curl(curl_easy_init());
    if (!curl) {
        result.result = kTransferNoHandle;
        result.error = "no transfer handle";
        return result;
    }
    TransferState state;
    state.cancelled = &cancelled_;
    state.limit = settings_.maxTextBytes;
    std::string body;
    state.text = &body;
    result.result = Perform(curl.get(), settings_, address, state, result.error);
    if (result.result == kTransferDone) {
        result.text = std::move(body);
    }
    return result;
}

int UpdateTransfer::DownloadFile(const std::string& address, const std::filesystem::path& path,
                                 const Progress& progress, std::string* error) {
    std::string why;
    TransferState state;
    state.cancelled = &cancelled_;
    state.limit = settings_.maxFileBytes;
    state.path = &path;
    state.progress = &progress;
    // Progress starts at 0, moves to 2 once a handle exists, then to 8 and 10 around creating the
    // file, and 10 to 99 while the body arrives.
    state.Post(0);
    std::error_code ignored;
    // Any old file is removed before the address is checked, so a refused download leaves no file
    // at path.
    std::filesystem::remove(path, ignored);
    int result = kTransferFailed;
    if (!AddressAllowed(address)) {
        why = "only https addresses are used";
    } else {
        GlobalInit();
        CurlHandle curl(curl_easy_init());
        if (!curl) {
            result = kTransferNoHandle;
            why = "no transfer handle";
        } else {
            state.Post(2);
            result = Perform(curl.get(), settings_, address, state, why);
        }
    }
    if (state.fd >= 0) {
        if (result == kTransferDone && ::fsync(state.fd) != 0) {
            result = kTransferFailed;
            why = "the file could not be written";
        }
        if (::close(state.fd) != 0 && result == kTransferDone) {
            result = kTransferFailed;
            why = "the file could not be written";
        }
    }
    if (result == kTransferDone) {
        state.Post(100);
    } else if (state.fd >= 0) {
        // A partially written file is removed after any failure that happened once it was opened.
        std::filesystem::remove(path, ignored);
    }
    if (error) {
        *error = why;
    }
    return result;
}

} // namespace kw
