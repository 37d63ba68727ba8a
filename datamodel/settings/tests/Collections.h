#pragma once
// Supported-value collections as the settings document holds them.
#include <initializer_list>
#include <string>

#include "LtXmlLib20/Base.h"
#include "dm/Binding.h"

namespace settings_test {

inline const std::wstring kNamespace = L"http://www.qelkpx2.org/schema/printerSettings";

template <class Col>
LtXmlLib20::CSmartPtr<Col> EnumList(dm::CClassFactory::dm_Classes id, std::initializer_list<int> values)
{
    LtXmlLib20::CSmartPtr<LtXmlLib20::CXmlCollectionBase> base
        = dm::CClassFactory::CreateEnumCollection(id, L"supportedValue", kNamespace, 1, -1);
    LtXmlLib20::CSmartPtr<Col> list = base.template DynamicCast<Col>();
    for (int v : values)
        list->Add(static_cast<typename Col::const_iterator::value_type>(v));
    return list;
}

// The supported values of a boolean setting element read from its XML text.
inline LtXmlLib20::CSmartPtr<LtXmlLib20::CbooleanCol> BoolList(std::initializer_list<bool> values, bool defaultValue)
{
    std::wstring xml = L"<BooleanSetting xmlns='" + kNamespace + L"'>";
    for (bool v : values)
        xml += std::wstring(L"<supportedValue>") + (v ? L"true" : L"false") + L"</supportedValue>";
    xml += std::wstring(L"<defaultValue>") + (defaultValue ? L"true" : L"false") + L"</defaultValue></BooleanSetting>";
    LtXmlLib20::CSmartPtr<dm::CBooleanSetting> element = dm::CBooleanSetting::CreateInstance();
    element->FromXml(xml);
    return element->GetSupportedValue();
}

} // namespace settings_test
