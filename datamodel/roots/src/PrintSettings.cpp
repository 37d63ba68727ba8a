#include "roots/PrintSettings.h"

#include <map>
#include <mutex>
#include <string>

#include "device/PrinterConfig.h"
#include "families/Converter.h"
#include "families/FinishingSettings.h"
#include "families/ImageSettings.h"
#include "families/JobSettings.h"
#include "families/LayoutSettings.h"
#include "families/MediaSettings.h"
#include "families/OriginalSettings.h"
#include "foundation/LogClient.h"
#include "plat/Text.h"

namespace vexa {

namespace {

// Which print settings each template store was last given, so that print settings that go only
// withdraw themselves, never a newer registration.
class Registrations {
public:
    void Register(TemplateConfig& store, PrintSettings* settings)
    {
        const std::lock_guard<std::mutex> hold(m_mutex);
        m_current[&store] = settings;
        store.SetPrintSettings(settings);
    }

    void Withdraw(TemplateConfig& store, PrintSettings* settings) noexcept
    {
        const std::lock_guard<std::mutex> hold(m_mutex);
        const auto found = m_current.find(&store);
        if (found == m_current.end() || found->second != settings)
            return;
        store.SetPrintSettings(nullptr);
        m_current.erase(found);
    }

private:
    std::mutex m_mutex;
    std::map<TemplateConfig*, PrintSettings*> m_current;
};

Registrations& TemplateRegistrations()
{
    static Registrations registrations;
    return registrations;
}

TemplateConfig& TemplateStore(PrinterConfig& config)
{
    return config.GetUserConfig()->GetTemplateConfig();
}

template <class Family, class... Args>
void AddFamily(MapCollection& collection, const char* key, Args&&... args)
{
    boost::shared_ptr<Family> family(new Family(std::forward<Args>(args)...));
    collection.add(key, family);
}

void LogTreeFailure(const boost::property_tree::ptree_error& failure)
{
    const std::wstring text = L"PrintSettings \"" + plat::FromUtf8(failure.what());
    LogClient::Log(GetLogger(), L"DataModel", text.c_str(), 2);
}

// The family subtrees in the tree's order.
struct FamilyKey {
    const char* collectionKey;
    const wchar_t* treePath;
};

constexpr FamilyKey JobKey { "jobSettings", L"families.jobSettings" };
constexpr FamilyKey LayoutKey { "layoutSettings", L"families.layoutSettings" };
constexpr FamilyKey MediaKey { "mediaSettings", L"families.mediaSettings" };
constexpr FamilyKey OriginalKey { "originalSettings", L"families.originalSettings" };
constexpr FamilyKey ImageKey { "imageSettings", L"families.imageSettings" };
constexpr FamilyKey FinishingKey { "finishingSettings", L"families.finishingSettings" };

} // namespace

PrintSettings::PrintSettings(PrinterConfig& config, std::span<const std::byte> devmode)
    : m_config(&config)
{
    try {
        MapCollection& families = GetCollection();
        AddFamily<JobSettings>(families, JobKey.collectionKey, config, devmode);
        AddFamily<LayoutSettings>(families, LayoutKey.collectionKey, config, devmode);
        AddFamily<MediaSettings>(families, MediaKey.collectionKey, config, devmode);
        AddFamily<OriginalSettings>(families, OriginalKey.collectionKey, config, devmode);
        AddFamily<ImageSettings>(families, ImageKey.collectionKey, config, devmode);
        AddFamily<FinishingSettings>(families, FinishingKey.collectionKey, config, devmode);
        // Owned by the base once wired, so its observers go before the families.
        SetDependencyHandler(std::make_unique<DependencyHandler>(*this, config));
        GetDependencyHandler()->UpdateAll();
    } catch (const NullObjectInCollection&) {
        LogClient::Log(GetLogger(), L"DataModel", L"PrintSettings: null object in collection", 2);
        throw PrintSettingsConstructionFailure();
    } catch (const ConstructionFailure&) {
        LogClient::Log(GetLogger(), L"DataModel", L"PrintSettings: Construction of a group settings failed.", 2);
        throw PrintSettingsConstructionFailure();
    }
    // Last, so that a failed construction leaves the template store as it was.
    TemplateRegistrations().Register(TemplateStore(config), this);
}

PrintSettings::~PrintSettings()
{
    TemplateRegistrations().Withdraw(TemplateStore(*m_config), this);
}

void PrintSettings::ToDevMode(std::span<std::byte> devmode)
{
    Converter::Families families;
    families.job = GetJobSettings();
    families.image = GetImageSettings();
    families.layout = GetLayoutSettings();
    families.media = GetMediaSettings();
    families.original = GetOriginalSettings();
    families.finishing = GetFinishingSettings();
    families.config = m_config;
    Converter converter(families);
    converter.toDevMode(devmode);
    GetImageSettings()->saveStampSettings();
}

IJobSettings* PrintSettings::GetJobSettings()
{
    return DriverSettings::GetJobSettings();
}

ILayoutSettings* PrintSettings::GetLayoutSettings()
{
    return DriverSettings::GetLayoutSettings();
}

IMediaSettings* PrintSettings::GetMediaSettings()
{
    return DriverSettings::GetMediaSettings();
}

IOriginalSettings* PrintSettings::GetOriginalSettings()
{
    return DriverSettings::GetOriginalSettings();
}

IImageSettings* PrintSettings::GetImageSettings()
{
    return DriverSettings::GetImageSettings();
}

IFinishingSettings* PrintSettings::GetFinishingSettings()
{
    return DriverSettings::GetFinishingSettings();
}

void PrintSettings::ResetToDefaults()
{
    GetJobSettings()->resetToDefaults();
    GetLayoutSettings()->resetToDefaults();
    GetMediaSettings()->resetToDefaults();
    GetOriginalSettings()->resetToDefaults();
    GetImageSettings()->resetToDefaults();
    GetFinishingSettings()->resetToDefaults();
}

DependencyHandler* PrintSettings::GetDependencyHandler() const
{
    return DriverSettings::GetDependencyHandler();
}

namespace {

// Asks the families for their subtrees (finishing first, as the families expect nothing of the
// order) and puts them under "families" in the tree's own order, then "Version".
template <class Ask>
PrintSettings::Tree& BuildTree(const MapCollection& c, PrintSettings::Tree& tree, Ask ask)
{
    PrintSettings::Tree finishing = ask(*c.get<FinishingSettings>(FinishingKey.collectionKey));
    PrintSettings::Tree image = ask(*c.get<ImageSettings>(ImageKey.collectionKey));
    PrintSettings::Tree original = ask(*c.get<OriginalSettings>(OriginalKey.collectionKey));
    PrintSettings::Tree media = ask(*c.get<MediaSettings>(MediaKey.collectionKey));
    PrintSettings::Tree layout = ask(*c.get<LayoutSettings>(LayoutKey.collectionKey));
    PrintSettings::Tree job = ask(*c.get<JobSettings>(JobKey.collectionKey));
    tree.clear();
    tree.put_child(JobKey.treePath, job);
    tree.put_child(LayoutKey.treePath, layout);
    tree.put_child(MediaKey.treePath, media);
    tree.put_child(OriginalKey.treePath, original);
    tree.put_child(ImageKey.treePath, image);
    tree.put_child(FinishingKey.treePath, finishing);
    tree.put(L"Version", PrintSettings::TreeVersion);
    return tree;
}

} // namespace

PrintSettings::Tree& PrintSettings::ToPtree(Tree& tree)
{
    return BuildTree(GetCollection(), tree, [](SettingsFamily& family) { return family.computedValuesToTree(); });
}

PrintSettings::Tree& PrintSettings::DefaultsToPtree(Tree& tree)
{
    return BuildTree(GetCollection(), tree, [](SettingsFamily& family) { return family.defaultValuesToTree(); });
}

bool PrintSettings::Matches(const Tree& current, const Tree& other)
{
    try {
        const MapCollection& c = GetCollection();
        auto same = [&](const auto& family, const FamilyKey& key) {
            return family.isEquivalent(current.get_child(key.treePath), other.get_child(key.treePath));
        };
        // Every family is asked, also after a first difference.
        bool all = same(*c.get<JobSettings>(JobKey.collectionKey), JobKey);
        all = same(*c.get<LayoutSettings>(LayoutKey.collectionKey), LayoutKey) && all;
        all = same(*c.get<MediaSettings>(MediaKey.collectionKey), MediaKey) && all;
        all = same(*c.get<OriginalSettings>(OriginalKey.collectionKey), OriginalKey) && all;
        all = same(*c.get<ImageSettings>(ImageKey.collectionKey), ImageKey) && all;
        all = same(*c.get<FinishingSettings>(FinishingKey.collectionKey), FinishingKey) && all;
        return all;
    } catch (const boost::property_tree::ptree_error& failure) {
        LogTreeFailure(failure);
        throw ConstructionFailure();
    }
}

void PrintSettings::FromPtree(const Tree& tree)
{
    try {
        const MapCollection& c = GetCollection();
        c.get<JobSettings>(JobKey.collectionKey)->fromTree(tree.get_child(JobKey.treePath));
        c.get<LayoutSettings>(LayoutKey.collectionKey)->fromTree(tree.get_child(LayoutKey.treePath));
        c.get<MediaSettings>(MediaKey.collectionKey)->fromTree(tree.get_child(MediaKey.treePath));
        c.get<OriginalSettings>(OriginalKey.collectionKey)->fromTree(tree.get_child(OriginalKey.treePath));
        c.get<ImageSettings>(ImageKey.collectionKey)->fromTree(tree.get_child(ImageKey.treePath));
        c.get<FinishingSettings>(FinishingKey.collectionKey)->fromTree(tree.get_child(FinishingKey.treePath));
    } catch (const boost::property_tree::ptree_error& failure) {
        LogTreeFailure(failure);
        throw ConstructionFailure();
    }
}

PrintSettings::Tree PrintSettings::ToPtree()
{
    Tree tree;
    ToPtree(tree);
    return tree;
}

PrintSettings::Tree PrintSettings::ToDefaultPtree()
{
    Tree tree;
    DefaultsToPtree(tree);
    return tree;
}

void PrintSettings::ApplyPtree(const Tree& tree)
{
    FromPtree(tree);
}

} // namespace vexa
