#pragma once
// One choice of a settings list or a combo box: the item the widget shows and the setting value
// it stands for.
#include "components/Widget.h"

#include <map>
#include <memory>
#include <string>

struct DiscreteChoice {
    std::unique_ptr<qelan::Item> item;
    int value { 0 };
    // Applied instead of `value` unless -1.
    int overrideValue { -1 };
    std::map<std::wstring, std::wstring> texts;

    int EffectiveValue() const { return overrideValue == -1 ? value : overrideValue; }
};
