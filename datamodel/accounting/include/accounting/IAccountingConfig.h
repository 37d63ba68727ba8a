#pragma once
// The accounting configuration of a printer, as the document processor and the accounting
// dialog see it.
#include <vector>

#include "accounting/IField.h"
#include "accounting/TicketEncoding.h"

namespace vexa {

class IAccountingConfig {
public:
    // Does nothing.
    virtual void Initialize() = 0;
    // Writes the current field values to the printer's registry value "Accounting".
    virtual void StoreValues() = 0;
    // Every field takes back its remembered value.
    virtual void RestoreValues() = 0;
    // Every field remembers its current value.
    virtual void CommitValues() = 0;
    // 0: the latest download of each document succeeded (or none ran); 1: the latest download of
    // one of them failed.
    virtual int GetDownloadStatus() const = 0;
    // 0 none, 1 basic, 2 advanced in the job, 3 advanced as a job of its own, 4 embedded.
    virtual int GetSubmissionMode() const = 0;
    virtual bool IsAccountingRequired() const = 0;
    virtual bool IsAlwaysRequiredFieldEmpty() const = 0;
    virtual bool HasClearFields() const = 0;
    virtual ITicketEncoding* GetTicketEncoding() const = 0;
    // vexa::FieldNotFound when no field has the id.
    virtual IField* GetField(const wchar_t* id) const = 0;
    // The lists point into the fields' ids: valid until the next load or the destruction.
    virtual const std::vector<const wchar_t*>& GetFieldIds() const = 0;
    virtual const std::vector<const wchar_t*>& GetTopLevelFieldIds() const = 0;
    virtual const std::vector<const wchar_t*>& GetAlwaysRequiredFieldIds() const = 0;
    // Recomputed on every call.
    virtual const std::vector<const wchar_t*>& GetFilledOptionalFieldIds() = 0;
    // Returns when no download runs any more.
    virtual void WaitingAccountingInfoDownload() = 0;
    virtual bool IsDownloading() const = 0;
    // True when the printer itself could not be reached: nothing was downloaded, and nothing
    // says whether it validates jobs.
    virtual bool IsPrinterUnreachable() const { return false; }
    virtual ~IAccountingConfig() = default;
};

} // namespace vexa
