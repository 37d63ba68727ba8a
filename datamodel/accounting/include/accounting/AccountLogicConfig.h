#pragma once
// The accounting configuration of a printer whose accounting one account-logic document
// describes; it downloads that document inside connect.
#include "accounting/AccountLogicXmlManager.h"
#include "accounting/AccountingConfig.h"

namespace vexa {

class AccountLogicConfig : public AccountingConfig {
public:
    AccountLogicConfig(const wchar_t* printerName, plat::HANDLE printer, int enabled);

    int GetSubmissionMode() const override { return m_manager.GetSubmissionMode(); }
    bool IsAccountingRequired() const override { return m_loaded; }
    ITicketEncoding* GetTicketEncoding() const override { return m_manager.GetTicketEncoding(); }

    // Downloads and reads the document and restores the remembered values. Failures of the
    // download or of the document are logged and leave accounting not required; a missing
    // back-channel library throws vexa::ConstructionFailure.
    void connect(const wchar_t* hostName) override;

protected:
    AccountingXmlManager& FieldManager() const override { return m_manager; }

private:
    mutable AccountLogicXmlManager m_manager;
    bool m_loaded { false };
};

} // namespace vexa
