#pragma once
// Small helpers the settings families share while they read the settings document and their
// value lists. Private to the families' sources.
#include <algorithm>
#include <vector>

#include "LtXmlLib20/Base.h"
#include "dm/CEnumerations.h"
#include "families/TreeValues.h"
#include "settings/Exceptions.h"

namespace vexa::family_support {

namespace tv = tree_values;
using E = dm::CEnumerations;
using LtXmlLib20::CSmartPtr;

// The element itself; a missing one throws Failure.
template <class Failure = ConstructionFailure, class Element>
CSmartPtr<Element> Need(CSmartPtr<Element> element)
{
    if (!element)
        throw Failure();
    return element;
}

// The element's supported values, empty when it lists none.
template <class T, class Element>
std::vector<T> Supported(const CSmartPtr<Element>& element)
{
    std::vector<T> list;
    if (const auto values = element->GetSupportedValue())
        list.assign(values->begin(), values->end());
    return list;
}

// A setting's default value or its computed one, chosen once for a whole tree.
struct SettingValue {
    bool defaults { false };

    template <class Setting>
    auto operator()(const Setting* setting) const
    {
        return defaults ? setting->getDefaultValue() : setting->getComputedValue();
    }
};

template <class T>
bool Contains(const std::vector<T>& list, T value)
{
    return std::find(list.begin(), list.end(), value) != list.end();
}

} // namespace vexa::family_support
