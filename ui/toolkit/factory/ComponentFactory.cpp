#include "factory/ComponentFactory.h"

#include "components/Panes.h"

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

} // namespace

IRadioButtonDialogComponent* CreateRadioButtonDialogComponent(IWidget* parent, unsigned position, int id,
                                                              ItemsChangedCallback* callback)
{
    return InStack<RadioButtonDialogComponent, IRadioButtonDialogComponent>(parent, position, id, callback);
}

ICheckBoxDialogComponent* CreateCheckBoxDialogComponent(IWidget* parent, unsigned position, int id,
                                                        ItemsChangedCallback* callback)
{
    return InStack<CheckBoxDialogComponent, ICheckBoxDialogComponent>(parent, position, id, callback);
}

ICheckBoxWithIllustrationDialogComponent* CreateCheckBoxWithIllustrationDialogComponent(
    IWidget* parent, unsigned position, int id, ItemsChangedCallback* callback)
{
    return InStack<CheckBoxWithIllustrationDialogComponent, ICheckBoxWithIllustrationDialogComponent>(parent, position,
                                                                                                      id, callback);
}

IButtonDialogComponent* CreateButtonDialogComponent(IWidget* parent, unsigned position, int id,
                                                    ItemsActionCallback* callback)
{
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
    auto self = std::make_shared<PushButtonComponent*>(nullptr);
    std::unique_ptr<PushButtonComponent> component(new (std::nothrow) PushButtonComponent(
        pane->GetDoubleBuffer(), pane->GetNavigationManager(), id, pane, item, [self, callback] {
            if (!callback)
                return;
            ActionEvent event;
            event.dialog = *self ? (*self)->GetDialog() : nullptr;
            callback->Execute(nullptr, &event);
        }));
    if (component)
        *self = component.get();
    if (!component || !pane->AddComponent(component.get(), static_cast<int>(position)))
        return nullptr;
    return component.release();
}

} // namespace qelan
