#include "trux/TruxXml.h"
#include <cstdlib>
#include <cwchar>
#include <cwctype>
#include <limits>
#include <sstream>
#include <boost/property_tree/ptree.hpp>
#include <boost/property_tree/xml_parser.hpp>
#include "bccom/Tables.h"
#include "plat/Text.h"

namespace CComm {
namespace {

using Tree = boost::property_tree::wptree;
const bccom::TruxKeyTexts& K = bccom::TruxKeys;

const std::wstring kParamSet = L"cmd.trux:contents.trux:param_set";
const std::wstring kDeclBlank = L"<?xml version=\"1.0\" encoding=\"utf-8\" ?>";
const std::wstring kDeclTight = L"<?xml version=\"1.0\" encoding=\"utf-8\"?>";

std::wstring Command(const std::wstring& declaration, const wchar_t* operation, const wchar_t* serviceType,
                     const wchar_t* parameters)
{
    return declaration + L"<cmd xmlns:trux=\"" + namespaceBase() + L"/ns/cmd/2008/07/common/\"><trux:contents>"
        + L"<trux:operation>" + operation + L"</trux:operation><trux:param_set servicetype=\"" + serviceType + L"\">"
        + parameters + L"</trux:param_set></trux:contents></cmd>";
}

// Nesting depth and element count of the markup, counted before any tree is built (the
// parser recurses per level, so a deep reply would exhaust the thread's stack). Comments,
// CDATA sections, processing instructions and the document type declaration hold no
// elements; markup this scan cannot close is left to the parser, which refuses it.
bool WithinBounds(const std::wstring& text)
{
    const std::size_t n = text.size();
    std::size_t at = 0;
    std::size_t elements = 0;
    int depth = 0;
    auto skipPast = [&](const wchar_t* end, std::size_t from) {
        const std::size_t found = text.find(end, from);
        at = found == std::wstring::npos ? n : found + std::wcslen(end);
    };
    while ((at = text.find(L'<', at)) != std::wstring::npos) {
        if (text.compare(at, 4, L"<!--") == 0) {
            skipPast(L"-->", at + 4);
        } else if (text.compare(at, 9, L"<![CDATA[") == 0) {
            skipPast(L"]]>", at + 9);
        } else if (text.compare(at, 2, L"<?") == 0) {
            skipPast(L"?>", at + 2);
        } else if (text.compare(at, 2, L"<!") == 0) {
            int brackets = 0;
            for (at += 2; at < n; ++at) {
                if (text[at] == L'[')
                    ++brackets;
                else if (text[at] == L']')
                    --brackets;
                else if (text[at] == L'>' && brackets <= 0)
                    break;
            }
        } else if (text.compare(at, 2, L"</") == 0) {
            --depth;
            skipPast(L">", at + 2);
        } else {
            // A start tag up to its '>' outside quoted attribute values.
            wchar_t quote = 0;
            std::size_t end = at + 1;
            for (; end < n; ++end) {
                const wchar_t c = text[end];
                if (quote) {
                    if (c == quote)
                        quote = 0;
                } else if (c == L'"' || c == L'\'') {
                    quote = c;
                } else if (c == L'>') {
                    break;
                }
            }
            if (end >= n)
                return true;
            if (++elements > kReplyElementLimit)
                return false;
            if (text[end - 1] != L'/' && ++depth > kReplyDepthLimit)
                return false;
            at = end + 1;
        }
    }
    return true;
}

// The reply as a tree: elements keyed by their qualified names, attributes under "<xmlattr>",
// text untrimmed. The parser resolves no entities beyond the predefined ones and reads no DTD,
// so nothing outside the reply is ever fetched. A reply that is not well-formed, longer than
// kReplyLimit bytes' worth of characters, or past the depth or element bound gives an empty
// tree.
Tree parseReply(const std::wstring& reply)
{
    Tree tree;
    if (reply.empty() || reply.size() > kReplyLimit || !WithinBounds(reply))
        return tree;
    try {
        std::wistringstream in(reply);
        boost::property_tree::read_xml(in, tree);
    } catch (const std::exception&) {
        tree.clear();
    }
    return tree;
}

std::wstring Text(const Tree& tree, const std::wstring& path, const std::wstring& fallback = L"")
{
    const auto child = tree.get_child_optional(Tree::path_type(path, L'.'));
    return child ? child->data() : fallback;
}

// Decimal with an optional sign and surrounding white space; anything else gives `fallback`.
std::int32_t Integer(const Tree& tree, const std::wstring& path, std::int32_t fallback)
{
    const auto child = tree.get_child_optional(Tree::path_type(path, L'.'));
    if (!child)
        return fallback;
    const std::wstring& text = child->data();
    std::size_t i = 0;
    while (i < text.size() && std::iswspace(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == L'+' || text[i] == L'-'))
        negative = text[i++] == L'-';
    const std::size_t digitsStart = i;
    long long value = 0;
    while (i < text.size() && text[i] >= L'0' && text[i] <= L'9') {
        value = value * 10 + (text[i] - L'0');
        if (value > static_cast<long long>(std::numeric_limits<std::int32_t>::max()) + 1)
            return fallback;
        ++i;
    }
    if (i == digitsStart)
        return fallback;
    while (i < text.size() && std::iswspace(text[i]))
        ++i;
    if (i != text.size())
        return fallback;
    value = negative ? -value : value;
    if (value > std::numeric_limits<std::int32_t>::max() || value < std::numeric_limits<std::int32_t>::min())
        return fallback;
    return static_cast<std::int32_t>(value);
}

const Tree* Child(const Tree& tree, const std::wstring& path)
{
    const auto child = tree.get_child_optional(Tree::path_type(path, L'.'));
    return child ? &*child : nullptr;
}

bool Contains(const std::list<std::wstring>& pieces, const std::wstring& piece)
{
    for (const auto& p : pieces)
        if (p == piece)
            return true;
    return false;
}

// Roll-media width name -> (width, paired length) in micrometres.
const std::map<std::wstring, std::pair<std::int32_t, std::int32_t>>& rollWidthTable()
{
    static const std::map<std::wstring, std::pair<std::int32_t, std::int32_t>> table = {
        { L"custom_duvak_300mm", { 300000, 900000 } }, { L"custom_duvak_600mm", { 600000, 800000 } },
        { L"custom_duvak_800mm", { 800000, 1189000 } }, { L"custom_duvak_1000mm", { 1000000, 1414000 } },
        { L"custom_duvak_iso_b1_b2", { 707000, 1000000 } }, { L"custom_duvak_500mm", { 500000, 707000 } },
        { L"custom_duvak_iso_b3_b4", { 353000, 500000 } }, { L"custom_duvak_iso_b4", { 250000, 353000 } },
        { L"custom_duvak_6in", { 152400, 203200 } }, { L"custom_duvak_8in", { 203200, 254000 } },
        { L"custom_duvak_10in", { 254000, 381000 } }, { L"custom_duvak_12in", { 304800, 457200 } },
        { L"custom_duvak_14in", { 355600, 431800 } }, { L"custom_duvak_15in", { 381000, 533400 } },
        { L"custom_duvak_16in", { 406400, 508000 } }, { L"custom_duvak_17in", { 431800, 558800 } },
        { L"custom_duvak_18in", { 457200, 558800 } }, { L"custom_duvak_20in", { 508000, 609600 } },
        { L"custom_duvak_22in", { 558800, 863600 } }, { L"custom_duvak_24in", { 609600, 914400 } },
        { L"custom_duvak_30in", { 762000, 1066800 } }, { L"custom_duvak_34in", { 863600, 1117600 } },
        { L"custom_duvak_36in", { 914400, 1219200 } }, { L"custom_duvak_42in", { 1066800, 1524000 } },
        { L"custom_duvak_44in", { 1117600, 1574800 } }, { L"custom_duvak_iso_a0_a1", { 841000, 1189000 } },
        { L"custom_duvak_iso_a1_a2", { 594000, 841000 } }, { L"custom_duvak_iso_a2_a3", { 420000, 594000 } },
        { L"custom_duvak_iso_a3_a4", { 297000, 420000 } }, { L"custom_duvak_iso_a3_plus", { 329000, 483000 } },
        { L"custom_duvak_jis_b0_b1", { 1030000, 1456000 } }, { L"custom_duvak_jis_b1_b2", { 728000, 1030000 } },
        { L"custom_duvak_jis_b2_b3", { 515000, 728000 } }, { L"custom_duvak_jis_b3_b4", { 364000, 515000 } },
        { L"custom_duvak_jis_b4", { 257000, 364000 } }, { L"UserDefinitionWidth", { 0, 0 } },
    };
    return table;
}

} // namespace

std::wstring namespaceBase()
{
    const char* setting = std::getenv("QEL_TRUX_NAMESPACE_BASE");
    if (setting && *setting && plat::IsValidUtf8(setting))
        return plat::FromUtf8(setting);
    return L"http://www.duvak.com";
}

std::wstring deviceCapabilityCommand() { return Command(kDeclBlank, L"GetCapability", L"device", L""); }
std::wstring printerStatusCommand()
{
    return Command(kDeclBlank, L"GetStatus", L"print",
                   L"<trux:status></trux:status><trux:status_detail_list></trux:status_detail_list>"
                   L"<trux:installed_option></trux:installed_option>");
}
std::wstring inkStatusCommand()
{
    return Command(kDeclBlank, L"GetStatus", L"print",
                   L"<trux:marker_info></trux:marker_info><trux:status_detail_list></trux:status_detail_list>"
                   L"<trux:wasteink></trux:wasteink>");
}
std::wstring mediaSourceCommand() { return Command(kDeclBlank, L"GetStatus", L"print", L""); }
std::wstring mediaSizesCommand() { return Command(kDeclBlank, L"GetCapability", L"print", L""); }
std::wstring outputTrayCommand() { return Command(kDeclTight, L"GetCapability", L"print", L""); }
std::wstring paperTypeListCommand()
{
    return Command(kDeclBlank, L"GetCapability", L"media", L"<trux:format>pop_header</trux:format>");
}
std::wstring startResourceCommand() { return Command(kDeclTight, L"StartResource", L"media", L"<trux:bidi>1</trux:bidi>"); }
std::wstring mediaNameCommand()
{
    return Command(kDeclBlank, L"ReceiveData", L"media",
                   L"<trux:jobID>%jobId</trux:jobID><trux:job_description><![CDATA[]]></trux:job_description>"
                   L"<trux:format>media_name</trux:format><trux:papertype>custom-media-type-duvak-custom</trux:papertype>"
                   L"<trux:custom_papertype>%paperType</trux:custom_papertype>");
}
std::wstring mediaQualityCommand()
{
    return Command(kDeclBlank, L"ReceiveData", L"media",
                   L"<trux:jobID>%jobId</trux:jobID><trux:format>hmi2</trux:format>"
                   L"<trux:papertype>custom-media-type-duvak-custom</trux:papertype>"
                   L"<trux:custom_papertype>%paperType</trux:custom_papertype>");
}
std::wstring endResourceCommand()
{
    return Command(kDeclBlank, L"EndResource", L"media",
                   L"<trux:jobID>%s</trux:jobID><trux:job_description><![CDATA[]]></trux:job_description>");
}

std::list<std::wstring> splitList(const std::wstring& text, const std::wstring& delimiter)
{
    std::list<std::wstring> pieces;
    if (delimiter.empty()) {
        if (!text.empty())
            pieces.push_back(text);
        return pieces;
    }
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t at = text.find(delimiter, start);
        const std::size_t end = at == std::wstring::npos ? text.size() : at;
        if (end > start)
            pieces.push_back(text.substr(start, end - start));
        if (at == std::wstring::npos)
            break;
        start = at + delimiter.size();
    }
    return pieces;
}

