// The function picker and the command line name the same functions: every item of the picker has
// a name that stores what picking the item stores, description included.

#include "app/keys/FunctionNames.h"
#include "tests/keys/KeyTextTable.h"
#include "tests/support/TestSupport.h"
#include "ui/controls/KeyFuncControl.h"

#include <gtest/gtest.h>

#include <set>

namespace kw::test {
namespace {

TEST(PickerNames, EveryPickerItemHasANameThatStoresWhatPickingItStores) {
    vellum::KeyFuncControl picker(nullptr, 1, vellum::CRect(0, 0, 910, 240));
    picker.InitItemInfo();
    ASSERT_EQ(picker.GetItemCount(), vellum::KeyFuncControl::kItemCount);

    TempDir dir;
    ConfigStore store;
    ASSERT_TRUE(store.OpenStore(dir.path(), L"K1"));
    const KeyFunctionText texts = KeyTexts(1033);
    const FunctionNames names(store, texts,
                              [](int code) { return std::wstring(vellum::KeyFuncControl::KeyLabel(code)); });
    std::set<int> icons;
    for (int i = 0; i < picker.GetItemCount(); ++i) {
        const int value = picker.GetItemValue(i);
        const std::string name = KeyCodeToName(value);
        SCOPED_TRACE(testing::Message() << "item " << i << " value " << value << " name " << name);
        ASSERT_FALSE(name.empty());
        const ParsedFunction parsed = names.Parse(name);
        ASSERT_EQ(parsed.error, FunctionNameError::None);
        EXPECT_EQ(parsed.function.macro_type, 2);
        EXPECT_EQ(parsed.function.macro_value, value);
        EXPECT_EQ(parsed.function.macro_value2, 0);
        EXPECT_EQ(parsed.function.macro_value3, 0);
        if (picker.HasItemIcon(i) || value > vellum::KeyFuncControl::kLastKeyValue) {
            // The page describes the icon items with these texts.
            icons.insert(value);
            EXPECT_EQ(parsed.function.macro_desc, texts.Text(ConsumerText(value)));
        } else {
            EXPECT_EQ(parsed.function.macro_desc, picker.GetItemText(i));
        }
    }
    EXPECT_EQ(icons.size(), 18u);
    EXPECT_EQ(*icons.begin(), kFirstConsumerCode);
    EXPECT_EQ(*icons.rbegin(), kLastConsumerCode);
}

} // namespace
} // namespace kw::test
