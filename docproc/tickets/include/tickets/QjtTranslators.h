#pragma once
// The translator statements: constructors that turn a setting's code into the words of the text
// job-ticket language, or drop the statement (it then composes to nothing), or refuse the code
// (logged, then a standard exception). Their words live in constexpr tables.
#include <cstdint>
#include <string>
#include <vector>

#include "tickets/QjtStatement.h"

namespace qjt {

// Colour and resolution.
CStatement CResolutionStatement(std::int32_t code);
CStatement CRgbProfileStatement(std::int32_t code);
CStatement CCmykProfileStatement(bool device);
CStatement CColorSimulationStatement(std::int32_t code);
CStatement CRenderingIntentStatement(std::int32_t code);
CStatement CColorModeStatement(std::int32_t code);
CStatement CQualityCorrectionStatement();
CStatement CQualityStatement(std::int32_t code);

// Media.
CStatement CMediaSourceStatement(std::int32_t code);
CStatement CMediaSourceStatement();
CStatement CMediaFeedStatement(std::uint8_t mask);
std::uint8_t CombineMediaFeed(std::uint8_t mask, std::uint8_t flag);
CStatement CContentTypeStatement(std::int32_t code);
CStatement CMediaTypeStatement(std::int32_t code);
CStatement CMediaTypeStatement(const std::wstring& name);
CStatement CMediaSizeStatement(std::int32_t format, std::int32_t landscape);
std::wstring MediaSizeName(std::int32_t format);
CStatement CMediaWidthStatement(std::int32_t format);
CStatement CMediaWidthStatement(std::int32_t width, std::int32_t length);
CStatement CIncludedMarginsStatement(std::int32_t margin);
// The media word of a media type (2 to 248), null for any other value.
const wchar_t* MediaTypeWord(std::int32_t code);

// Layout.
CStatement CRotateStatement(std::int32_t code);
CStatement CZoomStatement(double horizontal, double vertical);
CStatement CPrintAreaStatement(std::int32_t code);
CStatement CCutLengthStatement(std::int32_t length);
CStatement CAlignmentStatement(std::int32_t code);
CStatement CShiftStatement(std::int32_t horizontal, std::int32_t vertical);
CStatement CAddStripLeading(std::int32_t leading);
CStatement CAddStripStatement(std::int32_t leading, std::int32_t trailing);
CStatement CAddStripTrailing(std::int32_t trailing);
CStatement CMirrorStatement(bool flag);

// Finishing.
CStatement CMediaDepositStatement(std::int32_t code);
CStatement CFoldDeliveryStatement(std::int32_t code);
CStatement CFoldSwitchStatement(std::uint8_t flag);
CStatement CReinforceStatement(std::uint8_t flag);
CStatement CPunchStatement(std::uint8_t flag);
CStatement CFoldNameStatement(const std::wstring& identifier);
// The pieces of the fold line: method (DRAWING_METHOD_ENUM), orientation (1 portrait, 2
// landscape) and type (FOLD_DIRECTION_ENUM) refuse other codes, logged, with a runtime_error;
// edge and size write micrometres as millimetres.
CStatement CFoldMethodStatement(std::int32_t method);
CStatement CFoldOrientationStatement(std::int32_t orientation);
CStatement CFoldTypeStatement(std::int32_t option);
CStatement CFoldEdgeStatement(std::int32_t edge);
CStatement CFoldSizeStatement(std::int32_t width);
CStatement CFoldSizeStatement(std::int32_t width, std::int32_t length);
CStatement CFoldLineStatement(std::int32_t method, std::int32_t orientation, std::int32_t option, std::int32_t edge,
    std::int32_t packetWidth, std::int32_t packetLength, std::uint8_t useDefaultPackageSize, std::int32_t binding,
    std::int32_t rotation);

// Job lines.
CStatement CJobNameStatement(const std::wstring& name);
CStatement CJobTypeStatement(std::int32_t destination, const std::wstring& digest);

// The stamp line's statement (keyword "stamp text").
CStatement CStampStatement(const std::wstring& stampText, const std::wstring& documentName,
    const std::wstring& userName, std::int32_t fontSize, std::int32_t fontColor, std::int32_t position,
    std::int32_t fontName, std::int32_t margin);
// Cuts a text into pieces of 200 characters joined by the continuation; never inside an escape
// pair or an entity, and never after the opening quote of the closing framing.
std::wstring WrapText(const std::wstring& text);

} // namespace qjt
