#pragma once
// What a print job does with its printer's accounting, once the downloads have ended: the
// one rule the document processor and the accounting window share.
#include "accounting/IAccountingConfig.h"

namespace vexa {

enum class JobAccounting {
    // Nothing to account: no accounting configuration, or the printer does not validate jobs.
    None,
    // The printer validates jobs and its accounting documents were read.
    Validated,
    // The printer validates jobs but a document it needs could not be read: the job may not
    // be printed until it can.
    Unreadable,
    // The documents that say whether jobs are validated could not be read (or the printer could
    // not be reached at all): the job prints without validation, and the job log says so.
    Unvalidated,
};

inline JobAccounting JobAccountingOf(const IAccountingConfig* config)
{
    if (!config)
        return JobAccounting::None;
    const bool failed = config->GetDownloadStatus() != 0 || config->IsPrinterUnreachable();
    if (config->IsAccountingRequired())
        return failed ? JobAccounting::Unreadable : JobAccounting::Validated;
    return failed ? JobAccounting::Unvalidated : JobAccounting::None;
}

} // namespace vexa
