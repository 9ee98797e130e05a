#pragma once

// A clipboard kept in the process: for programs without an X server and for tests.

#include "base/clipboard/Clipboard.h"

#include <mutex>

namespace kw {

class MemoryClipboard : public Clipboard {
public:
    bool GetText(std::wstring& text) override {
        std::lock_guard guard(mutex_);
        if (!hasText_) {
            return false;
        }
        text = text_;
        return true;
    }
    bool SetText(const std::wstring& text) override {
        std::lock_guard guard(mutex_);
        text_ = text;
        hasText_ = true;
        return true;
    }
    void Clear() override {
        std::lock_guard guard(mutex_);
        text_.clear();
        hasText_ = false;
    }

private:
    std::mutex mutex_;
    std::wstring text_;
    bool hasText_ = false;
};

} // namespace kw
