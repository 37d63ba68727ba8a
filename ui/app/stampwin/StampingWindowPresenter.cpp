/*
 * Runs the modal stamp window on member copies of the stamp settings. Build fills the copies from
 * the model's strategies and creates the controls; each callback then turns a toolkit event into
 * OnItemChanged with a control id and an item list, which updates the copies and the look of the
 * controls. The strategies stay untouched until Close(0) hands the values on, so Close must follow
 * Show. One table ties each position value to its button id, grid cell and pictures, and the
 * lookups go through it in both directions.
 */
#include "stampwin/StampingWindowPresenter.h"

#include "windows/Narration.h"
#include "core/UiLog.h"
#include "definition/XMLManager.h"
#include "uimodel/Model.h"
#include "uimodel/Strategies.h"
#include "presenter/MorvuiPresenter.h"
#include "resources/ResourceManager.h"
#include "resources/UiConstants.h"

namespace {

using namespace stamp_ids;

const wchar_t kSource[] = L"StampingWindowPresenter";

// The position buttons in the window's button order, with their cell and pictures.
struct PositionButton {
    // Value kept in the position setting; it is neither the array index nor derived from the id.
    int position;
    int id;
    std::uint16_t row, column;
    // Shown while the location value is not 1; the next field is the picture for location 1.
    const wchar_t* inside;
    const wchar_t* outside;
    const wchar_t* text;
};

// Index and position value differ: entry 0 holds position 1 and entry 1 holds position 0, so code
// must search by field instead of indexing by position. The ids have to agree with stamp_ids and
// kStampControls, and the number of entries with the nine slots of m_positionCallbacks, which
// Build fills by index.
const PositionButton kButtons[] = {
    { 1, 8809, 0, 0, L"icon.stamp32.tli", L"icon.stamp32.tlo", L"TOP" },
    { 0, 8810, 2, 0, L"icon.stamp32.bli", L"icon.stamp32.blo", L"BOTTOM" },
    { 3, 8811, 0, 2, L"icon.stamp32.tri", L"icon.stamp32.tro", L"TOP_RIGHT" },
    { 2, 8812, 2, 2, L"icon.stamp32.br", L"icon.stamp32.bro", L"BOTTOM_RIGHT" },
    { 4, 8813, 1, 1, L"icon.stamp32.c", L"icon.stamp32.c", L"CENTER" },
    { 5, 8814, 0, 1, L"icon.stamp32.ct", L"icon.stamp32.cto", L"CENTER_TOP" },
    { 6, 8815, 2, 1, L"icon.stamp32.cb", L"icon.stamp32.cbo", L"CENTER_BOTTOM" },
    { 7, 8816, 1, 0, L"icon.stamp32.cl", L"icon.stamp32.clo", L"CENTER_LEFT" },
    { 8, 8817, 1, 2, L"icon.stamp32.cr", L"icon.stamp32.cro", L"CENTER_RIGHT" },
};

// Null means the id is no position button; OnItemChanged relies on that to ignore ids it has no
// case for.
const PositionButton* ButtonById(int id)
{
    for (const PositionButton& button : kButtons)
        if (button.id == id)
            return &button;
    return nullptr;
}

// Searches by stored value, so 2 finds button 8812. A value outside 0 to 8 gives null, which
// callers must check.
const PositionButton* ButtonByPosition(int position)
{
    for (const PositionButton& button : kButtons)
        if (button.position == position)
            return &button;
    return nullptr;
}

// These strings serve both as the table's rows and as the text appended to the stamp, so changing
// one changes what ends up in the setting.
const wchar_t* const kFields[] = { L"%Date%", L"%Time%", L"%DocPath%", L"%DocFile%", L"%User%" };

// The controls that follow the stamp check box, in the order they are switched.
const int kStampControls[] = { 8802, 8803, 8804, 8805, 8806, 8807, 8808, 8818,
                               8809, 8810, 8811, 8812, 8813, 8814, 8815, 8816, 8817 };

// An item of the window: one value, the usual flags.
qelan::Item WindowItem(int id, std::uint16_t value, std::wstring text)
{
    // In the combo boxes the id carries the setting value, which OnItemChanged reads back from the
    // chosen item. The value argument is an icon id for the position buttons and 0 elsewhere.
    return qelan::Item(id, value, std::move(text), false, false, true);
}

// Gives null both when the model returns no strategy and when the strategy has another type, so
// one null test covers both. The model itself must not be null.
template<class T>
T* Typed(Model* model, const wchar_t* name)
{
    return dynamic_cast<T*>(model->GetStrategy(name));
}

} // namespace

