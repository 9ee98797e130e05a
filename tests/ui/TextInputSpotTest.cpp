// Where an input method shows its candidates: the window layer hears of the text field taking the
// typing and of every caret move, in the window's client coordinates.

#include "UiTestSupport.h"

#include "ui/controls/EditField.h"
#include "ui/framework/InputEvents.h"
#include "ui/framework/PaintManager.h"

#include <utility>
#include <vector>

namespace vellum::test {
namespace {

class SpotRecorder : public OffscreenWindowSystem {
public:
    void SetTextInputSpot(HWND hwnd, const CRect& caret) override { spots.emplace_back(hwnd, caret); }
    std::vector<std::pair<HWND, CRect>> spots;
};

class TextInputSpot : public OffscreenUi {
protected:
    void SetUp() override {
        OffscreenUi::SetUp();
        auto system = std::make_unique<SpotRecorder>();
        recorder = system.get();
        WindowSystem::Install(std::move(system));
    }
    SpotRecorder* recorder = nullptr;
};

TEST_F(TextInputSpot, TheFieldTakingTheTypingAndEachCaretMoveTellTheWindowLayer) {
    RecordingDialog dialog;
    const HWND hwnd = dialog.Open(50, 60, 300, 200);
    auto* field = dialog.CreateControl<EditField>(5, CRect(20, 30, 220, 58));
    ASSERT_TRUE(recorder->spots.empty());

    field->Open();
    ASSERT_EQ(recorder->spots.size(), 1u);
    EXPECT_EQ(recorder->spots[0].first, hwnd);
    EXPECT_EQ(recorder->spots[0].second, CRect(20, 30, 21, 58));
    // Opening it again moves nothing.
    field->Open();
    EXPECT_EQ(recorder->spots.size(), 1u);

    PaintManager& manager = dialog.GetPaintManager();
    manager.CreateCaret(1, 16);
    manager.SetCaretPos(field, 64, 36);
    manager.SetCaretPos(field, 72, 36);
    ASSERT_EQ(recorder->spots.size(), 3u);
    EXPECT_EQ(recorder->spots[1].second, CRect(64, 36, 65, 52));
    EXPECT_EQ(recorder->spots[2].second, CRect(72, 36, 73, 52));
    field->Close();
}

TEST_F(TextInputSpot, TypingAndMovingTheCaretMoveTheSpotWithIt) {
    RecordingDialog dialog;
    const HWND hwnd = dialog.Open(50, 60, 300, 200);
    auto* field = dialog.CreateControl<EditField>(5, CRect(20, 30, 220, 58));
    field->SetText(L"ab");
    field->Open();
    ASSERT_FALSE(recorder->spots.empty());
    // Opened with text, the spot is after it, not at the field's left edge.
    EXPECT_EQ(recorder->spots.back().second.left, field->GetCaretRect().left);
    EXPECT_GT(recorder->spots.back().second.left, 20);

    DeliverText(hwnd, L"中文");
    DispatchPendingMessages();
    const CRect caret = field->GetCaretRect();
    EXPECT_EQ(recorder->spots.back().first, hwnd);
    EXPECT_EQ(recorder->spots.back().second, CRect(caret.left, 30, caret.left + 1, 58));
    const std::size_t told = recorder->spots.size();
    DeliverKey(hwnd, VK_HOME, true);
    DispatchPendingMessages();
    EXPECT_EQ(recorder->spots.size(), told + 1);
    EXPECT_EQ(recorder->spots.back().second, CRect(20, 30, 21, 58));
    // A move that leaves the caret where it was tells nothing.
    DeliverKey(hwnd, VK_HOME, true);
    DispatchPendingMessages();
    EXPECT_EQ(recorder->spots.size(), told + 1);
    field->Close();
}

} // namespace
} // namespace vellum::test
