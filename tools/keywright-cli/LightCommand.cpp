// keywright-cli light: the model's lighting modes, and setting a mode or per-key colours on the
// keyboard (device jobs 7 and 8).
//   light modes
//   light set MODE [--brightness N] [--speed N] [--direction left|right] [--colour RRGGBB] [--colourful]
//   light keys KEY=RRGGBB ...
//   light screen [--seconds N]: the screen's colours streamed to the keys for N seconds (10)
//   light music [--seconds N]: the host's sound as music levels or light frames for N seconds (10)

#include "app/device/link/CommandFrames.h"
#include "app/device/link/DeviceWorker.h"
#include "app/device/product/AttributeNumbers.h"
#include "app/device/protocol/InMemoryKeyColourView.h"
#include "app/device/protocol/KeyColourDownload.h"
#include "app/device/protocol/MusicLevel.h"
#include "app/lighting/LightRows.h"
#include "app/lighting/LightingEditor.h"
#include "app/lighting/LightingJobs.h"
#include "app/lighting/MusicLayer.h"
#include "app/lighting/music/LevelReporter.h"
#include "app/lighting/music/MusicLighting.h"
#include "app/lighting/music/PulseLoopbackSource.h"
#include "app/lighting/screen/ScreenGrabber.h"
#include "app/lighting/screen/ScreenLighting.h"
#include "app/lighting/screen/WaylandSession.h"
#include "app/shell/Language.h"
#include "base/TextConvert.h"
#include "tools/keywright-cli/Commands.h"
#include "tools/keywright-cli/ModelSession.h"

#include <atomic>
#include <cctype>
#include <chrono>
#include <climits>
#include <cstdio>
#include <map>
#include <thread>