// ---- callbacks ----

int ItemBasedCallback::Execute(qelan::IStatefulWidget<qelan::ItemList>* source,
                               qelan::ChangeEvent<qelan::ItemList>* event)
{
    UiLog::Write(UiLog::kTrace, L"ItemBasedCallback", L"Executing event");
    // A missing event counts as an empty list, which the check box cases read as unticked.
    const qelan::ItemList items = event ? event->newValue : qelan::ItemList {};
    // The presenter hears of the change before the source is tested, so its copy is updated even
    // without a source widget.
    m_presenter->OnItemChanged(m_id, items);
    if (!source)
        return 0;
    source->SetValue(items);
    // The narration is renewed only if the widget is also a check box; a non-empty list is
    // narrated as ticked.
    if (m_narrationMode == 0)
        if (auto* check = dynamic_cast<qelan::ICheckBoxDialogComponent*>(source)) {
            std::wstring narration;
            BuildCheckBoxNarration(m_resources, narration, !items.empty(), check->GetLabel());
            check->SetText(narration);
        }
    return 0;
}

int ItemBasedCallback::Execute(qelan::IStatefulWidget<qelan::ItemList>*, qelan::ActionEvent*)
{
    UiLog::Write(UiLog::kTrace, L"ItemBasedCallback", L"Executing event");
    // A press carries no items. The add-field case works from the selected field and ignores the
    // list.
    m_presenter->OnItemChanged(m_id, {});
    return 0;
}

int PositionButtonCallback::Execute(qelan::IStatefulWidget<qelan::ItemList>*, qelan::ActionEvent*)
{
    UiLog::Write(UiLog::kTrace, L"PositionButtonCallback", L"Executing event");
    // OnItemChanged works with control ids, so the position is translated first: position 4
    // becomes button 8813.
    if (const PositionButton* button = ButtonByPosition(m_position))
        m_presenter->OnItemChanged(button->id, {});
    return 0;
}

int StampContentCallback::Execute(qelan::IStatefulWidget<std::wstring>*, qelan::ChangeEvent<std::wstring>* event)
{
    UiLog::Write(UiLog::kTrace, L"StampContentCallback", L"Executing event");
    // The text is wrapped in one item even when it is empty. Clearing the edit box therefore
    // stores an empty stamp text, whereas an empty list would leave the old text in place.
    m_presenter->OnItemChanged(kContent, { WindowItem(0, 0, event ? event->newValue : std::wstring()) });
    return 0;
}

int StampListCallback::Execute(qelan::IStatefulWidget<qelan::RowList>*, qelan::ChangeEvent<qelan::RowList>* event)
{
    UiLog::Write(UiLog::kTrace, L"StampListCallback", L"Executing event");
    // Only the first text of the first row counts. Without one the empty list leaves the
    // previously selected field as it is.
    if (event && !event->newValue.empty() && !event->newValue.front().texts.empty())
        m_presenter->OnItemChanged(kFieldList, { WindowItem(0, 0, event->newValue.front().texts.front()) });
    else
        m_presenter->OnItemChanged(kFieldList, {});
    return 0;
}

// ---- presenter ----

