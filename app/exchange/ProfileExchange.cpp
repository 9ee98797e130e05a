/*
 * Reads and writes two kinds of XML exchange file: a profile file, holding a profile's key
 * functions and the macros those keys play, and a macro file, holding one macro with its events.
 * An import first reads and checks the whole file into the FileKey, FileMacro and ProfileFile
 * structures; only then does it take the store lock and write everything inside one transaction.
 * An export holds the store lock while it reads, builds the document in memory and hands it to
 * SaveReplacing. Failures come back as an ExchangeResult whose detail names the first fault found.
 */
#include "app/exchange/ProfileExchange.h"

#include "app/store/ProfileBook.h"
#include "app/store/SQLiteAutoTransaction.h"
#include "app/store/XmlDocument.h"
#include "base/TextConvert.h"

#include <map>
#include <mutex>
#include <system_error>
#include <unistd.h>

namespace kw {

namespace {

// Passed to each XmlDocument that an export builds, so every written file starts with this
// declaration and its CRLF line end.
constexpr wchar_t kDeclaration[] = L"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";

// Key function types whose macro_value is the row id of a key extra.
constexpr int kTypeMacro = 3;
constexpr int kTypeProgram = 8;
constexpr int kTypeProfileSwitch = 11;

// True for types 8 to 11 inclusive (program through profile switch); export and import treat the
// macro_value of these keys as the row id of a key extra.
bool UsesExtra(int type) {
    return type >= kTypeProgram && type <= kTypeProfileSwitch;
}

// One key item as read from a file. The extra fields are filled only when the item has an
// extra_type attribute, and switchProfile holds the target profile's name rather than an id, so it
// can be matched in another store.
struct FileKey {
    KeyFunction key;
    bool hasExtra = false;
    std::wstring extraDesc;
    std::wstring extraParam;
    int extraType = 0;
    std::wstring switchProfile;
};

// oldId is the macro_id the macro had in the store that exported it; the file's keys refer to the
// macro by this id, and ImportProfile maps it to an id in this store.
struct FileMacro {
    int oldId = 0;
    MacroRecord record;
    std::vector<MacroItem> items;
};

struct ProfileFile {
    std::wstring name;
    std::vector<FileKey> keys;
    std::vector<FileMacro> macros;
};

// Builds a result that carries only the error and its detail, with every count left at zero.
ExchangeResult Failure(ExchangeError error, std::string detail) {
    ExchangeResult result;
    result.error = error;
    result.detail = std::move(detail);
    return result;
}

// Reads the attributes of the document's current element, checking every number against its
// range; the first fault is kept in `error`.
class AttributeReader {
public:
    explicit AttributeReader(const XmlDocument& doc) : doc_(doc) {}

    // Every read after the first fault does no further checking, so a caller can read many
    // attributes in a row and test Failed once at the end.
    bool Failed() const { return !error.empty(); }

    // A missing or empty attribute reads as 0; anything else must be a decimal number in [lo, hi].
    int Int(const wchar_t* name, long long lo, long long hi, const std::string& where) {
        if (Failed()) {
            return 0;
        }
        const std::wstring text = doc_.GetAttrib(name);
        // For example, an event's type has range 1 to 3, so a missing type fails as "is missing",
        // while a missing delaytime (range from 0) simply reads as 0.
        if (text.empty()) {
            return 0 >= lo && 0 <= hi ? 0 : Fail(where, name, "is missing");
        }
        // One leading sign is allowed; a lone "-" or "+" is not a number, and a second sign fails
        // the digit check.
        size_t i = 0;
        const bool negative = text[0] == L'-';
        if (negative || text[0] == L'+') {
            ++i;
        }
        if (i == text.size()) {
            return Fail(where, name, "is not a number");
        }
        long long value = 0;
        for (; i < text.size(); ++i) {
            if (text[i] < L'0' || text[i] > L'9') {
                return Fail(where, name, "is not a number");
            }
            value = value * 10 + (text[i] - L'0');
            // Stopping once the value passes 2^40 keeps the accumulation far from long long
            // overflow; "5000000000000" fails here at its thirteenth digit, before the range
            // check.
            if (value > (1LL << 40)) {
                return Fail(where, name, "is out of range");
            }
        }
        value = negative ? -value : value;
        // The sign is applied first, so "-5" against a range of 0 to 255 fails as "is out of range
        // (-5, allowed 0 to 255)".
        if (value < lo || value > hi) {
            return Fail(where, name,
                        "is out of range (" + std::to_string(value) + ", allowed " + std::to_string(lo) +
                            " to " + std::to_string(hi) + ")");
        }
        return static_cast<int>(value);
    }

