#include "tickets/QjtTranslators.h"

#include <algorithm>
#include <stdexcept>

#include "docproc/Logger.h"

namespace qjt {

namespace {

struct Word {
    std::int32_t code;
    const wchar_t* word;
};

template <std::size_t N>
const wchar_t* Find(const Word (&table)[N], std::int32_t code)
{
    const auto it = std::find_if(std::begin(table), std::end(table), [code](const Word& w) { return w.code == code; });
    return it == std::end(table) ? nullptr : it->word;
}

[[noreturn]] void Refuse(const wchar_t* message, std::int32_t code, const char* what)
{
    docproc::GetLogger().LogNumber(LogSource, message, static_cast<std::uint32_t>(code), 1);
    throw std::runtime_error(what);
}

template <std::size_t N>
std::wstring Lookup(const Word (&table)[N], std::int32_t code, const wchar_t* message, const char* what)
{
    if (const wchar_t* w = Find(table, code))
        return w;
    Refuse(message, code, what);
}

constexpr Word ResolutionWords[] = { { 1, L"200" }, { 2, L"300" }, { 3, L"400" }, { 4, L"600" } };
constexpr Word RgbProfileWords[] = { { 0, L"none" }, { 1, L"AdobeRGB" }, { 2, L"sRGB" }, { 3, L"deviceRGB" } };
constexpr Word ColorSimulationWords[] = { { 1, L"none" }, { 2, L"none" }, { 3, L"rcx517" }, { 4, L"simulation1" },
    { 5, L"simulation1" }, { 6, L"simulation1" }, { 7, L"none" } };
constexpr Word RenderingIntentWords[]
    = { { 1, L"abscolorimetric" }, { 2, L"relcolorimetric" }, { 3, L"perceptual" }, { 4, L"saturation" } };
constexpr Word QualityWords[] = { { 1, L"auto" }, { 2, L"draft" }, { 3, L"draft" }, { 4, L"normal" },
    { 5, L"normal" }, { 6, L"enhanced" }, { 7, L"draft" }, { 8, L"draft+" }, { 9, L"normal+" }, { 10, L"enhanced-" },
    { 11, L"enhanced" }, { 12, L"normal" }, { 13, L"highspeed" }, { 14, L"draft" }, { 15, L"draft+" },
    { 16, L"normal" }, { 17, L"normal+" }, { 18, L"enhanced-" }, { 19, L"enhanced" }, { 20, L"highqual" },
    { 21, L"highqual+" }, { 22, L"auto" }, { 23, L"draft" }, { 24, L"normal+" }, { 25, L"enhanced" },
    { 26, L"ips12fine" }, { 27, L"ips12coarse" }, { 28, L"ips6fine" }, { 29, L"ips6coarse" }, { 33, L"highspeed" } };
constexpr Word MediaSourceWords[] = { { 1, L"roll 1" }, { 2, L"roll 2" }, { 3, L"roll 3" }, { 4, L"roll 4" },
    { 5, L"roll 5" }, { 6, L"roll 6" }, { 7, L"manual" }, { 8, L"tray 1" }, { 9, L"tray 2" }, { 10, L"tray 3" } };
constexpr Word MediaFeedWords[] = { { 1, L"size exact" }, { 2, L"material exact" }, { 3, L"size exact material exact" } };
constexpr Word ContentTypeWords[] = { { 2, L"standard" }, { 3, L"poster" }, { 4, L"linestext" }, { 5, L"standard" },
    { 6, L"linestext" }, { 7, L"poster" } };
constexpr Word MediaSizeNames[] = { { 3, L"A0" }, { 4, L"A1" }, { 5, L"A2" }, { 6, L"A3" }, { 7, L"A4" }, { 8, L"B0" },
    { 9, L"700mm" }, { 10, L"B1" }, { 11, L"500mm" }, { 12, L"B2" }, { 13, L"B3" }, { 17, L"E" }, { 18, L"D" },
    { 19, L"C" }, { 20, L"B" }, { 21, L"A" }, { 22, L"E+" }, { 23, L"D+" }, { 24, L"C+" }, { 25, L"B+" },
    { 26, L"A+" }, { 27, L"42inch" }, { 28, L"30inch" }, { 29, L"21inch" }, { 30, L"15inch" }, { 36, L"900mm" },
    { 37, L"891mm" }, { 38, L"880mm" }, { 39, L"800mm" }, { 40, L"660mm" }, { 41, L"625mm" }, { 42, L"450mm" },
    { 43, L"440mm" }, { 44, L"430 mm length 620 mm" }, { 45, L"880 mm length 1210 mm" },
    { 46, L"860 mm length 1210 mm" }, { 47, L"620 mm length 880 mm" }, { 48, L"460 mm length 620 mm" },
    { 49, L"440 mm length 620 mm" }, { 51, L"310 mm length 440 mm" } };
constexpr Word RotateWords[] = { { 0, L"0" }, { 1, L"90" }, { 2, L"180" }, { 3, L"270" } };
constexpr Word AlignmentWords[] = { { 0, L"upperleft" }, { 1, L"top" }, { 2, L"upperright" }, { 3, L"left" },
    { 4, L"center" }, { 5, L"right" }, { 6, L"lowerleft" }, { 7, L"bottom" }, { 8, L"lowerright" } };
constexpr Word MediaDepositWords[] = { { 0, L"stacker 1" }, { 1, L"stacker 2" }, { 2, L"stacker 2" },
    { 4, L"stacker 2" }, { 5, L"stacker 1" }, { 6, L"stacker 2" }, { 7, L"stacker 2" } };
constexpr Word FoldDeliveryWords[] = { { 1, L"stacker" }, { 2, L"belt 1" }, { 3, L"belt 2" }, { 4, L"belt" } };
constexpr Word FoldMethodWords[] = { { 1, L"standard" }, { 2, L"afnor" }, { 3, L"ericsson" } };
constexpr Word FoldOrientationWords[] = { { 1, L"portrait" }, { 2, L"landscape" } };
constexpr Word FoldTypeWords[] = { { 1, L"first" }, { 2, L"second" } };
constexpr Word DestinationWords[]
    = { { 0, L"automatic" }, { 1, L"interactive" }, { 2, L"automatic" }, { 3, L"interactive" } };

} // namespace

CStatement CResolutionStatement(std::int32_t code)
{
    return CStatement(L"Resolution",
        Lookup(ResolutionWords, code, L"An Insupported resolution value as input", "Insupported resolution value"));
}

CStatement CRgbProfileStatement(std::int32_t code)
{
    CStatement s(L"ColorMode", L"RGB profile", L"", L"none", L"");
    if (const wchar_t* w = Find(RgbProfileWords, code)) {
        s.secondValue = w;
    } else {
        docproc::GetLogger().LogNumber(LogSource, L"An Insupported RGB profile value as input",
            static_cast<std::uint32_t>(code), 1);
        s.Clear();
    }
    return s;
}

CStatement CCmykProfileStatement(bool device)
{
    return CStatement(L"ColorMode", L"CMYK profile", L"", device ? L"deviceCMYK" : L"none", L"");
}

CStatement CColorSimulationStatement(std::int32_t code)
{
    if (code == 0)
        return CStatement();
    return CStatement(L"ColorSimulation", Lookup(ColorSimulationWords, code,
        L"An Insupported color simulation value as input = ", "Insupported color simulation value"));
}

CStatement CRenderingIntentStatement(std::int32_t code)
{
    if (code == 0)
        return CStatement();
    return CStatement(L"ColorRenderingIntent", Lookup(RenderingIntentWords, code,
        L"An Insupported rendering value as input = ", "Insupported color rendering intent value"));
}

CStatement CColorModeStatement(std::int32_t code)
{
    return CStatement(L"ColorMode", code != 0 ? L"monochrome" : L"color");
}

CStatement CQualityCorrectionStatement()
{
    return CStatement(L"QualityCorrection", L"DeviceEmulation RMX948");
}

CStatement CQualityStatement(std::int32_t code)
{
    return CStatement(L"Quality",
        Lookup(QualityWords, code, L"An unsupported quality mode value as input", "unsupported quality mode value"));
}

CStatement CMediaSourceStatement(std::int32_t code)
{
    if (const wchar_t* w = Find(MediaSourceWords, code))
        return CStatement(L"MediaSource", w);
    return CStatement();
}

CStatement CMediaSourceStatement()
{
    return CStatement(L"MediaSource", L"auto");
}

CStatement CMediaFeedStatement(std::uint8_t mask)
{
    if (const wchar_t* w = Find(MediaFeedWords, mask))
        return CStatement(L"MediaFeed", w);
    docproc::GetLogger().LogNumber(LogSource, L"An Insupported media feed value as input", mask, 1);
    return CStatement();
}

std::uint8_t CombineMediaFeed(std::uint8_t mask, std::uint8_t flag)
{
    return static_cast<std::uint8_t>(mask | flag);
}

CStatement CContentTypeStatement(std::int32_t code)
{
    if (code == 0)
        return CStatement();
    return CStatement(L"ContentType", Lookup(ContentTypeWords, code, L"An Insupported content type value as input",
        "Insupported content method value"));
}

CStatement CMediaTypeStatement(std::int32_t code)
{
    if (static_cast<std::uint32_t>(code) <= 1u)
        return CStatement();
    const wchar_t* w = MediaTypeWord(code);
    if (!w)
        Refuse(L"An Insupported media type value as input ", code, "Insupported media type value");
    return CStatement(L"MediaType", w);
}

CStatement CMediaTypeStatement(const std::wstring& name)
{
    return CStatement(L"MediaType", name);
}

std::wstring MediaSizeName(std::int32_t format)
{
    return Lookup(MediaSizeNames, format, L"An Insupported media size value as input", "Insupported media size value");
}

CStatement CMediaSizeStatement(std::int32_t format, std::int32_t landscape)
{
    CStatement s(L"MediaSize", L"A0", L"", landscape != 0 ? L"landscape" : L"portrait");
    if (format == 2)
        return CStatement();
    try {
        s.firstValue = MediaSizeName(format);
    } catch (const std::exception&) {
        throw std::runtime_error("Insupported media size value");
    }
    return s;
}

CStatement CMediaWidthStatement(std::int32_t format)
{
    CStatement s(L"MediaSize", L"width", L"", L"A0");
    try {
        s.secondValue = MediaSizeName(format);
    } catch (const std::exception&) {
        throw std::runtime_error("Insupported media size value");
    }
    return s;
}

CStatement CMediaWidthStatement(std::int32_t width, std::int32_t length)
{
    return CStatement::TwoSubLengths(L"MediaSize", L"width", width, L"length", length, L"mm");
}

CStatement CIncludedMarginsStatement(std::int32_t margin)
{
    return CStatement::Length(L"IncludedMargins", margin, L"mm");
}

CStatement CRotateStatement(std::int32_t code)
{
    return CStatement(
        L"Rotate", Lookup(RotateWords, code, L"An Insupported rotation value as input", "Insupported rotation value"));
}

CStatement CZoomStatement(double horizontal, double vertical)
{
    return CStatement::TwoNumbers(L"Zoom", horizontal, vertical);
}

CStatement CPrintAreaStatement(std::int32_t code)
{
    return CStatement(L"Size", code == 1 ? L"boundingbox" : L"auto");
}

CStatement CCutLengthStatement(std::int32_t length)
{
    if (length == 0)
        throw std::runtime_error("Cut length value is 0");
    return CStatement::Length(L"CutMethod", length, L"mm");
}

CStatement CAlignmentStatement(std::int32_t code)
{
    return CStatement(L"AdjustShift", Lookup(AlignmentWords, code, L"An Insupported alignment method value as input",
        "Insupported alignment method value"));
}

CStatement CShiftStatement(std::int32_t horizontal, std::int32_t vertical)
{
    return CStatement::TwoLengths(L"AdjustShift", horizontal, vertical, L"mm");
}

CStatement CAddStripLeading(std::int32_t leading)
{
    return CStatement::SubLength(L"AddStrip", L"leading", leading, L"mm");
}

CStatement CAddStripStatement(std::int32_t leading, std::int32_t trailing)
{
    return CStatement::TwoSubLengths(L"AddStrip", L"leading", leading, L"trailing", trailing, L"mm");
}

CStatement CAddStripTrailing(std::int32_t trailing)
{
    return CStatement::SubLength(L"AddStrip", L"trailing", trailing, L"mm");
}

CStatement CMirrorStatement(bool flag)
{
    return CStatement(L"Mirror", flag ? L"horizontal" : L"off");
}

CStatement CMediaDepositStatement(std::int32_t code)
{
    return CStatement(L"MediaDeposit", Lookup(MediaDepositWords, code, L"An Insupported media deposit value as input ",
        "Insupported media deposit value"));
}

CStatement CFoldDeliveryStatement(std::int32_t code)
{
    return CStatement(L"MediaDeposit", Lookup(FoldDeliveryWords, code, L"An Insupported fold delivery value as input ",
        "Insupported fold delivery value"));
}

CStatement CFoldSwitchStatement(std::uint8_t flag)
{
    return CStatement(L"Fold", flag ? L"on" : L"off");
}

CStatement CReinforceStatement(std::uint8_t flag)
{
    return CStatement(L"Reinforce", flag ? L"on" : L"off");
}

CStatement CPunchStatement(std::uint8_t flag)
{
    return CStatement(L"Punch", flag ? L"on" : L"off");
}

CStatement CFoldNameStatement(const std::wstring& identifier)
{
    if (identifier.empty())
        return CStatement();
    return CStatement(L"Fold", L"name", L"", EscapeQuotedText(identifier), L"\"");
}

CStatement CFoldMethodStatement(std::int32_t method)
{
    return CStatement(L"Fold method",
        Lookup(
            FoldMethodWords, method, L"An unsupported fold method value as input ", "unsupported fold method value"));
}

CStatement CFoldOrientationStatement(std::int32_t orientation)
{
    return CStatement(L"orientation",
        Lookup(FoldOrientationWords, orientation, L"An Insupported fold orientation value as input ",
            "Insupported fold orientation method value"));
}

CStatement CFoldTypeStatement(std::int32_t option)
{
    return CStatement(L"type",
        Lookup(FoldTypeWords, option, L"An Insupported fold direction value as input ",
            "Insupported fold direction value"));
}

CStatement CFoldEdgeStatement(std::int32_t edge) { return CStatement::Length(L"edge", edge, L"mm"); }

CStatement CFoldSizeStatement(std::int32_t width) { return CStatement::Length(L"size", width, L"mm"); }

CStatement CFoldSizeStatement(std::int32_t width, std::int32_t length)
{
    return CStatement::TwoLengths(L"size", width, length, L"mm");
}

CStatement CFoldLineStatement(std::int32_t method, std::int32_t orientation, std::int32_t option, std::int32_t edge,
    std::int32_t packetWidth, std::int32_t packetLength, std::uint8_t useDefaultPackageSize, std::int32_t binding,
    std::int32_t rotation)
{
    std::wstring line;
    if (method == 4) {
        line = L"Fold On";
    } else {
        line = CFoldMethodStatement(method).GetText() + L' ';
        if (!useDefaultPackageSize)
            line += (option == 2 ? CFoldSizeStatement(packetWidth, packetLength) : CFoldSizeStatement(packetWidth))
                        .GetText()
                + L' ';
        if (orientation != 0)
            line += CFoldOrientationStatement(orientation).GetText() + L' ';
        if (binding != 4)
            line += CFoldEdgeStatement(edge).GetText() + L' ';
        line += CFoldTypeStatement(option).GetText();
    }
    if (rotation == 9)
        line += L"\nAdjustRotate auto";
    return CStatement(line);
}

CStatement CJobNameStatement(const std::wstring& name)
{
    return CStatement(L"JobName", name, L"\"");
}

CStatement CJobTypeStatement(std::int32_t destination, const std::wstring& digest)
{
    const wchar_t* w = Find(DestinationWords, destination);
    if (!w)
        Refuse(L"An Insupported destination value as input = ", destination, "Insupported destination value");
    CStatement s(L"JobType", w);
    if (destination == 3)
        s.secondValue = digest;
    return s;
}

} // namespace qjt
