#pragma once
// The actions of the custom page sizes window's buttons and list: each action logs one line
// with its class name as source, calls one presenter operation and accepts the event.
#include "toolkit/components/ListComponents.h"
#include "toolkit/components/Widget.h"

class CustomPageSizePresenter;

class CustomPageSizeAction : public qelan::ItemsActionCallback {
public:
    using Operation = void (*)(CustomPageSizePresenter&);
    CustomPageSizeAction(CustomPageSizePresenter* presenter, const wchar_t* source, const wchar_t* message,
                         Operation operation)
        : m_presenter(presenter), m_source(source), m_message(message), m_operation(operation)
    {
    }
    int Execute(qelan::IStatefulWidget<qelan::ItemList>* source, qelan::ActionEvent* event) override;

private:
    CustomPageSizePresenter* m_presenter { nullptr };
    const wchar_t* m_source { nullptr };
    const wchar_t* m_message { nullptr };
    Operation m_operation { nullptr };
};

class SaveCustomPageSizeCallback final : public CustomPageSizeAction {
public:
    explicit SaveCustomPageSizeCallback(CustomPageSizePresenter* presenter);
};
class DeleteCustomPageSizeCallback final : public CustomPageSizeAction {
public:
    explicit DeleteCustomPageSizeCallback(CustomPageSizePresenter* presenter);
};
class ShareCustomPageSizeCallback final : public CustomPageSizeAction {
public:
    explicit ShareCustomPageSizeCallback(CustomPageSizePresenter* presenter);
};
class UnShareCustomPageSizeCallback final : public CustomPageSizeAction {
public:
    explicit UnShareCustomPageSizeCallback(CustomPageSizePresenter* presenter);
};
class ImportCustomPageSizeCallback final : public CustomPageSizeAction {
public:
    explicit ImportCustomPageSizeCallback(CustomPageSizePresenter* presenter);
};
class ExportCustomPageSizeCallback final : public CustomPageSizeAction {
public:
    explicit ExportCustomPageSizeCallback(CustomPageSizePresenter* presenter);
};

// Selection events of the list: an event with selected rows goes to the presenter, one without
// is ignored.
class CustomPageSizeListCallback final : public qelan::RowsChangedCallback {
public:
    explicit CustomPageSizeListCallback(CustomPageSizePresenter* presenter) : m_presenter(presenter) { }
    int Execute(qelan::IStatefulWidget<qelan::RowList>* source, qelan::ChangeEvent<qelan::RowList>* event) override;

private:
    CustomPageSizePresenter* m_presenter { nullptr };
};
