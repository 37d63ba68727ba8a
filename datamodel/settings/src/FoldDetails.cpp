#include "settings/FoldDetails.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "devmode/DevMode.h"
#include "plat/Text.h"
#include "settings/SettingLog.h"

namespace vexa {

namespace {

using E = dm::CEnumerations;
using Tree = boost::property_tree::wptree;

template <class T>
T Field(plat::DWORD value)
{
    return static_cast<T>(static_cast<std::int32_t>(value));
}

// The element, or a logged construction failure when the document lacks it.
template <class Element>
LtXmlLib20::CSmartPtr<Element> Required(LtXmlLib20::CSmartPtr<Element> element)
{
    if (!element)
        throw ConstructionFailure();
    return element;
}

template <class Col>
std::vector<typename Col::const_iterator::value_type> Values(const LtXmlLib20::CSmartPtr<Col>& values)
{
    if (!values)
        return {};
    return { values->begin(), values->end() };
}

template <class T>
void Remove(std::vector<T>& values, T value)
{
    values.erase(std::remove(values.begin(), values.end(), value), values.end());
}

// A number of the DEVMODE outside the setting's range gives its default, as an unlisted value of
// the discrete settings does; a tree written from such settings then loads again.
int FromDevMode(plat::DWORD field, const wchar_t* key, int defaultValue, int minimum, int maximum)
{
    const int value = Field<int>(field);
    if (value >= minimum && value <= maximum)
        return value;
    const std::wstring line = L"FoldDetails: the DEVMODE's " + std::wstring(key) + L" is out of range; the default is used.";
    setting_log::Plain(L"DataModel", line.c_str(), 2);
    return defaultValue;
}

template <class Setting, class Element>
boost::shared_ptr<Setting> RangeFromDevMode(plat::DWORD field, const wchar_t* key, const Element& element)
{
    const int defaultValue = element->GetDefaultValue();
    const int minimum = element->GetMinValue();
    const int maximum = element->GetMaxValue();
    return boost::make_shared<Setting>(
        FromDevMode(field, key, defaultValue, minimum, maximum), defaultValue, minimum, maximum);
}

void LogTreeFailure(const std::wstring& message)
{
    const std::wstring line = L"FoldDetails \"" + message;
    setting_log::Plain(L"DataModel", line.c_str(), 2);
}

// A key of a preset tree: missing, or an integer that does not convert, stands for the current
// value.
int IntOr(const Tree& tree, const wchar_t* key, int current)
{
    const auto value = tree.get_optional<int>(key);
    return value ? *value : current;
}

template <class T>
T EnumOr(const Tree& tree, const wchar_t* key, T current, T (*fromString)(const wchar_t*))
{
    const auto text = tree.get_optional<std::wstring>(key);
    return text ? fromString(text->c_str()) : current;
}

} // namespace

FoldDetails::FoldDetails(const LtXmlLib20::CSmartPtr<dm::CPrinterSettings>& printerSettings,
    const FolderAbilities& folder, const PlotDevMode& devMode)
{
    try {
        // Our own reference for the duration of the construction.
        const LtXmlLib20::CSmartPtr<dm::CPrinterSettings> document = Required(printerSettings);
        const auto finishing = Required(Required(document->GetEditableSettings())->GetFinishing());

        const auto drawingMethod = Required(finishing->GetDrawingMethod());
        const auto methods = Values(drawingMethod->GetSupportedValue());
        m_settings.add("FoldMethod",
            boost::make_shared<FoldMethod>(Field<E::DRAWING_METHOD_ENUM>(devMode.drawingMethod),
                drawingMethod->GetDefaultValue(), methods.cbegin(), methods.cend()));

        const auto foldDirection = Required(finishing->GetFoldDirection());
        const auto options = Values(foldDirection->GetSupportedValue());
        m_settings.add("FoldOption",
            boost::make_shared<FoldOption>(Field<E::FOLD_DIRECTION_ENUM>(devMode.foldDirection),
                foldDirection->GetDefaultValue(), options.cbegin(), options.cend()));

        const auto foldDeposit = Required(finishing->GetFoldDeposit());
        auto deposits = Values(foldDeposit->GetSupportedValue());
        const std::int32_t belts = folder.beltNumbers;
        if (belts == 0)
            Remove(deposits, E::FOLD_DEPOSIT_ENUM_BELT_1);
        if (belts == 0 || belts == 1) {
            Remove(deposits, E::FOLD_DEPOSIT_ENUM_BELT_2);
            Remove(deposits, E::FOLD_DEPOSIT_ENUM_EITHER_BELT);
        }
        m_settings.add("FoldDeposit",
            boost::make_shared<FoldDeposit>(Field<E::FOLD_DEPOSIT_ENUM>(devMode.foldDeposit),
                foldDeposit->GetDefaultValue(), deposits.cbegin(), deposits.cend()));

        const auto binding = Required(finishing->GetBinding());
        auto bindings = Values(binding->GetSupportedValue());
        const auto punchEdge = finishing->GetBindingEdgeForPunchInMicrons();
        const bool punching = folder.punch && punchEdge;
        if (!folder.reinforce)
            Remove(bindings, E::BINDING_ENUM_REINFORCE_STRIP);
        if (!punching)
            Remove(bindings, E::BINDING_ENUM_PUNCHING);
        m_settings.add("Binding",
            boost::make_shared<Binding>(Field<E::BINDING_ENUM>(devMode.binding), binding->GetDefaultValue(),
                bindings.cbegin(), bindings.cend()));

        const auto bindingEdge = Required(finishing->GetBindingEdgeInMicrons());
        m_settings.add(
            "BindingEdge", RangeFromDevMode<BindingEdge>(devMode.bindingEdge, L"bindingEdgeSize", bindingEdge));

        if (punching)
            m_settings.add("BindingEdgeForPunch",
                RangeFromDevMode<BindingEdgeForPunch>(
                    devMode.bindingEdgeForPunch, L"bindingEdgeForPunchSize", punchEdge));
        else
            m_settings.add("BindingEdgeForPunch",
                boost::make_shared<BindingEdgeForPunch>(
                    FromDevMode(devMode.bindingEdgeForPunch, L"bindingEdgeForPunchSize", 0, 0, 0), 0, 0, 0));

        const auto packetWidth = Required(finishing->GetFoldPacketWidthInMicrons());
        m_settings.add("FoldPacketWidth",
            RangeFromDevMode<FoldPacketWidth>(devMode.foldPacketWidth, L"foldPacketWidth", packetWidth));

        const auto packetLength = Required(finishing->GetFoldPacketLengthInMicrons());
        m_settings.add("FoldPacketLength",
            RangeFromDevMode<FoldPacketLength>(devMode.foldPacketLength, L"foldPacketLength", packetLength));

        const auto packageSize = Required(finishing->GetUseDefaultPackageSize());
        m_settings.add("UseDefaultPackageSize",
            boost::make_shared<UseDefaultPackageSize>(
                devMode.useDefaultPackageSize == 1, packageSize->GetDefaultValue(), packageSize->GetSupportedValue()));
    } catch (const ConstructionFailure&) {
        setting_log::WithNumberOne(L"DataModel", L"FoldDetails: A setting cannot be created correctly.", 2);
        throw;
    }
}

FoldDetails::~FoldDetails() = default;

template <class T>
T* FoldDetails::lookup(const char* name, const wchar_t* notFoundText)
{
    try {
        return m_settings.get<T>(name);
    } catch (const CollectionException&) {
        setting_log::WithNumberOne(L"DataModel", notFoundText, 2);
        throw;
    }
}

IDiscreteSetting<E::DRAWING_METHOD_ENUM>& FoldDetails::getFoldMethod()
{
    return *lookup<FoldMethod>("FoldMethod", L"FoldDetails: Fold method setting cannot be found.");
}

IDiscreteSetting<E::FOLD_DIRECTION_ENUM>& FoldDetails::getFoldOption()
{
    return *lookup<FoldOption>("FoldOption", L"FoldDetails: Fold Option setting cannot be found.");
}

IDiscreteSetting<E::FOLD_DEPOSIT_ENUM>& FoldDetails::getFoldDeposit()
{
    return *lookup<FoldDeposit>("FoldDeposit", L"FoldDetails: Fold Deposit setting cannot be found.");
}

IDiscreteSetting<E::BINDING_ENUM>& FoldDetails::getBinding()
{
    return *lookup<Binding>("Binding", L"FoldDetails: Binding setting cannot be found.");
}

INumericSetting<int>& FoldDetails::getBindingEdge()
{
    return *lookup<BindingEdge>("BindingEdge", L"FoldDetails: Binding edge size setting cannot be found.");
}

INumericSetting<int>& FoldDetails::getBindingEdgeForPunch()
{
    return *lookup<BindingEdgeForPunch>(
        "BindingEdgeForPunch", L"FoldDetails: Binding edge size for punching setting cannot be found.");
}

INumericSetting<int>& FoldDetails::getFoldPacketWidth()
{
    return *lookup<FoldPacketWidth>("FoldPacketWidth", L"FoldDetails: Fold packet width setting cannot be found.");
}

INumericSetting<int>& FoldDetails::getFoldPacketLength()
{
    return *lookup<FoldPacketLength>("FoldPacketLength", L"FoldDetails: Fold packet length setting cannot be found.");
}

IDiscreteSetting<bool>& FoldDetails::getUseDefaultPackageSize()
{
    return *lookup<UseDefaultPackageSize>(
        "UseDefaultPackageSize", L"FinishingSettings: use default package size setting cannot be found.");
}

const IDiscreteSetting<E::DRAWING_METHOD_ENUM>& FoldDetails::getFoldMethod() const
{
    return const_cast<FoldDetails*>(this)->getFoldMethod();
}

const IDiscreteSetting<E::FOLD_DIRECTION_ENUM>& FoldDetails::getFoldOption() const
{
    return const_cast<FoldDetails*>(this)->getFoldOption();
}

const IDiscreteSetting<E::FOLD_DEPOSIT_ENUM>& FoldDetails::getFoldDeposit() const
{
    return const_cast<FoldDetails*>(this)->getFoldDeposit();
}

const IDiscreteSetting<E::BINDING_ENUM>& FoldDetails::getBinding() const
{
    return const_cast<FoldDetails*>(this)->getBinding();
}

const INumericSetting<int>& FoldDetails::getBindingEdge() const
{
    return const_cast<FoldDetails*>(this)->getBindingEdge();
}

const INumericSetting<int>& FoldDetails::getBindingEdgeForPunch() const
{
    return const_cast<FoldDetails*>(this)->getBindingEdgeForPunch();
}

const INumericSetting<int>& FoldDetails::getFoldPacketWidth() const
{
    return const_cast<FoldDetails*>(this)->getFoldPacketWidth();
}

const INumericSetting<int>& FoldDetails::getFoldPacketLength() const
{
    return const_cast<FoldDetails*>(this)->getFoldPacketLength();
}

const IDiscreteSetting<bool>& FoldDetails::getUseDefaultPackageSize() const
{
    return const_cast<FoldDetails*>(this)->getUseDefaultPackageSize();
}

void FoldDetails::resetToDefaults()
{
    getFoldMethod().resetToDefault();
    getFoldOption().resetToDefault();
    getFoldDeposit().resetToDefault();
    getBinding().resetToDefault();
    getBindingEdge().resetToDefault();
    getBindingEdgeForPunch().resetToDefault();
    getFoldPacketWidth().resetToDefault();
    getFoldPacketLength().resetToDefault();
    getUseDefaultPackageSize().resetToDefault();
}

Tree FoldDetails::toTree(bool computed) const
{
    const auto pick
        = [computed](const auto& setting) { return computed ? setting.getComputedValue() : setting.getDefaultValue(); };
    try {
        Tree tree;
        tree.put(L"foldMethod", std::wstring(E::DRAWING_METHOD_ENUMToString(pick(getFoldMethod()))));
        tree.put(L"foldOption", std::wstring(E::FOLD_DIRECTION_ENUMToString(pick(getFoldOption()))));
        tree.put(L"foldDeposit", std::wstring(E::FOLD_DEPOSIT_ENUMToString(pick(getFoldDeposit()))));
        tree.put(L"binding", std::wstring(E::BINDING_ENUMToString(pick(getBinding()))));
        tree.put(L"bindingEdgeSize", pick(getBindingEdge()));
        tree.put(L"bindingEdgeForPunchSize", pick(getBindingEdgeForPunch()));
        tree.put(L"foldPacketWidth", pick(getFoldPacketWidth()));
        tree.put(L"foldPacketLength", pick(getFoldPacketLength()));
        return tree;
    } catch (const LtXmlLib20::CLtInvalidValueException& e) {
        LogTreeFailure(e.GetMessageW());
        throw ConstructionFailure();
    }
}

Tree FoldDetails::computedValuesToTree() { return toTree(true); }

Tree FoldDetails::defaultValuesToTree() { return toTree(false); }

void FoldDetails::loadFromTree(const Tree& tree)
{
    try {
        getFoldMethod().setValue(E::DRAWING_METHOD_ENUMFromString(tree.get<std::wstring>(L"foldMethod").c_str()));
        getFoldOption().setValue(E::FOLD_DIRECTION_ENUMFromString(tree.get<std::wstring>(L"foldOption").c_str()));
        getFoldDeposit().setValue(E::FOLD_DEPOSIT_ENUMFromString(tree.get<std::wstring>(L"foldDeposit").c_str()));
        getBinding().setValue(E::BINDING_ENUMFromString(tree.get<std::wstring>(L"binding").c_str()));
        getBindingEdge().setValue(tree.get<int>(L"bindingEdgeSize"));
        getFoldPacketWidth().setValue(tree.get<int>(L"foldPacketWidth"));
        getFoldPacketLength().setValue(tree.get<int>(L"foldPacketLength"));
    } catch (const InvalidValue&) {
        setting_log::WithNumberOne(L"DataModel", L"FinishingSettings: load of Fold Details cannot be done.", 2);
        throw ConstructionFailure();
    } catch (const boost::property_tree::ptree_error& e) {
        LogTreeFailure(plat::FromUtf8(e.what()));
        throw ConstructionFailure();
    } catch (const LtXmlLib20::CLtInvalidValueException& e) {
        LogTreeFailure(e.GetMessageW());
        throw ConstructionFailure();
    }
    // Optional: a tree without it, or with a value that does not fit, leaves it as it is.
    try {
        getBindingEdgeForPunch().setValue(tree.get<int>(L"bindingEdgeForPunchSize"));
    } catch (const InvalidValue&) {
    } catch (const boost::property_tree::ptree_error&) {
    }
}

bool FoldDetails::matches(const Tree& tree) const
{
    try {
        return matchesValues(tree);
    } catch (const CollectionException&) {
        return false;
    }
}

bool FoldDetails::matchesValues(const Tree& tree) const
{
    const auto option = getFoldOption().getComputedValue();
    if (EnumOr(tree, L"foldOption", option, &E::FOLD_DIRECTION_ENUMFromString) != option)
        return false;

    const auto method = getFoldMethod().getComputedValue();
    const auto binding = getBinding().getComputedValue();
    const int edge = getBindingEdge().getComputedValue();
    const int width = getFoldPacketWidth().getComputedValue();
    const bool sameMethod = EnumOr(tree, L"foldMethod", method, &E::DRAWING_METHOD_ENUMFromString) == method;
    const bool sameWidth = IntOr(tree, L"foldPacketWidth", width) == width;
    const bool sameBinding = EnumOr(tree, L"binding", binding, &E::BINDING_ENUMFromString) == binding;
    const bool sameEdge = IntOr(tree, L"bindingEdgeSize", edge) == edge;

    if (option == E::FOLD_DIRECTION_ENUM_FAN_FOLD) {
        if (!sameMethod || !sameWidth || !sameBinding)
            return false;
        return binding == E::BINDING_ENUM_NONE || (binding == E::BINDING_ENUM_BINDING_STRIP && sameEdge);
    }
    if (option == E::FOLD_DIRECTION_ENUM_CROSS_FOLD) {
        const auto deposit = getFoldDeposit().getComputedValue();
        const int length = getFoldPacketLength().getComputedValue();
        if (!sameWidth || IntOr(tree, L"foldPacketLength", length) != length || !sameBinding || !sameMethod
            || EnumOr(tree, L"foldDeposit", deposit, &E::FOLD_DEPOSIT_ENUMFromString) != deposit)
            return false;
        switch (binding) {
        case E::BINDING_ENUM_NONE:
        case E::BINDING_ENUM_REINFORCE_STRIP:
            return true;
        case E::BINDING_ENUM_BINDING_STRIP:
            return sameEdge;
        case E::BINDING_ENUM_PUNCHING: {
            // Without the setting both sides count as 0.
            int punch = 0;
            try {
                punch = getBindingEdgeForPunch().getComputedValue();
            } catch (const CollectionException&) {
                return true;
            }
            return IntOr(tree, L"bindingEdgeForPunchSize", punch) == punch;
        }
        default:
            return false;
        }
    }
    return false;
}

} // namespace vexa
