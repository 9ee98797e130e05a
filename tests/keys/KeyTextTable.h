/*
 * Supplies fixed id-to-text tables, one per language, and wraps the one matching a language id in
 * a KeyFunctionText, so key-function tests read known strings without language files. Each table
 * is a function-local static built on its first call, so the reference returned, and any lambda
 * holding it, stays valid for the rest of the run.
 */
#pragma once

// The language-file texts the key function tests read, in English and Chinese, as a text source.

#include "app/keys/KeyFunctionText.h"

#include <map>
#include <string>

namespace kw::test {

inline const std::map<int, std::wstring>& EnglishKeyTexts() {
    static const std::map<int, std::wstring> texts = {
        {202, L"Disable key"},
        {205, L"Key function"},
        {206, L"Macro"},
        {207, L"Mouse button"},
        {208, L"Media"},
        {209, L"Shortcut"},
        {210, L"Run program"},
        {211, L"Open web page"},
        {212, L"Type text"},
        {220, L"Left button"},
        {222, L"Middle button"},
        {223, L"Right button"},
        {227, L"Back button"},
        {228, L"Forward button"},
        {230, L"Play/Pause"},
        {231, L"Stop"},
        {232, L"Previous track"},
        {233, L"Next track"},
        {234, L"Volume up"},
        {235, L"Volume down"},
        {236, L"Mute"},
        {252, L"My computer"},
        {270, L"Calculator"},
        {271, L"E-mail"},
        {272, L"Media player"},
        {273, L"Browser home"},
        {274, L"Refresh page"},
        {275, L"Stop loading"},
        {276, L"Back"},
        {277, L"Forward"},
        {278, L"Favorites"},
        {279, L"Search"},
        {331, L"Macro"},
        {700, L"Shortcut "},
        {701, L"Select all (Ctrl+A)"},
        {703, L"Cut (Ctrl+X)"},
        {715, L"Close window (Alt+F4)"},
    };
    return texts;
}

inline const std::map<int, std::wstring>& ChineseKeyTexts() {
    // Covers fewer ids than the English table; for example 231 has no entry here, so under Chinese
    // it reads "#231".
    static const std::map<int, std::wstring> texts = {
        {202, L"禁用按键"},      {205, L"按键功能"}, {206, L"宏"},
        {207, L"鼠标按键"},      {208, L"多媒体"},   {209, L"快捷键"},
        {210, L"运行程序"},      {211, L"打开网页"}, {212, L"输入文本"},
        {220, L"左键"},          {222, L"中键"},     {223, L"右键"},
        {227, L"后退键"},        {228, L"前进键"},   {230, L"播放/暂停"},
        {234, L"音量加"},        {331, L"宏"},       {700, L"快捷键 "},
        {701, L"全选 (Ctrl+A)"},
    };
    return texts;
}

// Texts of `language` (1033 or 2052); ids the table lacks read as "#<id>" so a wrong id shows.
inline KeyFunctionText KeyTexts(int language) {
    // Any language other than kChinese, including an unknown id, falls back to the English table.
    const std::map<int, std::wstring>& table =
        language == KeyFunctionText::kChinese ? ChineseKeyTexts() : EnglishKeyTexts();
    // The lookup lambda holds the table by reference, which stays valid after this returns because
    // both tables are statics; the second lambda reports the language this was built for.
    return KeyFunctionText(
        [&table](int id) {
            const auto found = table.find(id);
            // A missing id yields "#" plus the id, for example 999 gives "#999", never an empty
            // string.
            return found != table.end() ? found->second : L"#" + std::to_wstring(id);
        },
        [language] { return language; });
}

} // namespace kw::test