bool replacePlaceholder(std::wstring& text, const std::wstring& placeholder, const std::wstring& value)
{
    const std::size_t at = placeholder.empty() ? std::wstring::npos : text.find(placeholder);
    if (at == std::wstring::npos)
        return false;
    text.replace(at, placeholder.size(), value);
    return true;
}

PrinterInfo readPrinterInfo(const std::wstring& reply)
{
    const Tree tree = parseReply(reply);
    if (Text(tree, L"cmd.trux:contents.trux:operation") != L"GetCapabilityResponse")
        return {};
    if (Text(tree, kParamSet + L".trux:response") != L"OK")
        return {};
    std::wstring texts[5];
    const wchar_t* keys[5] = { L"trux:manufacturer", L"trux:model", L"trux:serialnumber", L"trux:product_serialnumber",
                               L"trux:firmver" };
    for (int i = 0; i < 5; ++i) {
        texts[i] = Text(tree, kParamSet + L"." + keys[i]);
        if (texts[i].empty())
            return {};
    }
    PrinterInfo info;
    info.manufacturer = texts[0];
    info.model = texts[1];
    info.serialNumber = texts[2];
    info.productSerialNumber = texts[3];
    info.firmwareVersion = texts[4];
    info.valid = true;
    return info;
}

PrinterStatusInfo readPrinterStatusInfo(const std::wstring& reply)
{
    const Tree tree = parseReply(reply);
    const std::wstring operation = Text(tree, L"cmd.trux:contents.trux:operation");
    const std::wstring response = Text(tree, kParamSet + L".trux:response");
    const std::wstring status = Text(tree, kParamSet + L".trux:status");
    const std::wstring option = Text(tree, kParamSet + L".trux:installed_option.trux:item");
    if (operation != L"GetStatusResponse")
        return {};
    PrinterStatusInfo info;
    info.responseOk = response == L"OK" ? 1 : 0;
    static const std::map<std::wstring, std::int32_t> states = {
        { L"sleep", 1 }, { L"idle", 2 }, { L"ready", 3 }, { L"interaction", 8 } };
    const auto state = states.find(status);
    info.printerState = state == states.end() ? 0 : state->second;
    if (const Tree* list = Child(tree, kParamSet + L".trux:status_detail_list")) {
        for (const auto& entry : *list) {
            std::wstring code = Text(entry.second, L"trux:error_code");
            if (!code.empty())
                info.statusCodes.push_back(std::move(code));
        }
    }
    info.installedOption = option;
    info.valid = true;
    return info;
}

