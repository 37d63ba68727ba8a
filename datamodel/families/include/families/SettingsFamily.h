#pragma once
// What every settings family shares: its settings in a name-keyed collection, the getters'
// failure texts, the logging of its build and tree failures, and the tree operations under their
// family names. The settings' own group base (reset, computed and default trees, load) is
// implemented through them.
#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

#include <boost/property_tree/ptree.hpp>
#include <boost/shared_ptr.hpp>

#include "devmode/DevMode.h"
#include "device/DeviceExceptions.h"
#include "families/FamilyExceptions.h"
#include "families/JobDevMode.h"
#include "families/TreeValues.h"
#include "families/Utf8Text.h"
#include "foundation/LogClient.h"
#include "settings/GroupSettings.h"

namespace vexa {

namespace family_rows {

// The value a setting's interface hands out.
template <class Interface>
using ValueOf = std::remove_cvref_t<decltype(std::declval<const Interface&>().getComputedValue())>;

template <class Row, bool InTree>
struct RecordValueOf {
    using type = std::monostate;
};
template <class Row>
struct RecordValueOf<Row, true> {
    using Value = ValueOf<typename Row::Interface>;
    using type = std::conditional_t<std::is_same_v<Value, const wchar_t*>, std::wstring, Value>;
};

} // namespace family_rows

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

    // A row's setting made from the DEVMODE and stored, where the table makes it (the row has
    // `make`).
    template <class Row>
    void storeFromDevMode(auto& document, const PlotDevMode& devmode)
    {
        if constexpr (requires { Row::devmode; })
            store<Row>(Row::make(document, devmode));
    }

    // A row's setting in a family tree, at the row's `path`: as its schema text where the row has
    // `toText` and `fromText`, as an encoded text where it has `text`, else as a number or
    // boolean. A tree without the value reads as the setting's computed value.
    template <class Row>
    auto treeValue(const Tree& tree) const
    {
        const auto* setting = rowSetting<Row>();
        if constexpr (requires { Row::toText; }) {
            return tree_values::readEnum(tree, Row::path, setting->getComputedValue(), Row::toText, Row::fromText);
        } else if constexpr (requires { Row::text; }) {
            const boost::optional<std::wstring> text = tree.get_optional<std::wstring>(Row::path);
            return text ? decodeUtf8Text(*text) : std::wstring(setting->getComputedValue());
        } else {
            return tree_values::readValue(tree, Row::path, setting->getComputedValue());
        }
    }
    template <class Row>
    void readRow(const Tree& tree)
    {
        if constexpr (requires { Row::text; })
            rowSetting<Row>()->setValue(treeValue<Row>(tree).c_str());
        else
            rowSetting<Row>()->setValue(treeValue<Row>(tree));
    }
    // Whether the tree leaves the row's setting as it is.
    template <class Row>
    bool sameInTree(const Tree& tree) const
    {
        return treeValue<Row>(tree) == rowSetting<Row>()->getComputedValue();
    }
    template <class Row, class T>
    static void putRow(Tree& tree, const T& value)
    {
        if constexpr (requires { Row::toText; })
            tree_values::putEnum(tree, Row::path, value, Row::toText);
        else if constexpr (requires { Row::text; })
            tree.put(Row::path, value.empty() ? std::wstring() : encodeUtf8Text(value));
        else
            tree_values::putValue(tree, Row::path, value);
    }

    // The table's rows in the trees: those with a path that the family does not write itself.
    template <class Row>
    static constexpr bool inTree = Row::path != nullptr && !requires
    {
        Row::own;
    };
    // A row's member in a family's record of its tree values: the value of its setting (a text as
    // a string); nothing for a row outside the trees.
    template <class Row>
    using RecordValue = typename family_rows::RecordValueOf<Row, inTree<Row>>::type;

    // A row of the table into a record, through `value` (a setting's default or computed value).
    template <class Row>
    void recordRow(RecordValue<Row>& field, const auto& value) const
    {
        if constexpr (inTree<Row>)
            field = value(rowSetting<Row>());
    }
    // A record's row into a tree, unless the row's condition on the record fails.
    template <class Row, class Record>
    static void writeRow(Tree& tree, const Record& record, const RecordValue<Row>& field)
    {
        if constexpr (inTree<Row>) {
            if constexpr (requires { Row::written(record); }) {
                if (!Row::written(record))
                    return;
            }
            putRow<Row>(tree, field);
        }
    }
    // A row of the table into a tree, through `value`, for a family without a record.
    template <class Row>
    void writeSettingRow(Tree& tree, const auto& value) const
    {
        if constexpr (inTree<Row>) {
            putRow<Row>(tree, value(rowSetting<Row>()));
        }
    }
    // A row of the table from a tree, unless the family reads it itself.
    template <class Row>
    void loadRow(const Tree& tree)
    {
        static_assert(
            !requires { Row::readWhenWritten; }, "a row read under a condition needs the family's record");
        if constexpr (inTree<Row> && !requires { Row::readOwn; })
            readRow<Row>(tree);
    }
    // The same where rows are read under their conditions: `current` gives the family's record
    // of the values it holds so far.
    template <class Row>
    void loadRow(const Tree& tree, const auto& current)
    {
        if constexpr (inTree<Row> && !requires { Row::readOwn; }) {
            if constexpr (requires { Row::readWhenWritten; }) {
                if (!Row::written(current()))
                    return;
            }
            readRow<Row>(tree);
        }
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