    // Text longer than kMaxTextLength fails and reads as empty. Once the reader has failed, the
    // text is returned unchecked, which is harmless because every caller drops its result on
    // failure.
    std::wstring Text(const wchar_t* name, const std::string& where) {
        std::wstring text = doc_.GetAttrib(name);
        if (!Failed() && text.size() > ProfileExchange::kMaxTextLength) {
            Fail(where, name, "is too long");
            text.clear();
        }
        return text;
    }

    // An attribute that is present but empty counts as absent here, just as it does for Int.
    bool Has(const wchar_t* name) const { return !doc_.GetAttrib(name).empty(); }

    // Only the first fault is kept, as "where: name what", for example "key 3: macro_type is out
    // of range". It returns 0 so that Int can hand it back as its value.
    int Fail(const std::string& where, const wchar_t* name, const std::string& what) {
        if (!Failed()) {
            error = where + ": " + ToUtf8(name) + " " + what;
        }
        return 0;
    }

    std::string error;

private:
    const XmlDocument& doc_;
};

// The allowed macro_value of each key function type.
bool ValueFits(int type, int value) {
    // Types not listed here, and type 4, which ReadProfileFile rejects before this is called, fall
    // to the default case; that case only requires a value that is not negative.
    switch (type) {
    case 0:
        return value == 0;
    case 1:
        return value >= 0 && value <= 1;
    case 2:
        return value >= 0 && value <= 255;
    case 5:
        return value >= 0 && value <= 8;
    case 6:
        return value >= 0 && value <= 7;
    case 7:
        return value >= 0 && value <= 15;
    default: // macros, extras (replaced on import) and picker items
        return value >= 0;
    }
}

// Reads macroinfo's own attributes; `withId` for profile files.
FileMacro ReadMacroInfo(const XmlDocument& doc, AttributeReader& reader, bool withId,
                        const std::string& where) {
    FileMacro macro;
    macro.record.name = reader.Text(L"name", where);
    if (withId) {
        macro.oldId = reader.Int(L"macro_id", 0, 0x7fffffff, where);
    }
    // Each limit is checked as it is read: times 0 to 99, type 0 to 3, and delaytime up to
    // kMaxDelay.
    macro.record.play_times = reader.Int(L"times", 0, 99, where);
    macro.record.delay_type = reader.Int(L"type", 0, 3, where);
    macro.record.delay_time = reader.Int(L"delaytime", 0, ProfileExchange::kMaxDelay, where);
    (void)doc;
    return macro;
}

// Reads the item elements of the current level (inside macroitems).
void ReadMacroItems(XmlDocument& doc, AttributeReader& reader, FileMacro& macro, const std::string& where) {
    // The loop stops at the first faulty event; the event count is checked before each item is
    // read, so a file holding kMaxMacroEvents + 1 items fails on the last one.
    while (!reader.Failed() && doc.FindElem(L"item")) {
        if (static_cast<int>(macro.items.size()) >= ProfileExchange::kMaxMacroEvents) {
            reader.error =
                where + ": more than " + std::to_string(ProfileExchange::kMaxMacroEvents) + " events";
            return;
        }
        const std::string at = where + " event " + std::to_string(macro.items.size() + 1);
        MacroItem item;
        item.desc = reader.Text(L"desc", at);
        item.type = reader.Int(L"type", 1, 3, at);
        item.value = reader.Int(L"value", 0, 255, at);
        item.delay_time = reader.Int(L"delay_time", 0, ProfileExchange::kMaxDelay, at);
        // Events are numbered in the order they appear in the file, starting at 0.
        item.record_index = static_cast<int>(macro.items.size());
        macro.items.push_back(std::move(item));
    }
}

// Succeeds only when the cursor stands inside the root element. A missing or unreadable file gives
// CannotRead, while a malformed file or a wrong root gives NotExchange.
bool LoadDocument(XmlDocument& doc, const std::filesystem::path& path, const wchar_t* root,
                  ExchangeResult& failure) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec) || !doc.Load(path)) {
        failure = Failure(ExchangeError::CannotRead, "cannot read " + path.string());
        return false;
    }
    // The parser's own error text is added to the detail only when the XML is not well formed; a
    // file with the wrong root just names the kind of file expected.
    if (!doc.IsWellFormed() || !doc.FindElem(root) || !doc.IntoElem()) {
        failure = Failure(ExchangeError::NotExchange,
                          path.filename().string() + " is not a " + ToUtf8(root) + " file" +
                              (doc.IsWellFormed() ? "" : " (" + ToUtf8(doc.GetError()) + ")"));
        return false;
    }
    return true;
}

