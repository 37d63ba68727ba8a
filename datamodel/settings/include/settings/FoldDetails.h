#pragma once
// The fold-details group of the finishing family: the nine settings of a job that goes to the
// folder, built from the finishing section of the printer's settings document, filtered by what
// the installed folder can do, and started from the job's DEVMODE.
#include <cstdint>

#include <boost/shared_ptr.hpp>

#include "LtXmlLib20/Base.h"
#include "dm/Binding.h"
#include "settings/FinishingSettingClasses.h"
#include "settings/GroupSettings.h"
#include "settings/PrinterDefaultSettings.h"

struct PlotDevMode;

namespace vexa {

// What the installed folder can do, as the dynamic device configuration reports it.
struct FolderAbilities {
    std::int32_t beltNumbers { 0 };
    bool reinforce { false };
    bool punch { false };
};

// The abilities of a dynamic device configuration (vexa::IDynamicDeviceConfig).
template <class DeviceConfig>
FolderAbilities FolderAbilitiesOf(const DeviceConfig& device)
{
    return { device.getBeltNumbers(), device.getReinforceAbility(), device.getPunchAbility() };
}

class IFoldDetails {
public:
    using E = dm::CEnumerations;

    virtual const IDiscreteSetting<E::DRAWING_METHOD_ENUM>& getFoldMethod() const = 0;
    virtual IDiscreteSetting<E::DRAWING_METHOD_ENUM>& getFoldMethod() = 0;
    virtual const IDiscreteSetting<E::FOLD_DIRECTION_ENUM>& getFoldOption() const = 0;
    virtual IDiscreteSetting<E::FOLD_DIRECTION_ENUM>& getFoldOption() = 0;
    virtual const IDiscreteSetting<E::FOLD_DEPOSIT_ENUM>& getFoldDeposit() const = 0;
    virtual IDiscreteSetting<E::FOLD_DEPOSIT_ENUM>& getFoldDeposit() = 0;
    virtual const IDiscreteSetting<E::BINDING_ENUM>& getBinding() const = 0;
    virtual IDiscreteSetting<E::BINDING_ENUM>& getBinding() = 0;
    virtual const INumericSetting<int>& getBindingEdge() const = 0;
    virtual INumericSetting<int>& getBindingEdge() = 0;
    virtual const INumericSetting<int>& getBindingEdgeForPunch() const = 0;
    virtual INumericSetting<int>& getBindingEdgeForPunch() = 0;
    virtual const INumericSetting<int>& getFoldPacketWidth() const = 0;
    virtual INumericSetting<int>& getFoldPacketWidth() = 0;
    virtual const INumericSetting<int>& getFoldPacketLength() const = 0;
    virtual INumericSetting<int>& getFoldPacketLength() = 0;
    virtual const IDiscreteSetting<bool>& getUseDefaultPackageSize() const = 0;
    virtual IDiscreteSetting<bool>& getUseDefaultPackageSize() = 0;
    virtual ~IFoldDetails() = default;
};

class FoldDetails : public GroupSettings, public IFoldDetails {
public:
    // Reads "printerSettings"/"editableSettings"/"finishing" of the printer configuration's
    // document; the document is not kept. The fold deposits are filtered by the folder's belts,
    // the bindings by its reinforce and punch abilities. A missing element of the document is
    // logged and throws vexa::ConstructionFailure. A number of the DEVMODE outside its range gives
    // the setting's default, with the line "FoldDetails: the DEVMODE's <key> is out of range; the
    // default is used." (level 2). The nine settings are kept by name ("FoldMethod", "FoldOption",
    // "FoldDeposit", "Binding", "BindingEdge", "BindingEdgeForPunch", "FoldPacketWidth",
    // "FoldPacketLength", "UseDefaultPackageSize"); a getter whose name is missing logs its text
    // ("FoldDetails: Fold method setting cannot be found." ...) and rethrows.
    FoldDetails(const LtXmlLib20::CSmartPtr<dm::CPrinterSettings>& printerSettings, const FolderAbilities& folder,
        const PlotDevMode& devMode);
    ~FoldDetails() override;

    const IDiscreteSetting<E::DRAWING_METHOD_ENUM>& getFoldMethod() const override;
    IDiscreteSetting<E::DRAWING_METHOD_ENUM>& getFoldMethod() override;
    const IDiscreteSetting<E::FOLD_DIRECTION_ENUM>& getFoldOption() const override;
    IDiscreteSetting<E::FOLD_DIRECTION_ENUM>& getFoldOption() override;
    const IDiscreteSetting<E::FOLD_DEPOSIT_ENUM>& getFoldDeposit() const override;
    IDiscreteSetting<E::FOLD_DEPOSIT_ENUM>& getFoldDeposit() override;
    const IDiscreteSetting<E::BINDING_ENUM>& getBinding() const override;
    IDiscreteSetting<E::BINDING_ENUM>& getBinding() override;
    const INumericSetting<int>& getBindingEdge() const override;
    INumericSetting<int>& getBindingEdge() override;
    const INumericSetting<int>& getBindingEdgeForPunch() const override;
    INumericSetting<int>& getBindingEdgeForPunch() override;
    const INumericSetting<int>& getFoldPacketWidth() const override;
    INumericSetting<int>& getFoldPacketWidth() override;
    const INumericSetting<int>& getFoldPacketLength() const override;
    INumericSetting<int>& getFoldPacketLength() override;
    const IDiscreteSetting<bool>& getUseDefaultPackageSize() const override;
    IDiscreteSetting<bool>& getUseDefaultPackageSize() override;

    // resetToDefault of the nine settings in getter order; a refused default stops there
    // (vexa::InvalidValue).
    void resetToDefaults() override;
    // The computed (default) values of eight settings under "foldMethod", "foldOption",
    // "foldDeposit", "binding" (enumeration texts), "bindingEdgeSize", "bindingEdgeForPunchSize",
    // "foldPacketWidth", "foldPacketLength"; the use-default-package-size setting is not written.
    // A value without a text is logged and throws vexa::ConstructionFailure.
    boost::property_tree::wptree computedValuesToTree() override;
    boost::property_tree::wptree defaultValuesToTree() override;
    // Sets the eight values in the order foldMethod, foldOption, foldDeposit, binding,
    // bindingEdgeSize, foldPacketWidth, foldPacketLength, then the optional
    // bindingEdgeForPunchSize, whose errors are ignored. A missing key, a value that does not
    // convert or is not allowed is logged and throws vexa::ConstructionFailure; the values set
    // before stay.
    void loadFromTree(const boost::property_tree::wptree& tree) override;

    // Whether the fold part of a finishing preset (the child "foldDetails" of its tree) matches
    // the computed values; a missing key, or an integer key that does not convert, matches. A
    // text that is no value of its enumeration throws LtXmlLib20::CLtInvalidValueException; a
    // setting that cannot be found makes it false.
    bool matches(const boost::property_tree::wptree& tree) const;

private:
    boost::property_tree::wptree toTree(bool computed) const;
    bool matchesValues(const boost::property_tree::wptree& tree) const;
    template <class T>
    T* lookup(const char* name, const wchar_t* notFoundText);
};

} // namespace vexa
