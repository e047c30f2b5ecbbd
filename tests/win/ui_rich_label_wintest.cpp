#include "ui/rich_label_win.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "language/builtin_language.h"
#include "language/language.h"
#include "common/text.h"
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

std::wstring toWide(UINT codePage, const std::string& text) {
    int n =
        MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), wide.data(), n);
    return wide;
}

std::string fromWide(UINT codePage, const std::wstring& wide) {
    int n = WideCharToMultiByte(codePage, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0,
                                nullptr, nullptr);
    std::string text(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(codePage, 0, wide.data(), static_cast<int>(wide.size()), text.data(), n,
                        nullptr, nullptr);
    return text;
}

// The control's text as it holds it, in UTF-16: a plain WM_GETTEXT would pass
// through the process's ANSI page and lose exactly the letters looked for.
std::wstring shownText(HWND control) {
    std::vector<wchar_t> buffer(8192, L'\0');
    GETTEXTEX request{};
    request.cb = static_cast<DWORD>(buffer.size() * sizeof(wchar_t));
    request.flags = GT_DEFAULT;
    request.codepage = 1200; // UTF-16
    SendMessageW(control, EM_GETTEXTEX, reinterpret_cast<WPARAM>(&request),
                 reinterpret_cast<LPARAM>(buffer.data()));
    return buffer.data();
}

size_t countOf(const std::wstring& text, wchar_t c) {
    return static_cast<size_t>(std::count(text.begin(), text.end(), c));
}

// The Romanian read-me text as a Romanian system holds it (code page 1250;
// this test process runs on 1252, so the test converts it the same way).
TEST_F(RichLabelTest, RomanianTextShowsItsOwnLetters) {
    std::string help = labelTextIn(screenTextIn(builtInLanguageFile("RO"), 201), 2);
    ASSERT_FALSE(help.empty());
    // A home directory with a capital S with cedilla, which the labels lack.
    std::wstring wanted = toWide(CP_UTF8, replaceAll(help, "XXX", "C:\\Proiecte \xC5\x9Etefan"));
    std::string markup = "[font:l,10][black]" + fromWide(1250, wanted);

    prepareRichLabel(host_.get(), kLabelId, markup, 1250);
    std::wstring shown = shownText(label_);
    // Painted before the picture is taken, so that it shows the letters.
    RedrawWindow(host_.get(), nullptr, nullptr,
                 RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    test::pump(100);
    test::saveScreenshot(host_.get(), "rich_label_romanian");
    ASSERT_NE(shown.find(L"Generare din fi\u015Fiere"), std::wstring::npos);
    // s, t and a of the Romanian alphabet, and the capital S, each as often as
    // in the text; none of the Western letters of the same bytes.
    for (wchar_t letter : {L'\u015F', L'\u0163', L'\u0103', L'\u00EE', L'\u015E'}) {
        EXPECT_GT(countOf(wanted, letter), 0u) << std::hex << int(letter);
        EXPECT_EQ(countOf(shown, letter), countOf(wanted, letter)) << std::hex << int(letter);
    }
    for (wchar_t western : {L'\u00BA', L'\u00FE', L'\u00E3', L'\u00AA'})
        EXPECT_EQ(countOf(shown, western), 0u) << std::hex << int(western);

    // The same bytes named as Western text show the wrong letters: what the
    // character set of the document decides.
    prepareRichLabel(host_.get(), kLabelId, markup, 1252);
    EXPECT_GT(countOf(shownText(label_), L'\u00BA'), 0u);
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