// Reads and checks the whole profile file; the cursor stands inside the root.
bool ReadProfileFile(XmlDocument& doc, ProfileFile& file, std::string& error) {
    AttributeReader reader(doc);
    if (doc.FindElem(L"profileinfo")) {
        file.name = reader.Text(L"name", "profileinfo");
    }
    // The cursor steps out of the root and back in before keyitems is looked for, and again before
    // the macroinfo elements are looked for.
    doc.OutOfElem();
    doc.IntoElem();
    if (doc.FindElem(L"keyitems") && doc.IntoElem()) {
        while (!reader.Failed() && doc.FindElem(L"item")) {
            if (static_cast<int>(file.keys.size()) >= ProfileExchange::kMaxKeyItems) {
                reader.error = "more than " + std::to_string(ProfileExchange::kMaxKeyItems) + " keys";
                break;
            }
            const std::string at = "key " + std::to_string(file.keys.size() + 1);
            FileKey entry;
            KeyFunction& key = entry.key;
            // Every limit is checked while the item is read; once any check fails, the later reads
            // of this item return 0 and the loop ends.
            key.fn_layer = reader.Int(L"fn_layer", 0, 1, at);
            key.key_code = reader.Int(L"key_code", 0, 255, at);
            key.layout_value = reader.Int(L"layout_value", 0, 0xffff, at);
            key.layout_desc = reader.Text(L"layout_desc", at);
            key.macro_type = reader.Int(L"macro_type", 0, 12, at);
            key.macro_value = reader.Int(L"macro_value", 0, 0x7fffffff, at);
            key.macro_value2 = reader.Int(L"macro_value2", 0, 0xffff, at);
            key.macro_value3 = reader.Int(L"macro_value3", 0, 0xffff, at);
            key.macro_desc = reader.Text(L"macro_desc", at);
            // Type 4 lies inside the 0 to 12 range just read, but it is refused as a key function.
            if (!reader.Failed() && key.macro_type == 4) {
                reader.Fail(at, L"macro_type", "is out of range (4 is not a key function)");
            }
            if (!reader.Failed() && !ValueFits(key.macro_type, key.macro_value)) {
                reader.Fail(at, L"macro_value", "is out of range for type " + std::to_string(key.macro_type));
            }
            if (!reader.Failed() && key.macro_type == 2 && key.macro_value2 > 15) {
                reader.Fail(at, L"macro_value2", "is out of range (modifier bits 0 to 15)");
            }
            // The extra attributes are read only for types 8 to 11 that carry extra_type; a key of
            // such a type without them is still read and is skipped at import.
            if (UsesExtra(key.macro_type) && reader.Has(L"extra_type")) {
                entry.hasExtra = true;
                entry.extraDesc = reader.Text(L"extra_desc", at);
                entry.extraParam = reader.Text(L"extra_param", at);
                entry.extraType = reader.Int(L"extra_type", 0, 0xffff, at);
                entry.switchProfile = reader.Text(L"switch_profile", at);
            }
            file.keys.push_back(std::move(entry));
        }
        doc.OutOfElem();
    }
    doc.OutOfElem();
    doc.IntoElem();
    // In a profile file, each macroinfo holds its macroitems as a child; in a macro file,
    // macroitems is a sibling of macroinfo.
    while (!reader.Failed() && doc.FindElem(L"macroinfo")) {
        if (static_cast<int>(file.macros.size()) >= ProfileExchange::kMaxMacros) {
            reader.error = "more than " + std::to_string(ProfileExchange::kMaxMacros) + " macros";
            break;
        }
        const std::string at = "macro " + std::to_string(file.macros.size() + 1);
        FileMacro macro = ReadMacroInfo(doc, reader, true, at);
        if (doc.IntoElem()) {
            if (doc.FindElem(L"macroitems") && doc.IntoElem()) {
                ReadMacroItems(doc, reader, macro, at);
                doc.OutOfElem();
            }
            doc.OutOfElem();
        }
        file.macros.push_back(std::move(macro));
    }
    // A key that plays a macro must play one of the file's macros.
    for (size_t i = 0; !reader.Failed() && i < file.keys.size(); ++i) {
        // A key of type 3 with macro_value 0 needs no macro from the file, and ImportProfile keeps
        // it at 0.
        const KeyFunction& key = file.keys[i].key;
        if (key.macro_type != kTypeMacro || key.macro_value == 0) {
            continue;
        }
        bool held = false;
        for (const FileMacro& macro : file.macros) {
            // This check guarantees that newIds.at in ImportProfile finds every nonzero macro a
            // key plays.
            held = held || macro.oldId == key.macro_value;
        }
        if (!held) {
            reader.error = "key " + std::to_string(i + 1) + ": plays macro " +
                           std::to_string(key.macro_value) + ", which the file does not hold";
        }
    }
    error = reader.error;
    return !reader.Failed();
}

