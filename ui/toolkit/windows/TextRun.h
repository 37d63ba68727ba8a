#pragma once
// Formatted text: bold on and off and line breaks, as runs of plain text with their flags.
#include <string>
#include <vector>

namespace qelan {

struct TextRun {
    static constexpr int kBold = 0x01;
    static constexpr int kNewLine = 0x80;
    std::wstring text;
    int flags { 0 };
    bool operator==(const TextRun&) const = default;
};

// Markup: <B>, </B>, <BR>, <BR/>, a line feed; "\<" and "\>" are literal brackets. Tag names
// ignore case; other tags lose their brackets and become text.
std::vector<TextRun> ParseFormattedText(const std::wstring& text);

} // namespace qelan
