#pragma once
// Flat creation functions: each checks its parent's kind, builds the component in it at a
// layout position and answers its interface, or null when the parent is of another kind or
// refuses the position.
#include "toolkit/components/DialogComponent.h"
#include "toolkit/components/AnnotatedComponents.h"
#include "toolkit/components/ComboComponents.h"
#include "toolkit/components/ComposedImage.h"
#include "toolkit/components/ContainerTile.h"
#include "toolkit/components/DynamicText.h"
#include "toolkit/components/FieldComponents.h"
#include "toolkit/components/ImageDialogComponent.h"
#include "toolkit/components/InfoAreaDialogComponent.h"
#include "toolkit/components/InkDetails.h"
#include "toolkit/components/JobNameButton.h"
#include "toolkit/components/ListComponents.h"
#include "toolkit/components/MainComponents.h"
#include "toolkit/components/LayoutButton.h"
#include "toolkit/components/MenuButton.h"
#include "toolkit/components/NavigationBar.h"
#include "toolkit/components/StatusComponents.h"
#include "toolkit/components/TextAndImageComponents.h"
#include "toolkit/components/TableComponents.h"
#include "toolkit/components/TileValueComponents.h"
#include "toolkit/components/WarningComponent.h"

#include <string>

namespace qelan {

IRadioButtonDialogComponent* CreateRadioButtonDialogComponent(IWidget* parent, unsigned position, int id,
                                                              ItemsChangedCallback* callback);
ICheckBoxDialogComponent* CreateCheckBoxDialogComponent(IWidget* parent, unsigned position, int id,
                                                        ItemsChangedCallback* callback);
ICheckBoxWithIllustrationDialogComponent* CreateCheckBoxWithIllustrationDialogComponent(
    IWidget* parent, unsigned position, int id, ItemsChangedCallback* callback);
IButtonDialogComponent* CreateButtonDialogComponent(IWidget* parent, unsigned position, int id,
                                                    ItemsActionCallback* callback);
IStaticTextDialogComponent* CreateStaticTextDialogComponent(IWidget* parent, unsigned position, int id,
                                                            std::wstring text, int style);
IDynamicTextDialogComponent* CreateDynamicTextDialogComponent(IWidget* parent, unsigned position, int id,
                                                              const DynamicTextElements& elements);
IHeaderDialogComponent* CreateHeaderDialogComponent(IWidget* parent, unsigned position, int id);
IGroupHeaderDialogComponent* CreateGroupHeaderDialogComponent(IWidget* parent, unsigned position, int id);
IDialogComponent* CreateAlertDialogComponent(IWidget* parent, unsigned position, int id);
IMediaStatusDialogComponent* CreateMediaStatusDialogComponent(IWidget* parent, unsigned position, int id);
IConsumableStatusDialogComponent* CreateConsumableStatusDialogComponent(IWidget* parent, unsigned position, int id);
// In a pane: one navigation button for each kind 0-3 that has a callback.
INavigationBar* CreateNavigationBarComponent(IWidget* parent, unsigned position, int id,
                                             const std::map<int, ItemsActionCallback*>& callbacks);
// In a pane: a menu-row button with the default item; null for a null callback.
IMenuButton* CreateMenuButtonComponent(IWidget* parent, unsigned position, int id, ItemsActionCallback* callback);
// In a pane: a layout card told of left and right clicks, or a dual card told of a click on
// either half.
ILayoutButton* CreateLayoutButtonComponent(IWidget* parent, unsigned position, int id, ItemsActionCallback* click,
                                           ItemsActionCallback* rightClick);
ILayoutButton* CreateDualLayoutButtonComponent(IWidget* parent, unsigned position, int id, ItemsActionCallback* first,
                                               ItemsActionCallback* second);
// In a pane: a picture from a file, a text in a static text style, a text that reports clicks
// (null for a null callback).
IImage* CreateImageComponent(IWidget* parent, unsigned position, int id, std::wstring path);
IStaticText* CreateStaticTextComponent(IWidget* parent, unsigned position, int id, std::wstring text, int style);
IClickableText* CreateClickableTextComponent(IWidget* parent, unsigned position, int id, std::wstring text,
                                             ItemsActionCallback* callback);
IAlertAreaDialogComponent* CreateAlertAreaDialogComponent(IWidget* parent, unsigned position, int id, Item item);
// In a plain pane (a button bar): a push button with the default item (id 0, value 0, empty
// text) whose click runs the callback.
IPushButton* CreatePushButtonComponent(IWidget* parent, unsigned position, int id, ItemsActionCallback* callback);

ISpinnerDialogComponent* CreateSpinnerDialogComponent(IWidget* parent, unsigned position, int id, int minimum,
                                                      int maximum, int value, IntChangedCallback* callback);
IWidget* CreateSeparatorDialogComponent(IWidget* parent, unsigned position, int id);
ISliderDialogComponent* CreateSliderDialogComponent(IWidget* parent, unsigned position, int id,
                                                    IntChangedCallback* callback);
IEditBoxDialogComponent* CreateEditBoxDialogComponent(IWidget* parent, unsigned position, int id, std::wstring label,
                                                      std::wstring text, TextChangedCallback* callback, int multiLine);
IEditBoxDialogComponent* CreatePasswordEditBoxDialogComponent(IWidget* parent, unsigned position, int id,
                                                              std::wstring label, std::wstring text,
                                                              TextChangedCallback* callback);
// In a plain pane.
ISpinnerTile* CreateSpinnerTileComponent(IWidget* parent, unsigned position, int id, std::wstring caption, int minimum,
                                         int maximum, int value, IntChangedCallback* callback);
IComboBoxDialogComponent* CreateComboBoxDialogComponent(IWidget* parent, unsigned position, int id,
                                                        ItemsChangedCallback* callback, bool fitWidth, bool editable);
IComboBoxDialogComponent* CreateMediaComboBoxDialogComponent(IWidget* parent, unsigned position, int id,
                                                             ItemsChangedCallback* callback, bool fitWidth);
IComboBoxDialogComponent* CreateComboBoxSortedDialogComponent(IWidget* parent, unsigned position, int id,
                                                              ItemsChangedCallback* callback, bool fitWidth);
// A menu list for kind 4, else a list box of that kind.
IListBoxComponent* CreateListBoxComponent(IWidget* parent, unsigned position, int id, int kind,
                                          ItemsChangedCallback* selection, ItemDeleteCallback* deleteCallback,
                                          ItemList items);
IListBoxComponent* CreateDropDownListComponent(IWidget* parent, unsigned position, int id, ItemList items,
                                               ItemsChangedCallback* callback);
// In a stack pane at position 101, else in a plain pane.
IMultiColumnListComponent* CreateMultiColumnListComponent(IWidget* parent, unsigned position, int id,
                                                          MultipleItem header, int columns, RowList rows,
                                                          RowsChangedCallback* callback, int noHeader);
IMultiColumnListComponent* CreateTableDialogComponent(IWidget* parent, unsigned position, int id, MultipleItem header,
                                                      int columns, RowList rows, std::wstring label,
                                                      RowsChangedCallback* callback);
ITableButtonsComponent* CreateTableButtonsComponent(IWidget* parent, unsigned position, int id, int imageId,
                                                    std::uint16_t rows, std::uint16_t columns);
// A bitmap button at a cell of a table of buttons; null when the cell is taken.
IPushButton* CreateTableBitmapButton(IWidget* table, int id, std::uint16_t row, std::uint16_t column, Item item,
                                     ItemsActionCallback* callback);
IWidget* CreateMarginDialogComponent(IWidget* parent, unsigned position, int id, int gapKind);
// In a plain pane.
IComposedImage* CreateComposedImageComponent(IWidget* parent, unsigned position, int id);
// Items the caller owns (for the annotated pictures).
IImageItem* CreateImageFromResourceItem(int imageId);
IImageItem* CreateImageFromFileItem(const std::wstring& path);
IImageDialogComponent* CreateImageDialogComponent(IWidget* parent, unsigned position, int id, std::uint16_t imageId);
// In a plain pane.
IJobNameButton* CreateJobNameButtonComponent(IWidget* parent, unsigned position, int id, JobNameCallback* callback);
// In a plain pane; the image items stay the caller's.
IAnnotatedComposedImage* CreateAnnotatedComposedImageComponent(IWidget* parent, unsigned position, int id,
                                                               std::vector<IImageItem*> items, std::wstring annotation);
IAnnotatedComposedImage* CreateAnnotatedComposedImageComponent(IWidget* parent, unsigned position, int id, Item item,
                                                               std::wstring annotation);
IAnnotatedComposedImageButton* CreateAnnotatedComposedImageButtonComponent(IWidget* parent, unsigned position, int id,
                                                                           std::vector<IImageItem*> items,
                                                                           std::wstring annotation,
                                                                           ItemsActionCallback* callback);
IAnnotatedComposedImageButton* CreateAnnotatedComposedImageButtonComponent(IWidget* parent, unsigned position, int id,
                                                                           Item item, std::wstring annotation,
                                                                           ItemsActionCallback* callback);
IAnnotatedComposedImage* CreateAnnotatedImageComponent(IWidget* parent, unsigned position, int id, Item item);
IEditBoxComponent* CreateEditBoxComponent(IWidget* parent, unsigned position, int id, std::wstring text,
                                          TextChangedCallback* callback);

// Container tiles in a pane, and their children at position codes 117..121 of the tile; a
// refused child is deleted and null answered. The tile's callback may be null.
IContainerTile* CreateContainerTileComponent(IWidget* parent, unsigned position, int id, ItemList items,
                                             ItemsActionCallback* callback);
IStaticContent* CreateStaticContentComponent(IWidget* tile, int position, int id, ItemList items);
ICheckBox* CreateCheckBoxComponent(IWidget* tile, int position, int id, ItemList items, ItemsChangedCallback* callback);
IComboBox* CreateComboBoxComponent(IWidget* tile, int position, int id, ItemList items, ItemsChangedCallback* callback);
// The same three children by the names the container tile's callers use.
ICheckBox* CreateContainerTileCheckBox(
    IWidget* tile, int position, int id, ItemList items, ItemsChangedCallback* callback);
IComboBox* CreateContainerTileComboBox(
    IWidget* tile, int position, int id, ItemList items, ItemsChangedCallback* callback);
IStaticContent* CreateContainerTileStaticContent(IWidget* tile, int position, int id, ItemList items);
// The ink details row (inks: black 1, black 2, cyan, magenta, yellow; names: black, cyan,
// magenta, yellow) and the warning bubble, each in a pane.
IInkDetailsComponent* CreateInkDetailsDialogComponent(IWidget* parent, unsigned position, int id, const InkLevels& inks,
                                                      std::vector<InkDetailsEntry> entries, bool symbolicBlack,
                                                      std::array<std::wstring, 4> names);
IInkDetailsComponent* CreateInkDetailsComponent(IWidget* parent, unsigned position, int id, const InkLevels& inks,
    std::vector<InkDetailsEntry> entries, bool symbolicBlack, std::array<std::wstring, 4> names);
IWarningComponent* CreateWarningComponent(IWidget* parent, unsigned position, int id, ItemList items,
                                          ItemsActionCallback* callback);

// The main dialog's components, each in a plain pane; the callbacks stay the caller's. A toggle
// tile and an expand/collapse button need their callback.
IToggleTile* CreateToggleTileComponent(IWidget* parent, unsigned position, int id, std::wstring caption, Item item,
                                       ItemsActionCallback* callback);
IExpandCollapse* CreateExpandCollapseButtonComponent(IWidget* parent, unsigned position, int id,
                                                     ExpandCollapseCallback* action);
// A non-zero `pictureArea` gives the card its picture area; the pictures are the item's image ids.
// With a name callback the card can offer saving: the typed name goes to it.
IPresetCard* CreatePresetCardComponent(IWidget* parent, unsigned position, int id, std::wstring title, int pictureArea,
    Item item, ItemsActionCallback* callback, PresetNameCallback* name = nullptr);
// The typed name of a rename goes to the rename callback.
ITemplateButton* CreateTemplateButtonComponent(
    IWidget* parent, unsigned position, int id, ItemsActionCallback* callback, TemplateNameCallback* rename);
// The main dialog's information panel. Style 1 draws the warning background. With a click
// callback the panel is clickable.
IStyledInfoArea* CreateInfoAreaDialogComponent(IWidget* parent, unsigned position, int id, Item item, int style,
                                               ItemsActionCallback* click = nullptr);
// An information row: the header item's icon and text, a link when `headerCallback` is given
// (null: plain), and with `buttonCallback` an action button showing the first of `buttonItems`.
IInfoAreaDialogComponent* CreateInfoAreaDialogComponent(IWidget* parent, unsigned position, int id, Item header,
                                                        ItemsActionCallback* headerCallback);
IInfoAreaDialogComponent* CreateInfoAreaDialogComponent(IWidget* parent, unsigned position, int id, Item header,
                                                        ItemList buttonItems, ItemsActionCallback* buttonCallback,
                                                        ItemsActionCallback* headerCallback);

} // namespace qelan
