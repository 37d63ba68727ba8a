#pragma once
// The Config tree: a snapshot of the printer's device configuration as one wide
// property tree, which the editable-settings dialog edits and which is written
// back into the device configuration on OK. Only ConfigTree.cpp instantiates
// the tree's templates for building and writing back; other units see the
// forward declaration.
#include <boost/property_tree/ptree_fwd.hpp>

#include <memory>
#include <string>

namespace kvr {
class ITextManager;
}
namespace vexa {
class PrinterConfig;
}

namespace dsui {

using ConfigTree = boost::property_tree::wptree;

// Feed preference 0 unknown, 1 roll then sheet, 2 sheet then roll. Names
// outside the table give the empty text; every name but the sheet-first and the
// unknown one reads as 1.
std::wstring FeedPreferenceToName(int preference);
int FeedPreferenceFromName(const std::wstring& name);

// An item's `isChecked`: "true", "false", "1" or "0"; anything else is the tree's bad-data error.
bool ReadTruth(const ConfigTree& item);

// Feeder kinds by their `type` text: 0 "Continuous Roll Feeder", 1 "Cut Sheet
// Feeder", -1 for any other text.
const wchar_t* FeederKindText(int kind);
int FeederKindFromText(const std::wstring& text);

inline constexpr const wchar_t* FoldProgramPlaceholder = L"95a162ff-4aef-4655-8ae6-4b749851cc5d";

// The context of one configuration run: builds the tree from the printer
// configuration and writes the edited tree back. Borrowed text manager and
// printer configuration.
class ConfigContext {
public:
    ConfigContext(kvr::ITextManager& texts, vexa::PrinterConfig& config, std::wstring helpPath);
    ~ConfigContext();
    ConfigContext(const ConfigContext&) = delete;
    ConfigContext& operator=(const ConfigContext&) = delete;

    ConfigTree& tree() { return *m_tree; }
    const std::wstring& helpPath() const { return m_helpPath; }

    // Fills the (empty) tree.
    void BuildConfigTree();

    // Each stands alone: a tree error ends that operation (or one entry)
    // silently.
    void WriteBackFeeders();
    void WriteBackFinishers();
    void WriteBackFoldPrograms();
    void WriteBackFoldDeposits();
    void WriteBackFoldBindingElements();
    void WriteBackFeedPreference();
    // The six in order, then the device configuration's store.
    void WriteBackAndStore();

private:
    std::wstring Text(const std::wstring& key) const;
    std::wstring Help(const wchar_t* topic) const;
    ConfigTree BuildMediaConfig();
    ConfigTree BuildFinisherConfig();
    ConfigTree BuildFoldProgramConfig();
    ConfigTree BuildFolderConfig();

    kvr::ITextManager& m_texts;
    vexa::PrinterConfig& m_config;
    std::wstring m_helpPath;
    std::unique_ptr<ConfigTree> m_tree;
};

} // namespace dsui
