#pragma once
#include "accounting/AccountingXmlManager.h"

namespace vexa {

// Reads the accounting console's dialog document (account-logic format): the fields only.
class AccountConsoleDialogXmlManager : public AccountingXmlManager {
public:
    void Load(const wchar_t* path) override;
};

} // namespace vexa
