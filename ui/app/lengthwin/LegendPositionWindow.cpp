/*
 * Lets the user switch the legend position on with a check box and pick one of four corners from a
 * button table. The callbacks pass each event to the window, which keeps the choice in m_working,
 * with kDontCare standing for an unchecked box. Nothing reaches the model until the OK action
 * calls Confirm, so cancelling needs no undo. The constructor builds the content only if the frame
 * has a window.
 */
#include "lengthwin/LegendPositionWindow.h"

#include "windows/Narration.h"
#include "toolkit/components/MainComponents.h"
#include "toolkit/components/Panes.h"
#include "core/MorvuiException.h"
#include "core/UiLog.h"
#include "toolkit/factory/ComponentFactory.h"
#include "uimodel/Model.h"
#include "resources/ResourceManager.h"
#include "resources/UiConstants.h"

namespace {

constexpr int kContentPane = 7;
constexpr unsigned kStackPosition = 101;

// The corners in the order they are built: kind, row, column, icon key, item text.
struct Corner {
    // The kinds must follow on from kTopLeft without a gap, because AddPositionButtons turns them
    // into callback indexes.
    int kind;
    std::uint16_t row;
    std::uint16_t column;
    const wchar_t* icon;
    const wchar_t* text;
};
// The corners sit in rows and columns 0 and 2 of a 3 by 3 table, which leaves the middle row and
// column free.
constexpr Corner kCorners[] = {
    { 2, 0, 0, L"icon.legendPosition.topLeft", L"TOP_LEFT" },
    { 3, 0, 2, L"icon.legendPosition.topRigh", L"TOP_RIGHT" },
    { 5, 2, 2, L"icon.legendPosition.bottomRight", L"BOTTOM_RIGHT" },
    { 4, 2, 0, L"icon.legendPosition.bottomLeft", L"BOTTOM_LEFT" },
};

// Without resources the text is empty and, in Icon below, the id is 0, so the window can still be
// built.
std::wstring Text(ResourceManager* resources, const wchar_t* key) { return resources ? resources->Text(key) : L""; }

std::uint16_t Icon(ResourceManager* resources, const wchar_t* key) { return resources ? resources->GetIconId(key) : 0; }

} // namespace

int LegendPositionButtonCallback::Execute(qelan::IStatefulWidget<qelan::ItemList>*, qelan::ActionEvent*)
{
    UiLog::Write(UiLog::kTrace, L"LegendPositionButtonCallback", L"Executing event");
    m_window->SelectCorner(m_kind);
    return 0;
}

int LegendPositionCheckboxCallback::Execute(qelan::IStatefulWidget<qelan::ItemList>* source,
                                            qelan::ChangeEvent<qelan::ItemList>* event)
{
    UiLog::Write(UiLog::kTrace, L"LegendPositionCheckboxCallback", L"Executing event");
    // The new value lists the checked entries; an empty list means the box was cleared.
    const bool checked = !event->newValue.empty();
    if (source)
        source->SetValue(event->newValue);
    const int before = m_window->OnCheckChanged(checked, m_saved);
    // Remembers the corner only on unchecking. With corner 4 chosen, unchecking returns 4 and
    // saves it, and checking again passes 4 back in. Saving on checking too would overwrite it
    // with kDontCare.
    if (!checked)
        m_saved = before;
    m_window->Narrate(source, checked);
    return 0;
}

int LegendPositionOKAction::Execute(qelan::IStatefulWidget<qelan::ItemList>*, qelan::ActionEvent*)
{
    UiLog::Write(UiLog::kTrace, L"LegendPositionOKAction", L"Executing event");
    m_window->Confirm();
    return 0;
}

int LegendPositionCancelAction::Execute(qelan::IStatefulWidget<qelan::ItemList>*, qelan::ActionEvent*)
{
    // Just logs: the picks live in m_working and are dropped with the window.
    UiLog::Write(UiLog::kTrace, L"LegendPositionCancelAction", L"Executing event");
    return 0;
}

LegendPositionWindow::LegendPositionWindow(MorvuiPresenter* presenter, Model* model, const std::wstring& title,
                                           int initialValue, const qelan::ActionEvent& placement, int language)
    : m_texts(ResourceManager::GetInstance(language))
    , m_model(model)
    , m_presenter(presenter)
    , m_initial(initialValue)
    , m_working(initialValue)
{
    m_frame = std::make_unique<SettingWindowHelper>(language, ui_const::kHelpLegendPosition, title, placement,
        Icon(m_texts, L"icon.legendPosition.icon"), true, false, L"", &m_okAction, &m_cancelAction);
    if (m_frame->GetWindow())
        BuildContent();
}

// The frame goes first, because its controls and buttons hold pointers to callbacks and actions
// that are members of this window.
LegendPositionWindow::~LegendPositionWindow() { m_frame.reset(); }

