/*
 * Turns command-line words into CliOptions and loads the product files. ParseOptions takes the
 * common options out of the argument list. LoadProduct then picks the product folder, reads the
 * product name and config.xml, resolves --model to a device type and hands it to LoadModel.
 * LoadModel selects that type in the DeviceCatalog and checks its layout file. ParseOptions has to
 * run first, since the folder, model and type all come from the options. The numeric option
 * parser, the range message and the JSON string escaper the commands share sit here too.
 */
#include "tools/keywright-cli/CliContext.h"

#include "app/device/product/AttributeNumbers.h"
#include "app/shell/Paths.h"
#include "app/shell/ProductFiles.h"
#include "base/TextConvert.h"
#include "ui/framework/Manager.h"

#include <cstdio>
#include <cstdlib>

namespace kw::cli {

namespace {

// Device types name a protocol family: up to 200 family A, 201 to 299 family B.
constexpr int kDeviceTypeMin = 1;
// The default device type 201 in CliOptions lies inside this range.
constexpr int kDeviceTypeMax = 299;

} // namespace

std::optional<int> ParseOptionNumber(const std::string& text, int low, int high, int base) {
    const auto value = ParseNumber(kw::FromUtf8(text), base, low, high, NumberForm::Whole);
    return value ? std::optional<int>(static_cast<int>(*value)) : std::nullopt;
}

int RangeError(const std::string& what, int low, int high, const std::wstring& model) {
    std::fprintf(stderr, "keywright-cli: %s must be %d\u2013%d%s%s\n", what.c_str(), low, high,
                 model.empty() ? "" : " for ", kw::ToUtf8(model).c_str());
    // 2 is the bad-usage exit code that Commands.h defines.
    return 2;
}

bool CliContext::ParseOptions(std::vector<std::string>& args) {
    std::vector<std::string> rest;
    // Unrecognised words, command words included, keep their order in rest. A value after
    // --product-dir, --device-type or --model is consumed by ++i and never read as an option.
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--json") {
            options_.json = true;
        } else if (arg == "--simulate") {
            options_.simulate = true;
        } else if (arg.starts_with("--simulate=")) {
            options_.simulate = true;
            // 11 is the length of "--simulate=", so "--simulate=" alone turns simulation on with
            // an empty target.
            options_.simulateTarget = arg.substr(11);
        } else if (arg == "--product-dir") {
            if (i + 1 >= args.size()) {
                std::fprintf(stderr, "keywright-cli: --product-dir needs a value\n");
                return false;
            }
            options_.productDir = args[++i];
        } else if (arg == "--trace") {
            options_.trace = true;
        } else if (arg == "--device-type" || arg == "--model") {
            if (i + 1 >= args.size()) {
                std::fprintf(stderr, "keywright-cli: %s needs a value\n", arg.c_str());
                return false;
            }
            const std::string& value = args[++i];
            if (arg == "--model") {
                options_.model = kw::FromUtf8(value);
            } else {
                const auto type = ParseOptionNumber(value, kDeviceTypeMin, kDeviceTypeMax);
                if (!type) {
                    // RangeError's exit code is dropped here; ParseOptions reports the failure
                    // only as false.
                    RangeError("device type", kDeviceTypeMin, kDeviceTypeMax);
                    return false;
                }
                options_.deviceType = *type;
            }
        } else {
            rest.push_back(arg);
        }
    }
    // args is replaced only after the whole list has parsed, so on a false return the caller's
    // words stay untouched.
    args = std::move(rest);
    return true;
}

int CliContext::LoadProduct() {
    if (!options_.productDir.empty()) {
        // Everything read from the product folder, language texts included, comes from this one.
        ::setenv("KEYWRIGHT_PRODUCT_DIR", options_.productDir.c_str(), 1);
    }
    // Without --product-dir the product files are read from the program's own folder.
    const auto folder =
        options_.productDir.empty() ? ProgramFolder() : std::filesystem::path(options_.productDir);
    // Without a product name there is no data folder or store to work on.
    std::string problem;
    // When the returned name is empty, problem holds the message to print.
    const std::wstring name = ReadProductName(folder, problem);
    if (name.empty()) {
        std::fprintf(stderr, "keywright-cli: %s\n", problem.c_str());
        return 1;
    }
    vellum::Manager::SetDeviceName(name);
    catalog_ = std::make_unique<DeviceCatalog>(folder, nullView_);
    catalog_->LoadProductDescription();
    int type = options_.deviceType;
    bool modelFound = options_.model.empty();
    // Every keyboard is checked, so with duplicate names the last match decides the type. Without
    // --model, type stays the --device-type value (201 by default).
    for (const KeyboardEntry& keyboard : catalog_->Keyboards()) {
        if (!options_.model.empty() && keyboard.name == options_.model) {
            type = keyboard.device_type;
            modelFound = true;
        }
    }
    if (!modelFound) {
        // Working on another model than the one named would touch the wrong store and keyboard.
        std::fprintf(stderr, "keywright-cli: no model '%s' in config.xml\n",
                     kw::ToUtf8(options_.model).c_str());
        return 2;
    }
    // LoadModel's exit code becomes LoadProduct's.
    return LoadModel(type);
}

int CliContext::LoadModel(int deviceType) {
    catalog_->LoadDeviceDefinition(deviceType);
    const KeyboardEntry& model = catalog_->CurrentKeyboard();
    // A device type config.xml does not list has no layout to read.
    if (model.name.empty() && model.device_info.empty()) {
        // An unlisted device type is not an error here; there is simply no layout to check.
        return 0;
    }
    const std::filesystem::path layout = catalog_->LayoutPath(model.device_info);
    // An empty problem means the layout file can be used. Any text is the reason it cannot, and
    // leads to exit code 1.
    if (const std::string problem = ProductFileProblem(layout, L"device.info"); !problem.empty()) {
        std::fprintf(stderr, "keywright-cli: layout file %s of model '%s': %s\n", layout.c_str(),
                     kw::ToUtf8(model.name).c_str(), problem.c_str());
        return 1;
    }
    return 0;
}

std::string Utf8(const std::wstring& text) {
    return kw::ToUtf8(text);
}

std::string JsonString(const std::string& utf8) {
    std::string out = "\"";
    for (unsigned char c : utf8) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (c < 0x20) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", c);
                out += buf;
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    return out + "\"";
}

} // namespace kw::cli
