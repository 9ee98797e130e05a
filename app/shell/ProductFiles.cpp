/*
 * Checks product XML files in stages (raw read, parse, well-formedness, root element) and returns
 * the first problem as UTF-8 text. It also reads the product name from config.xml, prefixing any
 * problem with the file's path.
 */
#include "app/shell/ProductFiles.h"

#include "app/device/product/DeviceCatalog.h"
#include "app/store/FileBytes.h"
#include "app/store/XmlDocument.h"
#include "base/TextConvert.h"

namespace kw {

std::string ProductFileProblem(const std::filesystem::path& file, std::wstring_view root) {
    std::string bytes;
    // The bytes are read first only so that a missing, unreadable or oversized file is reported
    // with its own text before the XML parser is tried.
    if (const ReadStatus status = ReadFileBytes(file, XmlDocument::kMaxFileBytes, bytes);
        status != ReadStatus::kOk) {
        return ToUtf8(ReadStatusText(status));
    }
    XmlDocument doc;
    if (!doc.Load(file)) {
        return "cannot read";
    }
    if (!doc.IsWellFormed()) {
        return "not well-formed XML (" + ToUtf8(doc.GetError()) + ")";
    }
    if (!doc.FindElem(root)) {
        return "no <" + ToUtf8(root) + "> element";
    }
    return {};
}

std::wstring ReadProductName(const std::filesystem::path& productFolder, std::string& problem) {
    const std::filesystem::path config = productFolder / "config.xml";
    problem.clear();
    std::string why = ProductFileProblem(config, L"config");
    std::wstring name;
    if (why.empty()) {
        name = DeviceCatalog::ReadSoftwareName(config);
        if (name.empty()) {
            why = "names no product (<software name=\"...\"> in <config>)";
        }
    }
    if (!why.empty()) {
        // For example: "product file <folder>/config.xml: no <config> element".
        problem = "product file " + config.string() + ": " + why;
    }
    return name;
}

} // namespace kw
