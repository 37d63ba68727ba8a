// Folding and output delivery on printers connected through the back-channel stand-in, whose
// fixture printer "folder" reports the fold programs "DIN fold", "AFNOR fold" and the printer's
// default program: the numbering of the programs, folding on and off, and the output delivery
// that never shows the folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "DataModelFixture.h"
#include "device/Media.h"
#include "families/IFinishingSettings.h"
#include "uimodel/Model.h"
#include "uimodel/Strategies.h"
#include "plat/Text.h"
#include "settings/Exceptions.h"

namespace {

using ui_test::DataModelPrinter;

constexpr int kFolder = 3;

bool UsePrinterDefaults(Model& model, bool on)
{
    SettingStrategy* defaults = model.GetStrategy(L"usePrinterDefaults");
    try {
        defaults->SetValue(on ? 1 : 0);
    } catch (const vexa::InvalidValue&) {
        return false;
    }
    return defaults->GetComputedValue() == (on ? 1 : 0);
}

std::vector<int> Deposits(vexa::IFinishingSettings* finishing)
{
    std::vector<int> values;
    for (auto value : finishing->getMediaDeposit()->getAllowedValues())
        values.push_back(static_cast<int>(value));
    return values;
}

// The deposit that folding off chooses: the first allowed one that is TDT or neither the folder
// nor the printer's default; none: the deposit stays.
int FoldOffChoice(const std::vector<int>& deposits, int current)
{
    for (int value : deposits)
        if (value == 0 || (value != kFolder && value != 9))
            return value;
    return current;
}

// The fall-back finisher each model's document names (TDT, EXTERNAL_OUTPUT); one without a
// folder names none and falls back to its default deposit.
int FallbackFinisher(const std::wstring& model)
{
    if (model == L"QW7000")
        return 0;
    if (model == L"RMX1050")
        return 2;
    return 9;
}

// The stand-in answers from the fixture printers while a suite runs.
class FixturePrinters : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        const auto folder = std::filesystem::path(QEL_SOURCE_DIR) / "datamodel" / "roots" / "tests" / "printers";
        ::setenv("QEL_BCCOM_STANDIN_FIXTURES", folder.c_str(), 1);
    }
    static void TearDownTestSuite() { ::unsetenv("QEL_BCCOM_STANDIN_FIXTURES"); }
};

std::vector<std::wstring> FoldProgramNames(const DataModelPrinter& printer)
{
    std::vector<std::wstring> names;
    for (const vexa::IFoldProgram* p :
        printer.NewSettings()->GetFinishingSettings()->getFoldProgram()->getAllowedValues())
        names.emplace_back(p->getName());
    return names;
}

// Printers with and without a connection share one process in any order, as this program's
// tests do: a connected printer after a plain one, or after another connected one, still
// reaches the stand-in and lists the fixture printer's fold programs.
TEST_F(FixturePrinters, PrintersWithAndWithoutAConnectionInOneProcess)
{
    const std::wstring din = L"DIN fold";
    for (const wchar_t* model : { L"QW7000", L"RMX1050" }) {
        SCOPED_TRACE(plat::ToUtf8(model));
        {
            DataModelPrinter plain(model);
            const std::vector<std::wstring> names = FoldProgramNames(plain);
            EXPECT_EQ(std::count(names.begin(), names.end(), din), 0);
        }
        DataModelPrinter connected(model, L"folder");
        const std::vector<std::wstring> names = FoldProgramNames(connected);
        EXPECT_EQ(std::count(names.begin(), names.end(), din), 1);
    }
}

class FoldingOnModels : public FixturePrinters, public ::testing::WithParamInterface<std::wstring> { };

