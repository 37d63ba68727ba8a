/*
 * Passes clicks in the driver dialog on to the presenter each callback was given. Each Execute
 * logs first, then hands its event to the matching Open method and returns 0 even when nothing
 * opened. Presenters may be null, which leaves only the log line.
 */
#include "driver/DriverActions.h"

#include "core/UiLog.h"
#include "driver/DriverPresenter.h"

int PageSetupCallback::Execute(qelan::IStatefulWidget<qelan::ItemList>*, qelan::ActionEvent* event)
{
    UiLog::Write(UiLog::kTrace, L"PageSetupCallback", L"Executing event");
    if (m_presenter)
        m_presenter->OpenPageSetupList(event);
    return 0;
}

int OpenSecWindowCallback::Execute(qelan::IStatefulWidget<qelan::ItemList>*, qelan::ActionEvent* event)
{
    UiLog::Write(UiLog::kTrace, L"OpenSecWindowCallback", L"Executing event");
    if (!m_presenter)
        return 0;
    switch (m_kind) {
    case 0:
        m_presenter->OpenPrintArea(event);
        break;
    case 1:
        m_presenter->OpenCustomPageSizes(event);
        break;
    case 2:
        m_presenter->OpenCustomPageSizesFromList(event);
        break;
    case 3:
        m_presenter->OpenLegendPosition(event);
        break;
    // Reached only with a presenter, since a null one returns before the switch; an unknown kind
    // without a presenter is therefore not reported.
    default:
        UiLog::Write(UiLog::kAbsorbed, L"OpenSecWindowCallback", L"Cannot launch the requested secondary window");
        break;
    }
    return 0;
}

int SoftProofModeCallback::Execute(qelan::IStatefulWidget<qelan::ItemList>*, qelan::ActionEvent* event)
{
    UiLog::Write(UiLog::kTrace, L"SoftProofModeCallback", L"Executing event");
    if (m_presenter)
        m_presenter->OpenDiscreteSettingWindow(0, m_settingName, event);
    return 0;
}

int MenuCallback::Execute(qelan::IStatefulWidget<qelan::ItemList>*, qelan::ActionEvent* event)
{
    UiLog::Write(UiLog::kTrace, L"MenuCallback", L"Launching menu request action");
    switch (m_kind) {
    case 0:
        // The primary presenter is held by its base type. The cast gives null for a null pointer
        // or another kind of presenter, and then no options menu opens.
        if (auto* driver = dynamic_cast<DriverPresenter*>(m_primary))
            driver->OpenOptionsMenu(event);
        break;
    case 1:
        // The loop does not stop at the first hit: when both presenters are set, both receive the
        // same event.
        for (MorvuiPresenter* presenter : { m_secondary, m_primary })
            if (presenter)
                presenter->OpenHelpMenu(event);
        break;
    case 2:
        for (MorvuiPresenter* presenter : { m_secondary, m_primary })
            if (presenter)
                presenter->OpenUserAuthentication(event);
        break;
    default:
        break;
    }
    return 0;
}
