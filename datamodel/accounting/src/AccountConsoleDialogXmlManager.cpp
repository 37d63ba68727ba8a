/*
 * Turns the dialog document into the fields of the base class; no ticket is read, so the
 * submission mode stays 0 and there is no ticket encoding.
 */
#include "accounting/AccountConsoleDialogXmlManager.h"

#include "accounting/AccountingExceptions.h"

namespace vexa {

void AccountConsoleDialogXmlManager::Load(const wchar_t* path)
{
    Clear();
    // Each handler calls Fail before it throws on, so fields built ahead of the error do not
    // remain.
    try {
        auto document = accountlogicLib::CAccountlogic::CreateInstance();
        ReadDocument(path, *document);
        BuildFields(document->GetFields());
    } catch (const LtXmlLib20::CLtException& e) {
        Log(e.GetMessageW().c_str());
        Fail();
        throw AccountLogicXmlManagerFailure();
    } catch (const InvalidAccountLogicXmlFile&) {
        Log(L"The Xml file is invalid.");
        Fail();
        throw;
    } catch (const AccountLogicXmlManagerFailure&) {
        Fail();
        throw;
    }
}

} // namespace vexa
