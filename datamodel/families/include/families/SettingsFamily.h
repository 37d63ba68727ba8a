#pragma once
// What every settings family shares: its settings in a name-keyed collection, the getters'
// failure texts, the logging of its build and tree failures, and the tree operations under their
// family names. The settings' own group base (reset, computed and default trees, load) is
// implemented through them.
#include <cstddef>
#include <memory>
#include <span>
#include <string>

#include <boost/property_tree/ptree.hpp>
#include <boost/shared_ptr.hpp>

#include "devmode/DevMode.h"
#include "device/DeviceExceptions.h"
#include "families/FamilyExceptions.h"
#include "families/JobDevMode.h"
#include "families/TreeValues.h"
#include "foundation/LogClient.h"
#include "settings/GroupSettings.h"

namespace vexa {

class SettingsFamily : public GroupSettings {
public:
    using Tree = boost::property_tree::wptree;

    ~SettingsFamily() override = default;

    void resetToDefaults() override = 0;
    virtual Tree toTree() const = 0;
    virtual Tree defaultsToTree() const = 0;
    virtual void fromTree(const Tree& familyTree) = 0;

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
            logFailure(notFoundText);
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

    // By a row of the family's setting table (a type with `Setting`, `key` and `missing`): the
    // setting is stored and looked up as the row's class, so a getter cannot ask for another.
    template <class Row>
    typename Row::Setting* store(std::unique_ptr<typename Row::Setting> setting)
    {
        return store(Row::key, std::move(setting));
    }
    template <class Row>
    typename Row::Setting* lookup() const
    {
        return lookup<typename Row::Setting>(Row::key, Row::missing);
    }
    // The same setting through the interface the family's getter hands out (the row's
    // `Interface`).
    template <class Row>
    typename Row::Interface* rowSetting() const
    {
        return lookup<Row>();
    }

    // A group row's settings (a type with `Setting` and `key`), or null when the family holds none.
    template <class Row>
    typename Row::Setting* optionalRowSetting() const
    {
        try {
            return m_settings.get<typename Row::Setting>(Row::key);
        } catch (const CollectionException&) {
            return nullptr;
        }
    }

    // A row's setting in a family tree, at the row's `path`: as its schema text where the row has
    // `toText` and `fromText`, else as a number or boolean. A tree without the value reads as the
    // setting's computed value.
    template <class Row>
    auto treeValue(const Tree& tree) const
    {
        const auto* setting = rowSetting<Row>();
        if constexpr (requires { Row::toText; })
            return tree_values::readEnum(tree, Row::path, setting->getComputedValue(), Row::toText, Row::fromText);
        else
            return tree_values::readValue(tree, Row::path, setting->getComputedValue());
    }
    template <class Row>
    void readRow(const Tree& tree)
    {
        rowSetting<Row>()->setValue(treeValue<Row>(tree));
    }
    // Whether the tree leaves the row's setting as it is.
    template <class Row>
    bool sameInTree(const Tree& tree) const
    {
        return treeValue<Row>(tree) == rowSetting<Row>()->getComputedValue();
    }
    template <class Row, class T>
    static void putRow(Tree& tree, T value)
    {
        if constexpr (requires { Row::toText; })
            tree_values::putEnum(tree, Row::path, value, Row::toText);
        else
            tree_values::putValue(tree, Row::path, value);
    }

    // A family's failure text, logged with the number 1.
    static void logFailure(const wchar_t* text);
    static void logText(const wchar_t* family, const std::wstring& message);

    // The driver's fields of the caller's DEVMODE; one the families may not read is logged and
    // ends as the family's Failure.
    template <class Failure>
    static PlotDevMode readFamilyDevMode(const wchar_t* family, std::span<const std::byte> devmode)
    {
        if (!isReadableDevMode(devmode)) {
            logFailure((std::wstring(family) + L": the DEVMODE cannot be read.").c_str());
            throw Failure();
        }
        return readDevMode(devmode);
    }

    // The following are called from a catch block and look at the exception in flight; what
    // they do not name is rethrown as it is.

    // A null setting or one that cannot be made while the family is built: logged, then the
    // family's Failure.
    static void logBuildFailure(const wchar_t* family);
    template <class Failure>
    [[noreturn]] static void rethrowBuildFailure(const wchar_t* family)
    {
        logBuildFailure(family);
        throw Failure();
    }

    // A tree that cannot be read, or an enumeration value or text without its counterpart:
    // logged under the family's name (and by the rethrowing form then ConstructionFailure).
    static void logTreeFailure(const wchar_t* family);
    [[noreturn]] static void rethrowTreeFailure(const wchar_t* family);
    // A tree failure, or a value that a setting refuses (logged as loadFailure), while a
    // tree is loaded: ConstructionFailure.
    [[noreturn]] static void rethrowLoadFailure(const wchar_t* family, const wchar_t* loadFailure);
};

} // namespace vexa