// The macro names and the events' record_index are not compared. The caller has already matched
// the name, and record_index follows from the order of the events.
bool SameMacro(const MacroRecord& stored, const std::vector<MacroItem>& storedItems, const FileMacro& file) {
    if (stored.play_times != file.record.play_times || stored.delay_type != file.record.delay_type ||
        stored.delay_time != file.record.delay_time || storedItems.size() != file.items.size()) {
        return false;
    }
    for (size_t i = 0; i < storedItems.size(); ++i) {
        const MacroItem& a = storedItems[i];
        const MacroItem& b = file.items[i];
        if (a.type != b.type || a.value != b.value || a.delay_time != b.delay_time || a.desc != b.desc) {
            return false;
        }
    }
    return true;
}

// Stores a macro of the file as a new one with its events; its id or 0.
int StoreMacro(ConfigStore& store, const FileMacro& macro, const std::wstring& name) {
    // The stored macro starts with link_count and loop_type at 0, whatever the source record held,
    // and takes the name given by the caller, not the name in the file.
    MacroRecord record = macro.record;
    record.name = name;
    record.link_count = 0;
    record.loop_type = 0;
    const int id = store.AddMacroFull(record);
    if (id <= 0) {
        return 0;
    }
    std::vector<MacroItem> items = macro.items;
    for (MacroItem& item : items) {
        item.macro_id = id;
    }
    // A macro with no events needs no item insert; if the items fail to store, 0 is returned even
    // though the macro row was already added, and the caller gives up its transaction.
    return items.empty() || store.AddMacroItems(items) ? id : 0;
}

// Writes `doc` to a file beside `path` and renames it over `path`.
ExchangeResult SaveReplacing(XmlDocument& doc, const std::filesystem::path& path) {
    // Appended piece by piece: GCC 12 warns falsely (-Wrestrict) about "." + a string.
    std::string hidden(1, '.');
    // For "/home/u/keys.xml" and process 1234 the temporary file is "/home/u/.keys.xml.tmp1234";
    // it sits in the same directory, so the rename stays on one filesystem.
    hidden.append(path.filename().string()).append(".tmp").append(std::to_string(getpid()));
    std::filesystem::path temp = path;
    temp.replace_filename(hidden);
    std::error_code ec;
    if (!doc.Save(temp)) {
        std::filesystem::remove(temp, ec);
        return Failure(ExchangeError::CannotWrite, "cannot write " + path.string());
    }
    // The file is replaced only after a complete write; on either failure the temporary file is
    // removed and any old file at `path` is left as it was.
    std::filesystem::rename(temp, path, ec);
    if (ec) {
        std::error_code ignored;
        std::filesystem::remove(temp, ignored);
        return Failure(ExchangeError::CannotWrite, "cannot write " + path.string() + ": " + ec.message());
    }
    return {};
}

