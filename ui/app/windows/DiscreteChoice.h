#pragma once
// One choice of a list window or of a combo box: the item the widget shows and the setting
// value it stands for. The choice owns its item.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "toolkit/components/Widget.h"

struct DiscreteChoice {
    DiscreteChoice() = default;
    DiscreteChoice(qelan::Item shown, int value, int overrideValue = -1)
        : item(std::make_unique<qelan::Item>(std::move(shown))), value(value), overrideValue(overrideValue)
    {
    }

    // The value to apply: the override, or the value when there is none (-1).
    int EffectiveValue() const { return overrideValue == -1 ? value : overrideValue; }

    std::unique_ptr<qelan::Item> item;
    int value { 0 };
    int overrideValue { -1 };
    std::map<std::wstring, std::wstring> texts;
};

// The setting windows' names of the same record: one entry of a list, combo-box, radio-button or
// check-box row.
using ListEntry = DiscreteChoice;
using ChoiceEntry = DiscreteChoice;

// A list of choices that owns them; list windows hand it to their change callback.
using DiscreteChoices = std::vector<std::unique_ptr<DiscreteChoice>>;
