/*
 * Runs the setting classes for enumerations, booleans and numbers through shared template checks,
 * one instance for each class. The tables erase the class types behind std::function, so one loop
 * can run them and name the failing class. The rules checked throughout are that a value outside
 * the allowed list or range is refused by the setters, that an initial value missing from the list
 * is replaced by the default, and that settings copy their lists. The remaining tests cover what
 * single classes add, such as special values, the secondary rotation and the resolution derived
 * from a print quality.
 */
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "Collections.h"
#include "settings/ImageQualitySettings.h"
#include "settings/JobLayoutSwitchSettings.h"
#include "settings/JobProofSettings.h"
#include "settings/LayoutGeometrySettings.h"
#include "settings/PagePlacementSettings.h"
#include "settings/PrinterDefaultSettings.h"
#include "settings/ResolutionService.h"
#include "settings/StampSettings.h"

using namespace settings_test;
using vexa::InvalidValue;
using E = dm::CEnumerations;
using F = dm::CClassFactory;

namespace {

// What one discrete class does with a list from the document: the list is kept in document
// order, the refused initial value gives way to the default, refused values throw, and the
// class keeps no reference to the collection.
template <class S, class Col>
void CheckEnumClass(F::dm_Classes id, std::vector<int> allowed, int refused)
{
    using T = typename Col::const_iterator::value_type;
    // The list starts empty and is filled one value at a time, so its order is exactly that of
    // allowed, which need not be sorted, as in 0, 8, 4.
    LtXmlLib20::CSmartPtr<Col> list = EnumList<Col>(id, {});
    for (int v : allowed)
        list->Add(static_cast<T>(v));
    // The last allowed value serves as the default. With 3 refused and the list 0, 8, 4, the
    // setting must start at 4, and its previous value must be 4 as well, with no trace of the 3.
    S s(static_cast<T>(refused), static_cast<T>(allowed.back()), list);
    // The one reference left is the local smart pointer's own.
    EXPECT_EQ(list->GetRefCount(), 1);
    std::vector<int> kept(s.getAllowedValues().begin(), s.getAllowedValues().end());
    EXPECT_EQ(kept, allowed);
    EXPECT_EQ(s.getValue(), static_cast<T>(allowed.back()));
    EXPECT_EQ(s.getPreviousValue(), static_cast<T>(allowed.back()));
    EXPECT_THROW(s.setValue(static_cast<T>(refused)), InvalidValue);
    // The value is also set through the interface, and the computed value must follow it. For a
    // list of one value the first and the last are the same, so this call then changes nothing.
    vexa::IDiscreteSetting<T>& i = s;
    i.setValue(static_cast<T>(allowed.front()));
    EXPECT_EQ(i.getComputedValue(), static_cast<T>(allowed.front()));
}

// Tries one boolean class with two lists. When only false is allowed, the initial true gives way
// to the default false; when both are allowed, the initial true stands.
template <class S>
void CheckBoolClass()
{
    auto onlyFalse = BoolList({ false }, false);
    S s(true, false, onlyFalse);
    EXPECT_EQ(onlyFalse->GetRefCount(), 1);
    EXPECT_FALSE(s.getValue());
    EXPECT_EQ(s.getAllowedValues(), std::vector<bool> { false });
    EXPECT_THROW(s.setValue(true), InvalidValue);
    // The computed value is held to the same list as the value, so it cannot be used to get round
    // a refusal.
    EXPECT_THROW(s.setComputedValue(true), InvalidValue);

    S both(true, false, BoolList({ true, false }, false));
    EXPECT_TRUE(both.getValue());
    both.setValue(false);
    EXPECT_TRUE(both.getPreviousValue());
}

// Checks the integer classes that carry a special value and a kind besides their range. The range
// includes its upper bound: 1000 is accepted, while 1001 and -1001, one step past either end, are
// refused.
template <class S>
void CheckEnhancedIntClass()
{
    S s(-300, 0, -1000, 1000, 0, 0); // a stored value outside the range stands
    EXPECT_EQ(s.getValue(), -300);
    EXPECT_EQ(s.getSpecialValue(), 0);
    EXPECT_EQ(s.getKind(), 0);
    EXPECT_NO_THROW(s.setValue(1000));
    EXPECT_THROW(s.setValue(1001), InvalidValue);
    EXPECT_THROW(s.setValue(-1001), InvalidValue);
    // The special value may lie outside the range: -1 is kept although the range is 0 to 10.
    S special(0, 0, 0, 10, -1, 0);
    EXPECT_EQ(special.getSpecialValue(), -1);
}

} // namespace

