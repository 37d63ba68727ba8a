#include "callbacks/TileCallbacks.h"

#include "core/UiLog.h"
#include "windows/DialogHost.h"

BooleanTileCallback::BooleanTileCallback(std::wstring name, DialogHost* presenter)
    : m_name(std::move(name)), m_presenter(presenter)
{
}

int BooleanTileCallback::Execute(qelan::IStatefulWidget<qelan::ItemList>*, qelan::ActionEvent* event)
{
    UiLog::Write(UiLog::kTrace, L"BooleanTileCallback", L"Executing event");
    m_presenter->ToggleBooleanSetting(m_name, event);
    return 0;
}

ComposedTileCallback::ComposedTileCallback(
    std::wstring composedName, std::vector<std::wstring> settingNames, DialogHost* presenter)
    : m_name(std::move(composedName)), m_settingNames(std::move(settingNames)), m_presenter(presenter)
{
}

int ComposedTileCallback::Execute(qelan::IStatefulWidget<qelan::ItemList>*, qelan::ActionEvent* event)
{
    UiLog::Write(UiLog::kTrace, L"ComposedTileCallback", L"Executing event");
    std::vector<std::wstring> names = m_settingNames;
    m_presenter->OpenComposedSettingWindow(m_name, names, event);
    return 0;
}

DiscreteTileCallback::DiscreteTileCallback(std::wstring name, DialogHost* presenter)
    : m_name(std::move(name)), m_presenter(presenter)
{
}

int DiscreteTileCallback::Execute(qelan::IStatefulWidget<qelan::ItemList>*, qelan::ActionEvent* event)
{
    UiLog::Write(UiLog::kTrace, L"DiscreteTileCallback", L"Executing event");
    m_presenter->OpenDiscreteSettingWindow(1, m_name, event);
    return 0;
}

NumericTileCallback::NumericTileCallback(std::wstring name, DialogHost* presenter)
    : m_name(std::move(name)), m_presenter(presenter)
{
}

int NumericTileCallback::Execute(qelan::IStatefulWidget<int>*, qelan::ChangeEvent<int>* event)
{
    UiLog::Write(UiLog::kTrace, L"NumericTileCallback", L"Executing event");
    if (event && m_presenter)
        m_presenter->HandleSettingChange(m_name, event->newValue, nullptr);
    return 0;
}
