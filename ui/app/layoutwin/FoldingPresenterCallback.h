#pragma once
// The folding tile: a printer that reports fold programs offers them in a list next to the tile,
// one with fold methods and no programs opens the folding window, any other printer has folding
// switched on or off.
#include <string>

#include "toolkit/components/Widget.h"
#include "presenter/MorvuiPresenter.h"

class DiscreteSettingStrategy;
class Model;
class MorvuiDialog;
class ResourceManager;

// A choice in the fold-program list: folding and the fold program follow it.
class FoldingPresenterChangeCallback final : public qelan::ItemsChangedCallback {
public:
    FoldingPresenterChangeCallback(MorvuiPresenter* presenter, MorvuiDialog* dialog, Model* model)
        : m_presenter(presenter), m_dialog(dialog), m_model(model)
    {
    }
    int Execute(qelan::IStatefulWidget<qelan::ItemList>* source, qelan::ChangeEvent<qelan::ItemList>* event) override;
    // The click that opened the list; the change is placed at it.
    void SetEvent(const qelan::ActionEvent& event) { m_event = event; }

private:
    MorvuiPresenter* m_presenter { nullptr };
    MorvuiDialog* m_dialog { nullptr };
    Model* m_model { nullptr };
    qelan::ActionEvent m_event;
};

class FoldingPresenterCallback final : public qelan::ItemsActionCallback {
public:
    FoldingPresenterCallback(MorvuiDialog* dialog, Model* model, MorvuiPresenter* presenter)
        : m_dialog(dialog), m_model(model), m_presenter(presenter), m_change(presenter, dialog, model)
    {
    }
    int Execute(qelan::IStatefulWidget<qelan::ItemList>* source, qelan::ActionEvent* event) override;

    // The entries of the fold-program list: no folding first, then the programs (the printer's
    // default fold template only while printer defaults are used). `hasPrograms`: the strategy
    // lists fold programs.
    static qelan::ItemList BuildFoldProgramList(Model& model, DiscreteSettingStrategy& folding,
        ResourceManager* resources, bool& hasPrograms);
    // The folding window of a printer with fold methods, run and applied; true when it wrote
    // settings. False (logged) without fold methods.
    static bool OpenFoldingWindow(MorvuiPresenter& presenter, Anchor anchor);

private:
    MorvuiDialog* m_dialog { nullptr };
    Model* m_model { nullptr };
    MorvuiPresenter* m_presenter { nullptr };
    int m_foldingOn { 0 };
    DiscreteSettingStrategy* m_folding { nullptr };
    FoldingPresenterChangeCallback m_change;
};
