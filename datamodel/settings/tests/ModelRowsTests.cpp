// The printer models' rows: one complete row per model of the enumeration, names and codes unique.
#include "settings/ModelGroups.h"

#include "dm/CEnumerations.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

using E = dm::CEnumerations;

// Walks the enumeration, not the table, so a model added to the enumeration without a row fails
// here.
TEST(ModelRows, EveryModelOfTheEnumerationHasItsNamedRow)
{
    const int notApplicable = E::PRINTER_MODEL_ENUM_NOT_APPLICABLE;
    // The placeholder must be the last enumerator, because the loop takes every number below it
    // for a real model. If that fails, the loop bound means nothing, hence an assertion.
    ASSERT_EQ(notApplicable, E::PRINTER_MODEL_ENUM_Count - 1);
    for (int model = 0; model < notApplicable; ++model) {
        const vexa::PrinterModelRow row = vexa::ModelRow(model);
        EXPECT_EQ(row.model, model);
        EXPECT_EQ(std::wstring(row.name), E::PRINTER_MODEL_ENUMToString(static_cast<E::PRINTER_MODEL_ENUM>(model)));
        // The way back: the name found by number must lead to the same number, so no two models
        // can share a name.
        EXPECT_EQ(vexa::ModelRowNamed(row.name).model, model) << model;
    }
    // Numbers without a row give a row whose model is -1 instead of an error, and the group query
    // answers false for them.
    for (int model : { notApplicable, -1, 71 }) {
        EXPECT_EQ(vexa::ModelRow(model).model, -1) << model;
        EXPECT_FALSE(vexa::IsCommandProtocolModel(model)) << model;
    }
    // The placeholder has a name in the enumeration but no row, so looking it up finds nothing, as
    // does an empty name.
    EXPECT_EQ(vexa::ModelRowNamed(L"NOT_APPLICABLE").model, -1);
    EXPECT_EQ(vexa::ModelRowNamed(L"").model, -1);
}

TEST(ModelRows, NamesAndReportedCodesAreUnique)
{
    std::set<std::wstring> names;
    std::set<std::int32_t> codes;
    for (const vexa::PrinterModelRow& row : vexa::model_rows::kRows) {
        EXPECT_TRUE(names.insert(row.name).second) << row.model;
        // A code of 0 means that the model has none. Many rows may carry it, so it is kept out of
        // the uniqueness check.
        if (row.reportedCode != 0) {
            EXPECT_TRUE(codes.insert(row.reportedCode).second) << row.model;
            EXPECT_EQ(vexa::ModelRowReporting(row.reportedCode).model, row.model);
        } else {
            // A model without a code is named by no back channel.
            EXPECT_FALSE(row.controllerName || row.webServiceName || row.truxName || row.requestsAnyModel) << row.model;
        }
    }
    // Looking up 0 must not return the first row without a code, and 29 is a code no row reports.
    EXPECT_EQ(vexa::ModelRowReporting(0).model, -1);
    EXPECT_EQ(vexa::ModelRowReporting(29).model, -1);
    static_assert(vexa::ReportedCodeOf(L"TVX50") == 16);
}

// The groups follow from the facts: a command-protocol model has exactly one media group and its
// size limits; a model reported over the command-protocol back channel has size limits.
TEST(ModelRows, GroupsAreConsistent)
{
    int commandModels = 0;
    for (const vexa::PrinterModelRow& row : vexa::model_rows::kRows) {
        if (row.commandProtocol) {
            ++commandModels;
            // Unequal flags mean that exactly one of the two is set; both set or both clear fails.
            EXPECT_NE(row.photoMedia, row.lineMedia) << row.model;
            EXPECT_NE(row.sizeLimits, vexa::CommandSizeLimits::None) << row.model;
        } else {
            EXPECT_FALSE(row.photoMedia || row.lineMedia) << row.model;
        }
        // Holds in both directions: a row with the name but no limits fails, and so does one with
        // limits but no name. Command-protocol rows have limits by the check above, so they need
        // the name too.
        EXPECT_EQ(row.truxName, row.sizeLimits != vexa::CommandSizeLimits::None) << row.model;
        EXPECT_FALSE(row.varnfoldFolder && row.keepsFolderType) << row.model;
    }
    // A fixed count, so adding or removing a command-protocol row means changing this number as
    // well.
    EXPECT_EQ(commandModels, 19);
    struct Case {
        const wchar_t* name;
        bool command, photo, lines;
    };
    const Case cases[] = {
        { L"TC12", true, true, false },
        { L"TC22", false, false, false }, // text ticket
        { L"TC66", true, false, true },
        { L"DVW41800", true, true, false },
        { L"QW7000", false, false, false },
    };
    for (const Case& c : cases) {
        const int model = vexa::ModelRowNamed(c.name).model;
        EXPECT_EQ(vexa::IsCommandProtocolModel(model), c.command) << c.name;
        EXPECT_EQ(vexa::IsCommandProtocolPhotoModel(model), c.photo) << c.name;
        EXPECT_EQ(vexa::IsCommandProtocolLineModel(model), c.lines) << c.name;
    }
}

} // namespace
