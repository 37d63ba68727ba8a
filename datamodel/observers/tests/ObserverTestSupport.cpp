/*
 * Builds a settings root over a printer configuration, records what its settings announce, and
 * checks scripted changes against that record. A Root puts six families into its collection,
 * attaches a recorder to each watched setting and only then wires the dependency handler, so a
 * recorder notes a change before the wired observers react to it. The recorders write to the
 * journal of their root. RunSteps clears that journal, runs an action and compares the journal and
 * the named marks. The fixture methods fill the printer's device configuration, which has to
 * happen before MakeRoot where the wiring depends on it.
 */
#include "ObserverTestSupport.h"

#include "device/DynamicDeviceConfig.h"
#include "device/Feeder.h"
#include "device/Media.h"
#include "device/PropertiesMapping.h"
#include "device/PrinterConfig.h"
#include "families/FinishingSettings.h"
#include "families/IFinishingSettings.h"
#include "families/IImageSettings.h"
#include "families/IMediaSettings.h"
#include "families/ImageSettings.h"
#include "families/JobSettings.h"
#include "families/LayoutSettings.h"
#include "families/MediaSettings.h"
#include "families/OriginalSettings.h"
#include "foundation/LogClient.h"
#include "modeltest/DevModeHeader.h"
#include "observers/ObserverWiring.h"
#include "plat/Text.h"

// Named as the document processor, so that a copy of the test program run under that name
// beside the logging library logs for real; run as itself, logging stays off.
QEL_LOG_CLIENT_MODULE_ID(10)

