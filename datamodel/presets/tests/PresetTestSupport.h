#pragma once
// A printer on a store of its own, and small families of real settings for the preset settings.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "dm/CEnumerations.h"
#include "plat/test/TempRoot.h"
#include "presets/FinishingPreset.h"
#include "presets/JobPreset.h"
#include "presets/LayoutPreset.h"
#include "settings/DependencyHandler.h"
#include "settings/NumericSetting.h"

namespace presettest {

using E = dm::CEnumerations;

template <class T>
std::vector<T> Values(std::initializer_list<T> values)
{
    return std::vector<T>(values);
}

// Every value 0 .. count-1 of an enumeration.
template <class T>
std::vector<T> AllOf(int count)
{
    std::vector<T> values;
    for (int i = 0; i < count; ++i)
        values.push_back(static_cast<T>(i));
    return values;
}

// The marks of a dependency handler in which each of the names is marked 1.
inline std::map<std::wstring, int> Marked(std::initializer_list<const wchar_t*> names)
{
    std::map<std::wstring, int> marks;
    for (const wchar_t* name : names)
        marks[name] = 1;
    return marks;
}

template <class T>
class Discrete : public vexa::DiscreteSetting<T> {
public:
    Discrete(T initial, const std::vector<T>& allowed)
        : vexa::DiscreteSetting<T>(initial, initial, allowed.cbegin(), allowed.cend())
    {
    }
};

template <class T>
class Numeric : public vexa::NumericSetting<T> {
public:
    explicit Numeric(T initial) : vexa::NumericSetting<T>(initial, initial, T(-1000000), T(1000000)) { }
};

class PresetTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs the child test of that name in a process of its own, on this test's store.
    int RunChild(const std::string& childTest);
    // Runs it as the document processor beside the logging library, at the most detailed level,
    // and gives the lines it logged (" <component> text"); "<child failed>" when it failed.
    std::vector<std::string> ChildLogLines(const std::string& childTest);

    std::optional<plat::test::TempRoot> m_root;
    std::wstring m_printer;
};

// Set in the child process only.
bool IsChild();

struct JobFamily : vexa::JobPresetMembers {
    Discrete<bool> collate { true, { true, false } };
    Discrete<E::PAGEORDER_ENUM> pageOrder { E::PAGEORDER_ENUM_FRONT_TO_BACK, AllOf<E::PAGEORDER_ENUM>(2) };

    vexa::ISetting<bool>* getCollate() override { return &collate; }
    vexa::ISetting<E::PAGEORDER_ENUM>* getPageOrder() override { return &pageOrder; }
};

class TestCut : public vexa::DiscreteSetting<E::CUT_METHOD_ENUM>, public vexa::ICut {
public:
    TestCut();
    vexa::ICutLengthSetting* getCutLength() override { return &length; }
    vexa::ICutLengthSetting* getCutLengthSetting() override { return &length; }
    vexa::CutLengthSetting length { 0, 0, 0, 10000000 };
};

struct LayoutFamily : vexa::LayoutPresetMembers {
    TestCut cut;
    Discrete<E::ROTATION_ENUM> rotation { E::ROTATION_ENUM_RO_90, AllOf<E::ROTATION_ENUM>(10) };
    Numeric<float> scaleX { 50.0f };
    Numeric<float> scaleY { 50.0f };
    Discrete<E::ALIGNMENT_ENUM> alignment { E::ALIGNMENT_ENUM_BOTTOM, AllOf<E::ALIGNMENT_ENUM>(9) };
    Discrete<bool> alignmentEnabled { true, { true, false } };
    Numeric<int> leadingEdge { 1000 };
    Discrete<bool> leadingEdgeEnabled { true, { true, false } };
    Numeric<int> trailingEdge { 2000 };
    Discrete<bool> trailingEdgeEnabled { true, { true, false } };
    Numeric<int> hShift { 300 };
    Numeric<int> vShift { 400 };
    Discrete<bool> shiftEnabled { true, { true, false } };
    Discrete<E::SCALE_STRATEGY_ENUM> scaleStrategy { E::SCALE_STRATEGY_ENUM_SCALE_CUSTOM,
        AllOf<E::SCALE_STRATEGY_ENUM>(4) };
    int model { 52 };

