#pragma once
// The selector program: a datapath source of functions, compiled once; each decision runs its
// getdatapath on a machine of its own.
#include <string>

#include "rzmu/DatapathInfo.h"

namespace quorb::rde {

class Code {
public:
    // Reads and compiles the file; throws SystemException when it cannot.
    explicit Code(const std::string& path);

    static std::string File2String(const std::string& path);
    // The datapath getdatapath returns; throws SystemException when the run fails or gives no
    // string. The table is read and may be changed by the run.
    std::string ExecuteGetDatapath(externs_map& externs) const;

private:
    datapath_info m_info;
};

} // namespace quorb::rde