// Leaves the cursor on the new macroinfo element, so a caller can step into it to nest macroitems
// (profile files) or add macroitems beside it (macro files).
void AddMacroInfo(XmlDocument& doc, const MacroRecord& macro, bool withId) {
    doc.AddElem(L"macroinfo");
    doc.SetAttrib(L"name", macro.name);
    if (withId) {
        doc.SetAttrib(L"macro_id", macro.macro_id);
    }
    doc.SetAttrib(L"times", macro.play_times);
    doc.SetAttrib(L"type", macro.delay_type);
    doc.SetAttrib(L"delaytime", macro.delay_time);
}

// record_index and macro_id are not written; import numbers the events again by their order.
void AddMacroItems(XmlDocument& doc, const std::vector<MacroItem>& items) {
    doc.AddElem(L"macroitems");
    doc.IntoElem();
    for (const MacroItem& item : items) {
        doc.AddElem(L"item");
        doc.SetAttrib(L"desc", item.desc);
        doc.SetAttrib(L"type", item.type);
        doc.SetAttrib(L"value", item.value);
        doc.SetAttrib(L"delay_time", item.delay_time);
    }
    doc.OutOfElem();
}

// Adds the profile under `name`, or the first free variant of it; a name the file name does not
// give becomes a default name.
ProfileResult AddProfile(ProfileBook& book, std::wstring name, int* added) {
    // The name is cut to the longest allowed length before it is checked.
    if (name.size() > ProfileBook::kMaxNameLength) {
        name.resize(ProfileBook::kMaxNameLength);
    }
    ProfileResult result = ProfileBook::CheckName(name);
    if (result == ProfileResult::EmptyName) {
        return book.Add(added);
    }
    result = book.AddNamed(name, added);
    // For a name "Games" that is taken, "Games 2", "Games 3" and so on are tried up to
    // kMaxNameTries. The base is shortened so that base plus suffix fits kMaxNameLength; once the
    // tries run out, DuplicateName is returned.
    for (int n = 2; result == ProfileResult::DuplicateName && n <= ProfileBook::kMaxNameTries; ++n) {
        const std::wstring suffix = L" " + std::to_wstring(n);
        std::wstring base = name.substr(0, ProfileBook::kMaxNameLength - suffix.size());
        result = book.AddNamed(base + suffix, added);
    }
    return result;
}

} // namespace

// Short English texts for messages; any value outside the enum falls through to "unknown".
const char* ExchangeErrorText(ExchangeError error) {
    switch (error) {
    case ExchangeError::None:
        return "ok";
    case ExchangeError::CannotRead:
        return "the file cannot be read";
    case ExchangeError::NotExchange:
        return "the file is not of the expected kind";
    case ExchangeError::OutOfRange:
        return "the file holds a value out of range";
    case ExchangeError::NameRefused:
        return "the name cannot be used";
    case ExchangeError::NotFound:
        return "not found";
    case ExchangeError::StoreFailed:
        return "the store could not be read or written";
    case ExchangeError::CannotWrite:
        return "the file cannot be written";
    }
    return "unknown";
}

ProfileExchange::ProfileExchange(ConfigStore& store, std::wstring profileWord)
    : store_(store), profileWord_(std::move(profileWord)) {}

// Everything from the first dot on is dropped: "games.profile.xml" gives "games", and ".xml" gives
// an empty name, which AddProfile turns into a default name.
std::wstring ProfileExchange::NameFromPath(const std::filesystem::path& path) {
    const std::wstring file = WideFromPath(path.filename());
    return file.substr(0, file.find(L'.'));
}