namespace kw::cli {

namespace {

// Printed for every usage error of the light verbs, which then exit 2.
constexpr const char* kUsage = "usage: keywright-cli light modes\n"
                               "       keywright-cli light set MODE [--brightness N] [--speed N] "
                               "[--direction left|right] [--colour RRGGBB] "
                               "[--colourful]\n"
                               "       keywright-cli light keys KEY=RRGGBB ...\n"
                               "       keywright-cli light screen [--seconds N]\n"
                               "       keywright-cli light music [--seconds N]\n";

int Usage() {
    std::fprintf(stderr, "%s", kUsage);
    return 2;
}

// Names follow the table's order, joined by commas, and bits not in the table are dropped; e.g.
// kLightBrightness | kLightSpeed gives "brightness,speed", and 0 gives an empty text.
std::string FeatureNames(int bits) {
    static const std::pair<int, const char*> names[] = {
        {kLightBrightness, "brightness"},
        {kLightSpeed, "speed"},
        {kLightDirectionLeftRight, "left-right"},
        {kLightDirectionUpDown, "up-down"},
        {kLightFreeColour, "colour"},
        {kLightColourSwatch, "colourful"},
        {kLightColourSetA, "colour-set-a"},
        {kLightColourSetB, "colour-set-b"},
        {kLightPerKey, "per-key"},
        {kLightMusic, "music"},
        {kLightScreen, "screen"},
        {kLightAreaColours, "areas"},
    };
    std::string text;
    for (const auto& [bit, name] : names) {
        if (bits & bit) {
            text += text.empty() ? "" : ",";
            text += name;
        }
    }
    return text;
}

std::string ModeName(const LightModeEntry& entry) {
    // The mode's name field holds a decimal text id; the text is loaded in the current language,
    // which RunLight sets to English.
    return Utf8(LoadText(ParseDecimal(entry.name)));
}

// Prints the model's default mode and, for each lighting mode, its number, loaded name and
// attribute bits, both as hexadecimal and as feature names.
int ListModes(CliContext& context, ModelSession& session) {
    const DeviceDefinition& layout = session.Layout();
    if (context.Options().json) {
        std::printf("{\"model\":%s,\"device_type\":%d,\"default_mode\":%d,\"modes\":[",
                    JsonString(Utf8(session.ModelName())).c_str(), session.DeviceType(), layout.defaultMode);
        for (size_t i = 0; i < layout.lightModes.size(); ++i) {
            const LightModeEntry& entry = layout.lightModes[i];
            std::printf("%s{\"mode\":%d,\"name\":%s,\"text_id\":%s,\"config_func\":%d,\"features\":%s}",
                        i ? "," : "", entry.mode, JsonString(ModeName(entry)).c_str(),
                        JsonString(Utf8(entry.name)).c_str(), entry.attribute,
                        JsonString(FeatureNames(entry.attribute)).c_str());
        }
        std::printf("]}\n");
        return 0;
    }
    std::printf("%s (device type %d), default mode %d\n", Utf8(session.ModelName()).c_str(),
                session.DeviceType(), layout.defaultMode);
    for (const LightModeEntry& entry : layout.lightModes) {
        std::printf("%3d  %-20s 0x%03X  %s\n", entry.mode, ModeName(entry).c_str(), entry.attribute,
                    FeatureNames(entry.attribute).c_str());
    }
    return 0;
}

// -1 marks an option that was not given, so only given options change the stored row.
struct SetOptions {
    int mode = 0;
    // Checked against the model's maxima once the model is known.
    std::optional<std::string> brightnessText;
    std::optional<std::string> speedText;
    int brightness = -1;
    int speed = -1;
    int direction = -1; // 0 left, 1 right
    // An RGB value from ParseColour, or -1 when --colour is absent.
    int colour = -1;
    bool colourful = false;
};

// args[0] is "set" and args[1] the mode number, 1 to kLightByteMax; options follow in any order,
// and a repeated option overrides the earlier one.
bool ParseSet(const std::vector<std::string>& args, SetOptions& options) {
    if (args.size() < 2) {
        return false;
    }
    if (const auto mode = ParseOptionNumber(args[1], 1, kLightByteMax)) {
        options.mode = *mode;
    } else {
        RangeError("mode", 1, kLightByteMax);
        return false;
    }
    for (size_t i = 2; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // --colourful is the only option that takes no value.
        if (arg == "--colourful") {
            options.colourful = true;
            continue;
        }
        // Every other option needs a value; an option left without one, an unknown option, a bad
        // direction or a bad colour makes the command a usage error.
        if (i + 1 >= args.size()) {
            return false;
        }
        const std::string& value = args[++i];
        if (arg == "--brightness") {
            options.brightnessText = value;
        } else if (arg == "--speed") {
            options.speedText = value;
        } else if (arg == "--direction") {
            if (value != "left" && value != "right") {
                return false;
            }
            options.direction = value == "left" ? 0 : 1;
        } else if (arg == "--colour") {
            if (!ParseColour(value, options.colour)) {
                return false;
            }
        } else {
            return false;
        }
    }
    return true;
}

// Brightness and speed from 0 to the model's maxima; 2 (with the range printed) for anything else.
int CheckRanges(ModelSession& session, SetOptions& options) {
    const DeviceDefinition& layout = session.Layout();
    // The reference members tie each entry to its option, so writing field.value stores the parsed
    // number in options.
    const struct {
        const char* what;
        const std::optional<std::string>& text;
        int high;
        int& value;
    } fields[] = {
        {"brightness", options.brightnessText, layout.brightnessMax, options.brightness},
        {"speed", options.speedText, layout.speedMax, options.speed},
    };
    for (const auto& field : fields) {
        if (!field.text) {
            continue;
        }
        // E.g. with a brightness maximum of 4, '--brightness 5' stops here, printing the range 0
        // to 4 with the model's name.
        const auto value = ParseOptionNumber(*field.text, 0, field.high);
        if (!value) {
            return RangeError(field.what, 0, field.high, session.ModelName());
        }
        field.value = *value;
    }
    return 0;
}

// The worker of the command line: a queued job runs at once.
class RunningQueue : public LightingQueue {
public:
    explicit RunningQueue(ModelSession& session) : session_(session) {}
    // Pending counts come straight from the device link's job queue.
    size_t Pending(int job) const override { return session_.Link().Link().PendingJobs(job); }
    // Posting runs the job through the session right away instead of leaving it for a worker
    // thread.
    void Post(int job) override { session_.RunJob(job); }

private:
    ModelSession& session_;
};

// Checks the ranges, installs a handler for the lighting download job that records which command
// went out, then lets the editor store the edited row of the chosen mode; jobs posted through
// RunningQueue run at once, so `sent` is complete when the output is printed.
int SetMode(CliContext& context, ModelSession& session, SetOptions& options) {
    if (const int status = CheckRanges(session, options); status != 0) {
        return status;
    }
    ConfigStore& store = session.Store();
    const int deviceType = session.DeviceType();
    // True when any option besides the mode was given.
    const bool parameters = options.brightness >= 0 || options.speed >= 0 || options.direction >= 0 ||
                            options.colour >= 0 || options.colourful;

    LightingState state;
    InMemoryKeyColourView view(session.Layout().keys);
    LightingJobs jobs(session.Link().Manager(), session.Link().Clock(), store, state, session.Layout(), view);
    std::vector<std::string> sent;
    session.Link().Link().SetJobHandler(kJobDownloadLighting, [&](const JobContext& job) {
        // modeSent is read before SendLighting may change it, so the label tells whether the mode
        // had already gone out when this send started.
        const bool modeSent = state.modeSent.load();
        if (jobs.SendLighting(job.deviceType)) {
            // Family B's label depends on the connection kind, where 0 is the cable.
            if (job.family == ProtocolFamily::B) {
                sent.push_back(job.connectionKind == 0 ? "SetLightMode" : "SetLightMode (wireless)");
            } else {
                sent.push_back(modeSent ? "SetLightParams" : "SetLightModeA");
            }
        }
    });
    RunningQueue queue(session);
    LightingEditor editor(store, state, queue);
    editor.SetModel(session.Layout(), deviceType);

    LightRecord row;
    // The lambda edits the chosen mode's row before it is stored; given options overwrite, the
    // others keep their stored values. With both --colour and --colourful the colour is stored and
    // colourful ends up on, because it is applied last.
    const ModeChange stored = editor.SelectMode(options.mode, row, [&](LightRecord& edit) {
        if (options.brightness >= 0) {
            edit.brightness = options.brightness;
        }
        if (options.speed >= 0) {
            edit.speed = options.speed;
        }
        if (options.direction >= 0) {
            edit.direction = options.direction == 0 ? LeftDirection(deviceType) : RightDirection(deviceType);
        }
        if (options.colour >= 0) {
            edit.color_value = options.colour;
            edit.colorful = 0; // a picked colour ends the colourful effect
        }
        if (options.colourful) {
            edit.colorful = 1;
        }
    });
    // An unknown mode number is reported with a pointer to the modes verb.
    if (stored == ModeChange::NoSuchMode) {
        return LinkSession::Fail("model " + Utf8(session.ModelName()) + " has no lighting mode " +
                                 std::to_string(options.mode) + " (see: light modes)");
    }
    // Any other outcome but Stored means the store rows could not be read or written.
    if (stored != ModeChange::Stored) {
        return LinkSession::Fail("cannot read or store the lighting rows in the store " + store.Path() +
                                 "; nothing was changed or sent");
    }
    // A family-A keyboard has taken the mode alone; its parameters follow with the next job.
    if (FamilyOf(deviceType) == ProtocolFamily::A && parameters) {
        editor.SendLighting();
    }

    if (context.Options().json) {
        std::printf(
            "{\"mode\":%d,\"brightness\":%d,\"speed\":%d,\"direction\":%d,\"colorful\":%d,\"color_value\":%d,"
            "\"config_func\":%d,\"sent\":[",
            row.mode, row.brightness, row.speed, row.direction, row.colorful, row.color_value,
            row.config_func);
        for (size_t i = 0; i < sent.size(); ++i) {
            std::printf("%s%s", i ? "," : "", JsonString(sent[i]).c_str());
        }
        std::printf("]}\n");
    } else {
        // The colour prints low byte first, e.g. color_value 0x0000FF prints as FF0000.
        std::printf("mode %d stored: brightness %d, speed %d, direction %d, %s, colour %02X%02X%02X\n",
                    row.mode, row.brightness, row.speed, row.direction,
                    row.colorful ? "colourful" : "single colour", row.color_value & 0xFF,
                    (row.color_value >> 8) & 0xFF, (row.color_value >> 16) & 0xFF);
        for (const std::string& command : sent) {
            std::printf("sent %s\n", command.c_str());
        }
    }
    // With nothing sent the mode is still stored and printed, but the command exits as a failure.
    if (sent.empty()) {
        return LinkSession::Fail("nothing was sent for device type " + std::to_string(deviceType));
    }
    return 0;
}

// A key of the layout by name (case-insensitive) or by code (hexadecimal with 0x, else decimal).
int FindKey(const DeviceDefinition& layout, const std::string& text) {
    for (const KeyItem& key : layout.keys) {
        const std::string name = Utf8(key.name);
        // Names compare letter by letter with ASCII case folding, so 'esc' finds a key named
        // 'Esc'.
        if (name.size() == text.size() &&
            std::equal(name.begin(), name.end(), text.begin(), [](char a, char b) {
                return std::tolower(static_cast<unsigned char>(a)) ==
                       std::tolower(static_cast<unsigned char>(b));
            })) {
            return key.code;
        }
    }
    // Only a text that names no key is tried as a number, and that number must be the code of a
    // layout key; 0 means none was found.
    const auto code = ParseOptionNumber(text, INT_MIN, INT_MAX, text.starts_with("0x") ? 16 : 10);
    if (!code) {
        return 0;
    }
    for (const KeyItem& key : layout.keys) {
        if (key.code == *code) {
            return key.code;
        }
    }
    return 0;
}

// Parses every KEY=RRGGBB argument, stores a full colour set for the layout through the editor,
// whose key colour job sends it, and reports how many keys are lit.
int SetKeys(CliContext& context, ModelSession& session, const std::vector<std::string>& args) {
    const DeviceDefinition& layout = session.Layout();
    std::map<int, int> painted;
    for (size_t i = 1; i < args.size(); ++i) {
        const size_t equals = args[i].find('=');
        int colour = 0;
        // Without '=' the code stays 0, so the argument is rejected before any colour is parsed.
        const int code = equals == std::string::npos ? 0 : FindKey(layout, args[i].substr(0, equals));
        if (code == 0 || !ParseColour(args[i].substr(equals + 1), colour)) {
            std::fprintf(stderr, "keywright-cli: '%s' is not KEY=RRGGBB with a key of the layout\n",
                         args[i].c_str());
            return 2;
        }
        // A key named twice keeps its last colour.
        painted[code] = colour;
    }
    // The whole set of slot 0 is replaced, every key of the layout with its colour (0: unpainted).
    ConfigStore& store = session.Store();
    LightingState state;
    InMemoryKeyColourView view(layout.keys);
    LightingJobs jobs(session.Link().Manager(), session.Link().Clock(), store, state, layout, view);
    bool sent = false;
    session.Link().Link().SetJobHandler(
        kJobDownloadKeyColours, [&](const JobContext& job) { sent = jobs.SendKeyColours(job.deviceType); });
    RunningQueue queue(session);
    LightingEditor editor(store, state, queue);
    editor.SetModel(layout, session.DeviceType());
    std::vector<KeyLightRecord> rows;
    // Models without per-key colours and store failures both stop before anything is sent.
    switch (editor.StoreKeyColours(layout.keys, painted, rows)) {
    case KeyColoursChange::NotTaken:
        return LinkSession::Fail("model " + Utf8(session.ModelName()) + " (device type " +
                                 std::to_string(session.DeviceType()) +
                                 ") takes no per-key colours; nothing was stored or sent");
    case KeyColoursChange::Failed:
        return LinkSession::Fail("cannot read or store the key colours in the store " + store.Path() +
                                 "; nothing was changed or sent");
    case KeyColoursChange::Stored:
        break;
    }
    int lit = 0;
    for (const KeyLightRecord& row : rows) {
        // A key painted 000000 counts as unlit, like every key not named; e.g. naming three keys
        // with one of them 000000 reports 2 painted.
        lit += row.key_rgb != 0;
    }
    if (context.Options().json) {
        std::printf("{\"keys\":%zu,\"painted\":%d,\"sent\":%s}\n", rows.size(), lit, sent ? "true" : "false");
    } else {
        std::printf("%d of %zu keys painted; %s\n", lit, rows.size(),
                    sent ? "sent SetKeyColours (8 parts)" : "not sent");
    }
    return sent ? 0 : LinkSession::Fail("the colours did not reach the keyboard");
}

// The longest screen stream accepted, in seconds.
constexpr int kScreenSecondsMax = 86400;
constexpr int kTextScreenUnavailable = 570; // the lighting page's Wayland notice

// What the worker did while it streamed light frames for a while.
struct StreamCounts {
    double elapsed = 0;
    int sent = 0;
    int dark = 0;
    int notWired = 0;
    int failed = 0;

