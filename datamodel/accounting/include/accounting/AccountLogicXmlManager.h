#pragma once
#include "accounting/AccountingXmlManager.h"

namespace vexa {

// Reads account-logic documents: submission mode, ticket encoding, fields and the loaded flag.
class AccountLogicXmlManager : public AccountingXmlManager {
public:
    void Load(const wchar_t* path) override;

private:
    void ReadTicket(const accountlogicLib::CTicketType& ticket);
};

} // namespace vexa