ExchangeResult ProfileExchange::ExportProfile(int profile, const std::wstring& shownName,
                                              const std::filesystem::path& path) {
    // The lock is held for the whole export, including writing the file, so the keys and macros
    // come from one state of the store.
    std::lock_guard lock(store_.StoreLock());
    std::wstring stored;
    const RowRead found = store_.GetProfileName(profile, stored);
    if (found != RowRead::Found) {
        return Failure(found == RowRead::Missing ? ExchangeError::NotFound : ExchangeError::StoreFailed,
                       "profile " + std::to_string(profile));
    }
    std::vector<KeyFunction> keys;
    if (store_.ListKeyFunctions(profile, 0, keys) < 0) {
        return Failure(ExchangeError::StoreFailed, "cannot read the profile's keys");
    }
    struct ExportedMacro {
        MacroRecord record;
        std::vector<MacroItem> items;
    };
    // `macros` holds each macro read from the store, keyed by id so each is read only once;
    // `played` records, in key order, the macro of every exported key that plays one.
    std::map<int, ExportedMacro> macros;
    std::vector<int> played;

    // The file is shaped as profile > profileinfo (name), keyitems > item..., then one macroinfo
    // per played macro, each holding its macroitems.
    XmlDocument doc(kDeclaration);
    doc.AddElem(L"profile");
    doc.IntoElem();
    doc.AddElem(L"profileinfo");
    doc.SetAttrib(L"name", shownName);
    doc.AddElem(L"keyitems");
    doc.IntoElem();
    ExchangeResult result;
    for (const KeyFunction& key : keys) {
        // A key whose macro is missing from the store is left out of the file entirely and is not
        // counted in result.keys.
        if (key.macro_type == kTypeMacro && !macros.count(key.macro_value)) {
            ExportedMacro macro;
            const RowRead read = store_.GetMacro(key.macro_value, macro.record);
            if (read == RowRead::Failed ||
                (read == RowRead::Found && store_.ListMacroItems(key.macro_value, macro.items) < 0)) {
                return Failure(ExchangeError::StoreFailed,
                               "cannot read macro " + std::to_string(key.macro_value));
            }
            if (read == RowRead::Missing) {
                continue; // a key left playing a deleted macro plays nothing
            }
            macros.emplace(key.macro_value, std::move(macro));
        }
        doc.AddElem(L"item");
        doc.SetAttrib(L"fn_layer", key.fn_layer);
        doc.SetAttrib(L"key_code", key.key_code);
        doc.SetAttrib(L"layout_value", key.layout_value);
        doc.SetAttrib(L"layout_desc", key.layout_desc);
        doc.SetAttrib(L"macro_type", key.macro_type);
        doc.SetAttrib(L"macro_value", key.macro_value);
        doc.SetAttrib(L"macro_value2", key.macro_value2);
        doc.SetAttrib(L"macro_value3", key.macro_value3);
        doc.SetAttrib(L"macro_desc", key.macro_desc);
        // The extra is written as attributes of the key item itself; a missing extra row just
        // leaves them out, and such a key is later counted in skippedKeys on import.
        if (UsesExtra(key.macro_type)) {
            std::wstring desc, param;
            int type = 0;
            const RowRead extra = store_.GetKeyExtra(key.macro_value, desc, param, type);
            if (extra == RowRead::Failed) {
                return Failure(ExchangeError::StoreFailed,
                               "cannot read the extra of key " + std::to_string(key.key_code));
            }
            if (extra == RowRead::Found) {
                doc.SetAttrib(L"extra_desc", desc);
                doc.SetAttrib(L"extra_param", param);
                doc.SetAttrib(L"extra_type", type);
                if (key.macro_type == kTypeProfileSwitch) {
                    std::wstring target;
                    // The extra's parameter holds the target profile id as decimal text; it is
                    // written as a profile name so that the import can find the profile in another
                    // store.
                    const int id = std::wcstol(param.c_str(), nullptr, 10);
                    if (id == profile) {
                        target = shownName; // the file's own profile
                    } else if (store_.GetProfileName(id, target) == RowRead::Failed) {
                        return Failure(ExchangeError::StoreFailed,
                                       "cannot read profile " + std::to_string(id));
                    }
                    doc.SetAttrib(L"switch_profile", target);
                }
            }
        }
        if (key.macro_type == kTypeMacro) {
            played.push_back(key.macro_value);
        }
        ++result.keys;
    }
    doc.OutOfElem();
    // The macro of every key in `played` is found by at(), because a key is added to `played` only
    // after its macro has been stored in `macros`.
    for (const int id : played) {
        const ExportedMacro& macro = macros.at(id);
        AddMacroInfo(doc, macro.record, true);
        doc.IntoElem();
        AddMacroItems(doc, macro.items);
        doc.OutOfElem();
    }
    // Nothing has been written to disk before this point, so a store failure above leaves no file
    // behind.
    ExchangeResult saved = SaveReplacing(doc, path);
    if (!saved.Ok()) {
        return saved;
    }
    return result;
}

