#pragma once
// What every settings family shares: its settings in a name-keyed collection, the getters'
// failure texts, and the tree operations under their family names. The settings' own group
// base (reset, computed and default trees, load) is implemented through them.
#include <memory>
#include <string>

#include <boost/property_tree/ptree.hpp>
#include <boost/shared_ptr.hpp>

#include "families/MapCollection.h"
#include "foundation/LogClient.h"
#include "settings/GroupSettings.h"

namespace vexa {

class SettingsFamily : public GroupSettings {
public:
    using Tree = boost::property_tree::wptree;

    // PRINTER_MODEL_ENUM "NOT_APPLICABLE".
    static constexpr int kNotApplicableModel = 70;

    ~SettingsFamily() override = default;

    void resetToDefaults() override = 0;
    virtual Tree toTree() const = 0;
    virtual Tree defaultsToTree() const = 0;
    virtual void fromTree(const Tree& familyTree) = 0;
    virtual int getPrinterModel() const { return kNotApplicableModel; }

    Tree computedValuesToTree() override { return toTree(); }
    Tree defaultValuesToTree() override { return defaultsToTree(); }
    void loadFromTree(const Tree& familyTree) override { fromTree(familyTree); }

protected:
    // Looks a setting up; a missing one logs its text with the number 1 and is rethrown.
    template <class T>
    T* lookup(const char* key, const wchar_t* notFoundText) const
    {
        try {
            return m_settings.get<T>(key);
        } catch (const ObjectNotFoundInCollection&) {
            LogClient::LogWithNumber(GetLogger(), L"DataModel", notFoundText, 1, 2);
            throw;
        }
    }

    template <class T>
    T* store(const char* key, std::unique_ptr<T> setting)
    {
        boost::shared_ptr<T> shared(setting.release());
        m_settings.add(key, shared);
        return shared.get();
    }

    static void logText(const wchar_t* family, const std::wstring& message)
    {
        const std::wstring text = std::wstring(family) + L" \"" + message;
        LogClient::Log(GetLogger(), L"DataModel", text.c_str(), 2);
    }

    MapCollection m_settings;
};

} // namespace vexa