PrinterInkInfo readPrinterInkInfo(const std::wstring& reply)
{
    const Tree tree = parseReply(reply);
    PrinterInkInfo info;
    if (const Tree* markers = Child(tree, kParamSet + L".trux:marker_info")) {
        for (const auto& entry : *markers) {
            const std::wstring colour = Text(entry.second, K.color);
            std::int32_t* level = colour == L"MBK" ? &info.levelMBK
                : colour == L"BK"                 ? &info.levelBK
                : colour == L"Y"                  ? &info.levelY
                : colour == L"M"                  ? &info.levelM
                : colour == L"C"                  ? &info.levelC
                                                  : nullptr;
            if (level)
                *level = Integer(entry.second, K.level, -1);
        }
    }
    info.valid = true;
    return info;
}

MediaSourceInfo readMediaSourceInfo(const std::wstring& reply)
{
    const Tree tree = parseReply(reply);
    MediaSourceInfo info;
    const Tree* params = Child(tree, kParamSet);
    if (const Tree* bins = Child(tree, kParamSet + L".trux:inputbin_status")) {
        for (const auto& bin : *bins) {
            MediaSourceItem item;
            item.inputBin = Text(bin.second, K.physicalInputBin);
            item.mediaDetected = Text(bin.second, L"trux:detection") == L"detected";
            if (params) {
                for (const auto& child : *params) {
                    const std::wstring& key = child.first;
                    if (key != L"trux:current_custom_papertype" && key != L"trux:currentpapersize"
                        && key != L"trux:current_papersize_width" && key != L"trux:current_papersize_height")
                        continue;
                    if (Text(child.second, K.physicalInputBin) != item.inputBin)
                        continue;
                    if (key == L"trux:current_custom_papertype")
                        item.customPaperType = child.second.data();
                    else if (key == L"trux:currentpapersize")
                        item.paperSize = child.second.data();
                    else if (key == L"trux:current_papersize_width")
                        item.paperWidth = Integer(child.second, L"", -1);
                    else
                        item.paperHeight = Integer(child.second, L"", -1);
                }
            }
            if (!item.inputBin.empty())
                info.sources.push_back(std::move(item));
        }
    }
    if (const Tree* outputs = Child(tree, kParamSet + L".trux:outputbin_status"))
        for (const auto& entry : *outputs)
            if (Text(entry.second, L"<xmlattr>.outputbin") == K.outputBinP1)
                info.outputBinP1Present = true;
    info.valid = true;
    return info;
}

