#include "trux/TRUXTables.h"

#include <algorithm>
#include <array>
#include <span>

#include "settings/ModelGroups.h"

namespace trux {

namespace {

struct Allowed {
    std::string_view operation;
    std::span<const std::string_view> parameters;
};

constexpr std::string_view kStartJob[] = { "bidi", "jobID", "jobname", "username", "computername", "job_description",
    "job_execution_mode", "job_execution_timing", "box", "jkey1", "jkey2" };
constexpr std::string_view kSendData[] = { "format", "datasize", "continue", "jobID" };
constexpr std::string_view kSetConfiguration[] = { "jobID", "SetConfiguration", "papertype", "custom_papertype",
    "papersize", "impression_num", "papersize_custom_width", "papersize_custom_height", "paper_orient",
    "printarea_left", "printarea_top", "printarea_width", "printarea_height", "print_purpose", "printquality",
    "borderlessprint", "rollfit", "printcolormode", "printcolormode_intent", "clearcoat", "print_keep_black",
    "calibration", "printhead_way", "papergap", "paper_vacuum", "dryingtime_between_pages",
    "dryingtime_between_scans", "roll_paper_top_margin", "cutting_type", "cutspeed", "paper_save", "banner_print",
    "media_center", "inputbin", "outputbin" };
constexpr std::string_view kSetJobConfiguration[] = { "jobID", "mismatch_mode", "paper_size_detection", "jobcopies" };
constexpr std::string_view kEndJob[] = { "jobID" };

constexpr Allowed kAllowed[] = {
    { "StartJob", kStartJob },
    { "SendData", kSendData },
    { "SetConfiguration", kSetConfiguration },
    { "SetJobConfiguration", kSetJobConfiguration },
    { "EndJob", kEndJob },
};

struct Limit {
    std::string_view parameter;
    std::int32_t length;
};
constexpr Limit kLimits[] = { { "jobname", 255 }, { "username", 128 }, { "computername", 64 }, { "job_description", 64 } };

// Media types 249 to 334, in order; 0 and 1 share the group of 249.
constexpr std::array<std::string_view, 86> kMediaTypeGroups = { "44", "2107", "12F", "2102", "2076", "2105", "2024",
    "2106", "2103", "1E", "F6", "138", "F1", "D7", "164", "111", "156", "157", "4029", "149", "14A", "139", "13A",
    "14B", "14C", "14D", "14E", "13B", "13C", "110", "141", "142", "15D", "15E", "4010", "12B", "46", "137", "24",
    "25", "2065", "2072", "120", "2073", "128", "105", "2074", "2111", "12A", "5B", "158", "159", "15A", "2104",
    "2108", "2110", "2109", "2070", "2071", "4021", "2113", "4022", "15C", "4024", "155", "2D", "2E", "2F", "30", "31",
    "32", "33", "34", "35", "36", "15F", "2078", "2079", "2080", "2081", "2082", "2083", "4030", "4046", "4035",
    "4044" };

static_assert(!kMediaTypeGroups.back().empty() && kMediaTypeGroups[1] == "2107" && kMediaTypeGroups[85] == "4044");

constexpr std::array<std::string_view, 35> kQuality = { "auto", "auto", "4", "2", "normal", "normal", "normal", "4",
    "2", "normal", "1", "2", "normal", "5", "fast_draft", "4", "3", "normal", "normal", "2", "1", "best", "best",
    "normal", "normal", "normal", "normal", "normal", "normal", "normal", "best", "normal", "fast_draft", "5", "auto" };

static_assert(!kQuality.back().empty());

constexpr SizeLimits kNarrow48 { 20320, 61000, 20320, 160000, 20320, 20000000 };
constexpr SizeLimits kMiddle48 { 20320, 91700, 20320, 160000, 20320, 20000000 };
constexpr SizeLimits kWide48 { 20320, 111800, 20320, 160000, 20320, 20000000 };
constexpr SizeLimits kNarrow54 { 15240, 61000, 20320, 213360, 10160, 30000000 };
constexpr SizeLimits kMiddle54 { 15240, 91700, 20320, 213360, 10160, 30000000 };
constexpr SizeLimits kWide54 { 15240, 111800, 20320, 213360, 10160, 30000000 };

} // namespace

bool IsAllowed(std::string_view operation, std::string_view parameter)
{
    const auto entry = std::find_if(std::begin(kAllowed), std::end(kAllowed),
        [&](const Allowed& allowed) { return allowed.operation == operation; });
    if (entry == std::end(kAllowed) || entry->parameters.empty())
        return true;
    return std::find(entry->parameters.begin(), entry->parameters.end(), parameter) != entry->parameters.end();
}

std::int32_t MaximumValueLength(std::string_view parameter)
{
    for (const Limit& limit : kLimits)
        if (limit.parameter == parameter)
            return limit.length;
    return 0;
}

std::string_view MediaTypeIdentifierGroup(std::int32_t mediaType)
{
    if (mediaType == 0 || mediaType == 1)
        return kMediaTypeGroups[0];
    if (mediaType >= 249 && mediaType <= 334)
        return kMediaTypeGroups[static_cast<std::size_t>(mediaType - 249)];
    return {};
}

std::string_view PrintQualityText(std::int32_t qualityMode)
{
    if (qualityMode >= 0 && static_cast<std::size_t>(qualityMode) < kQuality.size())
        return kQuality[static_cast<std::size_t>(qualityMode)];
    return "normal";
}

const SizeLimits* ModelSizeLimits(std::int32_t printerModel)
{
    switch (vexa::ModelRow(printerModel).sizeLimits) {
    case vexa::CommandSizeLimits::None:
        return nullptr;
    case vexa::CommandSizeLimits::Narrow48:
        return &kNarrow48;
    case vexa::CommandSizeLimits::Middle48:
        return &kMiddle48;
    case vexa::CommandSizeLimits::Wide48:
        return &kWide48;
    case vexa::CommandSizeLimits::Narrow54:
        return &kNarrow54;
    case vexa::CommandSizeLimits::Middle54:
        return &kMiddle54;
    case vexa::CommandSizeLimits::Wide54:
        return &kWide54;
    }
    return nullptr;
}

} // namespace trux
