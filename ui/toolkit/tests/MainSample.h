#pragma once
// The main dialog the tests build through the factory functions alone: header with the
// template button and a push button, two notes and a tile in the north-west, an alert in the
// north-east, four preset cards over eight tiles in the south-west, a card with a two-part head
// over six tiles in the south-east, and OK/Cancel. The full sample has two more rows of tiles in
// each table (container tiles with check and combo boxes): twenty-four tiles. (The ink details
// paint at fixed places of a settings window, so they have no place in the main dialog.)
#include "SampleDialog.h"

#include "toolkit/factory/ComponentFactory.h"
#include "toolkit/factory/WindowFactory.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qelan::test {

class SpinCallback : public IntChangedCallback {
public:
    int Execute(IStatefulWidget<int>*, ChangeEvent<int>* event) override
    {
        values.push_back(event->newValue);
        return 0;
    }
    std::vector<int> values;
};

// Cycles a toggle tile through "On" and "Off" as a presenter does.
class CycleCallback : public ItemsActionCallback {
public:
    int Execute(IStatefulWidget<ItemList>* source, ActionEvent* event) override
    {
        ++calls;
        if (auto* tile = dynamic_cast<IToggleTile*>(source)) {
            Item item = tile->GetValue()[0];
            item.text = item.text == L"On" ? L"Off" : L"On";
            tile->SetItem(item, 5);
        }
        if (then)
            then(event);
        return 0;
    }
    int calls { 0 };
    std::function<void(ActionEvent*)> then; // after the cycle (a test opens the tile's list)
};

// Accepts every proposed list and keeps the last one.
class AcceptCallback : public ItemsChangedCallback {
public:
    int Execute(IStatefulWidget<ItemList>* source, ChangeEvent<ItemList>* event) override
    {
        ++calls;
        last = event->newValue;
        this->source = source;
        return answer;
    }
    int calls { 0 };
    int answer { 0 };
    ItemList last;
    IStatefulWidget<ItemList>* source { nullptr };
};

struct MainSample {
    explicit MainSample(bool full = false);
    ~MainSample();
    MainSample(const MainSample&) = delete;
    MainSample& operator=(const MainSample&) = delete;
    MainDialog& Dialog() { return *dynamic_cast<MainDialog*>(dialog); }

    ActionCallback okCallback, beforeOkCallback, cancelCallback, cardCallback, templateCallback, helpCallback;
    CycleCallback tileCallback;
    SpinCallback spinCallback;
    AcceptCallback valueCallback;
    ActionCallback containerCallback;
    std::vector<std::string> commands;
    IMainDialog* dialog { nullptr };
    std::vector<IToggleTile*> tiles;
    std::vector<IPresetCard*> cards;
    std::vector<IContainerTile*> containers;
    std::vector<ICheckBox*> checkBoxes;
    std::vector<IComboBox*> comboBoxes;
    ITemplateButton* templateButton { nullptr };
};

// ShowModal of `dialog` with `script` run once inside its loop (see RunModal).
int RunMainModal(MainDialog& dialog, std::function<void()> script);
// RunMainModal with `script` run on the dialog shown, expanded and laid out again.
int RunExpanded(MainDialog& dialog, std::function<void()> script);

} // namespace qelan::test