OutputTrayInfo readOutputTrayInfo(const std::wstring& reply)
{
    const Tree tree = parseReply(reply);
    const auto pieces = splitList(Text(tree, kParamSet + L".trux:outputbin"), K.delimiter);
    OutputTrayInfo info;
    info.autoAvailable = Contains(pieces, K.autoBin);
    info.outputBinP1Available = Contains(pieces, K.outputBinP1);
    info.outputBinP2Available = Contains(pieces, K.outputBinP2);
    info.valid = true;
    return info;
}

std::list<PaperTypeInfo> readPaperTypeList(const std::wstring& reply)
{
    const Tree tree = parseReply(reply);
    std::list<PaperTypeInfo> list;
    if (const Tree* entries = Child(tree, kParamSet + L".trux:papertype_info_list")) {
        for (const auto& entry : *entries) {
            PaperTypeInfo info { Text(entry.second, L"trux:checksum"), Text(entry.second, L"<xmlattr>.id") };
            if (!info.id.empty() && !info.checksum.empty() && !Text(entry.second, L"trux:visible").empty())
                list.push_back(std::move(info));
        }
    }
    return list;
}

bool isPaperTypeListReply(const std::wstring& reply)
{
    const Tree tree = parseReply(reply);
    return Child(tree, kParamSet + L".trux:papertype_info_list") != nullptr;
}