// The file is read and fully checked before the store lock is taken; a file with any fault changes
// nothing in the store.
ExchangeResult ProfileExchange::ImportProfile(const std::filesystem::path& path) {
    XmlDocument doc;
    ExchangeResult result;
    if (!LoadDocument(doc, path, L"profile", result)) {
        return result;
    }
    ProfileFile file;
    std::string error;
    if (!ReadProfileFile(doc, file, error)) {
        return Failure(ExchangeError::OutOfRange, error);
    }

    std::lock_guard lock(store_.StoreLock());
    // Every return below before Commit leaves without committing, so the macros, profile, extras
    // and keys are stored together or the import fails.
    SQLiteAutoTransaction transaction(&store_);
    if (!transaction.IsBegun()) {
        return Failure(ExchangeError::StoreFailed, "cannot begin a transaction");
    }
    std::vector<MacroRecord> existing;
    if (store_.ListMacros(existing) < 0) {
        return Failure(ExchangeError::StoreFailed, "cannot read the macros");
    }
    // Maps each macro's id in the file to its id in this store, whether reused or newly stored.
    std::map<int, int> newIds;
    for (const FileMacro& macro : file.macros) {
        int id = 0;
        for (const MacroRecord& stored : existing) {
            // A stored macro is reused only when its id, name and contents all match. The first
            // stored macro with the same id and name ends the search even if its contents differ,
            // in which case a new macro is stored.
            if (stored.macro_id != macro.oldId || stored.name != macro.record.name) {
                continue;
            }
            std::vector<MacroItem> items;
            if (store_.ListMacroItems(stored.macro_id, items) < 0) {
                return Failure(ExchangeError::StoreFailed, "cannot read the macros");
            }
            if (SameMacro(stored, items, macro)) {
                id = stored.macro_id;
            }
            break;
        }
        if (id != 0) {
            ++result.macrosReused;
        } else if ((id = StoreMacro(store_, macro, macro.record.name)) == 0) {
            return Failure(ExchangeError::StoreFailed, "cannot store macro " + ToUtf8(macro.record.name));
        } else {
            ++result.macrosCreated;
        }
        newIds[macro.oldId] = id;
    }

    ProfileBook book(store_, profileWord_);
    if (book.Load() != ProfileResult::Ok) {
        return Failure(ExchangeError::StoreFailed, "cannot read the profiles");
    }
    // The new profile takes its name from the file name, not from profileinfo; profileinfo's name
    // is used only to spot switches to the file's own profile.
    const ProfileResult added = AddProfile(book, NameFromPath(path), &result.profile);
    if (added == ProfileResult::StoreFailed) {
        return Failure(ExchangeError::StoreFailed, "cannot store the profile");
    }
    if (added != ProfileResult::Ok) {
        return Failure(ExchangeError::NameRefused, ProfileResultText(added));
    }

    for (const FileKey& entry : file.keys) {
        KeyFunction key = entry.key;
        key.profile = result.profile;
        // Keys with key code 0 are dropped without being counted.
        if (key.key_code == 0) {
            continue;
        }
        if (key.macro_type == kTypeMacro && key.macro_value != 0) {
            // A macro id from the file becomes the id of the reused or newly stored macro, for
            // example file id 7 becoming store id 42.
            key.macro_value = newIds.at(key.macro_value);
        }
        if (UsesExtra(key.macro_type)) {
            if (!entry.hasExtra) {
                ++result.skippedKeys;
                continue;
            }
            std::wstring param = entry.extraParam;
            if (key.macro_type == kTypeProfileSwitch) {
                // A switch to the file's own profile, matched by the name written at export, goes
                // to the newly added profile; any other name is looked up among the store's
                // profiles, and 0 means no profile has that name.
                const int target =
                    entry.switchProfile == file.name ? result.profile : book.FindByName(entry.switchProfile);
                if (target == 0) {
                    result.unresolvedProfiles.push_back(entry.switchProfile);
                    ++result.skippedKeys;
                    continue;
                }
                param = std::to_wstring(target);
            } else if (key.macro_type == kTypeProgram) {
                std::error_code ec;
                // A program that does not exist on this machine is only reported; the key and its
                // extra are still stored.
                if (!std::filesystem::exists(PathFromWide(param), ec)) {
                    result.missingPrograms.push_back(param);
                }
            }
            // Each imported key gets a new extra row; AddKeyExtra returning 0 is taken as a
            // failure.
            key.macro_value = store_.AddKeyExtra(entry.extraDesc, param, entry.extraType);
            if (key.macro_value == 0) {
                return Failure(ExchangeError::StoreFailed,
                               "cannot store the extra of key " + std::to_string(key.key_code));
            }
        }
        // A zero return from SetKeyFunction counts as a failure only for a key that carries a
        // value; keys with both values 0 are never counted in result.keys.
        const bool stores = key.macro_value != 0 || key.macro_value2 != 0;
        if (store_.SetKeyFunction(key) == 0 && stores) {
            return Failure(ExchangeError::StoreFailed, "cannot store key " + std::to_string(key.key_code));
        }
        result.keys += stores ? 1 : 0;
    }
    if (!transaction.Commit()) {
        return Failure(ExchangeError::StoreFailed, "cannot commit the import");
    }
    return result;
}