StampingWindowPresenter::StampingWindowPresenter(ResourceManager* resources, Model* model,
                                                 MorvuiPresenter* presenter, const qelan::ActionEvent* placement)
    : m_presenter(presenter)
    , m_resources(resources)
    , m_model(model)
    , m_window(model->GetLanguage(), XMLManager::FindHelpId(ui_const::kStamping, model->GetUIDefinition()),
               resources->Text(L"text.stamping"), placement ? *placement : qelan::ActionEvent {}, -1, false, false,
               L"", nullptr)
    , m_placement(placement)
{
    m_stampingStrategy = Typed<StampingStrategy>(model, ui_const::kStampingStamp);
    m_fontNameStrategy = Typed<StampFontNameStrategy>(model, ui_const::kStampingFontName);
    m_fontSizeStrategy = Typed<StampFontSizeStrategy>(model, ui_const::kStampingFontSize);
    m_fontColorStrategy = Typed<StampFontColorStrategy>(model, ui_const::kStampingFontColor);
    m_locationStrategy = Typed<StampLocationStrategy>(model, ui_const::kStampingLocation);
    m_positionStrategy = Typed<StampPositionStrategy>(model, ui_const::kStampingPosition);
    m_textStrategy = Typed<StampTextStrategy>(model, ui_const::kStampingText);
    // Build uses all seven strategies without testing them, so a single missing one stops the
    // construction here. m_built then stays false and Close writes nothing back.
    if (!m_stampingStrategy || !m_fontNameStrategy || !m_fontSizeStrategy || !m_fontColorStrategy
        || !m_locationStrategy || !m_positionStrategy || !m_textStrategy) {
        UiLog::Write(UiLog::kAbsorbed, kSource, L"Could not retrieve stamping settings, UI creation cancelled.");
        return;
    }
    Build();
    m_built = true;
}

StampingWindowPresenter::~StampingWindowPresenter() = default;

std::wstring StampingWindowPresenter::GetFontName(int value)
{
    // A value outside the font list gives a string of length one holding a null character, so
    // empty() is false for it.
    if (value < 0 || value >= static_cast<int>(ui_const::kStampFonts.size()))
        return std::wstring(1, L'\0');
    return ui_const::kStampFonts[value];
}

std::wstring StampingWindowPresenter::GetGreyLevelText(int value) const
{
    // The index is the setting value: 0 black, 1 grey, 2 dark grey, 3 light grey. Reordering the
    // keys would mislabel stored values.
    static const wchar_t* const keys[] = { L"text.settings.stamping.black", L"text.settings.stamping.grey",
                                           L"text.settings.stamping.darkgrey", L"text.settings.stamping.lightgrey" };
    if (value >= 0 && value < static_cast<int>(std::size(keys)))
        return m_resources->Text(keys[value]);
    // Other values take the strategy's own text, or an empty one when the strategy could not be
    // read.
    return m_fontColorStrategy ? m_fontColorStrategy->ValueToText(value) : std::wstring();
}

// Lets Build press a button even for a stored value the table lacks: 7 gives 8816, while 9 falls
// back to 8813. m_position keeps the 9, so closing with 0 without choosing a position hands the 9
// on again.
int StampingWindowPresenter::ButtonOfPosition(int position)
{
    const PositionButton* button = ButtonByPosition(position);
    return button ? button->id : kCentreButton;
}

// Fills a combo box with the strategy's allowed values. Each entry has the value as its item id,
// so the choice comes back to OnItemChanged as items.front().id without a lookup by text.
template<class Strategy, class TextOf>
void StampingWindowPresenter::AddChoiceBox(int id, const wchar_t* labelKey, Strategy* strategy, int current,
                                           ItemBasedCallback* callback,
                                           std::vector<std::unique_ptr<DiscreteChoice>>& entries, TextOf textOf)
{
    // Raw pointers for the combo box; the objects belong to entries. Because that vector holds
    // unique_ptrs, its growth moves the pointers but not the choices, and the addresses collected
    // here stay valid.
    std::vector<DiscreteChoice*> choices;
    for (int value : strategy->GetAllowedValues()) {
        entries.push_back(std::make_unique<DiscreteChoice>(WindowItem(value, 0, textOf(value)), value));
        choices.push_back(entries.back().get());
    }
    // Built from the current value itself, so it exists even when that value is not among the
    // allowed ones.
    const qelan::Item selected = WindowItem(current, 0, textOf(current));
    m_window.AddComboBox(choices, id, callback, &selected, m_resources->Text(labelKey), true);
}

