#pragma once
// A platform root of the benchmark's own in a temporary folder, holding one printer of each
// shipped model; the folder goes with the object. Also the data-model library's exports the
// benchmarks call.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "modeltest/ShippedModels.h"
#include "plat/Errors.h"
#include "plat/Store.h"
#include "plat/Text.h"
#include "plat/WinTypes.h"

namespace plat {
struct DEVMODEW;
}
namespace vexa {
class IDataModel;
}

namespace bench {

using GetClassFn = vexa::IDataModel* (*)(const wchar_t*);
using ConvertFn = plat::BOOL (*)(const wchar_t*, const plat::DEVMODEW*, plat::DEVMODEW*, plat::LONG*, plat::DWORD);

class ShippedPrinters {
public:
    struct Printer {
        std::wstring model;
        std::wstring name;
    };

    explicit ShippedPrinters(const std::string& prefix)
    {
        std::string pattern = "/tmp/" + prefix + "-XXXXXX";
        if (!::mkdtemp(pattern.data()))
            return;
        m_folder = pattern;
        ::setenv("QEL_PLATFORM_ROOT", m_folder.c_str(), 1);
        ::setenv("TMPDIR", m_folder.c_str(), 1);
        if (plat::InitStore() != plat::ERROR_SUCCESS)
            return;
        for (const std::wstring& model : modeltest::ShippedModels()) {
            const modeltest::InstalledPrinter installed = modeltest::InstallModel(model);
            if (installed.error != plat::ERROR_SUCCESS) {
                m_printers.clear();
                return;
            }
            m_printers.push_back({ model, installed.name });
        }
    }
    ~ShippedPrinters()
    {
        std::error_code ignored;
        if (!m_folder.empty())
            std::filesystem::remove_all(m_folder, ignored);
    }
    ShippedPrinters(const ShippedPrinters&) = delete;
    ShippedPrinters& operator=(const ShippedPrinters&) = delete;

    // False when the root or a printer could not be made.
    bool ok() const { return !m_printers.empty(); }
    const std::vector<Printer>& printers() const { return m_printers; }

private:
    std::string m_folder;
    std::vector<Printer> m_printers;
};

} // namespace bench
