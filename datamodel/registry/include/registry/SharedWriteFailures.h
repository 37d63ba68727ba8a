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

#include "plat/CommandLine.h"
#include "plat/Errors.h"
#include "plat/ProcessWide.h"
#include "plat/RemoteStore.h"
#include "plat/Text.h"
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

    // One line per printer and reason, each naming its values, for a program's message: "the
    // printer data of "\\S\P" was not written (UserName, StampSettings): the print server S did
    // not answer in time". None when every write arrived.
    std::vector<std::string> Lines() const
    {
        std::vector<std::string> lines;
        std::vector<SharedWriteFailure> failures = List();
        while (!failures.empty()) {
            const SharedWriteFailure first = failures.front();
            std::string values;
            std::erase_if(failures, [&](const SharedWriteFailure& failure) {
                if (failure.printer != first.printer || failure.status != first.status)
                    return false;
                const std::string value = plat::ToUtf8(failure.value);
                if ((", " + values + ", ").find(", " + value + ", ") == std::string::npos)
                    values += (values.empty() ? "" : ", ") + value;
                return true;
            });
            lines.push_back("the printer data of \"" + plat::ToUtf8(first.printer) + "\" was not written (" + values
                + "): " + Reason(first.printer, first.status));
        }
        return lines;
    }

    // What the write's status says, naming the print server of a shared printer ("\\S\P").
    static std::string Reason(const std::wstring& printer, plat::LONG status)
    {
        std::string words = plat::ErrorText(status);
        if (words.rfind("error ", 0) != 0)
            words += " (error " + std::to_string(status) + ")";
        if (printer.size() <= 2 || printer.compare(0, 2, L"\\\\") != 0)
            return words;
        const std::string server = "the print server " + plat::ToUtf8(printer.substr(2, printer.find(L'\\', 2) - 2));
        switch (status) {
        case plat::ERROR_SEM_TIMEOUT:
            return server + " did not answer in time";
        case plat::ERROR_UNEXP_NET_ERR:
            return server + " broke off or garbled its answer";
        case plat::ERROR_BAD_NETPATH:
            return server + " cannot be reached";
        case plat::ERROR_INVALID_PRINTER_NAME:
            return server + " cannot be reached or does not share the printer";
        case plat::ERROR_ACCESS_DENIED:
            return server + " refused access";
        default:
            return server + " refused it: " + words;
        }
    }

private:
    mutable std::mutex m_mutex;
    std::vector<SharedWriteFailure> m_failures;
};
