/*
 * Keeps the remote software and firmware versions found by the checks, and turns a known version
 * into a downloaded, signature-checked and unpacked program in the temp folder. Each check and
 * Prepare clears cancelRequested_ and registers its UpdateTransfer in running_ through
 * RunningTransfer, so Cancel and Stop from another thread can abort it. stopped_ also cancels any
 * transfer registered after the stop. mutex_ guards the flags, the remote versions and the
 * firmware base. One prepareMutex_ per kind keeps two downloads of the same kind from writing the
 * same files.
 */
#include "app/update/UpdateService.h"

#include "app/update/ArchiveSignature.h"
#include "app/update/VersionText.h"

#include <cstdio>
#include <fstream>
#include <iterator>

namespace kw {

namespace {

// Registers a transfer as a running one for as long as it lives; one that starts after a stop is
// cancelled at once.
class RunningTransfer {
public:
    // Registering and reading stopped under the same lock as Stop means a Stop cannot slip between
    // the two: either Stop sees the transfer in running_ or the transfer sees stopped.
    RunningTransfer(std::mutex& mutex, std::vector<UpdateTransfer*>& running, const bool& stopped,
                    UpdateTransfer& transfer)
        : mutex_(mutex), running_(running), transfer_(transfer) {
        std::lock_guard lock(mutex_);
        running_.push_back(&transfer_);
        if (stopped) {
            transfer_.Cancel();
        }
    }
    // The guard is scoped inside the transfer's lifetime, so the pointer leaves running_ before
    // the transfer is destroyed and Cancel never reaches a dead object.
    ~RunningTransfer() {
        std::lock_guard lock(mutex_);
        std::erase(running_, &transfer_);
    }

private:
    std::mutex& mutex_;
    std::vector<UpdateTransfer*>& running_;
    UpdateTransfer& transfer_;
};

// Strips spaces, tabs, CR and LF from both ends, so a reply such as "1.2.3\r\n" becomes "1.2.3";
// an all-blank text gives an empty string.
std::string Trimmed(const std::string& text) {
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end &&
           (text[begin] == ' ' || text[begin] == '\r' || text[begin] == '\n' || text[begin] == '\t')) {
        ++begin;
    }
    while (end > begin && (text[end - 1] == ' ' || text[end - 1] == '\r' || text[end - 1] == '\n' ||
                           text[end - 1] == '\t')) {
        --end;
    }
    return text.substr(begin, end - begin);
}

} // namespace

UpdateService::UpdateService(UpdateSettings settings) : settings_(std::move(settings)) {}

std::string UpdateService::FirmwareVersionText(int keyboardVersion) {
    if (keyboardVersion < 0) {
        return {};
    }
    char text[16];
    // For 261 (0x105) the text is "105"; 16 bytes hold the eight hex digits of any 32-bit value.
    std::snprintf(text, sizeof(text), "%x", static_cast<unsigned>(keyboardVersion));
    return text;
}

std::string UpdateService::ArchiveName(UpdateKind kind, const std::string& version) {
    return (kind == UpdateKind::Software ? "Keyboard-Software-" : "FirmwareUpdateTool-") + version + ".zip";
}

std::string UpdateService::ProgramName(UpdateKind kind, const std::string& version) {
    return (kind == UpdateKind::Software ? "Keyboard-Software-" : "FirmwareUpdateTool-") + version;
}

std::string UpdateService::Base(UpdateKind kind) const {
    std::lock_guard lock(mutex_);
    return kind == UpdateKind::Software ? settings_.softwareBase : settings_.firmwareBase;
}

void UpdateService::SetFirmwareBase(std::string base) {
    std::lock_guard lock(mutex_);
    if (base != settings_.firmwareBase) {
        settings_.firmwareBase = std::move(base);
        remoteFirmware_.clear(); // another model's version
    }
}

std::string UpdateService::VersionAddress(UpdateKind kind) const {
    return Base(kind) + "version";
}

std::string UpdateService::ArchiveAddress(UpdateKind kind, const std::string& version) const {
    return Base(kind) + "//" + ArchiveName(kind, version);
}

std::string UpdateService::RemoteVersion(UpdateKind kind) const {
    std::lock_guard lock(mutex_);
    return kind == UpdateKind::Software ? remoteSoftware_ : remoteFirmware_;
}

bool UpdateService::Cancelled() const {
    std::lock_guard lock(mutex_);
    return cancelRequested_ || stopped_;
}

void UpdateService::Cancel() {
    std::lock_guard lock(mutex_);
    cancelRequested_ = true;
    for (UpdateTransfer* transfer : running_) {
        transfer->Cancel();
    }
}

void UpdateService::Stop() {
    std::lock_guard lock(mutex_);
    stopped_ = true;
    cancelRequested_ = true;
    for (UpdateTransfer* transfer : running_) {
        transfer->Cancel();
    }
}

VersionCheck UpdateService::CheckSoftware() {
    VersionCheck check;
    check.installed = settings_.localSoftwareVersion;
    {
        std::lock_guard lock(mutex_);
        // Each check clears an earlier Cancel so it can run again; a Stop stays in effect through
        // stopped_.
        cancelRequested_ = false;
    }
    if (settings_.softwareBase.empty()) {
        check.error = "no update address";
        return check;
    }
    if (!FetchRemoteVersion(UpdateKind::Software, check)) {
        return check;
    }
    check.newer = IsNewerVersion(check.installed, check.remote);
    std::lock_guard lock(mutex_);
    remoteSoftware_ = check.remote;
    return check;
}

