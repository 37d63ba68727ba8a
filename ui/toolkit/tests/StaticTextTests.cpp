// The static text control's styles as they reach the back buffer: indent, boxes, wrapping and
// the ellipsis, and its measured sizes; the word wrapping of formatted text.
#include "ToolkitTestSupport.h"

#include "toolkit/controls/StaticControls.h"
#include "toolkit/graphics/DoubleBuffer.h"

#include "plat/GdiPlus.h"
#include "plat/Text.h"

#include <cwchar>

#include <memory>

using namespace qelan;
using namespace qelan::test;
namespace Gp = plat::Gdiplus;

namespace {

class ToolkitStaticText : public ToolkitTest {
protected:
    void SetUp() override
    {
        ToolkitTest::SetUp();
        CGraphicalResourceManager::Create(nullptr)->SetColorMode(1);
        window = Plain(0, 0, 300, 200);
        manager = std::make_unique<CGraphicsManager>(window);
        buffer = manager->GetDoubleBuffer();
        root = std::make_unique<Drawable>(buffer);
        root->SetRect(RECT { 0, 0, 300, 200 });
        buffer->GetGraphics(root.get());
    }
    void TearDown() override
    {
        root.reset();
        manager.reset();
        ToolkitTest::TearDown();
    }
    std::string Shown()
    {
        std::string png = (m_root.tmp() / "text.png").string();
        buffer->SaveToPng(plat::FromUtf8(png));
        return png;
    }
    static std::string Colour(unsigned element) { return Hex(CGraphicalResourceManager::GetInstance()->GetColor(element, 5, 2)); }
    plat::HWND window { nullptr };
    std::unique_ptr<CGraphicsManager> manager;
    DoubleBuffer* buffer { nullptr };
    std::unique_ptr<Drawable> root;
};

// With the indent flag, SetIndent(10) moves text, background and border of styles 0-3 30 pixels
// right; styles 4-6 keep them at the control's edge.
TEST_F(ToolkitStaticText, IndentMovesOnlyStylesZeroToThree)
{
    const std::string ground = Hex(CGraphicalResourceManager::GetInstance()->GetColor(0x80000001, 1, 2));
    struct Row {
        int style;
        int borderX;          // the border's left column
        unsigned border, background;
    } rows[] = {
        { 0, 30, 56, 0x8000001B },
        { 3, 30, 56, 0x8000001B },
        { 4, 0, 64, 0x8000001F },
        { 5, 0, 62, 0x8000001E },
    };
    for (const Row& r : rows) {
        StaticTextControl text(buffer, nullptr, L"", r.style, true);
        text.SetIndent(10);
        EXPECT_EQ(text.GetIndent(), 30);
        text.SetRect(RECT { 0, 0, 200, 30 });
        buffer->GetGraphics(root.get())->Clear(plat::Gdiplus::Color(0xFF000000u | 0xECECE3u));
        text.Draw();
        const std::string png = Shown();
        if (r.borderX > 0) {
            EXPECT_EQ(PixelOf(png, r.borderX - 1, 15), ground) << r.style;
        }
        EXPECT_EQ(PixelOf(png, r.borderX, 15), Colour(r.border)) << r.style;
        EXPECT_EQ(PixelOf(png, r.borderX + 1, 15), Colour(r.background)) << r.style;
        // An empty text still counts the indent, the right inset and one pixel.
        EXPECT_EQ(text.GetContentWidth(), 30 + 7 + 1) << r.style;
    }
}

// Styles 2, 5 and 6 wrap a long text into several lines; the others keep one line, cut with an
// ellipsis, so their preferred height stays that of one line.
TEST_F(ToolkitStaticText, WrappingStylesGrowAndTheOthersKeepOneLine)
{
    const std::wstring longText = L"A text far too long for the narrow label it is shown in";
    StaticTextControl one(buffer, nullptr, L"Short", 0, false);
    const int line = one.GetPreferredHeight(160);
    EXPECT_EQ(one.MeasureTextHeight(160), line);
    ASSERT_GT(line, 5);
    struct Row {
        int style;
        bool wraps;
    } rows[] = { { 0, false }, { 1, false }, { 2, true }, { 3, false }, { 4, false }, { 5, true }, { 6, true }, { 9, false } };
    for (const Row& r : rows) {
        StaticTextControl text(buffer, nullptr, longText, r.style, false);
        StaticTextControl shortText(buffer, nullptr, L"Short", r.style, false);
        const int grown = text.GetPreferredHeight(160) - shortText.GetPreferredHeight(160);
        if (r.wraps) {
            EXPECT_GT(grown, line / 2) << "style " << r.style;
        } else {
            EXPECT_EQ(grown, 0) << "style " << r.style;
        }
    }
}

} // namespace

namespace {

// Word wrapping of formatted text: words are never broken, spaces are kept, every input run and
// every line break starts a line, and each line comes back as a plain new-line run.
TEST_F(ToolkitStaticText, WrapFormattedTextRules)
{
    Gp::Bitmap surface(400, 100);
    std::unique_ptr<Gp::Graphics> g(CreateGraphics(&surface));
    std::unique_ptr<Gp::Font> font(CGraphicalResourceManager::GetInstance()->GetFont(43, 5, 2));
    ASSERT_TRUE(font->IsAvailable());
    auto width = [&](const std::wstring& text) {
        Gp::RectF box;
        g->MeasureString(text.c_str(), static_cast<plat::INT>(text.size()), font.get(), Gp::RectF(0, 0, 0, 0), nullptr,
                         &box);
        return static_cast<int>(box.Width + 1.0f);
    };
    struct Case {
        const wchar_t* what;
        std::wstring text;
        int maximum;
        std::vector<std::wstring> lines;
    } cases[] = {
        { L"narrower than every word", L"alpha beta gamma", 5, { L"alpha", L"beta", L"gamma" } },
        { L"two spaces kept", L"a  b", 300, { L"a  b" } },
        { L"two line breaks: a blank line", L"a<BR><BR>b", 300, { L"a", L"", L"b" } },
        { L"a bold word starts its own line", L"before <B>bold</B> after", 300, { L"before ", L"bold", L" after" } },
        { L"wrapped where the next word does not fit", L"one two three", width(L"one two"), { L"one two", L"three" } },
        { L"exactly the width fits", L"one two", width(L"one two"), { L"one two" } },
        { L"one pixel less does not", L"one two", width(L"one two") - 1, { L"one", L"two" } },
    };
    for (const Case& c : cases) {
        std::vector<TextRun> runs = WrapFormattedText(c.text, g.get(), font.get(), c.maximum);
        std::vector<std::wstring> lines;
        for (const TextRun& r : runs) {
            lines.push_back(r.text);
            EXPECT_EQ(r.flags, TextRun::kNewLine) << std::string(c.what, c.what + std::wcslen(c.what));
        }
        EXPECT_EQ(lines, c.lines) << std::string(c.what, c.what + std::wcslen(c.what));
    }
    EXPECT_TRUE(WrapFormattedText(L"text", g.get(), nullptr, 300).empty());
    EXPECT_TRUE(WrapFormattedText(L"text", nullptr, font.get(), 300).empty());
}

} // namespace