// One row: the class, its enumeration, a value outside the list and the document's list.
#define ENUM_ROW(Class, ENUM, refused, ...) \
    { #Class, [] { CheckEnumClass<vexa::Class, dm::C##ENUM##Col>(F::ClsName_C##ENUM##Col, __VA_ARGS__, refused); } }

// The list comes last in ENUM_ROW because the preprocessor splits a braced list at its commas. The
// variable arguments gather the pieces again, and the macro passes them on ahead of the refused
// value, as CheckEnumClass expects.
TEST(TypedSettings, EnumerationClassesKeepTheDocumentsList)
{
    struct Row {
        const char* name;
        std::function<void()> check;
    } rows[] = {
        ENUM_ROW(AutomaticRotationBehavior, AUTOMATIC_ROTATION_BEHAVIOR_ENUM, 5, { 1, 0 }),
        ENUM_ROW(ColorFeel, COLOR_FEEL_ENUM, 42, { 0, 1 }),
        ENUM_ROW(ColorMode, COLOR_MODE_ENUM, 42, { 1, 0 }),
        ENUM_ROW(ExplicitAlignment, ALIGNMENT_ENUM, 3, { 0, 8, 4 }),
        ENUM_ROW(PageOrder, PAGEORDER_ENUM, 0, { 1 }),
        ENUM_ROW(PageOrientation, ORIENTATION_ENUM, 2, { 1, 0 }),
        ENUM_ROW(PreserveBorder, YES_NO_NA_ENUM, 0, { 1, 2 }),
        ENUM_ROW(PrintArea, PRINT_AREA_ENUM, 7, { 0, 1 }),
        ENUM_ROW(QualityMode, PRINT_QUALITY_ENUM, 34, { 10, 4, 2 }),
        ENUM_ROW(RenderingIntent, RENDERING_INTENT_ENUM, 1, { 3, 2, 5 }),
        ENUM_ROW(RGBProfile, RGB_PROFILE_ENUM, 0, { 1, 2 }),
        ENUM_ROW(ScaleStrategy, SCALE_STRATEGY_ENUM, 3, { 0, 1, 2 }),
        ENUM_ROW(LegendPosition, LEGEND_POSITION_ENUM, 7, { 1, 2, 0 }),
        ENUM_ROW(StampBehavior, STAMP_BEHAVIOR_ENUM, 1, { 0, 2 }),
        ENUM_ROW(StampContent, STAMP_CONTENT_ENUM, 2, { 1, 0 }),
        ENUM_ROW(StampFontColor, STAMP_FONT_COLOR_ENUM, 4, { 0, 1, 2, 3 }),
        ENUM_ROW(StampFontName, FONT_NAME_ENUM, 7, { 0, 1 }),
        ENUM_ROW(StampFontSize, STAMP_FONT_SIZE_ENUM, 8, { 0, 2, 4 }),
        ENUM_ROW(StampLocation, STAMP_LOCATION_ENUM, 1, { 0 }),
        ENUM_ROW(StampPosition, STAMP_POSITION_ENUM, 4, { 0, 1 }),
        ENUM_ROW(SoftProofMode, SOFT_PROOF_MODE_ENUM, 0, { 2 }),
        ENUM_ROW(Rotation, ROTATION_ENUM, 9, { 0, 1, 4 }),
    };
    for (const Row& r : rows) {
        // The checks fail on the same lines for every class, so the trace is what tells the reader
        // which class it was.
        SCOPED_TRACE(r.name);
        r.check();
    }
}

// Here the template instances need no lambda, since they take no arguments and convert to
// std::function directly.
TEST(TypedSettings, BooleanClassesKeepTheDocumentsList)
{
    struct Row {
        const char* name;
        std::function<void()> check;
    } rows[] = {
        { "AlignmentEnabled", CheckBoolClass<vexa::AlignmentEnabled> },
        { "ApplyMarginsInApplication", CheckBoolClass<vexa::ApplyMarginsInApplication> },
        { "Collate", CheckBoolClass<vexa::Collate> },
        { "Extra180rotation", CheckBoolClass<vexa::Extra180rotation> },
        { "Mirror", CheckBoolClass<vexa::Mirror> },
        { "LineThickening", CheckBoolClass<vexa::LineThickening> },
        { "LeadingEdgeEnabled", CheckBoolClass<vexa::LeadingEdgeEnabled> },
        { "TrailingEdgeEnabled", CheckBoolClass<vexa::TrailingEdgeEnabled> },
        { "ShiftEnabled", CheckBoolClass<vexa::ShiftEnabled> },
        { "UsePrinterDefaults", CheckBoolClass<vexa::UsePrinterDefaults> },
        { "UseDefaultMirror", CheckBoolClass<vexa::UseDefaultMirror> },
        { "UseDefaultPackageSize", CheckBoolClass<vexa::UseDefaultPackageSize> },
        { "Stamp", CheckBoolClass<vexa::Stamp> },
        { "TicketGeneration", CheckBoolClass<vexa::TicketGeneration> },
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        r.check();
    }
}

TEST(TypedSettings, NumericClasses)
{
    CheckEnhancedIntClass<vexa::ShiftH>();
    CheckEnhancedIntClass<vexa::ShiftV>();
    CheckEnhancedIntClass<vexa::LeadingEdge>();
    CheckEnhancedIntClass<vexa::TrailingEdge>();

    // The range of 1 to 999 applies to the setter and not to the stored count, so -2 survives
    // construction while setting 0 throws.
    vexa::Copies copies(-2, 1, 1, 999); // a negative stored count stands until set again
    EXPECT_EQ(copies.getValue(), -2);
    EXPECT_THROW(copies.setValue(0), InvalidValue);
    EXPECT_NO_THROW(copies.setValue(999));

    // The arguments are the value, the default, the minimum and the maximum. 400 is the maximum
    // itself and passes; 400.5 is past it.
    vexa::ScaleX x(150.f, 100.f, 25.f, 400.f);
    EXPECT_NO_THROW(x.setValue(400.f));
    EXPECT_THROW(x.setValue(400.5f), InvalidValue);
    vexa::ScaleY y(150.f, 100.f, 25.f, 400.f, -1, 0);
    EXPECT_EQ(y.getSpecialValue(), -1);
    y.setValue(80.f);
    EXPECT_FLOAT_EQ(x.getValue(), 400.f); // independent objects
}

TEST(TypedSettings, DestinationTakesTheFamilysList)
{
    // This class takes a plain vector instead of a document collection, but the rule for the
    // initial value is the same: direct print is not in the list, so the default, inbox plus
    // print, takes its place.
    std::vector<E::DESTINATION_ENUM> list { E::DESTINATION_ENUM_INBOX_PLUS_PRINT, E::DESTINATION_ENUM_PASSWORD_PRINT };
    vexa::Destination d(E::DESTINATION_ENUM_DIRECTPRINT_ONLY, E::DESTINATION_ENUM_INBOX_PLUS_PRINT, list);
    EXPECT_EQ(d.getValue(), E::DESTINATION_ENUM_INBOX_PLUS_PRINT);
    EXPECT_EQ(d.getAllowedValues(), list);
    EXPECT_THROW(d.setValue(E::DESTINATION_ENUM_INBOX_ONLY), InvalidValue);
}

TEST(TypedSettings, PrintContentSpecialValueAndNewLists)
{
    auto list = EnumList<dm::CPRINT_CONTENT_ENUMCol>(F::ClsName_CPRINT_CONTENT_ENUMCol, { 0, 1, 2 });
    vexa::PrintContent content(static_cast<E::PRINT_CONTENT_ENUM>(1), static_cast<E::PRINT_CONTENT_ENUM>(0), list, -1);
    EXPECT_EQ(content.getSpecialValue(), -1);
    EXPECT_EQ(list->GetRefCount(), 1);
    // The new list still holds the current value 1, so the value stays, while the default moves
    // from 0 to 2. The collection given at construction plays no part in this.
    content.setAllowedValues({ static_cast<E::PRINT_CONTENT_ENUM>(1), static_cast<E::PRINT_CONTENT_ENUM>(2) },
        static_cast<E::PRINT_CONTENT_ENUM>(2));
    EXPECT_EQ(content.getValue(), static_cast<E::PRINT_CONTENT_ENUM>(1));
    EXPECT_EQ(content.getDefaultValue(), static_cast<E::PRINT_CONTENT_ENUM>(2));
    // With a null list the constructor must neither throw nor read through the pointer, and the
    // special value is still kept.
    vexa::PrintContent none(static_cast<E::PRINT_CONTENT_ENUM>(0), static_cast<E::PRINT_CONTENT_ENUM>(0), nullptr, 0);
    EXPECT_TRUE(none.getAllowedValues().empty()); // a missing list allows nothing
    EXPECT_EQ(none.getSpecialValue(), 0);
}

TEST(TypedSettings, RotationKeepsItsSecondaryRotationApart)
{
    // The secondary rotation starts at automatic, whatever the initial value is; here that value
    // is 90 degrees.
    vexa::Rotation rotation(E::ROTATION_ENUM_RO_90, E::ROTATION_ENUM_RO_0,
        EnumList<dm::CROTATION_ENUMCol>(F::ClsName_CROTATION_ENUMCol, { 0, 1, 4 }));
    vexa::IRotation& i = rotation;
    EXPECT_EQ(i.getSecondaryRotation(), E::ROTATION_ENUM_RO_AUTO);
    i.setSecondaryRotation(E::ROTATION_ENUM_RO_MEDIA_SAVING); // not in the list: stored anyway
    EXPECT_EQ(i.getSecondaryRotation(), E::ROTATION_ENUM_RO_MEDIA_SAVING);
    EXPECT_EQ(i.getValue(), E::ROTATION_ENUM_RO_90);
    // These three calls change the main value by each of the ways there are in this test: set,
    // restore and reset. None of them may touch the secondary rotation.
    i.setValue(E::ROTATION_ENUM_RO_AUTO);
    i.restorePrevious();
    i.resetToDefault();
    EXPECT_EQ(i.getSecondaryRotation(), E::ROTATION_ENUM_RO_MEDIA_SAVING);
}

// An explicit computed resolution is returned for whatever quality is asked, and so is "not
// applicable". Only automatic is resolved from the quality: 10 gives 600 dpi, 28 gives 400 and 2
// gives 300. Quality 0 is the exception, for which automatic stays automatic.
TEST(TypedSettings, ResolutionForQuality)
{
    struct Row {
        E::RES_ENUM computed;
        int quality;
        E::RES_ENUM expected;
    } rows[] = {
        { E::RES_ENUM_RES_600dpi, 0, E::RES_ENUM_RES_600dpi },
        { E::RES_ENUM_RES_600dpi, 2, E::RES_ENUM_RES_600dpi },
        { E::RES_ENUM_RES_NOT_APPLICABLE, 10, E::RES_ENUM_RES_NOT_APPLICABLE },
        { E::RES_ENUM_RES_AUTO, 10, E::RES_ENUM_RES_600dpi },
        { E::RES_ENUM_RES_AUTO, 2, E::RES_ENUM_RES_300dpi },
        { E::RES_ENUM_RES_AUTO, 28, E::RES_ENUM_RES_400dpi },
        { E::RES_ENUM_RES_AUTO, 1, E::RES_ENUM_RES_300dpi },
        { E::RES_ENUM_RES_AUTO, 31, E::RES_ENUM_RES_300dpi },
        { E::RES_ENUM_RES_AUTO, 34, E::RES_ENUM_RES_300dpi },
        { E::RES_ENUM_RES_AUTO, 0, E::RES_ENUM_RES_AUTO },
    };
    // A new object for each row keeps the computed value of one row from reaching the next.
    for (const Row& r : rows) {
        vexa::Resolution resolution(r.computed, E::RES_ENUM_RES_AUTO,
            EnumList<dm::CRES_ENUMCol>(F::ClsName_CRES_ENUMCol, { 0, 2, 4, 5 }), -1);
        vexa::IResolution& i = resolution;
        EXPECT_EQ(i.getResolutionForQuality(static_cast<E::PRINT_QUALITY_ENUM>(r.quality)), r.expected)
            << r.computed << " " << r.quality;
        EXPECT_EQ(i.getSpecialValue(), -1);
    }
    // Only the computed value counts; the answer need not be an allowed value.
    vexa::Resolution resolution(E::RES_ENUM_RES_AUTO, E::RES_ENUM_RES_AUTO,
        EnumList<dm::CRES_ENUMCol>(F::ClsName_CRES_ENUMCol, { 0, 2 }), 0);
    EXPECT_EQ(resolution.getResolutionForQuality(E::PRINT_QUALITY_ENUM_QUALITY), E::RES_ENUM_RES_600dpi);
    // The same quality gave 600 dpi while the computed value was automatic. Now that it is 300
    // dpi, the quality no longer matters.
    resolution.setComputedValue(E::RES_ENUM_RES_300dpi);
    EXPECT_EQ(resolution.getResolutionForQuality(E::PRINT_QUALITY_ENUM_QUALITY), E::RES_ENUM_RES_300dpi);
}

// Whatever is in neither list must give 300 dpi, negative numbers included. That holds for 0 too,
// so the automatic answer which Resolution gives for quality 0 comes from that class and not from
// this table.
TEST(ResolutionService, QualityTable)
{
    const std::vector<int> at400 { 26, 27, 28, 29 };
    const std::vector<int> at600 { 3, 5, 6, 10, 11, 17, 18, 19, 20, 21, 22, 24, 25 };
    for (int q = -3; q <= 40; ++q) {
        E::RES_ENUM expected = E::RES_ENUM_RES_300dpi;
        if (std::find(at400.begin(), at400.end(), q) != at400.end())
            expected = E::RES_ENUM_RES_400dpi;
        if (std::find(at600.begin(), at600.end(), q) != at600.end())
            expected = E::RES_ENUM_RES_600dpi;
        EXPECT_EQ(ResolutionService::getResolution(static_cast<E::PRINT_QUALITY_ENUM>(q)), expected) << q;
    }
}

// Two settings of the same class must share no state, since one class can serve two places in the
// settings.
TEST(TypedSettings, TwoUseDefaultPackageSizeObjectsAreIndependent)
{
    vexa::UseDefaultPackageSize finishing(true, true, BoolList({ true, false }, true));
    vexa::UseDefaultPackageSize foldDetails(true, true, BoolList({ true, false }, true));
    finishing.setValue(false);
    EXPECT_TRUE(foldDetails.getValue());
}