std::wstring readJobId(const std::wstring& reply)
{
    return Text(parseReply(reply), kParamSet + L".trux:jobID");
}

std::map<std::wstring, std::wstring> readMediaNames(const std::wstring& reply)
{
    const Tree tree = parseReply(reply);
    std::map<std::wstring, std::wstring> names;
    const auto root = tree.find(K.mediaName);
    if (root == tree.not_found())
        return names;
    for (const auto& item : root->second)
        if (item.first == K.mediaNameItem)
            names.emplace(Text(item.second, L"<xmlattr>.language"), item.second.data());
    return names;
}

QualityMap readMediaQualities(const std::wstring& reply)
{
    const Tree tree = parseReply(reply);
    QualityMap result;
    std::map<std::wstring, std::wstring> photo;
    std::map<std::wstring, std::wstring> cad;
    std::list<std::wstring> purposes;
    const auto root = tree.find(K.medium);
    if (root == tree.not_found())
        return result;
    for (const auto& mode : root->second) {
        if (mode.first != L"printcolormode" || Text(mode.second, L"<xmlattr>.type") != L"color")
            continue;
        const auto borderless = mode.second.find(K.borderlessPrint);
        if (borderless == mode.second.not_found())
            continue;
        for (const auto& child : borderless->second)
            if (child.first == K.availablePrintPurpose)
                purposes = splitList(child.second.data(), K.delimiter);
        for (const auto& purpose : borderless->second) {
            if (purpose.first != K.printPurpose)
                continue;
            const std::wstring type = Text(purpose.second, L"<xmlattr>.type");
            if (type != K.photo && type != K.cad && type != K.all)
                continue;
            // A purpose without quality entries contributes nothing.
            for (const auto& quality : purpose.second) {
                if (quality.first != K.printQualityRgb)
                    continue;
                const std::wstring position = Text(quality.second, L"<xmlattr>.threeposition");
                const std::wstring resolution = Text(quality.second, L"availableresolution");
                const std::wstring qualityType = Text(quality.second, L"<xmlattr>.type");
                if (position == L"none" && qualityType != L"5")
                    continue;
                if (type == K.photo || type == K.all)
                    photo.emplace(position, resolution);
                if (type == K.cad || type == K.all)
                    cad.emplace(position, resolution);
            }
        }
    }
    if (Contains(purposes, K.photo))
        result[K.photo] = photo;
    if (Contains(purposes, K.cad))
        result[K.cad] = cad;
    return result;
}

std::map<std::wstring, std::pair<std::int32_t, std::int32_t>> readRollMediaWidths(const std::wstring& reply)
{
    const Tree tree = parseReply(reply);
    std::map<std::wstring, std::pair<std::int32_t, std::int32_t>> widths;
    if (Text(tree, kParamSet + L".trux:response") != L"OK")
        return widths;
    const auto& table = rollWidthTable();
    for (const auto& piece : splitList(Text(tree, kParamSet + L".trux:roll_media_width"), K.delimiter)) {
        const auto row = table.find(piece);
        if (row != table.end())
            widths.emplace(piece, std::make_pair(row->second.first / 10, row->second.second / 10));
    }
    return widths;
}

std::list<std::wstring> readCustomPaperTypes(const std::wstring& reply)
{
    const Tree tree = parseReply(reply);
    std::list<std::wstring> types;
    if (const Tree* params = Child(tree, kParamSet)) {
        for (const auto& child : *params) {
            if (Text(child.second, L"<xmlattr>.outputbin") != K.outputBinP1)
                continue;
            std::wstring type = Text(child.second, L"<xmlattr>.custom_papertype");
            if (!type.empty())
                types.push_back(std::move(type));
        }
    }
    return types;
}

} // namespace CComm
