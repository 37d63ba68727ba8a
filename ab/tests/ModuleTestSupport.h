#pragma once
// A printer of a shipped model on a platform root of its own with the feeders a test loads,
// and a page whose settings are the real families built from that printer and a DEVMODE.
#include "ab/ABModule.h"
#include "ab/Geometry.h"
#include "device/PrinterConfig.h"
#include "families/FinishingSettings.h"
#include "families/ImageSettings.h"
#include "families/LayoutSettings.h"
#include "families/MediaSettings.h"
#include "families/OriginalSettings.h"
#include "modeltest/ModelConfig.h"
#include "modeltest/ModelTest.h"
#include "roots/IPageSettings.h"
#include "settings/DiscreteSetting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace abtest {

using E = dm::CEnumerations;

using modeltest::FeederSpec;
using modeltest::LoadFeeders;

// Installs a printer of the model (settings document of data/printers/) and builds its printer
// configuration, not connected, with every group of page sizes.
std::unique_ptr<vexa::PrinterConfig> OpenPrinter(const std::wstring& model);

class TestBoundingBox : public vexa::IBoundingBox {
public:
    std::int32_t GetWidth() const override { return width; }
    std::int32_t GetLength() const override { return length; }
    std::int32_t GetOffsetWidth() const override { return 0; }
    std::int32_t GetOffsetHeight() const override { return 0; }
    void SetWidth(std::int32_t v) override { width = v; }
    void SetLength(std::int32_t v) override { length = v; }
    void SetOffsetWidth(std::int32_t) override {}
    void SetOffsetHeight(std::int32_t) override {}

    std::int32_t width { 0 };
    std::int32_t length { 0 };
};

// The families of one page, built from the printer configuration and a DEVMODE with the
// driver's header.
class TestPage : public vexa::IPageSettings {
public:
    explicit TestPage(vexa::PrinterConfig& config);

    vexa::ILayoutSettings* GetLayoutSettings() override { return m_layout.get(); }
    vexa::ILayoutSettings* GetLayoutSettings() const override { return m_layout.get(); }
    vexa::IMediaSettings* GetMediaSettings() override { return m_media.get(); }
    vexa::IMediaSettings* GetMediaSettings() const override { return m_media.get(); }
    vexa::IOriginalSettings* GetOriginalSettings() override { return m_original.get(); }
    vexa::IOriginalSettings* GetOriginalSettings() const override { return m_original.get(); }
    vexa::IImageSettings* GetImageSettings() override { return m_image.get(); }
    vexa::IImageSettings* GetImageSettings() const override { return m_image.get(); }
    vexa::IFinishingSettings* GetFinishingSettings() override { return m_finishing.get(); }
    vexa::IFinishingSettings* GetFinishingSettings() const override { return m_finishing.get(); }
    vexa::IWarning* GetWarnings() override { return &m_warnings; }
    const vexa::IWarning* GetWarnings() const override { return &m_warnings; }
    vexa::IBoundingBox* GetBoundingBox() override { return &m_box; }
    const vexa::IBoundingBox* GetBoundingBox() const override { return &m_box; }
    vexa::IClippingInformation* GetClippingInformation() override { return &m_clipping; }
    const vexa::IClippingInformation* GetClippingInformation() const override { return &m_clipping; }
    void ResetToDefaults() override {}
    vexa::DependencyHandler* GetDependencyHandler() const override { return nullptr; }
    int GetPageValue() const override { return m_pageValue; }
    void SetPageValue(int value) override { m_pageValue = value; }
    bool HasPageOrientation() const override { return m_hasOrientation; }
    void SetHasPageOrientation(bool has) override { m_hasOrientation = has; }
    int GetPageOrientation() const override { return m_orientation; }
    void SetPageOrientation(int orientation) override { m_orientation = orientation; }

    vexa::LayoutSettings& Layout() { return *m_layout; }
    vexa::MediaSettings& Media() { return *m_media; }
    vexa::OriginalSettings& Original() { return *m_original; }
    vexa::FinishingSettings& Finishing() { return *m_finishing; }
    vexa::Warning& Warnings() { return m_warnings; }
    TestBoundingBox& Box() { return m_box; }
    vexa::ClippingInformation& Clipping() { return m_clipping; }
    unsigned WarningBits() const;

    // Common choices: a standard page, no margins applied, default everything else.
    void SetPage(int format, int orientation);
    void SetInkedArea(int widthMicrons, int lengthMicrons);

private:
    std::unique_ptr<vexa::LayoutSettings> m_layout;
    std::unique_ptr<vexa::MediaSettings> m_media;
    std::unique_ptr<vexa::OriginalSettings> m_original;
    std::unique_ptr<vexa::ImageSettings> m_image;
    std::unique_ptr<vexa::FinishingSettings> m_finishing;
    vexa::Warning m_warnings;
    TestBoundingBox m_box;
    vexa::ClippingInformation m_clipping;
    int m_pageValue { 0 };
    bool m_hasOrientation { false };
    int m_orientation { 0 };
};

