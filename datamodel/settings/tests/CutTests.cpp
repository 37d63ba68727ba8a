#include <gtest/gtest.h>

#include "Collections.h"
#include "Recorder.h"
#include "settings/Cut.h"
#include "settings/JobProofSettings.h"
#include "settings/LayoutGeometrySettings.h"

using namespace settings_test;
using vexa::InvalidValue;
using E = dm::CEnumerations;

namespace {

std::unique_ptr<vexa::Cut> MakeCut(int initialLength = 500000)
{
    return std::make_unique<vexa::Cut>(E::CUT_METHOD_ENUM_CUSTOM, E::CUT_METHOD_ENUM_STANDARD,
        EnumList<dm::CCUT_METHOD_ENUMCol>(dm::CClassFactory::ClsName_CCUT_METHOD_ENUMCol, { 0, 2 }), initialLength,
        420000, 210000, 15000000);
}

} // namespace

TEST(Cut, EffectiveRangeIsReducedByTheDeductedSettings)
{
    auto cut = MakeCut();
    vexa::ICutLengthSetting* length = cut->getCutLength();
    EXPECT_EQ(length, cut->getCutLengthSetting());
    const vexa::ICut& readOnly = *cut;
    EXPECT_EQ(readOnly.getCutLengthSetting(), length);
    EXPECT_EQ(readOnly.getCutLength(), length);
    EXPECT_EQ(length->getEffectiveMinimum(), 210000);
    EXPECT_EQ(length->getEffectiveMaximum(), 15000000);

    vexa::LeadingEdge leading(3000, 0, 0, 50000, 0, 0);
    vexa::TrailingEdge trailing(2000, 0, 0, 50000, 0, 0);
    length->addDeductedSetting(&leading);
    length->addDeductedSetting(&trailing);
    length->addDeductedSetting(nullptr);
    const int s = 5000;
    EXPECT_EQ(length->getEffectiveMinimum(), 210000 - s);
    EXPECT_EQ(length->getEffectiveMaximum(), 15000000 - s);

    Events events;
    Recorder<int> o(events, "o");
    dynamic_cast<vexa::CutLengthSetting*>(length)->addObserver(&o);
    struct Row {
        int value;
        bool computedOk;
        bool valueOk;
    } rows[] = {
        { 210000 - s, true, false },
        { 210000 - s - 1, false, false },
        { 210000, true, true },
        { 15000000 - s, true, true },
        { 15000000 - s + 1, false, true },
        { 15000000, false, true },
        { 15000001, false, false },
    };
    for (const Row& r : rows) {
        auto* setting = dynamic_cast<vexa::CutLengthSetting*>(length);
        const int before = setting->getComputedValue();
        if (r.computedOk) {
            EXPECT_NO_THROW(length->setComputedValue(r.value)) << r.value;
            EXPECT_EQ(setting->getComputedValue(), r.value);
        } else {
            EXPECT_THROW(length->setComputedValue(r.value), InvalidValue) << r.value;
            EXPECT_EQ(setting->getComputedValue(), before);
        }
        if (r.valueOk)
            EXPECT_NO_THROW(length->setValue(r.value)) << r.value;
        else
            EXPECT_THROW(length->setValue(r.value), InvalidValue) << r.value;
    }
    // setComputedValue, also with the current value, tells nobody; setValue does.
    events.clear();
    length->setComputedValue(300000);
    length->setComputedValue(300000);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(dynamic_cast<vexa::CutLengthSetting*>(length)->getValue(), 15000000);

    // A change of the leading edge moves the range at once.
    leading.setComputedValue(10000);
    EXPECT_EQ(length->getEffectiveMaximum(), 15000000 - 12000);
    EXPECT_THROW(length->setComputedValue(15000000 - 11999), InvalidValue);
}

TEST(Cut, TheSameDeductedSettingTwiceIsDeductedTwice)
{
    auto cut = MakeCut();
    vexa::LeadingEdge leading(1000, 0, 0, 50000, 0, 0);
    cut->getCutLength()->addDeductedSetting(&leading);
    cut->getCutLength()->addDeductedSetting(&leading);
    EXPECT_EQ(cut->getCutLength()->getEffectiveMinimum(), 208000);
}

TEST(Cut, MethodFallsBackLengthStandsAndResetReturnsTheLength)
{
    // "SYNCHRO" is not offered: the default method takes its place.
    vexa::Cut cut(E::CUT_METHOD_ENUM_SYNCHRO, E::CUT_METHOD_ENUM_STANDARD,
        EnumList<dm::CCUT_METHOD_ENUMCol>(dm::CClassFactory::ClsName_CCUT_METHOD_ENUMCol, { 0, 2 }), 99, 420000, 210000,
        15000000);
    EXPECT_EQ(cut.getValue(), E::CUT_METHOD_ENUM_STANDARD);
    EXPECT_EQ(cut.getPreviousValue(), E::CUT_METHOD_ENUM_STANDARD);
    auto* length = dynamic_cast<vexa::CutLengthSetting*>(cut.getCutLength());
    EXPECT_EQ(length->getValue(), 99); // outside the range, kept
    cut.setValue(E::CUT_METHOD_ENUM_CUSTOM);
    length->setValue(300000);
    cut.resetToDefault();
    EXPECT_EQ(cut.getValue(), E::CUT_METHOD_ENUM_STANDARD);
    EXPECT_EQ(length->getValue(), 420000);
    length->setValue(300000);
    cut.restorePrevious();
    EXPECT_EQ(cut.getValue(), E::CUT_METHOD_ENUM_CUSTOM);
    EXPECT_EQ(length->getValue(), 300000);
}
