#include "presetui/TemplatePresenter.h"

#include "core/UiLog.h"
#include "resources/ResourceManager.h"
#include "view/MorvuiDialog.h"

// The template button's own actions: the template list and saving come with the template store.
class TemplatePresenter::ButtonCallback final : public qelan::ItemsActionCallback {
public:
    int Execute(qelan::IStatefulWidget<qelan::ItemList>*, qelan::ActionEvent*) override
    {
        UiLog::Write(3, L"TemplateButtonCallback", L"Executing event");
        return 0;
    }
};

class TemplatePresenter::SaveCallback final : public qelan::ItemsActionCallback {
public:
    int Execute(qelan::IStatefulWidget<qelan::ItemList>*, qelan::ActionEvent*) override
    {
        UiLog::Write(3, L"TemplateSaveCallback", L"Executing event");
        return 1;
    }
};

TemplatePresenter::TemplatePresenter(MorvuiPresenter* presenter, MorvuiDialog* dialog, Model* model, int language)
    : m_presenter(presenter), m_dialog(dialog), m_model(model), m_language(language)
{
}

TemplatePresenter::~TemplatePresenter() = default;

void TemplatePresenter::CreateTemplateButton()
{
    if (!m_buttonCallback)
        m_buttonCallback = std::make_unique<ButtonCallback>();
    if (!m_saveCallback)
        m_saveCallback = std::make_unique<SaveCallback>();
    if (m_dialog && !m_dialog->GetTemplateButton())
        m_dialog->CreateTemplateButton(m_buttonCallback.get(), m_saveCallback.get());
    SetTemplateName(L"");
}

std::wstring TemplatePresenter::TemplateCaption(const std::wstring& name) const
{
    return ResourceManager::GetInstance(m_language)->Text(L"text.general.template") + L": " + name;
}

void TemplatePresenter::SetTemplateName(const std::wstring& name)
{
    if (m_applying || !m_dialog)
        return;
    m_dialog->SetTemplateTitle(TemplateCaption(name), false);
}

void TemplatePresenter::ShowTemplateWindow(const qelan::ActionEvent&)
{
    UiLog::Write(1, L"TemplatePresenter", L"The template window is not available");
}
