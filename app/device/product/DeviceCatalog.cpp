/*
 * Reads config.xml into the model lists and software details, then one model's layout file into
 * definition_, reporting each result to the view as it goes. LoadProductDescription ends by
 * calling LoadDeviceDefinition(201), which hands the layout to ReadDeviceInfo, which in turn
 * passes the Keyboard element to ReadKeyboardElement. These calls share the member lists, the
 * current keyboard and the definition. The view is held by reference and must outlive the catalog.
 */
#include "app/device/product/DeviceCatalog.h"

#include "app/device/product/AttributeNumbers.h"
#include "app/device/product/LayoutReader.h"
#include "app/store/XmlDocument.h"
#include "base/TextConvert.h"

namespace kw {

DeviceCatalog::DeviceCatalog(std::filesystem::path productFolder, DeviceCatalogView& view)
    : productFolder_(std::move(productFolder)), view_(view) {}

std::filesystem::path DeviceCatalog::LayoutPath(const std::wstring& deviceInfo) const {
    // A device_info of "K1" gives <productFolder>/layouts/K1.xml; an empty one gives a file named
    // ".xml".
    return productFolder_ / "layouts" / PathFromWide(deviceInfo + L".xml");
}

std::wstring DeviceCatalog::ReadSoftwareName(const std::filesystem::path& configFile) {
    // Static and apart from the catalog's state; unlike LoadProductDescription it does not check
    // IsWellFormed before searching.
    XmlDocument doc;
    if (!doc.Load(configFile)) {
        return {};
    }
    if (doc.FindElem(L"config") && doc.IntoElem() && doc.FindElem(L"software")) {
        return doc.GetAttrib(L"name");
    }
    return {};
}

void DeviceCatalog::LoadProductDescription() {
    // Cleared so a second load does not append to the first one's lists; software_ is reset so a
    // missing element leaves its field empty.
    keyboards_.clear();
    modes_.clear();
    knownDevices_.clear();
    software_ = SoftwareInfo{};

    XmlDocument doc;
    if (doc.Load(productFolder_ / "config.xml") && doc.IsWellFormed() && doc.FindElem(L"config")) {
        doc.IntoElem();
        if (doc.FindElem(L"device.info")) {
            doc.IntoElem();
            while (doc.FindElem(L"keyboard")) {
                KeyboardEntry keyboard{doc.GetAttrib(L"name"), ParseDecimal(doc.GetAttrib(L"device_type")),
                                       doc.GetAttrib(L"device_info")};
                keyboards_.push_back(keyboard);
                view_.AddDevice(keyboard.name, keyboard.device_type);
                // Steps into the keyboard to read its modes; the OutOfElem after them returns to
                // device.info's children so the next keyboard can be found.
                doc.IntoElem();
                while (doc.FindElem(L"mode")) {
                    // Each mode takes its keyboard's device type and layout name, and
                    // knownDevices_ gets one entry with it, so both lists keep the same length and
                    // order.
                    ModeEntry mode;
                    mode.product_name = doc.GetAttrib(L"product_name");
                    mode.device_type = keyboard.device_type;
                    mode.device_info = keyboard.device_info;
                    mode.mode = ParseDecimal(doc.GetAttrib(L"value"));
                    mode.vid = ParseHex(doc.GetAttrib(L"vid"));
                    mode.pid = ParseHex(doc.GetAttrib(L"pid"));
                    mode.desc = doc.GetAttrib(L"desc");
                    mode.hid_interface = doc.GetAttrib(L"hid_interface");
                    modes_.push_back(mode);
                    knownDevices_.push_back(KnownDevice{mode.vid, mode.pid, mode.product_name,
                                                        mode.device_type, mode.mode, mode.hid_interface});
                }
                doc.OutOfElem();
            }
            doc.OutOfElem();
        }
        // Searched forward from device.info: a software element written before it is not seen.
        if (doc.FindElem(L"software")) {
            software_.name = doc.GetAttrib(L"name");
            software_.version = doc.GetAttrib(L"version");
            // Set even when the version is empty, which shows as "Ver: ".
            view_.SetVersionLabel(L"Ver: " + software_.version);
            doc.IntoElem();
            if (doc.FindElem(L"website")) {
                software_.website = doc.GetAttrib(L"url");
            }
            if (doc.FindElem(L"store")) {
                software_.store = doc.GetAttrib(L"url");
            }
            if (doc.FindElem(L"upgrade")) {
                software_.upgrade = doc.GetAttrib(L"url");
            }
            if (doc.FindElem(L"copyright")) {
                software_.copyright = doc.GetAttrib(L"info");
                view_.SetCopyrightLabel(software_.copyright);
            }
            doc.OutOfElem();
        }
    }
    // Runs even when config.xml failed; with empty lists no model of type 201 is found and an
    // empty keyboard becomes current.
    LoadDeviceDefinition(201);
    view_.RegisterDeviceNotifications();
}

void DeviceCatalog::LoadDeviceDefinition(int deviceType) {
    // Reset so that, when no model has this type, the current keyboard has an empty name and
    // layout name, and only device_type is set below.
    keyboard_ = KeyboardEntry{};
    for (const KeyboardEntry& keyboard : keyboards_) {
        if (keyboard.device_type == deviceType) {
            keyboard_ = keyboard;
            break;
        }
    }
    keyboard_.device_type = deviceType;
    deviceType_ = deviceType;
    view_.OpenKeyboardStore(keyboard_.name, deviceType);

    // Only the firmware address is cleared up front, so when the layout file fails the other
    // definition fields keep the previous model's values.
    definition_.firmwareUrl.clear();
    XmlDocument doc;
    if (!doc.Load(LayoutPath(keyboard_.device_info)) || !doc.IsWellFormed() ||
        !doc.FindElem(L"device.info")) {
        return;
    }
    doc.IntoElem();
    ReadDeviceInfo(doc);
}

void DeviceCatalog::ReadDeviceInfo(XmlDocument& doc) {
    DeviceDefinition& d = definition_;
    // Each element is searched forward from the last one found, in this order.
    if (doc.FindElem(L"menu")) {
        // With a menu element, the custom-key and settings views are always on. Macro and lighting
        // are on only when their attribute reads exactly 1, so "2" or an empty value leaves them
        // off.
        d.menuFlags = kMenuCustomKey | kMenuSettingsView;
        if (ParseDecimal(doc.GetAttrib(L"macro")) == 1) {
            d.menuFlags |= kMenuMacro;
        }
        if (ParseDecimal(doc.GetAttrib(L"light_mode")) == 1) {
            d.menuFlags |= kMenuLighting;
        }
        view_.ShowTabItem(1, (d.menuFlags & kMenuCustomKey) != 0);
        view_.ShowTabItem(2, (d.menuFlags & kMenuMacro) != 0);
        view_.ShowTabItem(3, (d.menuFlags & kMenuLighting) != 0);
    }
    if (doc.FindElem(L"function")) {
        d.sleepTime = ParseDecimal(doc.GetAttrib(L"sleep_time")) == 1;
    }
    if (doc.FindElem(L"firmware")) {
        d.firmwareVersion = doc.GetAttrib(L"version");
        d.firmwareFile = doc.GetAttrib(L"file");
        d.firmwareUrl = doc.GetAttrib(L"url");
        // The button needs both a version and a file; the address may be empty.
        view_.ShowFirmwareButton(!d.firmwareVersion.empty() && !d.firmwareFile.empty());
    }
    if (doc.FindElem(L"light")) {
        // The keyboard takes these as bytes, speed in the low nibble of one: the maxima are clamped
        // into that, the defaults into the model's maxima, so what is stored and sent stays in range.
        d.rgbKeyboard = ParseDecimal(doc.GetAttrib(L"rgb_keyboard")) == 1;
        d.brightnessMax = ParseDecimalClamped(doc.GetAttrib(L"brightness_max"), 0, kLightByteMax);
        d.speedMax = ParseDecimalClamped(doc.GetAttrib(L"speed_max"), 0, kLightSpeedMax);
        d.defaultMode = ParseDecimalClamped(doc.GetAttrib(L"default_mode"), 0, kLightByteMax);
        // Read after the maxima because it is clamped into them: brightness_max "5" with
        // default_brightness "9" stores 5.
        d.defaultBrightness = ParseDecimalClamped(doc.GetAttrib(L"default_brightness"), 0, d.brightnessMax);
        d.defaultSpeed = ParseDecimalClamped(doc.GetAttrib(L"default_speed"), 0, d.speedMax);
        view_.SetSliderMaxima(d.brightnessMax, d.speedMax);
        d.lightModes.clear();
        doc.IntoElem();
        while (doc.FindElem(L"info")) {
            // A mode number that does not fit the byte it is sent in names no mode: left out.
            const auto mode = ParseNumber(doc.GetAttrib(L"mode"), 10, 0, kLightByteMax);
            if (mode) {
                d.lightModes.push_back(LightModeEntry{doc.GetAttrib(L"name"), static_cast<int>(*mode),
                                                      ParseDecimal(doc.GetAttrib(L"attribute"))});
            }
        }
        doc.OutOfElem();
    }

    // ReadKeyboardElement expects its caller to clear what it fills; without this, a layout with
    // fewer keys would keep the previous one's extra keys and grid cells.
    d.matrixIndex.clear();
    d.colourIndex.clear();
    d.grid = EmptyKeyGrid();
    d.rowCount = 0;
    d.colCount = 0;
    d.keys.clear();
    d.hasPicture = false;
    d.picture = KeyboardPicture{};
    // Only views whose bit is set in menuFlags are cleared and refilled; kMenuMacro is not in
    // kViewBits, so the macro view gets no keys.
    for (int bit : kViewBits) {
        if (d.menuFlags & bit) {
            view_.ClearKeyboardView(bit);
        }
    }
    ReadKeyboardElement(doc, d);
    for (int bit : kViewBits) {
        if (!(d.menuFlags & bit)) {
            continue;
        }
        if (d.hasPicture) {
            view_.SetKeyboardPicture(bit, d.picture);
        }
        for (const KeyItem& key : d.keys) {
            view_.AddKeyItem(bit, key);
        }
    }
}

} // namespace kw