TEST_P(FoldingOnModels, FoldProgramsFoldingAndOutputDelivery)
{
    DataModelPrinter printer(GetParam(), L"folder");
    vexa::IPrintSettings* settings = printer.NewSettings();
    PrintSettingsModel model(printer.Config(), settings);
    vexa::IFinishingSettings* finishing = settings->GetFinishingSettings();
    auto* folding = dynamic_cast<FoldingStrategy*>(model.GetStrategy(L"folding"));
    auto* delivery = dynamic_cast<OutputDeliveryStrategy*>(model.GetStrategy(L"outputDelivery"));
    ASSERT_NE(folding, nullptr);
    ASSERT_NE(delivery, nullptr);
    vexa::IFoldProgramSetting* program = finishing->getFoldProgram();
    ASSERT_NE(program, nullptr);

    const std::vector<int> deposits = Deposits(finishing);
    const bool canFold = std::count(deposits.begin(), deposits.end(), kFolder) == 1;
    EXPECT_EQ(folding->GetAllowedValues(), canFold ? std::vector<int>({ 1, 0 }) : std::vector<int>({ 0 }));

    // The programs the data model offers, numbered from 1; the printer's default program only
    // with the printer's defaults, and then without taking an id from the programs after it.
    std::vector<std::wstring> names;
    for (const vexa::IFoldProgram* p : program->getAllowedValues())
        names.emplace_back(p->getName());
    for (bool on : { true, false }) {
        if (!UsePrinterDefaults(model, on))
            continue;
        SCOPED_TRACE(on ? "with printer defaults" : "without printer defaults");
        std::vector<DynamicValue> expected;
        for (const std::wstring& name : names)
            if (on || name != FoldingStrategy::kPrinterDefaultProgram)
                expected.push_back({ static_cast<int>(expected.size()) + 1, name });
        const std::vector<DynamicValue> listed = folding->GetDynamicValues();
        EXPECT_EQ(listed, expected);
        EXPECT_EQ(folding->SelectsDynamicValue(1, false), !expected.empty());
        EXPECT_FALSE(folding->SelectsDynamicValue(0, false));
    }
    if (!canFold) {
        // Switching folding off while it is off changes nothing.
        const int before = delivery->GetComputedValue();
        folding->SetValue(0);
        EXPECT_EQ(delivery->GetComputedValue(), before);
        EXPECT_EQ(folding->GetComputedValue(), 0);
        return;
    }
    ASSERT_GE(names.size(), 2u) << "the fixture printer reports fold programs";
    UsePrinterDefaults(model, false);
    folding->GetDynamicValues();

    // Folding on without a program: the deposit is the folder, folding reads off.
    folding->SetValue(1);
    EXPECT_EQ(static_cast<int>(finishing->getMediaDeposit()->getComputedValue()), kFolder);
    EXPECT_EQ(folding->GetUserValue(), 1);
    EXPECT_EQ(folding->GetComputedValue(), 0);
    // Output delivery never reads the folder: the printer's fall-back finisher.
    const int fallback = FallbackFinisher(GetParam());
    EXPECT_EQ(delivery->GetComputedValue(), fallback);
    EXPECT_EQ(delivery->GetUserValue(), fallback);
    EXPECT_EQ(delivery->GetPrinterDefaultOutput(), fallback);
    for (int value : delivery->GetAllowedValues())
        EXPECT_TRUE(value != kFolder && value != 10 && value != 9) << value;

    // A program by its id: folding on with that program.
    folding->SetDynamicValue({ 2, L"" });
    EXPECT_EQ(folding->GetComputedValue(), 1);
    EXPECT_EQ(program->getComputedValue(), program->getAllowedValues()[1]);
    EXPECT_EQ(folding->GetComputedDynamicValue(), (DynamicValue { 2, names[1] }));
    EXPECT_TRUE(folding->IsCurrentDynamicValue({ 2, names[1] }));
    EXPECT_FALSE(folding->IsCurrentDynamicValue({ 2, names[1] + L"x" }));
    EXPECT_FALSE(folding->IsCurrentDynamicValue({ 1, names[0] }));

    // Any output-delivery change clears the program. The folder given is stored as the fall-back
    // finisher, which the data model refuses where the printer does not offer it now (the fixture
    // printer's QW7000 has no TDT).
    const std::vector<int> now = Deposits(finishing);
    if (std::count(now.begin(), now.end(), fallback)) {
        delivery->SetValue(kFolder);
        EXPECT_EQ(static_cast<int>(finishing->getMediaDeposit()->getValue()), fallback);
    } else {
        EXPECT_THROW(delivery->SetValue(kFolder), vexa::InvalidValue);
        const int first = delivery->GetAllowedValues().front();
        delivery->SetValue(first);
        EXPECT_EQ(static_cast<int>(finishing->getMediaDeposit()->getValue()), first);
    }
    EXPECT_EQ(program->getValue(), nullptr);
    EXPECT_EQ(folding->GetComputedValue(), 0);
    EXPECT_FALSE(folding->IsCurrentDynamicValue({ 2, names[1] }));

    // An id the list does not hold clears the program and switches folding off, to the first
    // deposit that is TDT or neither the folder nor the printer's default.
    folding->SetDynamicValue({ 1, L"" });
    ASSERT_EQ(folding->GetComputedValue(), 1);
    const std::vector<int> whileFolding = Deposits(finishing);
    folding->SetDynamicValue({ 99, names[0] });
    EXPECT_EQ(program->getValue(), nullptr);
    EXPECT_EQ(folding->GetComputedValue(), 0);
    EXPECT_EQ(static_cast<int>(finishing->getMediaDeposit()->getValue()), FoldOffChoice(whileFolding, kFolder));

    // Folding off by value does the same.
    folding->SetDynamicValue({ 1, L"" });
    ASSERT_EQ(folding->GetComputedValue(), 1);
    folding->SetValue(0);
    EXPECT_EQ(program->getValue(), nullptr);
    EXPECT_NE(static_cast<int>(finishing->getMediaDeposit()->getComputedValue()), kFolder);
    EXPECT_EQ(folding->GetUserValue(), 0);
}

INSTANTIATE_TEST_SUITE_P(Models, FoldingOnModels, ::testing::Values(L"QW7000", L"RMX1050", L"TC76"),
    [](const auto& info) { return plat::ToUtf8(info.param); });

} // namespace
