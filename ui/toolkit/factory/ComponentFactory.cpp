#include "toolkit/factory/ComponentFactory.h"

#include "toolkit/components/Panes.h"
#include "toolkit/controls/ButtonControls.h"

#include <memory>
#include <new>

namespace qelan {

namespace {

// Builds a row in a stack pane; the pane owns it once it accepts the position.
template<typename Kind, typename Interface, typename... Args>
Interface* InStack(IWidget* parent, unsigned position, int id, Args&&... args)
{
    auto* pane = dynamic_cast<StackPaneComponent*>(parent);
    if (!pane)
        return nullptr;
    std::unique_ptr<Kind> component(new (std::nothrow) Kind(pane->GetDoubleBuffer(), pane->GetNavigationManager(), id,
                                                            pane, std::forward<Args>(args)...));
    if (!component)
        return nullptr;
    if (!pane->AddComponent(component.get(), static_cast<int>(position)))
        return nullptr; // destroyed here; it leaves the pane's child list
    return static_cast<Interface*>(component.release());
}

// Builds a component in a plain pane (or any pane kind); the pane owns it once accepted.
template<typename Kind, typename Interface, typename... Args>
Interface* InPane(IWidget* parent, unsigned position, int id, Args&&... args)
{
    auto* pane = dynamic_cast<PaneComponent*>(parent);
    if (!pane)
        return nullptr;
    std::unique_ptr<Kind> component(new (std::nothrow) Kind(pane->GetDoubleBuffer(), pane->GetNavigationManager(), id,
                                                            pane, std::forward<Args>(args)...));
    if (!component || !pane->AddComponent(component.get(), static_cast<int>(position)))
        return nullptr;
    return static_cast<Interface*>(component.release());
}

// Builds a child of a container tile at a position code; a refused child is deleted.
template<typename Kind, typename Interface, typename... Args>
Interface* InTile(IWidget* parent, int position, int id, Args&&... args)
{
    auto* tile = dynamic_cast<ContainerTileComponent*>(parent);
    if (!tile)
        return nullptr;
    std::unique_ptr<Kind> component(new (std::nothrow) Kind(tile->GetDoubleBuffer(), tile->GetNavigationManager(), id,
                                                            tile, std::forward<Args>(args)...));
    if (!component || !tile->AddComponentAt(component.get(), position))
        return nullptr;
    return static_cast<Interface*>(component.release());
}

} // namespace

IRadioButtonDialogComponent* CreateRadioButtonDialogComponent(IWidget* parent, unsigned position, int id,
                                                              ItemsChangedCallback* callback)
{
    if (!callback)
        return nullptr;
    return InStack<RadioButtonDialogComponent, IRadioButtonDialogComponent>(parent, position, id, callback);
}

ICheckBoxDialogComponent* CreateCheckBoxDialogComponent(IWidget* parent, unsigned position, int id,
                                                        ItemsChangedCallback* callback)
{
    if (!callback)
        return nullptr;
    return InStack<CheckBoxDialogComponent, ICheckBoxDialogComponent>(parent, position, id, callback);
}

ICheckBoxWithIllustrationDialogComponent* CreateCheckBoxWithIllustrationDialogComponent(
    IWidget* parent, unsigned position, int id, ItemsChangedCallback* callback)
{
    if (!callback)
        return nullptr;
    return InStack<CheckBoxWithIllustrationDialogComponent, ICheckBoxWithIllustrationDialogComponent>(parent, position,
                                                                                                      id, callback);
}

IButtonDialogComponent* CreateButtonDialogComponent(IWidget* parent, unsigned position, int id,
                                                    ItemsActionCallback* callback)
{
    if (!callback)
        return nullptr;
    return InStack<ButtonDialogComponent, IButtonDialogComponent>(parent, position, id, callback);
}

IStaticTextDialogComponent* CreateStaticTextDialogComponent(IWidget* parent, unsigned position, int id,
                                                            std::wstring text, int style)
{
    return InStack<StaticTextDialogComponent, IStaticTextDialogComponent>(parent, position, id, text, style);
}

IDynamicTextDialogComponent* CreateDynamicTextDialogComponent(IWidget* parent, unsigned position, int id,
                                                              const DynamicTextElements& elements)
{
    return InStack<DynamicTextDialogComponent, IDynamicTextDialogComponent>(parent, position, id, elements);
}

IHeaderDialogComponent* CreateHeaderDialogComponent(IWidget* parent, unsigned position, int id)
{
    return InStack<HeaderDialogComponent, IHeaderDialogComponent>(parent, position, id);
}

IGroupHeaderDialogComponent* CreateGroupHeaderDialogComponent(IWidget* parent, unsigned position, int id)
{
    return InStack<GroupHeaderDialogComponent, IGroupHeaderDialogComponent>(parent, position, id);
}

IDialogComponent* CreateAlertDialogComponent(IWidget* parent, unsigned position, int id)
{
    return InStack<AlertDialogComponent, IDialogComponent>(parent, position, id);
}

IMediaStatusDialogComponent* CreateMediaStatusDialogComponent(IWidget* parent, unsigned position, int id)
{
    return InStack<MediaStatusDialogComponent, IMediaStatusDialogComponent>(parent, position, id);
}

IConsumableStatusDialogComponent* CreateConsumableStatusDialogComponent(IWidget* parent, unsigned position, int id)
{
    return InStack<ConsumableStatusDialogComponent, IConsumableStatusDialogComponent>(parent, position, id);
}

INavigationBar* CreateNavigationBarComponent(IWidget* parent, unsigned position, int id,
                                             const std::map<int, ItemsActionCallback*>& callbacks)
{
    auto* pane = dynamic_cast<PaneComponent*>(parent);
    if (!pane)
        return nullptr;
    std::unique_ptr<NavigationBarComponent> bar(new (std::nothrow) NavigationBarComponent(
        pane->GetDoubleBuffer(), pane->GetNavigationManager(), id, pane, callbacks));
    if (!bar)
        return nullptr;
    if (!pane->AddComponent(bar.get(), static_cast<int>(position))) {
        bar->DiscardButtons(); // they are the pane's children, which would keep them
        return nullptr;
    }
    return bar.release();
}

IMenuButton* CreateMenuButtonComponent(IWidget* parent, unsigned position, int id, ItemsActionCallback* callback)
{
    if (!callback)
        return nullptr;
    return InPane<MenuButtonComponent, IMenuButton>(parent, position, id, Item(0, 0, L""), callback);
}

ILayoutButton* CreateLayoutButtonComponent(IWidget* parent, unsigned position, int id, ItemsActionCallback* click,
                                           ItemsActionCallback* rightClick)
{
    return InPane<LayoutButtonComponent, ILayoutButton>(parent, position, id, click, rightClick);
}

ILayoutButton* CreateDualLayoutButtonComponent(IWidget* parent, unsigned position, int id, ItemsActionCallback* first,
                                               ItemsActionCallback* second)
{
    return InPane<DualLayoutButtonComponent, ILayoutButton>(parent, position, id, first, second);
}

IImage* CreateImageComponent(IWidget* parent, unsigned position, int id, std::wstring path)
{
    auto* pane = dynamic_cast<PaneComponent*>(parent);
    if (!pane)
        return nullptr;
    std::unique_ptr<ImageComponent> component(
        new (std::nothrow) ImageComponent(pane->GetDoubleBuffer(), pane->GetNavigationManager(), id, path, pane));
    if (!component || !pane->AddComponent(component.get(), static_cast<int>(position)))
        return nullptr;
    return component.release();
}

IStaticText* CreateStaticTextComponent(IWidget* parent, unsigned position, int id, std::wstring text, int style)
{
    auto* pane = dynamic_cast<PaneComponent*>(parent);
    if (!pane)
        return nullptr;
    std::unique_ptr<StaticTextComponent> component(new (std::nothrow)
            StaticTextComponent(pane->GetDoubleBuffer(), pane->GetNavigationManager(), id, text, pane, style));
    if (!component || !pane->AddComponent(component.get(), static_cast<int>(position)))
        return nullptr;
    return component.release();
}

IClickableText* CreateClickableTextComponent(IWidget* parent, unsigned position, int id, std::wstring text,
                                             ItemsActionCallback* callback)
{
    if (!callback)
        return nullptr;
    return InPane<ClickableTextComponent, IClickableText>(parent, position, id, text, callback);
}

IAlertAreaDialogComponent* CreateAlertAreaDialogComponent(IWidget* parent, unsigned position, int id, Item item)
{
    return InStack<AlertAreaDialogComponent, IAlertAreaDialogComponent>(parent, position, id, item);
}

IPushButton* CreatePushButtonComponent(IWidget* parent, unsigned position, int id, ItemsActionCallback* callback)
{
    auto* pane = dynamic_cast<PaneComponent*>(parent);
    if (!pane)
        return nullptr;
    Item item(0, 0, L"");
    std::unique_ptr<PushButtonComponent> component(new (std::nothrow)
            PushButtonComponent(pane->GetDoubleBuffer(), pane->GetNavigationManager(), id, pane, item, callback));
    if (!component || !pane->AddComponent(component.get(), static_cast<int>(position)))
        return nullptr;
    return component.release();
}

ISpinnerDialogComponent* CreateSpinnerDialogComponent(IWidget* parent, unsigned position, int id, int minimum,
                                                      int maximum, int value, IntChangedCallback* callback)
{
    if (!callback)
        return nullptr;
    return InStack<SpinnerDialogComponent, ISpinnerDialogComponent>(parent, position, id, minimum, maximum, value,
                                                                    callback);
}

IWidget* CreateSeparatorDialogComponent(IWidget* parent, unsigned position, int id)
{
    return InStack<SeparatorDialogComponent, IWidget>(parent, position, id);
}

ISliderDialogComponent* CreateSliderDialogComponent(IWidget* parent, unsigned position, int id,
                                                    IntChangedCallback* callback)
{
    if (!callback)
        return nullptr;
    return InStack<SliderDialogComponent, ISliderDialogComponent>(parent, position, id, callback);
}

IEditBoxDialogComponent* CreateEditBoxDialogComponent(IWidget* parent, unsigned position, int id, std::wstring label,
                                                      std::wstring text, TextChangedCallback* callback, int multiLine)
{
    return InStack<EditBoxDialogComponent, IEditBoxDialogComponent>(parent, position, id, label, text, callback,
                                                                    multiLine != 0, false);
}

IEditBoxDialogComponent* CreatePasswordEditBoxDialogComponent(IWidget* parent, unsigned position, int id,
                                                              std::wstring label, std::wstring text,
                                                              TextChangedCallback* callback)
{
    return InStack<EditBoxDialogComponent, IEditBoxDialogComponent>(parent, position, id, label, text, callback, false,
                                                                    true);
}

ISpinnerTile* CreateSpinnerTileComponent(IWidget* parent, unsigned position, int id, std::wstring caption, int minimum,
                                         int maximum, int value, IntChangedCallback* callback)
{
    return InPane<SpinnerTileComponent, ISpinnerTile>(parent, position, id, std::move(caption), minimum, maximum, value,
                                                      callback);
}

IEditBoxComponent* CreateEditBoxComponent(IWidget* parent, unsigned position, int id, std::wstring text,
                                          TextChangedCallback* callback)
{
    return InPane<EditBoxComponent, IEditBoxComponent>(parent, position, id, text, callback);
}

IContainerTile* CreateContainerTileComponent(IWidget* parent, unsigned position, int id, ItemList items,
                                             ItemsActionCallback* callback)
{
    return InPane<ContainerTileComponent, IContainerTile>(parent, position, id, items, callback);
}

IStaticContent* CreateStaticContentComponent(IWidget* tile, int position, int id, ItemList items)
{
    return InTile<StaticContentComponent, IStaticContent>(tile, position, id, items);
}

ICheckBox* CreateCheckBoxComponent(IWidget* tile, int position, int id, ItemList items, ItemsChangedCallback* callback)
{
    return InTile<CheckBoxComponent, ICheckBox>(tile, position, id, items, callback);
}

IComboBox* CreateComboBoxComponent(IWidget* tile, int position, int id, ItemList items, ItemsChangedCallback* callback)
{
    return InTile<ComboBoxComponent, IComboBox>(tile, position, id, items, callback);
}

ICheckBox* CreateContainerTileCheckBox(
    IWidget* tile, int position, int id, ItemList items, ItemsChangedCallback* callback)
{
    return CreateCheckBoxComponent(tile, position, id, std::move(items), callback);
}

IComboBox* CreateContainerTileComboBox(
    IWidget* tile, int position, int id, ItemList items, ItemsChangedCallback* callback)
{
    return CreateComboBoxComponent(tile, position, id, std::move(items), callback);
}

IStaticContent* CreateContainerTileStaticContent(IWidget* tile, int position, int id, ItemList items)
{
    return CreateStaticContentComponent(tile, position, id, std::move(items));
}

IInkDetailsComponent* CreateInkDetailsComponent(IWidget* parent, unsigned position, int id, const InkLevels& inks,
    std::vector<InkDetailsEntry> entries, bool symbolicBlack, std::array<std::wstring, 4> names)
{
    return CreateInkDetailsDialogComponent(
        parent, position, id, inks, std::move(entries), symbolicBlack, std::move(names));
}

IInkDetailsComponent* CreateInkDetailsDialogComponent(IWidget* parent, unsigned position, int id, const InkLevels& inks,
                                                      std::vector<InkDetailsEntry> entries, bool symbolicBlack,
                                                      std::array<std::wstring, 4> names)
{
    // In a settings window's stack pane the picture is one of its rows.
    if (dynamic_cast<StackPaneComponent*>(parent))
        return InStack<InkDetailsComponent, IInkDetailsComponent>(parent, position, id, inks, std::move(entries),
                                                                  symbolicBlack, std::move(names));
    return InPane<InkDetailsComponent, IInkDetailsComponent>(parent, position, id, inks, std::move(entries),
                                                             symbolicBlack, std::move(names));
}

IWarningComponent* CreateWarningComponent(IWidget* parent, unsigned position, int id, ItemList items,
                                          ItemsActionCallback* callback)
{
    return InPane<WarningComponent, IWarningComponent>(parent, position, id, items, callback);
}

IComboBoxDialogComponent* CreateComboBoxDialogComponent(IWidget* parent, unsigned position, int id,
                                                        ItemsChangedCallback* callback, bool fitWidth, bool editable)
{
    if (!callback)
        return nullptr;
    return InStack<ComboBoxDialogComponent, IComboBoxDialogComponent>(parent, position, id, callback, fitWidth, editable);
}

IComboBoxDialogComponent* CreateMediaComboBoxDialogComponent(IWidget* parent, unsigned position, int id,
                                                             ItemsChangedCallback* callback, bool fitWidth)
{
    if (!callback)
        return nullptr;
    return InStack<MediaComboBoxDialogComponent, IComboBoxDialogComponent>(parent, position, id, callback, fitWidth);
}

IComboBoxDialogComponent* CreateComboBoxSortedDialogComponent(IWidget* parent, unsigned position, int id,
                                                              ItemsChangedCallback* callback, bool fitWidth)
{
    if (!callback)
        return nullptr;
    return InStack<ComboBoxSortedDialogComponent, IComboBoxDialogComponent>(parent, position, id, callback, fitWidth);
}

IListBoxComponent* CreateListBoxComponent(IWidget* parent, unsigned position, int id, int kind,
                                          ItemsChangedCallback* selection, ItemDeleteCallback* deleteCallback,
                                          ItemList items)
{
    if (kind == 4)
        return InStack<MenuListComponent, IListBoxComponent>(parent, position, id, selection, std::move(items));
    return InStack<ListBoxComponent, IListBoxComponent>(parent, position, id, kind, selection, deleteCallback,
                                                        std::move(items));
}

IListBoxComponent* CreateDropDownListComponent(IWidget* parent, unsigned position, int id, ItemList items,
                                               ItemsChangedCallback* callback)
{
    return InStack<DropDownListComponent, IListBoxComponent>(parent, position, id, callback, std::move(items));
}

IMultiColumnListComponent* CreateMultiColumnListComponent(IWidget* parent, unsigned position, int id,
                                                          MultipleItem header, int columns, RowList rows,
                                                          RowsChangedCallback* callback, int noHeader)
{
    if (position == 101)
        return InStack<MultiColumnListComponent, IMultiColumnListComponent>(parent, position, id, std::move(header),
                                                                            columns, std::move(rows), callback, noHeader);
    return InPane<MultiColumnListComponent, IMultiColumnListComponent>(parent, position, id, std::move(header), columns,
                                                                       std::move(rows), callback, noHeader);
}

IMultiColumnListComponent* CreateTableDialogComponent(IWidget* parent, unsigned position, int id, MultipleItem header,
                                                      int columns, RowList rows, std::wstring label,
                                                      RowsChangedCallback* callback)
{
    return InStack<TableDialogComponent, IMultiColumnListComponent>(parent, position, id, std::move(header), columns,
                                                                     std::move(rows), std::move(label), callback);
}

ITableButtonsComponent* CreateTableButtonsComponent(IWidget* parent, unsigned position, int id, int imageId,
                                                    std::uint16_t rows, std::uint16_t columns)
{
    return InStack<TableButtonsComponent, ITableButtonsComponent>(parent, position, id, imageId, rows, columns);
}

IPushButton* CreateTableBitmapButton(IWidget* table, int id, std::uint16_t row, std::uint16_t column, Item item,
                                     ItemsActionCallback* callback)
{
    auto* owner = dynamic_cast<TableButtonsComponent*>(table);
    if (!owner)
        return nullptr;
    std::unique_ptr<BitmapButtonComponent> button(new (std::nothrow)
            BitmapButtonComponent(owner->GetDoubleBuffer(), owner->GetNavigationManager(), id, owner, item, callback));
    if (!button)
        return nullptr;
    button->SetImageKind(5);
    if (!owner->AddButton(button.get(), row, column))
        return nullptr; // deleted here; it leaves the table's children
    return button.release();
}

IWidget* CreateMarginDialogComponent(IWidget* parent, unsigned position, int id, int gapKind)
{
    return InStack<MarginDialogComponent, IWidget>(parent, position, id, gapKind);
}

IComposedImage* CreateComposedImageComponent(IWidget* parent, unsigned position, int id)
{
    return InPane<ComposedImageComponent, IComposedImage>(parent, position, id);
}

IImageItem* CreateImageFromResourceItem(int imageId)
{
    return new (std::nothrow) ImageFromResourceItem(static_cast<std::uint16_t>(imageId & 0xFFFF), true);
}

IImageItem* CreateImageFromFileItem(const std::wstring& path) { return new (std::nothrow) ImageFromFileItem(path); }

IImageDialogComponent* CreateImageDialogComponent(IWidget* parent, unsigned position, int id, std::uint16_t imageId)
{
    return InStack<ImageDialogComponent, IImageDialogComponent>(parent, position, id, imageId);
}

IJobNameButton* CreateJobNameButtonComponent(IWidget* parent, unsigned position, int id, JobNameCallback* callback)
{
    return InPane<JobNameButtonComponent, IJobNameButton>(parent, position, id, callback);
}

IAnnotatedComposedImage* CreateAnnotatedComposedImageComponent(IWidget* parent, unsigned position, int id,
                                                               std::vector<IImageItem*> items, std::wstring annotation)
{
    return InPane<AnnotatedComposedImageComponent, IAnnotatedComposedImage>(parent, position, id, std::move(items),
                                                                            std::move(annotation));
}

IAnnotatedComposedImage* CreateAnnotatedComposedImageComponent(IWidget* parent, unsigned position, int id, Item item,
                                                               std::wstring annotation)
{
    return InPane<AnnotatedComposedImageComponent, IAnnotatedComposedImage>(parent, position, id, item,
                                                                            std::move(annotation));
}

IAnnotatedComposedImageButton* CreateAnnotatedComposedImageButtonComponent(IWidget* parent, unsigned position, int id,
                                                                           std::vector<IImageItem*> items,
                                                                           std::wstring annotation,
                                                                           ItemsActionCallback* callback)
{
    return InPane<AnnotatedComposedImageButtonComponent, IAnnotatedComposedImageButton>(
        parent, position, id, std::move(items), std::move(annotation), callback);
}

IAnnotatedComposedImageButton* CreateAnnotatedComposedImageButtonComponent(IWidget* parent, unsigned position, int id,
                                                                           Item item, std::wstring annotation,
                                                                           ItemsActionCallback* callback)
{
    return InPane<AnnotatedComposedImageButtonComponent, IAnnotatedComposedImageButton>(parent, position, id, item,
                                                                                        std::move(annotation), callback);
}

IAnnotatedComposedImage* CreateAnnotatedImageComponent(IWidget* parent, unsigned position, int id, Item item)
{
    return InPane<AnnotatedImageComponent, IAnnotatedComposedImage>(parent, position, id, item);
}

} // namespace qelan

