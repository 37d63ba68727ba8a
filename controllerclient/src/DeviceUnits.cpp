// The device-unit table and the unit values read through it.
#include <array>
#include <map>
#include <set>
#include "VrtCore.h"
#include "vrt/VrtApi.h"

namespace vrt {

namespace {

struct UnitRow {
    std::int32_t unitType, parentType, reportedType;
};

std::array<UnitRow, 20> BuildRows()
{
    {
        std::array<UnitRow, 20> r { { { 800, 800, 0 }, { 801, 800, 0 }, { 803, 800, 0 }, { 816, 803, 0 }, { 802, 800, 0 },
                                      { 817, 802, 0 }, { 804, 802, 0 }, { 816, 804, 0 }, { 817, 804, 0 }, { 817, 805, 0 },
                                      { 805, 804, 0 }, { 806, 805, 0 }, { 817, 806, 0 }, { 817, 806, 0 }, { 808, 802, 0 },
                                      { 817, 808, 0 }, { 815, 803, 0 }, { 817, 815, 0 }, { 810, 804, 0 }, { 818, 802, 0 } } };
        for (auto& row : r)
            row.reportedType = row.unitType >= 800 && row.unitType <= 806 ? row.unitType
                : row.unitType == 807                                   ? 9022
                : row.unitType == 808                                   ? 9020
                                                                        : 0;
        for (auto& row : r) {
            if (row.unitType != 816 && row.unitType != 817)
                continue;
            if (row.unitType == 817 && row.parentType == 802) {
                row.reportedType = 9023;
                continue;
            }
            for (const auto& parent : r)
                if (parent.unitType == row.parentType) {
                    row.reportedType = parent.reportedType;
                    break;
                }
        }
        return r;
    }
}

// One per process, filled once (thread-safe static initialisation); reads take no lock. The
// table is this process's own, so its fill needs no lock shared with other processes, which
// would stop them all for good if one died holding it.
const std::array<UnitRow, 20>& Units()
{
    static const std::array<UnitRow, 20> rows = BuildRows();
    return rows;
}

struct Availability {
    std::set<std::int32_t> passed, unavailable;
};

const std::map<std::int32_t, Availability>& AvailabilityTable()
{
    static const std::map<std::int32_t, Availability> table = [] {
        std::map<std::int32_t, Availability> t;
        t[800] = { { 10825, 20821, 20822, 20920, 20921, 20922, 20923, 950, 951, 954, 955 }, { 20820, 9015, 9016, 9040 } };
        t[801] = { { 10825, 20821, 20822 }, { 20820, 9015, 9016 } };
        t[802] = { { 10825, 20821, 20822, 11000 }, { 20820, 9015, 9016 } };
        t[803] = { { 20820, 10825, 20822 }, { 9015, 9016, 20821 } };
        for (std::int32_t type : { 804, 805, 9020, 9023 })
            t[type] = { { 10825 }, { 20820, 9015, 9016, 20821, 20822 } };
        t[806] = { { 10825, 1040 }, { 20820, 9015, 9016, 20821, 20822 } };
        t[9022] = { {}, { 20820, 10825, 9015, 9016, 20821, 20822 } };
        return t;
    }();
    return table;
}

} // namespace

void BuildDeviceUnitTable() { Units(); }

std::int32_t UnitIndex(std::int32_t reportedType)
{
    const auto& rows = Units();
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (rows[i].reportedType == reportedType)
            return static_cast<std::int32_t>(i);
    return -1;
}

namespace {

// Reads `n` properties of one unit; values present where their status is 0.
std::int32_t ReadUnit(std::uint32_t session, std::int32_t index, std::initializer_list<std::int32_t> ids,
                      std::map<std::int32_t, std::int32_t>& present)
{
    std::vector<std::int32_t> idv(ids), values(idv.size(), 0), st(idv.size(), 2);
    std::vector<void*> pv;
    for (auto& v : values)
        pv.push_back(&v);
    std::int32_t rc = VrtGetDeviceInfo(session, index, static_cast<std::int32_t>(idv.size()), idv.data(), pv.data(), st.data());
    if (rc != 0 && rc != 26)
        return rc;
    for (std::size_t i = 0; i < idv.size(); ++i)
        if (st[i] == 0)
            present[idv[i]] = values[i];
    return 0;
}

std::int32_t UnitState(std::uint32_t session, std::int32_t unitType, std::int32_t& state)
{
    if (unitType == 801)
        unitType = 800;
    bool known = unitType == 800 || unitType == 802 || unitType == 804 || unitType == 9023;
    if (!known)
        return unitType == 9020 || unitType == 9022 || unitType == 803 || unitType == 805 || unitType == 806 ? 22 : 5;
    std::int32_t index = UnitIndex(unitType);
    if (index < 0)
        return 22;
    std::map<std::int32_t, std::int32_t> p;
    auto has = [&](std::int32_t id, std::int32_t value) { return p.count(id) && p[id] == value; };
    auto positive = [&](std::int32_t id) { return p.count(id) && p[id] > 0; };
    std::int32_t rc = 0;
    switch (unitType) {
    case 800:
        rc = ReadUnit(session, index, { 10827 }, p);
        state = has(10827, 841) ? 9032 : 9030;
        break;
    case 802:
        rc = ReadUnit(session, index, { 10828, 10826, 829, 830, 831, 10827 }, p);
        state = has(10828, 850) ? 850
            : has(10828, 851)   ? 9031
            : has(10826, 80)    ? 9031
            : positive(829) || positive(831) ? 9033
            : has(10827, 841)   ? 9032
                                : 9030;
        break;
    case 804:
        rc = ReadUnit(session, index, { 10828, 829, 830, 831 }, p);
        state = has(10828, 850) ? 850 : positive(829) || positive(830) || positive(831) ? 9033 : 9032;
        break;
    default: // 9023
        rc = ReadUnit(session, index, { 10825, 829, 830, 831 }, p);
        state = has(10825, 81) || positive(829) || positive(830) || positive(831) ? 9033 : 9032;
    }
    return rc;
}

} // namespace

std::int32_t GetDeviceInfoValue(std::uint32_t session, std::int32_t unitType, std::int32_t code, void* value)
{
    if (!value)
        return 10;
    if (!FindSession(session))
        return 4;
    if (code == 10828) {
        std::int32_t state = 0;
        std::int32_t rc = UnitState(session, unitType, state);
        if (rc == 0)
            *static_cast<std::int32_t*>(value) = state;
        return rc;
    }
    const auto& table = AvailabilityTable();
    auto row = table.find(unitType);
    if (row == table.end())
        return 5;
    if (row->second.unavailable.count(code))
        return 22;
    if (!row->second.passed.count(code))
        return 14;
    std::int32_t index = UnitIndex(unitType);
    if (index < 0)
        return 22;
    std::int32_t status = 2;
    std::int32_t rc = VrtGetDeviceInfo(session, index, 1, &code, &value, &status);
    if (rc != 0 && rc != 26)
        return rc;
    return status;
}

} // namespace vrt
