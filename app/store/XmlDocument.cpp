/*
 * Keeps an XML document as a pugixml tree together with a cursor over it and its text form. SetDoc
 * and Load replace the text and reparse it, putting the cursor back at the top. The editing calls
 * change only the tree and mark the text stale, and GetDoc rebuilds the text on demand. The cursor
 * is a pair of nodes, the level whose children are visited and the current child, moved by
 * FindElem, IntoElem and OutOfElem. Load and Save pass bytes through the encoding helpers and
 * describe each step as log elements in `result`.
 */
#include "app/store/XmlDocument.h"

#include "app/store/FileBytes.h"
#include "app/store/XmlEncoding.h"
#include "app/store/XmlWriter.h"
#include "base/TextConvert.h"

#include <mutex>
#include <pugixml.hpp>

namespace kw {

namespace {

// Declarations, doctypes, comments and processing instructions stay in the tree, so rewritten text
// keeps them and Save can read the encoding from a leading declaration.
constexpr unsigned kParseOptions = pugi::parse_default | pugi::parse_declaration | pugi::parse_doctype |
                                   pugi::parse_comments | pugi::parse_pi;

// One legacy encoding shared by every XmlDocument, guarded by a mutex and CP1252 until it is set.
struct LegacySetting {
    std::mutex lock;
    std::string name = "CP1252";
};

LegacySetting& Legacy() {
    static LegacySetting setting;
    return setting;
}

// Maps a pugixml status to the short error name kept in error_; the name is empty on success, and
// several statuses share one name.
std::wstring ErrorName(const pugi::xml_parse_result& result, std::string_view text) {
    switch (result.status) {
    case pugi::status_ok:
        return {};
    case pugi::status_unrecognized_tag:
    case pugi::status_bad_pi:
        return L"first_tag_syntax";
    case pugi::status_bad_doctype:
        return L"doctype_tag_syntax";
    case pugi::status_bad_comment:
        return L"comment_tag_syntax";
    case pugi::status_bad_cdata:
        return L"cdata_section_syntax";
    case pugi::status_bad_pcdata:
        return L"exclamation_tag_syntax";
    case pugi::status_bad_start_element:
    case pugi::status_bad_attribute:
    case pugi::status_bad_end_element:
        return L"unterminated_tag_syntax";
    case pugi::status_end_element_mismatch: {
        // The parser stops just after the "</" of an end tag that has no start; at the end of the
        // text when a start tag was never closed.
        const auto at = static_cast<size_t>(result.offset);
        // An offset of 2 in "</b>" finds "</" before it and gives lone_end_tag; an offset of 3 at
        // the end of "<a>" finds "a>" and gives unended_start_tag. The bounds test keeps substr
        // inside the text.
        const bool afterEndTagOpen = at >= 2 && at <= text.size() && text.substr(at - 2, 2) == "</";
        return afterEndTagOpen ? L"lone_end_tag" : L"unended_start_tag";
    }
    case pugi::status_no_document_element:
        return L"no_root_element";
    default:
        return L"parse_error";
    }
}

// Builds name="value" for a log entry, escaping the value as an attribute through its UTF-8 form.
std::wstring Quoted(std::wstring_view name, std::wstring_view value) {
    return std::wstring(name) + L"=\"" + kw::FromUtf8(xml::EscapeAttribute(kw::ToUtf8(value))) + L"\"";
}

} // namespace

struct XmlDocument::Impl {
    pugi::xml_document doc;
    pugi::xml_node level; // whose children the cursor visits; the document itself at the top
    // The element the cursor stands on; null before the first FindElem at a level, so the next
    // search starts at the level's first child.
    pugi::xml_node current;
    // False only after a parse error other than a missing root element; IsWellFormed reads it.
    bool parsedOk = true;
};

XmlDocument::XmlDocument() : impl_(std::make_unique<Impl>()) {
    impl_->level = impl_->doc;
}

XmlDocument::XmlDocument(std::wstring_view text) : XmlDocument() {
    SetDoc(text);
}

XmlDocument::~XmlDocument() = default;

void XmlDocument::Parse(const std::string& utf8) {
    // The old tree is dropped first; load_buffer copies the bytes into the document, so the UTF-8
    // string may go away after the call.
    impl_->doc.reset();
    const pugi::xml_parse_result result =
        impl_->doc.load_buffer(utf8.data(), utf8.size(), kParseOptions, pugi::encoding_utf8);
    error_ = ErrorName(result, utf8);
    // A text without elements is not broken, only empty: AddElem may still give it its root.
    impl_->parsedOk = result.status == pugi::status_ok || result.status == pugi::status_no_document_element;
    // The old nodes are gone, so the cursor must go back to the top.
    ResetPos();
}

bool XmlDocument::SetDoc(std::wstring_view text) {
    text_.assign(text);
    // Zero characters are removed before parsing, so text_ holds exactly what was parsed.
    std::erase(text_, L'\0');
    textStale_ = false;
    Parse(kw::ToUtf8(text_));
    // Parse errors show only through error_ and IsWellFormed.
    return true;
}

const std::wstring& XmlDocument::GetDoc() const {
    // After an edit the text is rebuilt from the tree once and cached until the next edit, even
    // through this const method.
    if (textStale_) {
        text_ = kw::FromUtf8(xml::WriteDocument(impl_->doc));
        textStale_ = false;
    }
    return text_;
}

void XmlDocument::MarkChanged() {
    textStale_ = true;
}

// Reads at most kMaxFileBytes, decodes them and parses the text. On a read error the document is
// emptied and `result` holds one file_error entry; otherwise it holds a read entry followed by the
// decoder's log.
bool XmlDocument::Load(const std::filesystem::path& path, std::wstring& result, int& flags) {
    result.clear();
    std::string bytes;
    const ReadStatus status = ReadFileBytes(path, kMaxFileBytes, bytes);
    if (status != ReadStatus::kOk) {
        xml::AppendLog(result, L"file_error",
                       Quoted(L"msg", ReadStatusText(status)) + L" " +
                           Quoted(L"filename", WideFromPath(path)));
        SetDoc(L"");
        return false;
    }
    std::wstring log;
    int found = 0;
    std::wstring text = xml::DecodeFileBytes(bytes, GetLegacyEncoding(), found, log);
    xml::AppendLog(result, L"read",
                   Quoted(L"filename", WideFromPath(path)) + L" length=\"" + std::to_wstring(bytes.size()) +
                       L"\"");
    result += log;
    // Only the three file-form bits are replaced. For a file with a UTF-16 little-endian mark,
    // found is kUtf16LeFile, so a kUtf8Preamble left by an earlier load is dropped while other
    // bits stay.
    flags = (flags & ~(kUtf16LeFile | kUtf16BeFile | kUtf8Preamble)) | found;
    SetDoc(text);
    // True even when the text does not parse; IsWellFormed tells.
    return true;
}

bool XmlDocument::Load(const std::filesystem::path& path) {
    std::wstring result;
    int flags = 0;
    return Load(path, result, flags);
}

// The encoding comes from the document's first node when it is an XML declaration naming one, else
// UTF-8; flags choose a UTF-8 mark or the UTF-16 byte order.
bool XmlDocument::Save(const std::filesystem::path& path, std::wstring& result, int& flags) {
    result.clear();
    std::string encoding = "UTF-8";
    const pugi::xml_node decl = impl_->doc.first_child();
    if (decl.type() == pugi::node_declaration && *decl.attribute("encoding").value()) {
        encoding = decl.attribute("encoding").value();
    }
    std::string bytes;
    std::wstring log;
    if (!xml::EncodeText(GetDoc(), encoding, flags, bytes, log)) {
        xml::AppendLog(result, L"file_error", Quoted(L"msg", L"unknown encoding " + kw::FromUtf8(encoding)));
        return false;
    }
    // The encoder's log reaches `result` only after the write has succeeded.
    if (!WriteFileAtomically(path, bytes)) {
        xml::AppendLog(result, L"file_error",
                       Quoted(L"msg", L"cannot write") + L" " + Quoted(L"filename", WideFromPath(path)));
        return false;
    }
    xml::AppendLog(result, L"write",
                   Quoted(L"filename", WideFromPath(path)) + L" length=\"" + std::to_wstring(bytes.size()) +
                       L"\"");
    result += log;
    return true;
}

bool XmlDocument::Save(const std::filesystem::path& path) {
    std::wstring result;
    int flags = 0;
    return Save(path, result, flags);
}

// Needs a parse without error (text with no elements passes) and exactly one element among the
// top-level nodes, so an empty document fails as well as one with two roots.
bool XmlDocument::IsWellFormed() const {
    if (!impl_->parsedOk) {
        return false;
    }
    int roots = 0;
    for (const pugi::xml_node& child : impl_->doc.children()) {
        roots += child.type() == pugi::node_element ? 1 : 0;
    }
    return roots == 1;
}

bool XmlDocument::FindElem(std::wstring_view name) {
    const std::string wanted = kw::ToUtf8(name);
    // Each search resumes after the current element, so repeated calls with one name visit every
    // match in order; with no current element it starts at the level's first child.
    pugi::xml_node node = impl_->current ? impl_->current.next_sibling() : impl_->level.first_child();
    for (; node; node = node.next_sibling()) {
        // An empty name matches any element; text, comments and other non-element nodes are passed
        // over.
        if (node.type() == pugi::node_element && (wanted.empty() || wanted == node.name())) {
            impl_->current = node;
            return true;
        }
    }
    // On failure the cursor keeps its place.
    return false;
}

bool XmlDocument::IntoElem() {
    if (!impl_->current) {
        return false;
    }
    // The current element becomes the level with no current child, so the next FindElem looks at
    // its first child.
    impl_->level = impl_->current;
    impl_->current = pugi::xml_node();
    return true;
}

bool XmlDocument::OutOfElem() {
    // At the top there is no parent to go back to.
    if (impl_->level == impl_->doc) {
        return false;
    }
    // The element left becomes current again, so FindElem continues with its next sibling.
    impl_->current = impl_->level;
    impl_->level = impl_->level.parent();
    return true;
}

void XmlDocument::ResetPos() {
    impl_->level = impl_->doc;
    impl_->current = pugi::xml_node();
}

std::wstring XmlDocument::GetTagName() const {
    return impl_->current ? kw::FromUtf8(impl_->current.name()) : std::wstring();
}

std::wstring XmlDocument::GetAttrib(std::wstring_view name) const {
    if (!impl_->current) {
        return {};
    }
    return kw::FromUtf8(impl_->current.attribute(kw::ToUtf8(name).c_str()).value());
}

bool XmlDocument::AddElem(std::wstring_view name) {
    const std::string tag = kw::ToUtf8(name);
    if (tag.empty()) {
        return false;
    }
    // The new element goes right after the current one, or at the end of the level when there is
    // none; as it becomes current, consecutive calls add siblings in call order.
    pugi::xml_node added = impl_->current
                               ? impl_->level.insert_child_after(pugi::node_element, impl_->current)
                               : impl_->level.append_child(pugi::node_element);
    if (!added || !added.set_name(tag.c_str())) {
        return false;
    }
    impl_->current = added;
    MarkChanged();
    return true;
}

bool XmlDocument::SetAttrib(std::wstring_view name, std::wstring_view value) {
    const std::string key = kw::ToUtf8(name);
    if (!impl_->current || key.empty()) {
        return false;
    }
    // An existing attribute keeps its place and takes the new value; a new one is appended last.
    pugi::xml_attribute attr = impl_->current.attribute(key.c_str());
    if (!attr) {
        attr = impl_->current.append_attribute(key.c_str());
    }
    if (!attr || !attr.set_value(kw::ToUtf8(value).c_str())) {
        return false;
    }
    MarkChanged();
    return true;
}

bool XmlDocument::SetAttrib(std::wstring_view name, long long value) {
    return SetAttrib(name, std::to_wstring(value));
}

// Every later Load uses it for files that have no mark, no usable declared encoding and are not
// valid UTF-8.
void XmlDocument::SetLegacyEncoding(const std::string& iconvName) {
    std::lock_guard guard(Legacy().lock);
    Legacy().name = iconvName;
}

std::string XmlDocument::GetLegacyEncoding() {
    std::lock_guard guard(Legacy().lock);
    return Legacy().name;
}

// 2052 selects GBK; every other id gives CP1252.
std::string XmlDocument::LegacyEncodingForLanguage(int languageId) {
    return languageId == 2052 ? "GBK" : "CP1252";
}

} // namespace kw
