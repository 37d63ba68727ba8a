#pragma once
// The destination tile's actions: its two check boxes write "docBoxDestination" (the item id of
// the chosen item), its editable combo box remembers and writes the Pivtray name.
#include <string>

#include "toolkit/components/Widget.h"

class Model;
class DialogHost;
class ResourceManager;

// The first item whose selected flag is set, else the first item; null for an empty list.
const qelan::Item* FindSelectedItem(const qelan::ItemList& items);

class DestinationCheckboxCallback final : public qelan::ItemsChangedCallback {
public:
    // kind 0: the first check box (its narration follows the choice), 1: the second.
    DestinationCheckboxCallback(Model* model, DialogHost* opener, std::wstring label, ResourceManager* texts, int kind);
    int Execute(qelan::IStatefulWidget<qelan::ItemList>* source, qelan::ChangeEvent<qelan::ItemList>* event) override;

private:
    Model* m_model { nullptr };
    DialogHost* m_opener { nullptr };
    std::wstring m_label;
    ResourceManager* m_texts { nullptr };
    int m_kind { 0 };
};

class DestinationComboboxCallback final : public qelan::ItemsChangedCallback {
public:
    // destinationMode: the printer's destination mode (2: as in the ticket).
    DestinationComboboxCallback(Model* model, DialogHost* opener, int destinationMode);
    // 2 refuses a typed name of 20 characters or more; 0 otherwise.
    int Execute(qelan::IStatefulWidget<qelan::ItemList>* source, qelan::ChangeEvent<qelan::ItemList>* event) override;
    // One item per remembered name, ids from 0, the current name selected.
    qelan::ItemList BuildNameItems() const;

    static constexpr std::size_t kNameLimit = 20;
    static constexpr int kTypingEvent = 1;

private:
    Model* m_model { nullptr };
    DialogHost* m_opener { nullptr };
    int m_destinationMode { 0 };
};
