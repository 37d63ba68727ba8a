#include "accountingwin/AccountingWindows.h"

#include "accountingwin/AccountingPresenter.h"
#include "accountingwin/PasswordPrintPresenter.h"
#include "windows/WindowOpeners.h"

void RegisterAccountingWindows(WindowOpeners& openers)
{
    openers.accounting = [](vexa::IAccountingConfig* config, bool jobMode, const std::wstring& title, int language,
                             MorvuiPresenter* presenter, qelan::IDialog* parent) {
        AccountingPresenter accounting(config, jobMode, false, title, language, presenter, parent);
        const int result = accounting.RunFromWindow();
        if (result == 0)
            accounting.CommitValues();
        else if (result == 1)
            accounting.RevertValues();
        return result;
    };
    openers.passwordPrint = [](vexa::IPrinterConfig* config, const std::wstring& title, qelan::IDialog* parent) {
        PasswordPrintPresenter password(config, title, parent);
        return password.RunFromWindow();
    };
}