namespace obstest {

PlotDevMode HeaderOnlyDevMode()
{
    return modeltest::HeaderOnlyDevMode(modeltest::kAutomaticResolution);
}

namespace {

// A null name becomes "?", because a std::string must not be built from a null pointer.
std::string Text(const wchar_t* text)
{
    return text ? plat::ToUtf8(text) : std::string("?");
}

// Takes the enum's own name function as a parameter. If that function throws for a value, the
// number stands in, so a nameless 7 is journalled as "name=7" and the exception does not escape
// into the setting that is announcing.
template <class V>
std::string EnumText(V value, const wchar_t* (*toString)(V))
{
    try {
        return Text(toString(value));
    } catch (...) {
        return std::to_string(static_cast<int>(value));
    }
}

// Recorder<T> picks one of these overloads by its T. They have to stand above Recorder: the enums
// and pointers belong to other namespaces, so argument-dependent lookup would not find an overload
// declared further down.
std::string ValueText(E::FORMAT_ID_ENUM v) { return EnumText(v, &E::FORMAT_ID_ENUMToString); }
std::string ValueText(E::MEDIA_TYPE_ENUM v) { return EnumText(v, &E::MEDIA_TYPE_ENUMToString); }
std::string ValueText(E::MEDIA_SOURCE_ENUM v) { return EnumText(v, &E::MEDIA_SOURCE_ENUMToString); }
std::string ValueText(E::MEDIA_DEPOSIT_ENUM v) { return EnumText(v, &E::MEDIA_DEPOSIT_ENUMToString); }
std::string ValueText(E::FINISHING_PRESET_ENUM v) { return EnumText(v, &E::FINISHING_PRESET_ENUMToString); }
std::string ValueText(E::DRAWING_METHOD_ENUM v) { return EnumText(v, &E::DRAWING_METHOD_ENUMToString); }
std::string ValueText(E::PRINT_CONTENT_ENUM v) { return EnumText(v, &E::PRINT_CONTENT_ENUMToString); }
std::string ValueText(E::PRINT_QUALITY_ENUM v) { return EnumText(v, &E::PRINT_QUALITY_ENUMToString); }
std::string ValueText(E::RES_ENUM v) { return EnumText(v, &E::RES_ENUMToString); }
// Null is a value of its own here: a cleared medium reads "null", while a medium without a name
// reads "?".
std::string ValueText(vexa::IMedia* v) { return v ? Text(v->getQjtName()) : "null"; }
std::string ValueText(vexa::IDynamicMediaSizeDescription* v) { return v ? Text(v->getQjtName()) : "null"; }

template <class T>
class Recorder : public vexa::ObserverBase<T> {
public:
    Recorder(const char* name, vexa::Setting<T>& setting, Journal& journal)
        : m_name(name), m_setting(setting), m_journal(journal)
    {
    }
    void onValueChanged(T value) override { m_journal.push_back(m_name + "=" + ValueText(value)); }
    // A restore passes no value, so the recorder asks the setting for the one now in force. That
    // is why it keeps a reference to the setting.
    void onRestore() override { m_journal.push_back(m_name + "<" + ValueText(m_setting.getValue())); }

private:
    std::string m_name;
    vexa::Setting<T>& m_setting;
    Journal& m_journal;
};

} // namespace

template <class T, class I>
void Root::Record(const char* name, I* setting)
{
    // The reference form of dynamic_cast throws std::bad_cast when T does not fit the setting, so
    // a wrong type shows while the root is being built.
    auto& watched = dynamic_cast<vexa::Setting<T>&>(*setting);
    auto recorder = std::make_unique<Recorder<T>>(name, watched, journal);
    // The setting gets a raw pointer and m_recorders keeps the object. Moving the unique_ptr
    // leaves the recorder at the same address.
    watched.addObserver(recorder.get());
    m_recorders.push_back(std::move(recorder));
}

Root::~Root()
{
    // Members and base are destroyed only after this body, so the observers go while everything
    // they watch still exists. The recorders follow before the journal they refer to, since
    // m_recorders is declared after it.
    SetDependencyHandler(nullptr);
}

void Root::Wire(bool update)
{
    // The old handler has to go before the new one is wired, or the settings would carry two sets
    // of observers during the wiring.
    SetDependencyHandler(nullptr);
    auto handler = std::make_unique<vexa::DependencyHandler>();
    vexa::wireSettingObservers(*handler, *this, m_config);
    // The move empties the local pointer, so the update below has to go through
    // GetDependencyHandler().
    SetDependencyHandler(std::move(handler));
    if (update)
        GetDependencyHandler()->UpdateAll();
}

Root::Root(vexa::PrinterConfig& config, const PlotDevMode& devmode, bool wire) : m_config(config)
{
    // The families must be in the collection before the first recorder is attached, because
    // Media(), Finishing() and Image() fetch them from there.
    auto& families = GetCollection();
    families.add("jobSettings", boost::shared_ptr<vexa::JobSettings>(new vexa::JobSettings(config, devmode)));
    families.add("layoutSettings", boost::shared_ptr<vexa::LayoutSettings>(new vexa::LayoutSettings(config, devmode)));
    families.add("mediaSettings", boost::shared_ptr<vexa::MediaSettings>(new vexa::MediaSettings(config, devmode)));
    families.add("originalSettings",
        boost::shared_ptr<vexa::OriginalSettings>(new vexa::OriginalSettings(config, devmode)));
    families.add("imageSettings", boost::shared_ptr<vexa::ImageSettings>(new vexa::ImageSettings(config, devmode)));
    families.add(
        "finishingSettings", boost::shared_ptr<vexa::FinishingSettings>(new vexa::FinishingSettings(config, devmode)));

    vexa::IMediaSettings& media = Media();
    Record<E::MEDIA_SOURCE_ENUM>("mediaSource", media.getMediaSource());
    Record<E::FORMAT_ID_ENUM>("mediaSize", media.getMediaSize());
    Record<E::MEDIA_TYPE_ENUM>("mediaType", media.getMediaType());
    Record<vexa::IMedia*>("dynamicMediaType", media.getDynamicMediaType());
    Record<vexa::IDynamicMediaSizeDescription*>("dynamicMediaSize", media.getDynamicMediaSize());
    vexa::IFinishingSettings& finishing = Finishing();
    Record<E::MEDIA_DEPOSIT_ENUM>("mediaDeposit", finishing.getMediaDeposit());
    Record<E::FINISHING_PRESET_ENUM>("finishingPreset", finishing.getFinishingPreset());
    // Fold details are optional: without them there is no foldMethod recorder and no such journal
    // entry.
    if (vexa::IFoldDetails* fold = finishing.getFoldDetails())
        Record<E::DRAWING_METHOD_ENUM>("foldMethod", &fold->getFoldMethod());
    vexa::IImageSettings& image = Image();
    Record<E::PRINT_CONTENT_ENUM>("printContent", image.getPrintContent());
    Record<E::PRINT_QUALITY_ENUM>("qualityMode", image.getQualityMode());
    Record<E::RES_ENUM>("resolution", image.getResolution());
    // Comes last so that the recorders are ahead of the wired observers. The update may already
    // write to the journal; RunSteps clears it before its first step.
    if (wire)
        Wire();
}

namespace act {

// The action looks the setting up when it runs, on the root it is given, so one action can serve
// several roots. The other actions work the same way.
Action Source(E::MEDIA_SOURCE_ENUM value)
{
    return [value](Root& r) { r.Media().getMediaSource()->setValue(value); };
}

Action Size(E::FORMAT_ID_ENUM value)
{
    return [value](Root& r) { r.Media().getMediaSize()->setValue(value); };
}

Action Type(E::MEDIA_TYPE_ENUM value)
{
    return [value](Root& r) { r.Media().getMediaType()->setValue(value); };
}

// Searches the allowed values by text, not by address; if two carry the same name, the later one
// wins. A null name yields null quietly, while a name that is not found yields null and a test
// failure.
template <class S>
auto* Named(S* setting, const wchar_t* name)
{
    decltype(setting->getValue()) found = nullptr;
    for (auto* object : setting->getAllowedValues())
        if (object && name && std::wstring(name) == object->getQjtName())
            found = object;
    if (name && !found)
        ADD_FAILURE() << "no object named " << plat::ToUtf8(name);
    return found;
}

Action DynamicType(const wchar_t* name)
{
    // Captures the pointer and not the text, so the name must outlive the action, as a literal
    // does. The search runs with the action, so the medium only has to be on offer by then.
    return [name](Root& r) {
        auto* setting = r.Media().getDynamicMediaType();
        setting->setValue(Named(setting, name));
    };
}

Action DynamicSize(const wchar_t* name)
{
    return [name](Root& r) {
        auto* setting = r.Media().getDynamicMediaSize();
        setting->setValue(Named(setting, name));
    };
}

Action Deposit(E::MEDIA_DEPOSIT_ENUM value)
{
    return [value](Root& r) { r.Finishing().getMediaDeposit()->setValue(value); };
}

Action RestoreDeposit()
{
    return [](Root& r) { r.Finishing().getMediaDeposit()->restorePrevious(); };
}

Action Preset(E::FINISHING_PRESET_ENUM value)
{
    return [value](Root& r) { r.Finishing().getFinishingPreset()->setValue(value); };
}

// Needs a printer with fold details, the same condition under which the constructor records
// foldMethod.
Action FoldMethod(E::DRAWING_METHOD_ENUM value)
{
    return [value](Root& r) { r.Finishing().getFoldDetails()->getFoldMethod().setValue(value); };
}

Action Content(E::PRINT_CONTENT_ENUM value)
{
    return [value](Root& r) { r.Image().getPrintContent()->setValue(value); };
}

Action Quality(E::PRINT_QUALITY_ENUM value)
{
    return [value](Root& r) { r.Image().getQualityMode()->setValue(value); };
}

Action Then(Action first, Action second)
{
    // Both changes fall into one step, so their entries add up in one journal. If the first action
    // throws, the second is not run.
    return [first, second](Root& r) {
        first(r);
        second(r);
    };
}

} // namespace act

void RunSteps(Root& root, const std::vector<Step>& steps)
{
    // The steps share one root, so each starts from the values the previous one left behind.
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        if (!step.keepMarks)
            root.Handler().ClearMarks();
        root.journal.clear();
        // An exception becomes a failure of this step; the journal and marks reached so far are
        // still compared, and the later steps still run.
        try {
            step.act(root);
        } catch (const std::exception& e) {
            ADD_FAILURE() << step.what << ": " << e.what();
        }
        // The whole journal has to match in order, so an extra, missing or swapped entry fails the
        // step.
        EXPECT_EQ(root.journal, step.expected);
        // Only the marks named in the step are checked; further marks do not fail it.
        for (const auto& [name, mark] : step.marks) {
            const auto& marks = root.Handler().GetMarks();
            const auto found = marks.find(name);
            if (found == marks.end())
                ADD_FAILURE() << plat::ToUtf8(name) << " is not marked";
            else
                EXPECT_EQ(found->second, mark) << plat::ToUtf8(name);
        }
    }
}

