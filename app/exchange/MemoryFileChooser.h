#pragma once

// A file chooser that answers with a path given beforehand, and remembers what it was asked.

#include "app/exchange/FileChooser.h"

#include <string>
#include <vector>

namespace kw {

class MemoryFileChooser : public FileChooser {
public:
    struct Question {
        bool save = false;
        std::wstring title;
        std::wstring filterName;
        std::wstring suggested;
    };

    // The next questions are answered with `path`; cancelled when `choice` says so.
    void Answer(FileChoice choice) { answer_ = std::move(choice); }
    void Answer(const std::filesystem::path& path) { answer_ = {FileChoice::Status::Chosen, path}; }

    FileChoice ChooseOpen(const std::wstring& title, const std::wstring& filterName,
                          const std::wstring&) override {
        questions.push_back({false, title, filterName, {}});
        return answer_;
    }
    FileChoice ChooseSave(const std::wstring& title, const std::wstring& filterName, const std::wstring&,
                          const std::wstring& suggested) override {
        questions.push_back({true, title, filterName, suggested});
        return answer_;
    }

    std::vector<Question> questions;

private:
    FileChoice answer_;
};

} // namespace kw