    vexa::ISetting<E::ROTATION_ENUM>* getRotation() override { return &rotation; }
    vexa::ISetting<float>* getScaleX() override { return &scaleX; }
    vexa::ISetting<float>* getScaleY() override { return &scaleY; }
    vexa::ISetting<E::ALIGNMENT_ENUM>* getExplicitAlignment() override { return &alignment; }
    vexa::ISetting<bool>* getAlignmentEnabled() override { return &alignmentEnabled; }
    vexa::ICut* getCut() override { return &cut; }
    vexa::ISetting<int>* getLeadingEdge() override { return &leadingEdge; }
    vexa::ISetting<bool>* getLeadingEdgeEnabled() override { return &leadingEdgeEnabled; }
    vexa::ISetting<int>* getTrailingEdge() override { return &trailingEdge; }
    vexa::ISetting<bool>* getTrailingEdgeEnabled() override { return &trailingEdgeEnabled; }
    vexa::ISetting<int>* getHorizontalShift() override { return &hShift; }
    vexa::ISetting<bool>* getShiftEnabled() override { return &shiftEnabled; }
    vexa::ISetting<int>* getVerticalShift() override { return &vShift; }
    vexa::ISetting<E::SCALE_STRATEGY_ENUM>* getScaleStrategy() override { return &scaleStrategy; }
    int getPrinterModel() const override { return model; }
};

class TestFoldDetails : public vexa::IFoldDetails {
public:
    Discrete<E::DRAWING_METHOD_ENUM> foldMethod { E::DRAWING_METHOD_ENUM_DIN, AllOf<E::DRAWING_METHOD_ENUM>(5) };
    Discrete<E::FOLD_DIRECTION_ENUM> foldOption { E::FOLD_DIRECTION_ENUM_FAN_FOLD, AllOf<E::FOLD_DIRECTION_ENUM>(3) };
    Discrete<E::FOLD_DEPOSIT_ENUM> foldDeposit { E::FOLD_DEPOSIT_ENUM_STACKER, AllOf<E::FOLD_DEPOSIT_ENUM>(5) };
    Discrete<E::BINDING_ENUM> binding { E::BINDING_ENUM_NONE, AllOf<E::BINDING_ENUM>(5) };
    Numeric<int> bindingEdge { 20 };
    Numeric<int> bindingEdgeForPunch { 30 };
    Numeric<int> foldPacketWidth { 210 };
    Numeric<int> foldPacketLength { 297 };
    Discrete<bool> useDefaultPackageSize { false, { true, false } };

#define QEL_FOLD_GETTER(Type, Name, member)                                                                            \
    const Type& Name() const override { return member; }                                                               \
    Type& Name() override { return member; }
    QEL_FOLD_GETTER(vexa::IDiscreteSetting<E::DRAWING_METHOD_ENUM>, getFoldMethod, foldMethod)
    QEL_FOLD_GETTER(vexa::IDiscreteSetting<E::FOLD_DIRECTION_ENUM>, getFoldOption, foldOption)
    QEL_FOLD_GETTER(vexa::IDiscreteSetting<E::FOLD_DEPOSIT_ENUM>, getFoldDeposit, foldDeposit)
    QEL_FOLD_GETTER(vexa::IDiscreteSetting<E::BINDING_ENUM>, getBinding, binding)
    QEL_FOLD_GETTER(vexa::INumericSetting<int>, getBindingEdge, bindingEdge)
    QEL_FOLD_GETTER(vexa::INumericSetting<int>, getBindingEdgeForPunch, bindingEdgeForPunch)
    QEL_FOLD_GETTER(vexa::INumericSetting<int>, getFoldPacketWidth, foldPacketWidth)
    QEL_FOLD_GETTER(vexa::INumericSetting<int>, getFoldPacketLength, foldPacketLength)
    QEL_FOLD_GETTER(vexa::IDiscreteSetting<bool>, getUseDefaultPackageSize, useDefaultPackageSize)
#undef QEL_FOLD_GETTER
};

// A fold program of the printer; only its address is used.
vexa::IFoldProgram* SomeFoldProgram();

struct FinishingFamily : vexa::FinishingPresetMembers {
    explicit FinishingFamily(bool withFoldDetails = true)
    {
        if (withFoldDetails)
            fold.emplace();
    }
    Discrete<E::MEDIA_DEPOSIT_ENUM> mediaDeposit { E::MEDIA_DEPOSIT_ENUM_NOT_APPLICABLE,
        AllOf<E::MEDIA_DEPOSIT_ENUM>(12) };
    Discrete<vexa::IFoldProgram*> foldProgram { nullptr, { SomeFoldProgram() } };
    std::optional<TestFoldDetails> fold;
    bool foldProgramsSupport { false };

    vexa::ISetting<E::MEDIA_DEPOSIT_ENUM>* getMediaDeposit() override { return &mediaDeposit; }
    vexa::ISetting<vexa::IFoldProgram*>* getFoldProgramSetting() override { return &foldProgram; }
    vexa::IFoldDetails* getFoldDetails() override { return fold ? &*fold : nullptr; }
    bool getFoldProgramsSupport() const override { return foldProgramsSupport; }
};

} // namespace presettest
