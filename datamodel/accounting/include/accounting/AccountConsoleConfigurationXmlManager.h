#pragma once
#include "accounting/AccountingXmlManager.h"

namespace vexa {

// Reads the accounting console's configuration document: submission mode 4 and, as the loaded
// flag, whether print jobs are validated. No fields.
class AccountConsoleConfigurationXmlManager : public AccountingXmlManager {
public:
    void Load(const wchar_t* path) override;
};

} // namespace vexa
