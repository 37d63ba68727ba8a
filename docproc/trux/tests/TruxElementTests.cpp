// The command-document elements: parameter text, CDATA and escaping, the allowed-parameter and
// length tables, number reading and the comparison of two configurations.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "trux/TRUXHeaderCommand.h"
#include "trux/TRUXOperation.h"
#include "trux/TRUXParameter.h"
#include "trux/TRUXTables.h"

namespace {

std::string Text(TRUXTag& tag)
{
    std::string text = "untouched";
    EXPECT_TRUE(tag.Serialize(text));
    return text;
}

TEST(TruxElements, ParametersAreWrittenWithTheirPrefixCdataAndEscapes)
{
    struct Row {
        const char* name;
        std::string value;
        std::string expected;
    };
    const Row rows[] = {
        { "jobname", "Plan 7", "<trux:jobname><![CDATA[Plan 7]]></trux:jobname>" },
        { "jobID", "00000002", "<trux:jobID>00000002</trux:jobID>" },
        { "jkey1", "7C3A91E5", "<vyq:jkey1>7C3A91E5</vyq:jkey1>" },
        // A "]]>" in a CDATA value is split over two sections.
        { "username", "a]]>b]]>", "<trux:username><![CDATA[a]]]]><![CDATA[>b]]]]><![CDATA[>]]></trux:username>" },
        // Values outside CDATA have their markup characters escaped.
        { "custom_papertype", "Matt & <Bond>", "<trux:custom_papertype>Matt &amp; &lt;Bond&gt;</trux:custom_papertype>" },
        { "jobname", "R&D <x> \"q\"", "<trux:jobname><![CDATA[R&D <x> \"q\"]]></trux:jobname>" },
        { "computername", std::string(70, 'c'), "<trux:computername><![CDATA[" + std::string(64, 'c') + "]]></trux:computername>" },
        { "job_description", "", "<trux:job_description><![CDATA[]]></trux:job_description>" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name + (": " + row.value));
        TRUXParameter parameter(row.name, row.value);
        EXPECT_EQ(Text(parameter), row.expected);
        EXPECT_EQ(parameter.GetName(), row.name);
    }
}

TEST(TruxElements, WideValuesAreUtf8AndNotCut)
{
    const std::wstring name(300, L'\u00e9');
    TRUXParameter parameter("jobname", name.c_str());
    std::string value;
    ASSERT_TRUE(parameter.GetStringValue(value));
    EXPECT_EQ(value.size(), 600u);
    EXPECT_EQ(value.substr(0, 2), "\xc3\xa9");
    TRUXParameter empty("datasize", static_cast<const wchar_t*>(nullptr));
    EXPECT_FALSE(empty.GetStringValue(value));
}

TEST(TruxElements, NumbersAreReadAsTheStandardConversionsReadThem)
{
    struct Row {
        std::string value;
        bool isInt;
        std::int32_t number;
    };
    const Row rows[] = {
        { "00000002", true, 2 },
        { "  -17abc", true, -17 },
        { "+8", true, 8 },
        { "2147483647", true, 2147483647 },
        { "2147483648", false, 0 },
        { "-2147483649", false, 0 },
        { "auto", false, 0 },
        { "", false, 0 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.value);
        TRUXParameter parameter("printarea_width", row.value);
        std::int32_t number = 99;
        EXPECT_EQ(parameter.GetIntValue(number), row.isInt);
        if (row.isInt) {
            EXPECT_EQ(number, row.number);
        }
    }
    float value = 0;
    EXPECT_TRUE(TRUXParameter("x", " 12.5mm").GetFloatValue(value));
    EXPECT_FLOAT_EQ(value, 12.5f);
    EXPECT_FALSE(TRUXParameter("x", "1e60").GetFloatValue(value));
    EXPECT_FALSE(TRUXParameter("x", "mm").GetFloatValue(value));
}

TEST(TruxElements, CommandsTakeOnlyTheParametersTheirOperationAllows)
{
    struct Row {
        const char* operation;
        const char* parameter;
        bool taken;
    };
    const Row rows[] = {
        { "SetJobConfiguration", "clearcoat", false },
        { "SetConfiguration", "clearcoat", true },
        { "SetConfiguration", "SetConfiguration", true },
        { "SendData", "jobname", false },
        { "EndJob", "jobID", true },
        { "EndJob", "jobid", false },
        { "Unlisted", "anything", true },
        { "SetConfiguration", "", false },
        { "", "jobID", false },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.operation) + " / " + row.parameter);
        TRUXHeaderCommand command(row.operation);
        auto parameter = std::make_unique<TRUXParameter>(row.parameter, "1");
        const bool taken = command.AddChild(parameter.get());
        EXPECT_EQ(taken, row.taken);
        if (taken)
            parameter.release();
        EXPECT_EQ(command.Children().size(), taken ? 2u : 1u);
    }
    TRUXOperation operation("StartJob");
    TRUXParameter parameter("jobID", "1");
    EXPECT_FALSE(operation.AddChild(&parameter));
    EXPECT_FALSE(parameter.AddChild(&operation));
}