vexa::DynamicDeviceConfig& ObserverTest::Dynamic()
{
    return m_config->deviceConfig().dynamicDeviceConfig();
}

// medium and sizeName are the job-ticket names given in AddCatalog, such as qjt-bond and
// qjt-roll-841, not the readable names beside them.
vexa::IFeeder* ObserverTest::AddRoll(E::MEDIA_SOURCE_ENUM source, E::MEDIA_TYPE_ENUM type, E::FORMAT_ID_ENUM size,
    const wchar_t* medium, const wchar_t* sizeName)
{
    return modeltest::AddFeeder(Dynamic(),
        { .kind = 0, .source = source, .format = size, .mediaType = type, .medium = medium, .sizeName = sizeName });
}

void ObserverTest::AddCatalog()
{
    Dynamic().addMedia(L"Foldable bond", L"qjt-bond", true, true, {});
    Dynamic().addMedia(L"Stiff board", L"qjt-board", false, false, {});
    // Widths are in thousandths of a millimetre: 841000 is 841 mm and 1000000 is one metre.
    Dynamic().addMediaSizeDescription(L"Roll 841", L"qjt-roll-841", 841000, {});
    Dynamic().addMediaSizeDescription(L"Roll 1000", L"qjt-roll-1000", 1000000, {});
}

// Set it before the root is built: on the TC52 the wiring lists more observers for state 3 than
// for state 0.
void ObserverTest::SetPrinterState(int state)
{
    Dynamic().printerStatus().printerState = state;
}

void ObserverTest::AddReportedMedia()
{
    AddCatalog();
    // The mapping is keyed by the readable name, the first argument of addMedia, so the text must
    // match AddCatalog exactly. Reading down the levels, bond, photo and fine give 600.
    vexa::PropertiesMapping::instance()->addMediumMapping(L"Foldable bond",
        { { L"photo", { { L"fine", L"600" }, { L"normal", L"300" } } }, { L"cad", { { L"draft", L"300" } } } });
    vexa::PropertiesMapping::instance()->addMediumMapping(L"Stiff board",
        { { L"photo", { { L"fine", L"1200" } } }, { L"cad", { { L"fine", L"600" } } } });
}

std::unique_ptr<Root> ObserverTest::MakeRoot(bool wire)
{
    // The root keeps a reference to the configuration, so it has to be destroyed before the
    // configuration is.
    return std::make_unique<Root>(*m_config, HeaderOnlyDevMode(), wire);
}

} // namespace obstest
