// keywright-cli update: the online update's version checks (jobs 12 and 13) and the download of the
// installer or the firmware update tool (jobs 14 and 15), without starting what was downloaded.

#include "tools/keywright-cli/Commands.h"
#include "tools/keywright-cli/LinkSession.h"

#include "app/shell/Paths.h"
#include "app/update/UpdateService.h"

#include <cstdio>

namespace kw::cli {

namespace {

// Bad arguments exit with status 2, the same status the other commands use for usage errors.
int Usage() {
    std::fprintf(stderr, "usage: keywright-cli update check | download software|firmware "
                         "[--update-key FILE] [--update-ca FILE]\n");
    return 2;
}

// Builds one JSON object. "installed" is null when no local version is known, "remote" is null
// when the service did not answer, and "error" is added only in that unanswered case.
std::string JsonCheck(const VersionCheck& check) {
    return "{\"installed\":" + (check.installed.empty() ? std::string("null") : JsonString(check.installed)) +
           ",\"remote\":" + (check.answered ? JsonString(check.remote) : std::string("null")) +
           ",\"newer\":" + (check.newer ? "true" : "false") +
           (check.answered ? std::string() : ",\"error\":" + JsonString(check.error)) + "}";
}

// Text form of one check; an empty installed version prints as "unknown".
void PrintCheck(const char* what, const VersionCheck& check) {
    if (check.answered) {
        std::printf("%s: installed %s, available %s%s\n", what,
                    check.installed.empty() ? "unknown" : check.installed.c_str(), check.remote.c_str(),
                    check.newer ? " (newer)" : "");
    } else {
        std::printf("%s: installed %s, no answer (%s)\n", what,
                    check.installed.empty() ? "unknown" : check.installed.c_str(), check.error.c_str());
    }
}

} // namespace

int RunUpdate(CliContext& context, const std::vector<std::string>& args) {
    std::vector<std::string> words;
    std::string keyFile;
    std::string caFile;
    // Option pairs are removed wherever they appear, so the words that remain are the command. A
    // flag given as the last argument has no value, so it stays a word and then fails the checks
    // below.
    for (size_t i = 0; i < args.size(); ++i) {
        if ((args[i] == "--update-key" || args[i] == "--update-ca") && i + 1 < args.size()) {
            (args[i] == "--update-key" ? keyFile : caFile) = args[i + 1];
            ++i;
        } else {
            words.push_back(args[i]);
        }
    }
    // Only "check", or "download" followed by "software" or "firmware", is accepted; anything else
    // prints the usage.
    const bool check = words.size() == 1 && words[0] == "check";
    const bool download =
        words.size() == 2 && words[0] == "download" && (words[1] == "software" || words[1] == "firmware");
    if (!check && !download) {
        return Usage();
    }
    const bool firmware = download && words[1] == "firmware";

    // The keyboard gives the firmware part: its version, and its model's firmware address.
    LinkSession session(context);
    if (const int status = session.Open(); status != 0) {
        return status;
    }
    // -1 stands for an unknown keyboard version; it stays so when no keyboard is connected.
    int keyboardVersion = -1;
    const bool connected = session.Connected();
    if (connected) {
        DeviceLink& link = session.Link();
        // Runs link passes until the firmware version is known or the queue is empty. If the queue
        // empties first, the version stays negative.
        while (link.PendingJobs() > 0 && link.FirmwareVersion() < 0) {
            link.RunPass(); // the connection update queued job 13 first
        }
        keyboardVersion = link.FirmwareVersion();
    }
    // The software check and download work without a keyboard; only the firmware download needs
    // one.
    if (firmware && !connected) {
        return LinkSession::Fail("no keyboard connected");
    }

    const SoftwareInfo& software = context.Catalog().Software();
    UpdateSettings settings;
    settings.tempFolder = DataFolder() / "temp";
    settings.softwareBase = Utf8(software.upgrade);
    settings.localSoftwareVersion = Utf8(software.version);
    settings.firmwareBase = Utf8(context.Catalog().Definition().firmwareUrl);
    // Without --update-key, the public key is update_key.pub in the program's folder.
    settings.publicKeyFile =
        keyFile.empty() ? ProgramFolder() / "update_key.pub" : std::filesystem::path(keyFile);
    settings.transfer.caFile = caFile;
    UpdateService service(settings);

    if (check) {
        const VersionCheck softwareCheck = service.CheckSoftware();
        VersionCheck firmwareCheck;
        if (connected) {
            firmwareCheck = service.CheckFirmware(keyboardVersion);
        }
        if (context.Options().json) {
            std::printf("{\"software\":%s,\"firmware\":%s}\n", JsonCheck(softwareCheck).c_str(),
                        connected ? JsonCheck(firmwareCheck).c_str() : "null");
        } else {
            PrintCheck("software", softwareCheck);
            if (connected) {
                PrintCheck("firmware", firmwareCheck);
            } else {
                std::printf("firmware: no keyboard connected\n");
            }
        }
        // Exits 0 only when the software check answered and, with a keyboard connected, the
        // firmware check answered too.
        return softwareCheck.answered && (!connected || firmwareCheck.answered) ? 0 : 1;
    }

    const UpdateKind kind = firmware ? UpdateKind::Firmware : UpdateKind::Software;
    // The version check runs before anything is downloaded, so a service that does not answer
    // fails early; its remote version is what the JSON output reports.
    const VersionCheck versions = firmware ? service.CheckFirmware(keyboardVersion) : service.CheckSoftware();
    if (!versions.answered) {
        return LinkSession::Fail("the update service did not answer: " + versions.error);
    }
    const bool json = context.Options().json;
    // Progress goes to stderr and only in text mode. Each report overwrites the same line through
    // "\r", and 100% ends the line.
    const PreparedUpdate prepared = service.Prepare(kind, [json](int percent) {
        if (!json) {
            std::fprintf(stderr, "\rdownloading %3d%%", percent);
            if (percent == 100) {
                std::fprintf(stderr, "\n");
            }
        }
    });
    if (!prepared.ok) {
        if (!json) {
            // Ends a partly written progress line, so the error starts on a fresh line.
            std::fprintf(stderr, "\n");
        }
        return LinkSession::Fail(prepared.error);
    }
    if (json) {
        std::printf("{\"kind\":\"%s\",\"version\":%s,\"program\":%s}\n", firmware ? "firmware" : "software",
                    JsonString(versions.remote).c_str(), JsonString(prepared.program.string()).c_str());
    } else {
        // Only the path of the downloaded program is printed; the program is not started.
        std::printf("%s\n", prepared.program.c_str());
    }
    return 0;
}

} // namespace kw::cli