// The order matters: the values are read first because the controls start from them, then the
// callbacks are created because the controls receive their raw pointers, and the enabling comes
// last because it addresses controls by id.
void StampingWindowPresenter::Build()
{
    m_stamping = m_stampingStrategy->GetComputedValue();
    m_fontName = m_fontNameStrategy->GetComputedValue();
    m_fontSize = m_fontSizeStrategy->GetComputedValue();
    m_fontColor = m_fontColorStrategy->GetComputedValue();
    m_location = m_locationStrategy->GetComputedValue();
    m_position = m_positionStrategy->GetComputedValue();
    m_stampText = m_textStrategy->GetValue();

    m_stampCallback = std::make_unique<ItemBasedCallback>(this, m_resources, kStamp, 0);
    m_borderCallback = std::make_unique<ItemBasedCallback>(this, m_resources, kOutsideBorder, 0);
    m_contentCallback = std::make_unique<StampContentCallback>(this);
    m_fieldListCallback = std::make_unique<StampListCallback>(this);
    m_addFieldCallback = std::make_unique<ItemBasedCallback>(this, m_resources, kAddField, 2);
    m_fontCallback = std::make_unique<ItemBasedCallback>(this, m_resources, kFont, 1);
    m_fontSizeCallback = std::make_unique<ItemBasedCallback>(this, m_resources, kFontSize, 1);
    m_greyLevelCallback = std::make_unique<ItemBasedCallback>(this, m_resources, kGreyLevel, 1);
    // Slot i belongs to table entry i, not to position i; the button loop below pairs them by the
    // same index.
    for (std::size_t i = 0; i < std::size(kButtons); ++i)
        m_positionCallbacks[i] = std::make_unique<PositionButtonCallback>(this, kButtons[i].position);

    // OnItemChanged tests only whether a list is empty, so a list with one item stands for a
    // ticked box and an empty one for an unticked box.
    const qelan::ItemList ticked { WindowItem(1, 0, L"") };
    m_stampEntries.push_back(std::make_unique<DiscreteChoice>(WindowItem(0, 0, L""), 0));
    m_window.AddCheckBox(kStamp, m_resources->Text(L"text.stamping.stamp"), m_stampCallback.get(),
                         { m_stampEntries.front().get() }, nullptr, true);
    if (m_stamping != 0)
        m_window.SetChecked(kStamp, ticked);

    m_window.AddGroupHeader(kOptions, m_resources->Text(L"text.stamping.options"));

    std::vector<SettingWindowHelper::TableButton> buttons;
    for (std::size_t i = 0; i < std::size(kButtons); ++i) {
        const PositionButton& b = kButtons[i];
        // The buttons start with the inside pictures; UpdatePositionButtons puts in the outside
        // ones when the location is 1.
        buttons.push_back({ b.id, b.row, b.column, WindowItem(b.id, m_resources->GetIconId(b.inside), b.text),
                            m_positionCallbacks[i].get(), true });
    }
    m_window.AddTableButtons(kPositions, m_resources->GetIconId(L"icon.stamp.background"), 3, 3, buttons,
                             m_resources->Text(L"text.general.position"));
    // Needs the table buttons above, since the button is addressed by its id.
    SelectButton(ButtonOfPosition(m_position));

    m_borderEntries.push_back(std::make_unique<DiscreteChoice>(WindowItem(0, 0, L""), 0));
    m_window.AddCheckBox(kOutsideBorder, m_resources->Text(L"text.stamp.outsideBorder"), m_borderCallback.get(),
                         { m_borderEntries.front().get() }, nullptr, true);
    if (m_location == 1)
        m_window.SetChecked(kOutsideBorder, ticked);

    m_window.AddEditBox(kContent, m_resources->Text(L"text.general.content"), m_stampText, m_contentCallback.get(),
                        L"", L"", L"");

    for (const wchar_t* field : kFields)
        m_fieldRows.push_back(qelan::MultipleItem { { field }, 0, L"" });
    m_window.AddTable(kFieldList, m_resources->Text(L"text.stamping.insertField"), qelan::MultipleItem {}, 1,
                      m_fieldRows, m_fieldListCallback.get());
    m_window.AddButton(kAddField, m_addFieldCallback.get(), m_resources->Text(L"text.stamping.addField"));

    AddChoiceBox(kFont, L"text.general.font", m_fontNameStrategy, m_fontName, m_fontCallback.get(), m_fontEntries,
                 [](int v) { return GetFontName(v); });
    // Only the first two characters of the size text are shown, so a text like "10 pt" would
    // appear as "10". A shorter text is kept whole, as substr from 0 does not throw.
    AddChoiceBox(kFontSize, L"text.general.fontSize", m_fontSizeStrategy, m_fontSize, m_fontSizeCallback.get(),
                 m_fontSizeEntries, [this](int v) { return m_fontSizeStrategy->ValueToText(v).substr(0, 2); });
    AddChoiceBox(kGreyLevel, L"text.settings.stamping.greyLevel", m_fontColorStrategy, m_fontColor,
                 m_greyLevelCallback.get(), m_greyLevelEntries, [this](int v) { return GetGreyLevelText(v); });

    // With the stamp off the pictures are left alone here; ticking the stamp box later calls
    // UpdatePositionButtons.
    if (m_stamping != 0)
        UpdatePositionButtons();
    else
        SetStampControlsEnabled(false);
    // Comes after the switching above and starts the button disabled, as no field is selected yet;
    // the kFieldList case enables it.
    m_window.DisableControl(kAddField);
    m_window.AddSmallMargin(0);
}