TEST(TruxElements, ACommandIsOneDocumentWithoutWhiteSpace)
{
    TRUXHeaderCommand command("SendData");
    EXPECT_EQ(Text(command),
        std::string(R"(<?xml version="1.0" encoding="utf-8"?><cmd xmlns:trux=")") + kTruxCommonNamespace
            + "\" xmlns:vyq=\"" + kTruxVendorNamespace
            + R"("><trux:contents><trux:operation>SendData</trux:operation><trux:param_set servicetype="print"></trux:param_set></trux:contents></cmd>)");
    command.Add("jobID", "00000002");
    command.Add("continue", "OFF");
    EXPECT_NE(Text(command).find("servicetype=\"print\"><trux:jobID>00000002</trux:jobID><trux:continue>OFF</trux:continue></trux:param_set>"),
        std::string::npos);

    TRUXHeaderCommand unnamed("");
    std::string output = "untouched";
    EXPECT_FALSE(unnamed.Serialize(output));
    EXPECT_EQ(output, "untouched");
    EXPECT_FALSE(IsOperationSet(unnamed));
    TRUXOperation operation("");
    EXPECT_FALSE(operation.Serialize(output));
    EXPECT_EQ(output, "untouched");
}

std::unique_ptr<TRUXHeaderCommand> Configuration(const std::vector<std::pair<const char*, const char*>>& parameters,
    const char* operation = "SetConfiguration")
{
    auto command = std::make_unique<TRUXHeaderCommand>(operation);
    for (const auto& [name, value] : parameters)
        command->Add(name, value);
    return command;
}

TEST(TruxElements, SameCommandIgnoresOrderAndLeadingZerosOnly)
{
    using Parameters = std::vector<std::pair<const char*, const char*>>;
    const Parameters base { { "jobID", "00000002" }, { "inputbin", "auto" }, { "printarea_width", "83500" } };
    struct Row {
        const char* name;
        Parameters other;
        const char* operation;
        bool same;
    };
    const Row rows[] = {
        { "identical", base, "SetConfiguration", true },
        { "other order", { { "printarea_width", "83500" }, { "jobID", "00000002" }, { "inputbin", "auto" } },
            "SetConfiguration", true },
        { "leading zeros", { { "jobID", "2" }, { "inputbin", "auto" }, { "printarea_width", "0083500" } },
            "SetConfiguration", true },
        { "letter case", { { "jobID", "00000002" }, { "inputbin", "AUTO" }, { "printarea_width", "83500" } },
            "SetConfiguration", false },
        { "other number", { { "jobID", "00000002" }, { "inputbin", "auto" }, { "printarea_width", "83501" } },
            "SetConfiguration", false },
        { "extra parameter", { { "jobID", "00000002" }, { "inputbin", "auto" }, { "printarea_width", "83500" },
            { "rollfit", "ON" } }, "SetConfiguration", false },
        { "one missing", { { "jobID", "00000002" }, { "inputbin", "auto" } }, "SetConfiguration", false },
        { "other operation", base, "Unlisted", false },
    };
    const auto earlier = Configuration(base);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto command = Configuration(row.other, row.operation);
        EXPECT_EQ(IsSameCommand(*earlier, *command), row.same);
    }
    // An empty value reads as neither number nor text: it matches nothing, itself included.
    EXPECT_FALSE(IsSameCommand(*Configuration({ { "papersize_custom_width", "" } }),
        *Configuration({ { "papersize_custom_width", "" } })));
}

TEST(TruxElements, TablesHoldTheProtocolsValues)
{
    EXPECT_EQ(trux::MediaTypeIdentifierGroup(250), "2107");
    EXPECT_EQ(trux::MediaTypeIdentifierGroup(0), "44");
    EXPECT_EQ(trux::MediaTypeIdentifierGroup(1), "44");
    EXPECT_EQ(trux::MediaTypeIdentifierGroup(334), "4044");
    EXPECT_EQ(trux::MediaTypeIdentifierGroup(248), "");
    EXPECT_EQ(trux::MediaTypeIdentifierGroup(335), "");
    EXPECT_EQ(trux::MediaTypeIdentifierGroup(83), "");
    // Every quality mode's word, then the codes outside the table.
    const char* const quality[] = { "auto", "auto", "4", "2", "normal", "normal", "normal", "4", "2", "normal", "1",
        "2", "normal", "5", "fast_draft", "4", "3", "normal", "normal", "2", "1", "best", "best", "normal", "normal",
        "normal", "normal", "normal", "normal", "normal", "best", "normal", "fast_draft", "5", "auto" };
    for (int mode = 0; mode < int(std::size(quality)); ++mode)
        EXPECT_EQ(trux::PrintQualityText(mode), quality[mode]) << "quality mode " << mode;
    EXPECT_EQ(trux::PrintQualityText(35), "normal");
    EXPECT_EQ(trux::PrintQualityText(-1), "normal");
    EXPECT_EQ(trux::ModelSizeLimits(47), nullptr);
    EXPECT_EQ(trux::ModelSizeLimits(70), nullptr);
    EXPECT_EQ(trux::ModelSizeLimits(51)->widthMax, 61000u);
    EXPECT_EQ(trux::ModelSizeLimits(62)->widthMax, 91700u);
    EXPECT_EQ(trux::ModelSizeLimits(69)->lengthMax, 30000000u);
    EXPECT_EQ(trux::MaximumValueLength("username"), 128);
    EXPECT_EQ(trux::MaximumValueLength("jkey1"), 0);
}

} // namespace
