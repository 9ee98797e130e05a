#pragma once

// What every keywright-cli command starts from: the parsed options, the product files and the
// selected keyboard model.

#include "app/device/product/DeviceCatalog.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kw::cli {

struct CliOptions {
    bool json = false;          // --json: machine-readable output
    bool simulate = false;      // --simulate: the simulated keyboard instead of an attached one
    std::string simulateTarget; // --simulate=MODEL[:MODE]: which model and connection mode to simulate
    std::string productDir;     // --product-dir DIR: product files from DIR
    bool trace = false;         // --trace: print every report sent and received
    int deviceType = 201;       // --device-type N
    std::wstring model;         // --model NAME (wins over --device-type)
};

class CliContext {
public:
    // Parses the common options out of `args`, leaving the command's own words in place.
    // False (with a message on stderr) for a malformed option.
    bool ParseOptions(std::vector<std::string>& args);

    // Reads config.xml and the selected model's layout file. 0 when both are there; otherwise a
    // message on stderr and the exit code: 1 when config.xml or the model's layout file is missing
    // or unreadable (or config.xml names no product), 2 when --model names no model of config.xml.
    int LoadProduct();
    // Makes `deviceType` the current model and reads its layout file: 0, or 1 with a message on
    // stderr when config.xml lists the model but its layout file cannot be read.
    int LoadModel(int deviceType);

    const CliOptions& Options() const { return options_; }
    DeviceCatalog& Catalog() { return *catalog_; }
    // The model the command works on (after LoadProduct).
    const KeyboardEntry& Model() const { return catalog_->CurrentKeyboard(); }

private:
    CliOptions options_;
    DeviceCatalogView nullView_;
    std::unique_ptr<DeviceCatalog> catalog_;
};

// The parser of every numeric option: the whole of `text` as a number from `low` to `high` in `base`
// (10, or 16 with or without "0x"); nullopt for anything else, however many digits it has.
std::optional<int> ParseOptionNumber(const std::string& text, int low, int high, int base = 10);
// Prints "keywright-cli: <what> must be <low>–<high>[ for <model>]" on stderr and returns 2.
int RangeError(const std::string& what, int low, int high, const std::wstring& model = {});

// Output helpers.
std::string Utf8(const std::wstring& text);
std::string JsonString(const std::string& utf8);

} // namespace kw::cli