// The list leaves out the stamp check box itself, so the user can turn the stamp on again after
// turning it off.
void StampingWindowPresenter::SetStampControlsEnabled(bool enabled)
{
    for (int id : kStampControls)
        m_window.SetControlEnabled(id, enabled);
}

// The location is passed along because the selected and unselected looks depend on it too;
// m_location must be current before this is called.
void StampingWindowPresenter::ShowPositionSelected(int id, bool selected)
{
    if (selected)
        m_window.ShowStampPositionSelected(id, m_location == 1);
    else
        m_window.ShowStampPositionUnselected(id, m_location == 1);
}

void StampingWindowPresenter::SelectButton(int button) { m_window.PressButton(button); }

// Redraws the buttons from m_location and m_position, so both must be set first. With location 1
// and position 0, button 8810 gets icon.stamp32.blo and is then marked as selected.
void StampingWindowPresenter::UpdatePositionButtons()
{
    // The centre button has the same picture for both locations and needs no exchange.
    for (const PositionButton& b : kButtons)
        if (b.id != kCentreButton)
            m_window.SetButtonItem(
                b.id, WindowItem(b.id, m_resources->GetIconId(m_location == 1 ? b.outside : b.inside), L""));
    // The mark goes on last, after the pictures are set. A position missing from the table marks
    // no button.
    if (const PositionButton* current = ButtonByPosition(m_position))
        ShowPositionSelected(current->id, true);
}

