#pragma once
// The shared writes of this process that did not arrive: a printer-data value that reached
// neither the spooler nor the printer's key, with what the spooler (for a shared printer: its
// print server) answered. The writers report nothing to their callers; a program that must say
// whether the printer's settings were stored asks here when its work is done.
//
// One list per process, whichever module wrote (each module links its own copy of the registry
// services): the data-model library records, the program that loaded it reads. Header only, so
// a program that uses the library through its interfaces reads it without linking the registry.
#include <cstddef>
#include <mutex>
#include <string>
#include <vector>

#include "plat/ProcessWide.h"
#include "plat/WinTypes.h"

struct SharedWriteFailure {
    std::wstring printer;
    std::wstring value;
    // The status of the write, or of the write test that would have allowed it: the print
    // server's own refusal, ERROR_SEM_TIMEOUT (no answer in time), ERROR_UNEXP_NET_ERR (a broken
    // answer), ERROR_BAD_NETPATH (not reachable), or the local spooler's error.
    plat::LONG status { 0 };
};

class SharedWriteFailures {
public:
    // A run that fails every write keeps the first ones; later ones say nothing new.
    static constexpr std::size_t MaxKept = 64;

    static SharedWriteFailures& Instance()
    {
        return plat::ProcessWide<SharedWriteFailures>("datamodel.registry.SharedWriteFailures");
    }

    void Add(SharedWriteFailure failure)
    {
        std::lock_guard lock(m_mutex);
        if (m_failures.size() < MaxKept)
            m_failures.push_back(std::move(failure));
    }

    std::vector<SharedWriteFailure> List() const
    {
        std::lock_guard lock(m_mutex);
        return m_failures;
    }

    void Clear()
    {
        std::lock_guard lock(m_mutex);
        m_failures.clear();
    }

private:
    mutable std::mutex m_mutex;
    std::vector<SharedWriteFailure> m_failures;
};
