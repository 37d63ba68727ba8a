/*
 * Reads the configuration document for one answer, whether jobs are validated, and keeps it in
 * m_loaded, with the submission mode fixed at 4 (embedded).
 */
#include "accounting/AccountConsoleConfigurationXmlManager.h"

#include "accounting/AccountingExceptions.h"
#include "accountingconfigurationLib/Binding.h"

namespace vexa {

void AccountConsoleConfigurationXmlManager::Load(const wchar_t* path)
{
    // Starting from the failed state keeps the answer of an earlier load from outliving one that
    // throws.
    Fail();
    try {
        auto document = accountingconfigurationLib::CConfiguration::CreateInstance();
        ReadDocument(path, *document);
        m_submissionMode = 4;
        m_loaded = document->GetPrintjob()->GetValidation();
    } catch (const LtXmlLib20::CLtException& e) {
        Log(e.GetMessageW().c_str());
        Fail();
        throw AccountLogicXmlManagerFailure();
    } catch (const AccountLogicXmlManagerFailure&) {
        Fail();
        throw;
    }
}

} // namespace vexa