// The single entry for all callbacks. What the list means depends on the id: for the two check
// boxes an empty list is the value "off", for the text, field and combo boxes it means no new
// value, and for the buttons it is ignored.
void StampingWindowPresenter::OnItemChanged(int id, const qelan::ItemList& items)
{
    // Set by any event, even one that only selects a field row or picks the same value again, and
    // not cleared afterwards.
    m_changed = true;
    const bool present = !items.empty();
    switch (id) {
    case kStamp:
        SetStampControlsEnabled(present);
        m_stamping = present ? 1 : 0;
        // Build skips the pictures when the stamp starts off, so they are brought up to date when
        // it is switched on.
        if (present)
            UpdatePositionButtons();
        return;
    case kOutsideBorder:
        // Must be stored before the update, which chooses the pictures by it.
        m_location = present ? 1 : 0;
        UpdatePositionButtons();
        return;
    case kContent:
        if (present)
            m_stampText = items.front().text;
        return;
    case kFieldList:
        if (present) {
            m_selectedField = items.front().text;
            m_window.EnableControl(kAddField);
        }
        return;
    case kAddField: {
        // The field goes at the end of the text now in the edit box: "Copy " with %Date% selected
        // becomes "Copy %Date%".
        const std::wstring text = m_window.GetText(kContent) + m_selectedField;
        m_window.SetText(kContent, text);
        // Stored here as well, so the copy is right whether or not SetText leads to a change
        // event.
        m_stampText = text;
        return;
    }
    case kFont:
        if (present)
            m_fontName = items.front().id;
        return;
    case kFontSize:
        // This is the setting value, not the size shown in the box; AddChoiceBox put it into the
        // id.
        if (present)
            m_fontSize = items.front().id;
        return;
    case kGreyLevel:
        if (present)
            m_fontColor = items.front().id;
        return;
    default:
        break;
    }
    // Only ids without a case of their own get here, as every other case returns. Button 8812, for
    // example, sets m_position to 2.
    if (const PositionButton* chosen = ButtonById(id)) {
        m_position = chosen->position;
        // All nine buttons are redrawn so that the earlier choice loses its mark; the ids are
        // unique, so exactly one is selected.
        for (const PositionButton& b : kButtons)
            ShowPositionSelected(b.id, b.id == id);
    }
}

// Call once, after Show has returned. Besides handing the values on it releases the callbacks and
// choices whose raw pointers the controls were given, so the window must not be shown again
// afterwards.
bool StampingWindowPresenter::Close(int result)
{
    // A window whose settings could not be read holds no values of the settings: nothing goes back.
    if (result == 0 && m_built) {
        const struct {
            const wchar_t* name;
            int value;
        } values[] = {
            { ui_const::kStampingStamp, m_stamping },     { ui_const::kStampingFontName, m_fontName },
            { ui_const::kStampingFontSize, m_fontSize },  { ui_const::kStampingFontColor, m_fontColor },
            { ui_const::kStampingLocation, m_location },  { ui_const::kStampingPosition, m_position },
        };
        // Every value is handed on, changed or not. m_placement is the pointer given to the
        // constructor, so that event must still exist here.
        for (const auto& v : values)
            m_presenter->HandleSettingChange(v.name, v.value, m_placement);
        m_presenter->HandleTextSettingChange(ui_const::kStampingText, m_stampText.c_str(), m_placement);
        // A stamp that is on and outside the border moves the print area setting from 1 to 0;
        // other print area values stay. The strategy is optional, and without it this step is
        // skipped.
        if (m_stamping != 0 && m_location == 1)
            if (auto* printArea = Typed<PrintAreaStrategy>(m_model, ui_const::kPrintArea))
                if (printArea->GetValue() == 1)
                    printArea->SetValue(0);
    }
    m_stampCallback.reset();
    m_borderCallback.reset();
    m_contentCallback.reset();
    m_fieldListCallback.reset();
    m_addFieldCallback.reset();
    m_fontCallback.reset();
    m_fontSizeCallback.reset();
    m_greyLevelCallback.reset();
    for (auto& callback : m_positionCallbacks)
        callback.reset();
    m_stampEntries.clear();
    m_borderEntries.clear();
    m_fontEntries.clear();
    m_fontSizeEntries.clear();
    m_greyLevelEntries.clear();
    // False does not mean that nothing was written: result 0 with no control touched still hands
    // the values on above.
    return result == 0 && m_changed;
}

bool StampingWindowPresenter::Open(
    MorvuiPresenter& presenter, ResourceManager* resources, const qelan::ActionEvent* anchor)
{
    StampingWindowPresenter window(resources, presenter.GetModel(), &presenter, anchor);
    // Show runs as the argument, so the modal loop has ended before Close begins.
    return window.Close(window.Show());
}