VersionCheck UpdateService::CheckFirmware(int keyboardVersion) {
    VersionCheck check;
    check.installed = FirmwareVersionText(keyboardVersion);
    {
        std::lock_guard lock(mutex_);
        // Cleared first so that a failed or unanswered check leaves no stale version for
        // RunDownload or Prepare to use.
        remoteFirmware_.clear();
        cancelRequested_ = false;
    }
    if (Base(UpdateKind::Firmware).empty()) {
        check.error = "no firmware update address";
        return check;
    }
    if (!FetchRemoteVersion(UpdateKind::Firmware, check)) {
        return check;
    }
    // With no keyboard version (-1) the remote version is still stored, which lets a download
    // proceed, but it is never reported as newer.
    check.newer = keyboardVersion >= 0 && IsNewerVersion(check.installed, check.remote);
    std::lock_guard lock(mutex_);
    remoteFirmware_ = check.remote;
    return check;
}

bool UpdateService::FetchRemoteVersion(UpdateKind kind, VersionCheck& check) {
    UpdateTransfer transfer(settings_.transfer);
    FetchResult reply;
    {
        RunningTransfer running(mutex_, running_, stopped_, transfer);
        reply = transfer.FetchText(VersionAddress(kind));
    }
    // A reply that fails IsVersionText once trimmed counts as no answer, and the stored version is
    // not updated.
    const std::string text = Trimmed(reply.text);
    if (reply.result != kTransferDone || !IsVersionText(text)) {
        check.error = reply.result != kTransferDone ? reply.error : "the version reply is not a version";
        return false;
    }
    check.answered = true;
    check.remote = text;
    return true;
}

PreparedUpdate UpdateService::Prepare(UpdateKind kind, const Progress& progress) {
    // Index 0 is for software and 1 for firmware, so the other kind may download at the same time.
    std::lock_guard prepareLock(prepareMutex_[kind == UpdateKind::Software ? 0 : 1]);
    PreparedUpdate prepared;
    const std::string version = RemoteVersion(kind);
    // A version that IsVersionText rejects stops Prepare before the key is read or anything is
    // downloaded.
    if (!IsVersionText(version)) {
        prepared.error = "no newer version is known";
        return prepared;
    }
    const auto key = ReadUpdatePublicKey(settings_.publicKeyFile);
    if (!key) {
        prepared.error = "the update key cannot be read: " + settings_.publicKeyFile.string();
        return prepared;
    }
    std::error_code ec;
    std::filesystem::create_directories(settings_.tempFolder, ec);
    if (!std::filesystem::is_directory(settings_.tempFolder, ec)) {
        prepared.error = "the temp folder cannot be created";
        return prepared;
    }
    const std::string archiveName = ArchiveName(kind, version);
    const std::filesystem::path archive = settings_.tempFolder / archiveName;
    const std::filesystem::path signature = settings_.tempFolder / (archiveName + ".sig");
    const std::filesystem::path program = settings_.tempFolder / ProgramName(kind, version);
    // Leftovers from an earlier attempt are removed, so the later check on program cannot find an
    // old file.
    std::filesystem::remove(archive, ec);
    std::filesystem::remove(signature, ec);
    std::filesystem::remove(program, ec);

    UpdateTransfer transfer(settings_.transfer);
    {
        std::lock_guard lock(mutex_);
        // A Cancel from before this call is forgotten; one arriving during the transfers reaches
        // them through running_.
        cancelRequested_ = false;
    }
    {
        RunningTransfer running(mutex_, running_, stopped_, transfer);
        const std::string address = ArchiveAddress(kind, version);
        prepared.transfer = transfer.DownloadFile(address, archive, progress, &prepared.error);
        if (prepared.transfer != kTransferDone) {
            return prepared;
        }
        std::string why;
        // The signature is fetched from the archive's address plus .sig, without progress reports,
        // so the percentages cover only the archive.
        const int signed_ = transfer.DownloadFile(address + ".sig", signature, nullptr, &why);
        if (signed_ != kTransferDone) {
            prepared.transfer = signed_;
            prepared.error = "no signature: " + why;
            return prepared;
        }
    }
    std::string signatureBytes;
    {
        std::ifstream in(signature, std::ios::binary);
        signatureBytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    // The signature file is removed once it has been read; a missing or unreadable file gives
    // empty bytes, which are left to VerifyArchiveSignature.
    std::filesystem::remove(signature, ec);
    if (!VerifyArchiveSignature(archive, signatureBytes, *key, settings_.transfer.maxFileBytes)) {
        std::filesystem::remove(archive, ec);
        prepared.error = "the archive's signature does not verify";
        return prepared;
    }
    // Checked before unpacking because no transfer is registered any more for a Cancel or Stop to
    // interrupt.
    if (Cancelled()) {
        prepared.transfer = kTransferCancelled;
        prepared.error = "cancelled";
        return prepared;
    }
    const ExtractResult unpacked = ZipExtractor(settings_.extract).ExtractAll(archive, settings_.tempFolder);
    if (!unpacked.complete) {
        prepared.error = "the archive cannot be unpacked: " + unpacked.error;
        return prepared;
    }
    std::filesystem::remove(archive, ec);
    // symlink_status does not follow links, so a link named like the program in the archive is
    // refused.
    const auto status = std::filesystem::symlink_status(program, ec);
    if (ec || !std::filesystem::is_regular_file(status)) {
        prepared.error = "the archive holds no " + ProgramName(kind, version);
        return prepared;
    }
    // Only the owner's execute bit is added; a failure here is ignored and left to HandOver's
    // spawn to report.
    std::filesystem::permissions(program, std::filesystem::perms::owner_exec,
                                 std::filesystem::perm_options::add, ec);
    prepared.ok = true;
    prepared.program = program;
    return prepared;
}

} // namespace kw