    // Frames per second is sent divided by elapsed, e.g. 300 frames in 10.0 s give 30.0; it is 0
    // when no time was measured.
    std::string Json() const {
        char text[256];
        std::snprintf(text, sizeof text,
                      "\"frames_sent\":%d,\"frames_dark\":%d,\"frames_not_wired\":%d,\"frames_failed\":%d,"
                      "\"frames_per_second\":%.1f",
                      sent, dark, notWired, failed, elapsed > 0 ? sent / elapsed : 0.0);
        return text;
    }
    std::string Text() const {
        char text[160];
        std::snprintf(text, sizeof text, "%d frames sent (%.1f a second), %d dark, %d failed", sent,
                      elapsed > 0 ? sent / elapsed : 0.0, dark, failed);
        return text;
    }
    // Dark frames alone are no failure: nothing lit, nothing to send.
    int Status() const {
        // A keyboard off its cable is reported before other failures, and only when no frame got
        // through; failed frames among sent ones still give 0.
        if (sent == 0 && notWired > 0) {
            return LinkSession::Fail("the keyboard is not on its cable: light frames go over the cable only");
        }
        if (sent == 0 && failed > 0) {
            return LinkSession::Fail("no light frame reached the keyboard");
        }
        return 0;
    }
};

// The worker thread as the program runs it on the lighting page: every pass colours the keys from
// `jobs`' colour source and sends a light frame, for `seconds`.
StreamCounts RunStreamingWorker(ModelSession& session, LightingJobs& jobs, int seconds) {
    DeviceLink& link = session.Link().Link();
    // One counter per FrameStreamer outcome, indexed by the outcome's value; the streamer lambda
    // increments them from the worker thread, hence atomics.
    std::atomic<int> outcomes[4] = {0, 0, 0, 0}; // by FrameStreamer::Outcome
    link.SetFrameStreamer([&] { ++outcomes[static_cast<int>(jobs.StreamFrame())]; });
    // The link is told lighting is shown for the length of the stream and told otherwise after it.
    session.Link().SetLightingShown(true);
    const auto start = std::chrono::steady_clock::now();
    {
        DeviceWorker worker(link);
        worker.Start();
        std::this_thread::sleep_for(std::chrono::seconds(seconds));
        worker.Stop();
    }
    StreamCounts counts;
    // The elapsed time includes stopping the worker, since it is measured after the block.
    counts.elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    link.SetFrameStreamer({});
    session.Link().SetLightingShown(false);
    counts.sent = outcomes[static_cast<int>(FrameStreamer::Outcome::Sent)].load();
    counts.dark = outcomes[static_cast<int>(FrameStreamer::Outcome::Dark)].load();
    counts.notWired = outcomes[static_cast<int>(FrameStreamer::Outcome::NotWired)].load();
    counts.failed = outcomes[static_cast<int>(FrameStreamer::Outcome::Failed)].load();
    return counts;
}

// light screen [--seconds N]
bool ParseScreen(const std::vector<std::string>& args, int& seconds) {
    // Only '--seconds N' pairs are accepted, a later one overriding an earlier; with none,
    // `seconds` keeps the value the caller set.
    for (size_t i = 1; i < args.size(); ++i) {
        if (args[i] != "--seconds" || i + 1 >= args.size()) {
            return false;
        }
        const auto value = ParseOptionNumber(args[++i], 1, kScreenSecondsMax);
        if (!value) {
            RangeError("seconds", 1, kScreenSecondsMax);
            return false;
        }
        seconds = *value;
    }
    return true;
}

// The screen mode as the program runs it: the screen thread captures, and the worker colours the
// keys from it and sends a light frame every pass, for `seconds`.
int StreamScreen(CliContext& context, ModelSession& session, int seconds) {
    const DeviceDefinition& layout = session.Layout();
    const int deviceType = session.DeviceType();
    const std::string model = Utf8(session.ModelName()) + " (device type " + std::to_string(deviceType) + ")";
    // The checks run from the device type to the layout grid, the session type and the display, so
    // the first missing condition is the one reported.
    if (!HasCustomLightChannel(deviceType)) {
        return LinkSession::Fail(
            "model " + model + " takes no light frames: screen-sync lighting is for device types below 200");
    }
    if (layout.rowCount <= 0 || layout.colCount <= 0) {
        return LinkSession::Fail("the layout of model " + model + " has no key grid to colour");
    }
    // Under Wayland the command fails with the lighting page's notice text.
    if (WaylandSession()) {
        return LinkSession::Fail(Utf8(LoadText(kTextScreenUnavailable)));
    }
    if (!ScreenGrabber::Open()) {
        return LinkSession::Fail("cannot open the X display (is DISPLAY set?)");
    }

    LightingState state;
    // The state holds only the screen feature and marks the screen as running; ScreenLighting is
    // given that running flag.
    state.featureBits = kLightScreen;
    state.screenRunning = true;
    InMemoryKeyColourView view(layout.keys);
    LightingJobs jobs(session.Link().Manager(), session.Link().Clock(), session.Store(), state, layout, view);
    ScreenLighting screen(state.screenRunning);
    // The screen sampler is sized to the layout's grid, columns then rows.
    screen.ModelLoaded(deviceType, layout.colCount, layout.rowCount);
    jobs.SetScreenColourSource(screen.Sampler());
    const StreamCounts counts = RunStreamingWorker(session, jobs, seconds);
    // The screen is stopped only after the worker, which reads its sampler, has finished.
    screen.Stop();

    const int captures = screen.Sync().Captures();
    const int failedCaptures = screen.Sync().Failures();
    if (context.Options().json) {
        std::printf("{\"seconds\":%.3f,\"captures\":%d,\"failed_captures\":%d,%s}\n", counts.elapsed,
                    captures, failedCaptures, counts.Json().c_str());
    } else {
        std::printf("%.1f s: %d captures (%d failed), %s\n", counts.elapsed, captures, failedCaptures,
                    counts.Text().c_str());
    }
    // No capture at all is a failure even if frames were sent; otherwise the frame counts decide
    // the exit code.
    if (captures == 0) {
        return LinkSession::Fail("no capture of the screen succeeded");
    }
    return counts.Status();
}

constexpr int kMusicSecondsMax = 3600;

// --seconds N (1 to an hour); 10 without it. False for anything else.
bool ParseMusic(const std::vector<std::string>& args, int& seconds) {
    seconds = 10;
    if (args.size() == 1) {
        return true;
    }
    // Any other argument shape, such as --seconds without a value or an extra argument, is a usage
    // error.
    if (args.size() != 3 || args[1] != "--seconds") {
        return false;
    }
    const auto value = ParseOptionNumber(args[2], 1, kMusicSecondsMax);
    if (!value) {
        RangeError("seconds", 1, kMusicSecondsMax);
        return false;
    }
    seconds = *value;
    return true;
}

// A keyboard that takes light frames: the music picture drawn from the host's sound with the
// stored music layer, its keys coloured by the worker and streamed, for `seconds`.
int StreamMusic(CliContext& context, ModelSession& session, int seconds) {
    const DeviceDefinition& layout = session.Layout();
    if (layout.rowCount <= 0 || layout.colCount <= 0) {
        return LinkSession::Fail("the layout of model " + Utf8(session.ModelName()) +
                                 " has no key grid to colour");
    }
    MusicSettings settings; // a store without a layer: the picture's defaults
    MusicLayerRecord row;
    // A missing layer keeps the defaults; a failed read stops before anything streams.
    switch (session.Store().GetMusicLayer(MusicLayer::kLayer, row)) {
    case RowRead::Found:
        settings = MusicLayer::Settings(row);
        break;
    case RowRead::Missing:
        break;
    case RowRead::Failed:
        return LinkSession::Fail("cannot read the music layer from the store");
    }
    LightingState state;
    state.featureBits = kLightMusic;
    state.musicRunning = true;
    InMemoryKeyColourView view(layout.keys);
    LightingJobs jobs(session.Link().Manager(), session.Link().Clock(), session.Store(), state, layout, view);
    PulseLoopbackSource sound("keywright-cli");
    MusicLighting music(sound);
    music.SetMusicSettings(settings);
    music.SetMusicEnabled(true);
    // The music picture's colours are laid out for this model's key grid and become the jobs'
    // colour source.
    jobs.SetMusicColourSource(music.ColourSource(layout));
    const StreamCounts counts = RunStreamingWorker(session, jobs, seconds);
    music.Stop();

    // An empty monitor name means no sound was captured.
    const std::string monitor = sound.MonitorName();
    if (context.Options().json) {
        std::printf("{\"seconds\":%.3f,%s,\"capture\":%s}\n", counts.elapsed, counts.Json().c_str(),
                    monitor.empty() ? "null" : JsonString(monitor).c_str());
    } else {
        std::printf("%.1f s: %s\n", counts.elapsed, counts.Text().c_str());
        std::printf("%s\n", monitor.empty() ? "no sound recorded: no sound server or no output device"
                                            : ("sound recorded from " + monitor).c_str());
    }
    return counts.Status();
}

// The music level reporter on the host's sound for `seconds`, its level reports going to the
// keyboard as while the lighting page shows a music mode.
int PlayMusic(CliContext& context, ModelSession& session, int seconds) {
    const int deviceType = session.DeviceType();
    // A keyboard the level reporter does not serve but that takes light frames gets the streamed
    // music picture instead; any other is refused.
    if (!LevelReporter::Serves(deviceType)) {
        if (HasCustomLightChannel(deviceType)) {
            return StreamMusic(context, session, seconds);
        }
        return LinkSession::Fail("device type " + std::to_string(deviceType) + " takes no music levels");
    }
    LightingState state;
    state.featureBits = kLightMusic;
    InMemoryKeyColourView view(session.Layout().keys);
    LightingJobs jobs(session.Link().Manager(), session.Link().Clock(), session.Store(), state,
                      session.Layout(), view);
    PulseLoopbackSource sound("keywright-cli");
    std::atomic<int> polls{0};
    std::atomic<int> reports{0};
    std::atomic<int> loud{0};
    std::atomic<int> failed{0};
    std::atomic<int> peak{0};
    // Each poll counts itself, turns the sample into a level at the current sensitivity, and
    // counts a report only when SendMusicLevel succeeds.
    LevelReporter reporter(sound, [&](std::optional<int16_t> sample) {
        ++polls;
        const uint8_t level = MusicLevel::Level(sample, state.sensitivity.load());
        if (jobs.SendMusicLevel(sample, true)) {
            ++reports;
            // loud counts sent reports whose level is above 0; peak keeps the highest level among
            // them.
            loud += level > 0;
            peak = std::max<int>(peak.load(), level);
        } else {
            ++failed;
        }
    });
    reporter.Start();
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    reporter.Stop();
    // Whether the sound server's capture was there by the end (it opens by itself when it can).
    const bool captured = !sound.MonitorName().empty();
    if (context.Options().json) {
        std::printf("{\"seconds\":%d,\"interval_ms\":%d,\"polls\":%d,\"reports\":%d,\"failed\":%d,"
                    "\"non_zero\":%d,\"peak\":%d,\"capture\":%s}\n",
                    seconds, reporter.Interval(), polls.load(), reports.load(), failed.load(), loud.load(),
                    peak.load(), captured ? JsonString(sound.MonitorName()).c_str() : "null");
    } else {
        std::printf("%d level reports sent in %d s (%d not sent), %d above 0, highest %d\n", reports.load(),
                    seconds, failed.load(), loud.load(), peak.load());
        std::printf("%s\n", captured
                                ? ("sound recorded from " + sound.MonitorName()).c_str()
                                : "no sound recorded: no sound server or no output device (levels were 0)");
    }
    // Zero successful reports is a failure; silence alone is not, since reports of level 0 still
    // count.
    if (reports.load() == 0) {
        return LinkSession::Fail("no level report reached the keyboard");
    }
    return 0;
}

} // namespace

// Every verb's arguments are parsed before a session is opened, so a usage error touches neither
// store nor keyboard.
int RunLight(CliContext& context, const std::vector<std::string>& args) {
    if (args.empty()) {
        return Usage();
    }
    SetLanguageId(kLanguageEnglish);
    const std::string& verb = args[0];
    SetOptions setOptions;
    // The screen default of 10 seconds stays when --seconds is absent; ParseMusic sets
    // musicSeconds itself.
    int screenSeconds = 10;
    int musicSeconds = 0;
    if (verb == "modes") {
        if (args.size() != 1) {
            return Usage();
        }
    } else if (verb == "set") {
        if (!ParseSet(args, setOptions)) {
            return Usage();
        }
    } else if (verb == "keys") {
        if (args.size() < 2) {
            return Usage();
        }
    } else if (verb == "screen") {
        if (!ParseScreen(args, screenSeconds)) {
            return Usage();
        }
    } else if (verb == "music") {
        if (!ParseMusic(args, musicSeconds)) {
            return Usage();
        }
    } else {
        return Usage();
    }
    ModelSession session(context);
    // modes, which only reads the layout, opens the session with false; every other verb opens it
    // with true.
    if (const int status = session.Open(verb != "modes"); status != 0) {
        return status;
    }
    if (verb == "modes") {
        return ListModes(context, session);
    }
    if (verb == "set") {
        return SetMode(context, session, setOptions);
    }
    if (verb == "screen") {
        return StreamScreen(context, session, screenSeconds);
    }
    if (verb == "music") {
        return PlayMusic(context, session, musicSeconds);
    }
    // Only the keys verb is left at this point.
    return SetKeys(context, session, args);
}

} // namespace kw::cli