// A row of a whole decision: the printer, its feeders, the page and the job's choices, and what
// the module writes back.
struct Page {
    int format { E::FORMAT_ID_ENUM_A1 };
    int orientation { E::ORIENTATION_ENUM_PORTRAIT };
    int inkedWidth { 0 }; // µm; an inked area replaces the format when set
    int inkedLength { 0 };
    int scalingFormat { -1 }; // scale to media size: the target format, portrait
};

struct Clip {
    bool top { false };
    bool bottom { false };
    bool left { false };
    bool right { false };
};

struct Expected {
    ab::SizeD media;
    bool tray { false };
    int turned { 0 };
    int mediaSize { 0 };
    int mediaType { E::MEDIA_TYPE_ENUM_ANY };
    int rotation { E::ROTATION_ENUM_RO_0 };
    float scaleX { 100 };
    float scaleY { 100 };
    int cutLength { 0 }; // µm
    unsigned warnings { 0 };
    int foldIndicator { 0 };
    Clip clip {};
    const char* strategies { "" }; // media/rotation/scale/cut
};

struct Row {
    const char* name;
    const wchar_t* model { L"QW7000" };
    std::vector<FeederSpec> feeders;
    int feedPreference { 0 };
    bool excludeEmptyFeeders { false }; // the user's choice to leave empty feeders out
    Page page {};
    int source { E::MEDIA_SOURCE_ENUM_ANY };
    int mediaSize { E::FORMAT_ID_ENUM_ANY_LOADED };
    int mediaType { E::MEDIA_TYPE_ENUM_ANY };
    int rotation { E::ROTATION_ENUM_RO_AUTO };
    int autoRotation { E::AUTOMATIC_ROTATION_BEHAVIOR_ENUM_MEDIA_SAVING };
    int scaleStrategy { E::SCALE_STRATEGY_ENUM_SCALE_CUSTOM };
    float scale { 100 };
    int cut { E::CUT_METHOD_ENUM_STANDARD };
    int cutLength { 1189000 };
    int deposit { E::MEDIA_DEPOSIT_ENUM_BACK_OUTPUT };
    int foldMethod { E::DRAWING_METHOD_ENUM_DIN };
    int legend { E::LEGEND_POSITION_ENUM_DONT_CARE };
    bool legendFolder { false };   // the folder takes the legend position
    bool varnfoldFolder { false }; // the folder turns by the folder legend table
    Expected expect {};
};

inline void PrintTo(const Row& row, std::ostream* out) { *out << row.name; }

constexpr int kPlain = E::MEDIA_TYPE_ENUM_PLAINPAPER_75G;
constexpr int kRcxPaper = E::MEDIA_TYPE_ENUM_RCX_STANDARD_PAPER;

inline FeederSpec Roll(int source, int format, int type = kPlain) { return { 0, source, format, 0, 0, 0, 1, type }; }
// A tray sheet loaded landscape (orientation 1) lies across the feed.
inline FeederSpec Tray(int source, int format, int type = kRcxPaper, int orientation = 0)
{
    return { 1, source, format, 0, 0, orientation, 1, type };
}
// A roll or a tray that holds no media (feeder state 3); its medium is the one last loaded.
inline FeederSpec EmptyRoll(int source, int format, int type = kPlain)
{
    return { 0, source, format, 0, 0, 0, 3, type };
}
inline FeederSpec EmptyTray(int source, int format, int type = kRcxPaper)
{
    return { 1, source, format, 0, 0, 0, 3, type };
}
inline FeederSpec Manual() { return { 2, E::MEDIA_SOURCE_ENUM_MANUAL_FEED, E::FORMAT_ID_ENUM_A3, 0, 0, 0, 1, kPlain }; }

// Rolls of A0 and A1, as most rows load them.
inline std::vector<FeederSpec> A0AndA1() { return { Roll(1, E::FORMAT_ID_ENUM_A0), Roll(2, E::FORMAT_ID_ENUM_A1) }; }

// Admits the value where the model does not offer it, then chooses it.
template <class T>
void Choose(vexa::IDiscreteSetting<T>& setting, T value)
{
    std::vector<T> allowed = setting.getAllowedValues();
    if (std::find(allowed.begin(), allowed.end(), value) == allowed.end()) {
        allowed.push_back(value);
        auto* concrete = dynamic_cast<vexa::DiscreteSetting<T>*>(&setting);
        ASSERT_NE(concrete, nullptr);
        concrete->setAllowedValues(allowed, setting.getDefaultValue());
    }
    setting.setValue(value);
}

// The printer and page of a row, ready for compute.
struct Scenario {
    std::unique_ptr<vexa::PrinterConfig> config;
    std::unique_ptr<TestPage> page;
};

// makePage, when given, makes the page (a TestPage of the test's own) before the row fills it.
Scenario BuildScenario(
    const Row& row, const std::function<std::unique_ptr<TestPage>(vexa::PrinterConfig&)>& makePage = {});
// "Media/Rotation/Scale/Cut" class names of the module's strategies.
std::string StrategyNames(const ab::ABModule& module);

// A test on a platform root and store of its own, with the printers it opens.
class ModuleTest : public modeltest::ModelTest {
protected:
    void TearDown() override;

    vexa::PrinterConfig& Open(const std::wstring& model);

    std::vector<std::unique_ptr<vexa::PrinterConfig>> m_configs;
};

} // namespace abtest
