#include "DualPaneSample.h"

#include "toolkit/components/Panes.h"
#include "toolkit/controls/EditControls.h"
#include "toolkit/factory/ComponentFactory.h"

namespace qelan::test {

DualPaneSample::DualPaneSample()
{
    dialog = std::make_unique<DualPaneSettingsDialog>(3100, L"Print area", L"OK", L"Cancel", &ok, &cancel, nullptr);
    IPane* left = dialog->GetPane(8);
    IPane* right = dialog->GetPane(9);
    name = CreateEditBoxDialogComponent(left, 101, 1, L"Job name", L"Plan", &nameChanged, 0);
    if (name)
        name->SetTextLimit(12);
    pin = CreatePasswordEditBoxDialogComponent(left, 101, 2, L"PIN", L"", &nameChanged);
    copies = CreateSpinnerDialogComponent(left, 101, 3, 1, 99, 1, &copiesChanged);
    if (copies)
        copies->SetLabel(L"Copies", false);
    density = CreateSliderDialogComponent(left, 101, 4, &densityChanged);
    if (density) {
        density->SetLabel(L"Density", false);
        density->SetParameters(0, 10, 1, 5);
    }
    size = CreateComboBoxDialogComponent(left, 101, 5, &sizeChanged, true, false);
    if (size) {
        size->SetLabel(L"Size", false);
        size->SetItems({ Item(1, 0, L"A4", true), Item(2, 0, L"A3") });
    }
    printer = CreateComboBoxSortedDialogComponent(left, 101, 6, &printerChanged, true);
    if (printer) {
        printer->SetLabel(L"Printer", false);
        printer->SetItems({ Item(1, 0, L"Plotter B", true), Item(2, 0, L"Plotter A") });
    }
    ItemList rolls { Item(1, 0, L"Roll 1: plain", false, true), Item(2, 0, L"Roll 2: photo", false, true) };
    rollList = dynamic_cast<ListBoxComponent*>(CreateListBoxComponent(right, 101, 7, 1, &rollChosen, &rollDeleted, rolls));
    jobs = dynamic_cast<MultiColumnListComponent*>(CreateMultiColumnListComponent(
        right, 101, 8, MultipleItem { { L"Job", L"Pages" }, 0, L"" }, 0,
        { { { L"plan.pdf", L"4" }, 0, L"" }, { { L"site.tif", L"1" }, 0, L"" } }, &jobChosen, 0));
    positions = dynamic_cast<TableButtonsComponent*>(CreateTableButtonsComponent(right, 101, 9, 3100, 1, 3));
    if (positions)
        for (std::uint16_t column = 0; column < 3; ++column)
            CreateTableBitmapButton(positions, 20 + column, 0, column, Item(0, 3100, L""), &positionPressed);
}

void DualPaneSample::FocusName()
{
    auto* row = dynamic_cast<EditBoxDialogComponent*>(name);
    if (!row || !row->Edit() || !row->Edit()->m_hWnd)
        return;
    plat::SetFocus(row->Edit()->m_hWnd);
    int end = plat::GetWindowTextLengthW(row->Edit()->m_hWnd);
    row->Edit()->SetSel(end, end);
}

} // namespace qelan::test
