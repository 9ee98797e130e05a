#pragma once

// The online update of the program and of the keyboard's firmware: asks the update service for the
// latest version, and downloads, verifies and unpacks the archive that carries the installer (or
// the firmware update tool) into the temp folder. Nothing is unpacked unless the archive's detached
// signature verifies against the product's public key.

#include "app/update/UpdateTransfer.h"
#include "app/update/ZipExtractor.h"

#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

namespace kw {

enum class UpdateKind { Software, Firmware };

struct UpdateSettings {
    std::filesystem::path tempFolder;    // download and unpack target
    std::string softwareBase;            // config.xml software/upgrade url
    std::string localSoftwareVersion;    // config.xml software version
    std::string firmwareBase;            // the layout file's firmware url
    std::filesystem::path publicKeyFile; // the archives' signing key
    TransferSettings transfer;
    ExtractLimits extract;
};

struct VersionCheck {
    bool answered = false; // the service gave a usable version text
    std::string installed;
    std::string remote;
    bool newer = false; // remote is newer than installed
    std::string error;
};

struct PreparedUpdate {
    bool ok = false;
    int transfer = kTransferFailed; // the download's result
    std::filesystem::path program;  // the unpacked installer or tool, when ok
    std::string error;
};

class UpdateService {
public:
    using Progress = UpdateTransfer::Progress;

    explicit UpdateService(UpdateSettings settings);

    // The software check: the remote version, and whether it is newer than the installed one.
    VersionCheck CheckSoftware();
    // The firmware check with the keyboard's firmware version (-1 when unknown: no comparison).
    // The remote firmware version is cleared first and kept when the reply is usable.
    VersionCheck CheckFirmware(int keyboardVersion);

    // The keyboard's firmware version as the service writes it: the number in lower-case hex
    // digits ("105" for 0x105); empty for a negative version.
    static std::string FirmwareVersionText(int keyboardVersion);

    static std::string ArchiveName(UpdateKind kind, const std::string& version);
    static std::string ProgramName(UpdateKind kind, const std::string& version);
    std::string VersionAddress(UpdateKind kind) const;
    std::string ArchiveAddress(UpdateKind kind, const std::string& version) const;

    // The remote version of the last check ("" when unknown).
    std::string RemoteVersion(UpdateKind kind) const;

    // Downloads the archive of the known remote version and its signature into the temp folder,
    // verifies it and unpacks it there. Fails without any transfer when no remote version is known.
    PreparedUpdate Prepare(UpdateKind kind, const Progress& progress);

    // Any thread: abandons the running transfers; the next Prepare or check starts afresh.
    void Cancel();
    // Any thread: abandons the running transfers and refuses every later one (the program ends).
    void Stop();

    // The current model's firmware address (the layout file's firmware url) changes with the model.
    void SetFirmwareBase(std::string base);

private:
    bool Cancelled() const;
    std::string Base(UpdateKind kind) const;
    // Asks the service for the newest version of `kind`: true with the check's `remote` and
    // `answered` set; false with its `error` (no answer, or an answer that is not a version).
    bool FetchRemoteVersion(UpdateKind kind, VersionCheck& check);

    UpdateSettings settings_; // firmwareBase guarded by mutex_
    mutable std::mutex mutex_;
    std::string remoteSoftware_;
    std::string remoteFirmware_;
    // The background check and a device job may transfer at the same time.
    std::vector<UpdateTransfer*> running_; // guarded by mutex_
    bool cancelRequested_ = false;         // guarded by mutex_
    bool stopped_ = false;                 // guarded by mutex_
    // One download of a kind at a time: both would write the same files.
    std::mutex prepareMutex_[2];
};

} // namespace kw
