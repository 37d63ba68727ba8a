#pragma once
// The job templates of the main dialog, as far as the dialog needs them today: the template
// button and its caption. The template list, saving and the management window come later.
#include <memory>
#include <string>

#include "components/Widget.h"

class MorvuiPresenter;
class MorvuiDialog;
class Model;

class TemplatePresenter {
public:
    TemplatePresenter(MorvuiPresenter* presenter, MorvuiDialog* dialog, Model* model, int language);
    virtual ~TemplatePresenter();
    TemplatePresenter(const TemplatePresenter&) = delete;
    TemplatePresenter& operator=(const TemplatePresenter&) = delete;

    // Creates the dialog's template button (once).
    void CreateTemplateButton();
    // Shows "<template>: name" on the template button; nothing while a template is applied.
    void SetTemplateName(const std::wstring& name);
    // The template window at the anchor; not available yet: logged.
    void ShowTemplateWindow(const qelan::ActionEvent& anchor);

    // The caption SetTemplateName shows for the name.
    std::wstring TemplateCaption(const std::wstring& name) const;

private:
    class ButtonCallback;
    class SaveCallback;

    MorvuiPresenter* m_presenter;
    MorvuiDialog* m_dialog;
    Model* m_model;
    int m_language;
    bool m_applying { false };
    std::unique_ptr<ButtonCallback> m_buttonCallback;
    std::unique_ptr<SaveCallback> m_saveCallback;
};
