#pragma once
// The client's read-only copies of the printer's elements. Each is built once from the schema
// object while it lives and never refers to it afterwards. Absent members read as null, empty
// texts, empty lists or -100 (remaining supply); nil list entries are skipped.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "fenzbc/IFenzBasicClient.h"

class fenzDataDevice__Printer;
class fenzDataDevice__Marker;
class fenzDataDevice__MarkerFeederUnits;
class fenzDataDevice__MediaFeederUnits;
class fenzDataResource__MediaCatalog;
class fenzDataDevice__FinishingUnits;
class fenzDataDevice__DeliveringUnits;
class fenzDataResource__MediaSupplyDescription;

namespace fenzbc {

// A counted unit list: the count as the printer reports it, units by index from 1.
template <class Interface, class Unit>
class Units : public Interface {
public:
    virtual ~Units() = default;
    std::int32_t getUnitCount() override { return m_count; }
    Unit* getUnit(std::int32_t index) override
    {
        return index >= 1 && static_cast<std::size_t>(index) <= m_units.size() ? m_units[index - 1].get() : nullptr;
    }

protected:
    std::int32_t m_count { 0 };
    std::vector<std::shared_ptr<Unit>> m_units;
};

// The base of a finisher and of an output tray: the unit number the printer gave the unit.
class Unit {
public:
    explicit Unit(std::int32_t unitNumber) : m_unitNumber(unitNumber) { }
    virtual std::int32_t getUnitNumber() { return m_unitNumber; }

protected:
    ~Unit() = default;

private:
    std::int32_t m_unitNumber;
};

class MediaSupplyDescription final : public IMediaSupplyDescription {
public:
    explicit MediaSupplyDescription(const fenzDataResource__MediaSupplyDescription* element);
    const wchar_t* getMediaSupplyName() override { return m_name.c_str(); }
    const wchar_t* getMediaSupplyKey() override { return m_key.c_str(); }

private:
    std::wstring m_name;
    std::wstring m_key;
};

struct PrinterData;
class Printer final : public IPrinter {
public:
    explicit Printer(const fenzDataDevice__Printer& element);
    ~Printer();
    IPrinterDescription* getPrinterDescription() override;
    IPrinterStatus* getPrinterStatus() override;
    IPrinterProcessingSupported* getPrinterProcessingSupported() override;

private:
    std::unique_ptr<PrinterData> m_data;
};

struct MarkerData;
class Marker final : public IMarker {
public:
    explicit Marker(const fenzDataDevice__Marker& element);
    ~Marker();
    IMarkerDescription* getMarkerDescription() override;

private:
    std::unique_ptr<MarkerData> m_data;
};

class MarkerFeederUnits final : public Units<IMarkerFeederUnits, IMarkerFeeder> {
public:
    explicit MarkerFeederUnits(const fenzDataDevice__MarkerFeederUnits& element);
};

class MediaFeederUnits final : public Units<IMediaFeederUnits, IMediaFeeder> {
public:
    explicit MediaFeederUnits(const fenzDataDevice__MediaFeederUnits& element);
};

class FinishingUnits final : public Units<IFinishingUnits, IFinisher> {
public:
    explicit FinishingUnits(const fenzDataDevice__FinishingUnits& element);
};

class DeliveringUnits final : public Units<IDeliveringUnits, IOutputTray> {
public:
    explicit DeliveringUnits(const fenzDataDevice__DeliveringUnits& element);
};

struct CatalogData;
class MediaCatalog final : public IMediaCatalog {
public:
    explicit MediaCatalog(const fenzDataResource__MediaCatalog& element);
    ~MediaCatalog() override;
    const std::vector<IContinuousRoll*>& getContinuousRolls() override;
    IContinuousRoll* findContinuousRoll(IMediaSupplyDescription* supply) override;
    IMediaType* findMediaType(const wchar_t* id) override;
    IRollSize* findRollSize(const wchar_t* id) override;
    ISheetSize* findSheetSize(const wchar_t* id) override;
    const std::vector<std::wstring>& getMediaTypeIds() override;
    const std::vector<std::wstring>& getRollSizeIds() override;
    const std::vector<std::wstring>& getSheetSizeIds() override;
    const std::vector<ICutSheet*>& getCutSheets() override;
    ICutSheet* findCutSheet(IMediaSupplyDescription* supply) override;

private:
    std::unique_ptr<CatalogData> m_data;
};

// The pieces of a ';'-separated list (empty pieces kept; an empty text gives none).
std::vector<std::wstring> splitSemicolonList(const std::wstring& text);
// Fold-legend position of a setting value: LeadingLeft 1 … TrailingRight 4, else 0.
std::int32_t FoldLegendPosition(const std::wstring& value);

} // namespace fenzbc