// The lock covers the reads and the file write, as in ExportProfile.
ExchangeResult ProfileExchange::ExportMacro(int macro_id, const std::filesystem::path& path) {
    std::lock_guard lock(store_.StoreLock());
    MacroRecord macro;
    std::vector<MacroItem> items;
    const RowRead found = store_.GetMacro(macro_id, macro);
    if (found != RowRead::Found) {
        return Failure(found == RowRead::Missing ? ExchangeError::NotFound : ExchangeError::StoreFailed,
                       "macro " + std::to_string(macro_id));
    }
    if (store_.ListMacroItems(macro_id, items) < 0) {
        return Failure(ExchangeError::StoreFailed, "cannot read the macro's events");
    }
    XmlDocument doc(kDeclaration);
    doc.AddElem(L"macro");
    doc.IntoElem();
    // Here macroitems is added as a sibling of macroinfo under the macro root, the layout
    // ImportMacro reads back.
    AddMacroInfo(doc, macro, false);
    AddMacroItems(doc, items);
    ExchangeResult result = SaveReplacing(doc, path);
    // The macro id is reported only when the file was written.
    result.macro = result.Ok() ? macro_id : 0;
    return result;
}

// The macro is stored under a name taken from the file name; the name attribute in the file is
// read but not used.
ExchangeResult ProfileExchange::ImportMacro(const std::filesystem::path& path) {
    XmlDocument doc;
    ExchangeResult result;
    if (!LoadDocument(doc, path, L"macro", result)) {
        return result;
    }
    if (!doc.FindElem(L"macroinfo")) {
        return Failure(ExchangeError::NotExchange, path.filename().string() + " holds no macro");
    }
    AttributeReader reader(doc);
    FileMacro macro = ReadMacroInfo(doc, reader, false, "macro");
    // macroitems is looked for beside macroinfo, and a macro file without it imports as a macro
    // with no events.
    if (!reader.Failed() && doc.FindElem(L"macroitems") && doc.IntoElem()) {
        ReadMacroItems(doc, reader, macro, "macro");
    }
    if (reader.Failed()) {
        return Failure(ExchangeError::OutOfRange, reader.error);
    }
    std::lock_guard lock(store_.StoreLock());
    SQLiteAutoTransaction transaction(&store_);
    if (!transaction.IsBegun()) {
        return Failure(ExchangeError::StoreFailed, "cannot begin a transaction");
    }
    // Only one macro is stored; if storing or the commit fails, no id is returned.
    result.macro = StoreMacro(store_, macro, NameFromPath(path));
    if (result.macro == 0 || !transaction.Commit()) {
        return Failure(ExchangeError::StoreFailed, "cannot store the macro");
    }
    result.macrosCreated = 1;
    return result;
}

} // namespace kw
