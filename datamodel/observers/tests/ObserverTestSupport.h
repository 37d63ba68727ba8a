#pragma once
// A printer of a shipped model on a platform root of its own, with media loaded by hand into its
// device configuration, and a settings root over it: the six real families from a DEVMODE, a
// dependency handler with the observers wired and updated once.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "devmode/DevMode.h"
#include "dm/CEnumerations.h"
#include "families/DriverSettings.h"
#include "modeltest/ModelTest.h"

namespace vexa {
class IFeeder;
class IFinishingSettings;
class IImageSettings;
class IMediaSettings;
class DynamicDeviceConfig;
class PrinterConfig;
} // namespace vexa

namespace obstest {

using E = dm::CEnumerations;

// The header and the default-only fields; every setting field 0 but the automatic resolution.
PlotDevMode HeaderOnlyDevMode();

// What the watched settings announced, in the order they announced it: "name=VALUE" for a new
// value, "name<VALUE" for a value restored.
using Journal = std::vector<std::string>;

// The six families of a printer, as a settings root holds them. The media source, size, type,
// printer's medium and size, media deposit, finishing preset, fold method, print content, quality
// mode and resolution each get a recorder as their first observer, so the journal lists a chain
// of changes in the order the changes are made.
class Root : public vexa::DriverSettings {
public:
    // With `wire`, a handler is created, wired and updated once, as the roots do.
    Root(vexa::PrinterConfig& config, const PlotDevMode& devmode, bool wire = true);
    // The handler goes first, then the recorders, then the families.
    ~Root() override;

    // A new handler, wired; UpdateAll when asked.
    void Wire(bool update = true);

    Journal journal;

    vexa::IMediaSettings& Media() { return *GetMediaSettings(); }
    vexa::IFinishingSettings& Finishing() { return *GetFinishingSettings(); }
    vexa::IImageSettings& Image() { return *GetImageSettings(); }
    vexa::DependencyHandler& Handler() { return *GetDependencyHandler(); }

private:
    template <class T, class I>
    void Record(const char* name, I* setting);

    vexa::PrinterConfig& m_config;
    std::vector<std::unique_ptr<vexa::Base>> m_recorders;
};

// One change of a chain (the marks are cleared before it unless it keeps them) and what it must
// ripple into: the journal, in order, and the marks afterwards (name, mark) where given.
struct Step {
    std::string what;
    std::function<void(Root&)> act;
    Journal expected;
    std::vector<std::pair<std::wstring, int>> marks {};
    bool keepMarks { false };
};

// The changes a user makes, as steps' actions.
namespace act {
using Action = std::function<void(Root&)>;
Action Source(E::MEDIA_SOURCE_ENUM value);
Action Size(E::FORMAT_ID_ENUM value);
Action Type(E::MEDIA_TYPE_ENUM value);
// The printer's medium or size of that job-ticket name (null without one).
Action DynamicType(const wchar_t* name);
Action DynamicSize(const wchar_t* name);
Action Deposit(E::MEDIA_DEPOSIT_ENUM value);
Action RestoreDeposit();
Action Preset(E::FINISHING_PRESET_ENUM value);
Action FoldMethod(E::DRAWING_METHOD_ENUM value);
Action Content(E::PRINT_CONTENT_ENUM value);
Action Quality(E::PRINT_QUALITY_ENUM value);
// The actions one after the other, in one chain.
Action Then(Action first, Action second);
} // namespace act

// Runs the steps one after the other on the root.
void RunSteps(Root& root, const std::vector<Step>& steps);

class ObserverTest : public modeltest::ModelTest {
public:
    vexa::DynamicDeviceConfig& Dynamic();
    // A loaded roll on the source.
    vexa::IFeeder* AddRoll(E::MEDIA_SOURCE_ENUM source, E::MEDIA_TYPE_ENUM type, E::FORMAT_ID_ENUM size,
        const wchar_t* medium = L"", const wchar_t* sizeName = L"");
    // The printer's catalogues: a foldable medium, one that may go neither to the folder nor the
    // TDT, a size as wide as A0 and one a metre wide.
    void AddCatalog();
    // The catalogues, with the media's print properties (content -> quality -> resolution) in
    // the process-wide mapping, as a connected printer reports them: the bond offers photos
    // (fine 600, normal 300) and lines (draft 300), the board photos (fine 1200) and lines (fine 600).
    void AddReportedMedia();
    // Sets the printer state the back channel reported (0: none).
    void SetPrinterState(int state);
    // Builds the root of the printer last opened.
    std::unique_ptr<Root> MakeRoot(bool wire = true);
};

} // namespace obstest