void LegendPositionWindow::BuildContent()
{
    // Without this pane only the information area is left out; the check box and table are still
    // added.
    qelan::IPane* pane = m_frame->GetWindow()->GetPane(kContentPane);
    // The information area: its header item with the information icon and text, no link.
    if (pane)
        qelan::CreateInfoAreaDialogComponent(pane, kStackPosition, kInfoArea,
            qelan::Item(0, Icon(m_texts, L"icon.general.infoHeaderIcon"), Text(m_texts, L"text.legendPosition.info")),
            nullptr);
    m_checkEntry = std::make_unique<DiscreteChoice>(qelan::Item(0, 0, L""), 1);
    m_frame->AddCheckBox(kCheckBox, Text(m_texts, L"text.legendPosition.checkbox"), &m_checkCallback,
                         { m_checkEntry.get() }, m_initial != kDontCare ? m_checkEntry.get() : nullptr, false);
    BuildPositionTable();
    // Has to follow BuildPositionTable, since it addresses the buttons by id.
    SetButtonsEnabled(m_initial != kDontCare);
}

void LegendPositionWindow::BuildPositionTable()
{
    std::vector<SettingWindowHelper::TableButton> buttons;
    AddPositionButtons(buttons);
    m_frame->AddTableButtons(kTable, Icon(m_texts, L"icon.stamp.background"), 3, 3, buttons,
        Text(m_texts, L"text.legendPosition.positions"));
    // A start value that matches no corner leaves all four buttons released.
    ShowCorner(m_initial);
}

void LegendPositionWindow::AddPositionButtons(std::vector<SettingWindowHelper::TableButton>& buttons)
{
    for (std::size_t i = 0; i < std::size(kCorners); ++i) {
        const Corner& corner = kCorners[i];
        SettingWindowHelper::TableButton button;
        button.id = ButtonId(corner.kind);
        button.row = corner.row;
        button.column = corner.column;
        button.item = qelan::Item(button.id, Icon(m_texts, corner.icon), corner.text);
        // Indexed by kind and not by i: the third corner built has kind 5 and the fourth kind 4,
        // so the two orders differ.
        button.callback = &m_buttonCallbacks[static_cast<std::size_t>(corner.kind - kTopLeft)];
        buttons.push_back(std::move(button));
    }
}

// Releases the other corners as it presses one, so at most one button is down.
void LegendPositionWindow::ShowCorner(int kind)
{
    for (const Corner& corner : kCorners) {
        if (corner.kind == kind)
            m_frame->PressButton(ButtonId(corner.kind));
        else
            m_frame->ReleaseButton(ButtonId(corner.kind));
    }
}

void LegendPositionWindow::SetButtonsEnabled(bool enabled)
{
    for (const Corner& corner : kCorners)
        m_frame->SetControlEnabled(ButtonId(corner.kind), enabled);
}

void LegendPositionWindow::SelectCorner(int kind)
{
    m_working = kind;
    ShowCorner(kind);
}

// Returns the choice from before the change, which the check box callback saves when the box is
// cleared.
int LegendPositionWindow::OnCheckChanged(bool checked, int saved)
{
    const int before = m_working;
    if (checked) {
        SetButtonsEnabled(true);
        if (m_working == kDontCare) {
            // The saved corner wins over the initial one. Neither needs ShowCorner, because
            // unchecking only disables the buttons and leaves the pressed one down.
            if (saved != kDontCare)
                m_working = saved;
            else if (m_initial != kDontCare)
                m_working = m_initial;
            else {
                // No corner has been chosen yet, so none is pressed; bottom right becomes the
                // default and must be shown as well.
                m_working = kBottomRight;
                ShowCorner(kBottomRight);
            }
        }
    } else {
        SetButtonsEnabled(false);
        m_working = kDontCare;
    }
    return before;
}

void LegendPositionWindow::Narrate(qelan::IStatefulWidget<qelan::ItemList>* box, bool checked) const
{
    if (!box)
        return;
    std::wstring narration;
    BuildCheckBoxNarration(m_texts, narration, checked, Text(m_texts, L"text.legendPosition.checkbox"));
    box->SetText(narration);
}

void LegendPositionWindow::Confirm()
{
    try {
        m_model->UpdateSettingValue(ui_const::kLegendPosition, m_working);
    } catch (const MorvuiException& error) {
        UiLog::WriteNarrow(UiLog::kFailure, L"LegendPositionOKAction", error.what());
        // A failed update is logged and leaves the tile and layout preset unrefreshed, as the
        // setting was not taken over; exceptions of other types pass through.
        return;
    }
    // The presenter may be null; the setting is then stored without refreshing a tile.
    if (m_presenter) {
        m_presenter->UpdateTile(ui_const::kLegendPosition, true, true);
        m_presenter->RefreshLayoutPreset();
    }
}
