#pragma once

// The clipboard the text editors copy to and paste from: the X server's CLIPBOARD selection when the
// windows live on an X server, one kept in the process otherwise (the off-screen backend, or an X
// server that cannot be reached a second time). Tests install their own.

#include "base/clipboard/Clipboard.h"

#include <memory>

namespace vellum {

kw::Clipboard& TextClipboard();
// Replaces the clipboard (null goes back to choosing one on next use).
void InstallTextClipboard(std::unique_ptr<kw::Clipboard> clipboard);

} // namespace vellum