namespace qelan {

IToggleTile* CreateToggleTileComponent(IWidget* parent, unsigned position, int id, std::wstring caption, Item item,
                                       ItemsActionCallback* callback)
{
    if (!callback)
        return nullptr; // the tile reports every click
    return InPane<ToggleTileComponent, IToggleTile>(parent, position, id, std::move(caption), item, callback);
}

IExpandCollapse* CreateExpandCollapseButtonComponent(IWidget* parent, unsigned position, int id,
                                                     ExpandCollapseCallback* action)
{
    if (!action)
        return nullptr;
    return InPane<ExpandCollapseButtonComponent, IExpandCollapse>(parent, position, id, action);
}

IPresetCard* CreatePresetCardComponent(IWidget* parent, unsigned position, int id, std::wstring title, int pictureArea,
    Item item, ItemsActionCallback* callback, PresetNameCallback* name)
{
    return InPane<PresetCardComponent, IPresetCard>(
        parent, position, id, std::move(title), pictureArea, item, callback, name);
}

ITemplateButton* CreateTemplateButtonComponent(
    IWidget* parent, unsigned position, int id, ItemsActionCallback* callback, TemplateNameCallback* rename)
{
    return InPane<TemplateButtonComponent, ITemplateButton>(parent, position, id, callback, rename);
}

IStyledInfoArea* CreateInfoAreaDialogComponent(IWidget* parent, unsigned position, int id, Item item, int style,
                                               ItemsActionCallback* click)
{
    return InPane<StyledInfoAreaComponent, IStyledInfoArea>(parent, position, id, item, style, click);
}

namespace {

// A stack pane takes the row at its position in the stack; any other pane at its layout position.
template<typename... Args>
IInfoAreaDialogComponent* InfoAreaIn(IWidget* parent, unsigned position, int id, Args&&... args)
{
    if (dynamic_cast<StackPaneComponent*>(parent))
        return InStack<InfoAreaDialogComponent, IInfoAreaDialogComponent>(parent, position, id,
                                                                           std::forward<Args>(args)...);
    return InPane<InfoAreaDialogComponent, IInfoAreaDialogComponent>(parent, position, id, std::forward<Args>(args)...);
}

} // namespace

IInfoAreaDialogComponent* CreateInfoAreaDialogComponent(IWidget* parent, unsigned position, int id, Item header,
                                                        ItemsActionCallback* headerCallback)
{
    return InfoAreaIn(parent, position, id, header, headerCallback);
}

IInfoAreaDialogComponent* CreateInfoAreaDialogComponent(IWidget* parent, unsigned position, int id, Item header,
                                                        ItemList buttonItems, ItemsActionCallback* buttonCallback,
                                                        ItemsActionCallback* headerCallback)
{
    return InfoAreaIn(parent, position, id, header, std::move(buttonItems), buttonCallback, headerCallback);
}

} // namespace qelan
