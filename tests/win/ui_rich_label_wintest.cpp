#include "ui/rich_label_win.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui_test_support.h"

namespace tansy {
namespace {

constexpr int kLabelId = 1001;
const char kLink[] = "http://example.com/page";

std::string plainText(HWND control) {
    int length = GetWindowTextLengthA(control);
    std::string text(static_cast<size_t>(length) + 1, '\0');
    GetWindowTextA(control, text.data(), length + 1);
    text.resize(static_cast<size_t>(length));
    return text;
}

class RichLabelTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(loadRichLabelLibrary());
        label_ = createRichLabel(host_.get(), kLabelId, 10, 10, 400, 200);
        ASSERT_NE(label_, nullptr);
        setLinkOpener([this](const std::string& link) { opened_.push_back(link); });
    }
    void TearDown() override { setLinkOpener(nullptr); }

    ENLINK linkNotification(UINT mouseMessage) const {
        std::string text = plainText(label_);
        LONG at = static_cast<LONG>(text.find(kLink));
        ENLINK link{};
        link.nmhdr.hwndFrom = label_;
        link.nmhdr.idFrom = kLabelId;
        link.nmhdr.code = EN_LINK;
        link.msg = mouseMessage;
        link.chrg.cpMin = at;
        link.chrg.cpMax = at + static_cast<LONG>(sizeof(kLink) - 1);
        return link;
    }

    test::HostWindow host_{420, 220};
    HWND label_ = nullptr;
    std::vector<std::string> opened_;
};

TEST_F(RichLabelTest, ShowsTheMarkupAsFormattedText) {
    prepareRichLabel(host_.get(), kLabelId,
                     "[font:l,10][black]Read [b]this[/b] at http://example.com/page[eop]C:\\Temp "
                     "caf\xE9 {x}");
    // (The control drops WS_VSCROLL itself while the text fits.)
    LONG_PTR wanted = WS_CHILD | WS_VISIBLE | ES_READONLY | ES_MULTILINE;
    EXPECT_EQ(GetWindowLongPtrW(label_, GWL_STYLE) & wanted, wanted);
    EXPECT_NE(GetPropA(label_, "OldProc"), nullptr);
    std::string text = plainText(label_);
    // The RTF was interpreted: no control words are left, the backslash is one.
    EXPECT_EQ(text.find("\\rtf"), std::string::npos);
    EXPECT_NE(text.find("Read this at http://example.com/page"), std::string::npos) << text;
    // Braces pass unescaped, so RTF takes them as a group.
    EXPECT_NE(text.find("C:\\Temp caf\xE9 x"), std::string::npos) << text;
    EXPECT_EQ(SendMessageW(label_, EM_GETEVENTMASK, 0, 0), ENM_CHANGE | ENM_SELCHANGE | ENM_LINK);
}

TEST_F(RichLabelTest, ASecondPreparationOnlyReplacesTheText) {
    prepareRichLabel(host_.get(), kLabelId, "first");
    HANDLE oldProc = GetPropA(label_, "OldProc");
    LONG_PTR subclass = GetWindowLongPtrA(label_, GWLP_WNDPROC);
    prepareRichLabel(host_.get(), kLabelId, "second");
    EXPECT_EQ(GetPropA(label_, "OldProc"), oldProc);
    EXPECT_EQ(GetWindowLongPtrA(label_, GWLP_WNDPROC), subclass);
    EXPECT_NE(plainText(label_).find("second"), std::string::npos);
    test::pump(50); // the control still answers: no procedure calls itself
}

TEST_F(RichLabelTest, FocusAndPaintKeepTheCaretHiddenAndMarkTheFirstPaint) {
    prepareRichLabel(host_.get(), kLabelId, "[font:l,10]Some text to look at.");
    SetFocus(label_);
    RedrawWindow(label_, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    test::pump(50);
    EXPECT_EQ(GetPropA(label_, "Initial_Paint"), reinterpret_cast<HANDLE>(1));
    GUITHREADINFO info{};
    info.cbSize = sizeof(info);
    GetGUIThreadInfo(GetCurrentThreadId(), &info);
    EXPECT_NE(info.hwndCaret, label_);
}

TEST_F(RichLabelTest, ALeftButtonPressOnALinkOpensItThroughTheShellSeam) {
    prepareRichLabel(host_.get(), kLabelId, std::string("Visit ") + kLink + " today.");
    ENLINK press = linkNotification(WM_LBUTTONDOWN);
    ASSERT_GE(press.chrg.cpMin, 0);
    EXPECT_TRUE(openLinkOnClick(host_.get(), kLabelId, press));
    EXPECT_EQ(opened_, (std::vector<std::string>{kLink}));

    for (UINT other : {WM_MOUSEMOVE, WM_LBUTTONUP, WM_RBUTTONDOWN, WM_SETCURSOR})
        EXPECT_FALSE(openLinkOnClick(host_.get(), kLabelId, linkNotification(other)));
    EXPECT_EQ(opened_.size(), 1u);
}

TEST_F(RichLabelTest, AClickOnADetectedUrlReachesTheHost) {
    prepareRichLabel(host_.get(), kLabelId, std::string("[font:l,14]Visit ") + kLink);
    test::pump(100);
    std::string text = plainText(label_);
    LONG at = static_cast<LONG>(text.find(kLink)) + 5;
    POINTL where{};
    SendMessageA(label_, EM_POSFROMCHAR, reinterpret_cast<WPARAM>(&where), at);
    LPARAM position = MAKELPARAM(where.x + 2, where.y + 5);
    SendMessageA(label_, WM_LBUTTONDOWN, MK_LBUTTON, position);
    SendMessageA(label_, WM_LBUTTONUP, 0, position);
    test::pump(50);
    EXPECT_EQ(opened_, (std::vector<std::string>{kLink}));
    bool linkNotified = false;
    for (const test::HostEvent& e : host_.events())
        if (e.message == WM_NOTIFY && e.code == EN_LINK) linkNotified = true;
    EXPECT_TRUE(linkNotified);
}

} // namespace
} // namespace tansy
