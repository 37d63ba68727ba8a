/*
 * Turns the elements read from a printer's answer into a tree of objects behind the client's
 * interfaces. Constructors do the work: each takes an element, copies its texts and numbers and
 * builds child objects for the parts that are present, and the getters then hand out what was
 * stored. A missing optional part shows either as a null child or as a default value, depending on
 * the class. The pointers and references that getters return belong to the object asked and last
 * as long as it does. Printer, Marker and MediaCatalog keep their contents in data structs defined
 * here, and the catalog adds lookups by key and by id over its lists.
 */
#include "Model.h"
#include "soapH.h"

#include <cwchar>

namespace fenzbc {
namespace {


// Reads an optional text without a null test at the caller: a null pointer gives an empty text.
const std::wstring& Text(const std::wstring* p)
{
    // Static because the function returns a reference: a local string would be gone by the time
    // the caller reads it.
    static const std::wstring empty;
    return p ? *p : empty;
}

// --- printer
class PrinterDescription final : public IPrinterDescription {
public:
    explicit PrinterDescription(const fenzDataDevice__PrinterDescription& e)
        : m_model(e.printerModel), m_version(e.printerVersion), m_password(e.passwordPrintingSupported) { }
    const wchar_t* getPrinterModel() override { return m_model.c_str(); }
    const wchar_t* getPrinterVersion() override { return m_version.c_str(); }
    bool isPasswordPrintingSupported() override { return m_password; }

private:
    std::wstring m_model, m_version;
    bool m_password;
};

// The state plus a copy of the reasons. Without a reasons element the list is empty, so
// hasPrinterStateReason then answers false for any reason.
class PrinterStatus final : public IPrinterStatus {
public:
    explicit PrinterStatus(const fenzDataDevice__PrinterStatus& e) : m_state(e.printerState)
    {
        if (e.printerStateReasons)
            m_reasons = e.printerStateReasons->printerStateReason;
    }
    const wchar_t* getPrinterState() override { return m_state.c_str(); }
    const std::vector<std::wstring>& getPrinterStateReasons() override { return m_reasons; }
    bool hasPrinterStateReason(const std::wstring& reason) override
    {
        // Whole texts are compared, case included; part of a reason does not match.
        for (const auto& r : m_reasons)
            if (r == reason)
                return true;
        return false;
    }

private:
    std::wstring m_state;
    std::vector<std::wstring> m_reasons;
};

class JobWorkflow final : public IJobWorkflow {
public:
    JobWorkflow(std::wstring value, std::wstring usage) : m_value(std::move(value)), m_usage(std::move(usage)) { }
    const wchar_t* getJobWorkflowValue() override { return m_value.c_str(); }
    const wchar_t* getJobWorkflowUsage() override { return m_usage.c_str(); }

private:
    std::wstring m_value, m_usage;
};

// Keeps two vectors in step: m_owned holds the workflows and m_list the interface pointers that
// callers get. The pointers stay good while m_owned grows, since growing moves the unique_ptrs and
// not the workflows they point to.
class PrinterProcessingSupported final : public IPrinterProcessingSupported {
public:
    explicit PrinterProcessingSupported(const fenzDataDevice__PrinterProcessingSupported& e)
    {
        // Without a workflows element both vectors stay empty, and the two "supported" questions
        // answer false. Null entries are skipped, so callers need not test the pointers in the
        // list.
        if (e.jobWorkflows)
            for (const auto* w : e.jobWorkflows->jobWorkflow)
                if (w) {
                    m_owned.push_back(std::make_unique<JobWorkflow>(w->__item, w->usage));
                    m_list.push_back(m_owned.back().get());
                }
    }
    const std::vector<IJobWorkflow*>& getJobWorkflows() override { return m_list; }
    // A null usage asks for the workflow value alone, whatever usage the printer gave with it.
    bool isPrinterQueueSupported(const wchar_t* usage) override { return Supported(kJobWorkflowPrinterQueue, usage); }
    bool isJobRepositorySupported(const wchar_t* usage) override { return Supported(kJobWorkflowJobRepository, usage); }

private:
    // Only the first workflow of the value counts.
    bool Supported(const wchar_t* value, const wchar_t* usage)
    {
        // The return sits inside the match, so the first workflow of the value decides. With the
        // queue value listed twice, first with usage "a" and then with "b", a question for "b"
        // gives false, while a null usage gives true.
        for (IJobWorkflow* w : m_list)
            if (std::wcscmp(w->getJobWorkflowValue(), value) == 0)
                return !usage || std::wcscmp(w->getJobWorkflowUsage(), usage) == 0;
        return false;
    }

    std::vector<std::unique_ptr<JobWorkflow>> m_owned;
    std::vector<IJobWorkflow*> m_list;
};

// --- marker
class MarkerMargins final : public IMarkerMargins {
public:
    // The margins are public fields, filled by MarkerDescription and read through the interface.
    std::int32_t getMarkerNorthMargin() override { return north; }
    std::int32_t getMarkerSouthMargin() override { return south; }
    std::int32_t getMarkerWestMargin() override { return west; }
    std::int32_t getMarkerEastMargin() override { return east; }
    std::int32_t north { 0 }, south { 0 }, west { 0 }, east { 0 };
};

class MarkerDescription final : public IMarkerDescription {
public:
    explicit MarkerDescription(const fenzDataDevice__MarkerDescription& e)
    {
        // Without a margins element the four values keep their initial 0, so a caller cannot tell
        // missing margins from margins of 0.
        if (const auto* m = e.markerMargins) {
            m_margins.north = m->markerNorthMargin;
            m_margins.south = m->markerSouthMargin;
            m_margins.west = m->markerWestMargin;
            m_margins.east = m->markerEastMargin;
        }
    }
    // The address of a member, hence not null even when the answer had no margins.
    IMarkerMargins* getMarkerMargins() override { return &m_margins; }

private:
    MarkerMargins m_margins;
};

class MarkerFeederSupplyDescription final : public IMarkerFeederSupplyDescription {
public:
    explicit MarkerFeederSupplyDescription(std::wstring colorant) : m_colorant(std::move(colorant)) { }
    const wchar_t* getMarkerSupplyColorant() override { return m_colorant.c_str(); }

private:
    std::wstring m_colorant;
};

// The level and the supply description are optional, and both getters return null when the answer
// left them out.
class MarkerFeederStatus final : public IMarkerFeederStatus {
public:
    explicit MarkerFeederStatus(const fenzDataDevice__MarkerFeederStatus& e) : m_state(e.markerFeederState)
    {
        // Held through a pointer so that "no level given" (null) stays distinct from a level of 0.
        // The value is copied, so the pointer handed out refers to this object and not to the
        // element.
        if (e.fenzDataResource__markerSupplyLevel)
            m_level = std::make_unique<std::int32_t>(*e.fenzDataResource__markerSupplyLevel);
        if (e.fenzDataResource__markerSupplyDescription)
            m_supply = std::make_unique<MarkerFeederSupplyDescription>(e.fenzDataResource__markerSupplyDescription->markerSupplyColorant);
    }
    const wchar_t* getMarkerFeederState() override { return m_state.c_str(); }
    const std::int32_t* getMarkerSupplyLevel() override { return m_level.get(); }
    IMarkerFeederSupplyDescription* getMarkerSupplyDescription() override { return m_supply.get(); }

private:
    std::wstring m_state;
    std::unique_ptr<std::int32_t> m_level;
    std::unique_ptr<MarkerFeederSupplyDescription> m_supply;
};

// One feeder with its unit number. The status is null when the element has none, so callers must
// test it before they read the state.
class MarkerFeeder final : public IMarkerFeeder {
public:
    explicit MarkerFeeder(const fenzDataDevice__MarkerFeeder& e) : m_number(e.unitNumber)
    {
        if (e.markerFeederStatus)
            m_status = std::make_unique<MarkerFeederStatus>(*e.markerFeederStatus);
    }
    std::int32_t getUnitNumber() override { return m_number; }
    IMarkerFeederStatus* getMarkerFeederStatus() override { return m_status.get(); }

private:
    std::int32_t m_number;
    std::unique_ptr<MarkerFeederStatus> m_status;
};

// --- media feeders
class MediaFeederDescription final : public IMediaFeederDescription {
public:
    explicit MediaFeederDescription(std::wstring type) : m_type(std::move(type)) { }
    const wchar_t* getMediaFeederType() override { return m_type.c_str(); }

private:
    std::wstring m_type;
};

// The state of one media feeder. The missing parts show in three ways: the direction as an empty
// text, the supply description as null and the remaining supply as -100.
class MediaFeederStatus final : public IMediaFeederStatus {
public:
    // -100 stands in when the remaining supply is absent, which keeps that case apart from a
    // reported 0. Code that compares or adds up the value must check for it first.
    explicit MediaFeederStatus(const fenzDataDevice__MediaFeederStatus& e)
        : m_state(e.mediaFeederState), m_direction(Text(e.mediaFeedDirection)),
          m_remaining(e.remainingMediaSupply ? *e.remainingMediaSupply : -100)
    {
        // MediaSupplyDescription accepts a null element too; the test here is what makes the
        // getter return null instead of a description with nothing filled in.
        if (e.fenzDataResource__mediaSupplyDescription)
            m_supply = std::make_unique<MediaSupplyDescription>(e.fenzDataResource__mediaSupplyDescription);
    }
    const wchar_t* getMediaFeederState() override { return m_state.c_str(); }
    const wchar_t* getMediaFeedDirection() override { return m_direction.c_str(); }
    IMediaSupplyDescription* getMediaSupplyDescription() override { return m_supply.get(); }
    std::int32_t getRemainingMediaSupply() override { return m_remaining; }

private:
    std::wstring m_state, m_direction;
    std::unique_ptr<MediaSupplyDescription> m_supply;
    std::int32_t m_remaining;
};

// A feeder's status and description are independent of each other: either may be null while the
// other is there.
class MediaFeeder final : public IMediaFeeder {
public:
    explicit MediaFeeder(const fenzDataDevice__MediaFeeder& e) : m_number(e.unitNumber)
    {
        if (e.mediaFeederStatus)
            m_status = std::make_unique<MediaFeederStatus>(*e.mediaFeederStatus);
        if (e.mediaFeederDescription)
            m_description = std::make_unique<MediaFeederDescription>(e.mediaFeederDescription->mediaFeederType);
    }
    std::int32_t getUnitNumber() override { return m_number; }
    IMediaFeederStatus* getMediaFeederStatus() override { return m_status.get(); }
    IMediaFeederDescription* getMediaFeederDescription() override { return m_description.get(); }

private:
    std::int32_t m_number;
    std::unique_ptr<MediaFeederStatus> m_status;
    std::unique_ptr<MediaFeederDescription> m_description;
};

// --- finishing and delivering
class FoldProgram final : public IFoldProgram {
public:
    // Takes the name and looks through the program's settings for the legend position. Without
    // directives, or without a setting of that name, the position stays 0.
    explicit FoldProgram(const fenzDataDevice__FoldProgram& e) : m_name(e.foldProgramName)
    {
        if (e.foldProgramDirectives)
            for (const auto* s : e.foldProgramDirectives->fenzDataJob__setting)
                if (s && s->name == L"FoldLegendPosition") {
                    // This calls the conversion function of the same name as the setting. A value
                    // it does not know gives 0, the same as no setting at all.
                    m_position = FoldLegendPosition(s->value);
                    // The first setting of the name settles it, even when its value was not
                    // recognised; later ones are not looked at.
                    break;
                }
    }
    const wchar_t* getFoldProgramName() override { return m_name.c_str(); }
    std::int32_t getFoldLegendPosition() override { return m_position; }

private:
    std::wstring m_name;
    std::int32_t m_position { 0 };
};

// Keeps the names in the order of the answer and the programs in a map for the lookup by name.
// Both are filled together, so each listed name finds a program.
class FinisherProcessingSupported final : public IFinisherProcessingSupported {
public:
    explicit FinisherProcessingSupported(const fenzDataDevice__FinisherProcessingSupported& e)
    {
        // A name that is already in the map is skipped, so the first program of a name wins and
        // the name is listed once. Testing the map before adding to m_names is what keeps the two
        // the same size.
        if (e.foldPrograms)
            for (const auto* p : e.foldPrograms->foldProgram)
                if (p && !m_programs.count(p->foldProgramName)) {
                    m_names.push_back(p->foldProgramName);
                    m_programs.emplace(p->foldProgramName, std::make_unique<FoldProgram>(*p));
                }
    }
    const std::vector<std::wstring>& getFoldProgramNames() override { return m_names; }
    IFoldProgram* getFoldProgram(const wchar_t* name) override
    {
        // The null test must come before the lookup: the map's key is a std::wstring, and building
        // one from a null pointer is undefined. A null name and an unknown one both return null.
        const auto it = name ? m_programs.find(name) : m_programs.end();
        return it == m_programs.end() ? nullptr : it->second.get();
    }

private:
    std::vector<std::wstring> m_names;
    std::map<std::wstring, std::unique_ptr<FoldProgram>> m_programs;
};

// Plain copies of the eight texts, with no optional parts.
class FinisherDescription final : public IFinisherDescription {
public:
    explicit FinisherDescription(const fenzDataDevice__FinisherDescription& e)
        : m_type(e.finisherType)
        , m_name(e.finisherName)
        , m_info(e.finisherInfo)
        , m_location(e.finisherLocation)
        , m_model(e.finisherModel)
        , m_makeAndModel(e.finisherMakeAndModel)
        , m_version(e.finisherVersion)
        , m_key(e.finisherKey)
    {
    }
    const wchar_t* getFinisherType() override { return m_type.c_str(); }
    const wchar_t* getFinisherName() override { return m_name.c_str(); }
    const wchar_t* getFinisherInfo() override { return m_info.c_str(); }
    const wchar_t* getFinisherLocation() override { return m_location.c_str(); }
    const wchar_t* getFinisherModel() override { return m_model.c_str(); }
    const wchar_t* getFinisherMakeAndModel() override { return m_makeAndModel.c_str(); }
    const wchar_t* getFinisherVersion() override { return m_version.c_str(); }
    const wchar_t* getFinisherKey() override { return m_key.c_str(); }

private:
    std::wstring m_type, m_name, m_info, m_location, m_model, m_makeAndModel, m_version, m_key;
};

// The unit number lives in the Unit base, while IFinisher asks for it through its own interface;
// getUnitNumber joins the two. Processing and description are null when absent.
class Finisher final : public IFinisher, public Unit {
public:
    explicit Finisher(const fenzDataDevice__Finisher& e) : Unit(e.unitNumber)
    {
        if (e.finisherProcessingSupported)
            m_processing = std::make_unique<FinisherProcessingSupported>(*e.finisherProcessingSupported);
        if (e.finisherDescription)
            m_description = std::make_unique<FinisherDescription>(*e.finisherDescription);
    }
    // The qualifier matters: an unqualified call would find this same function and recurse without
    // end.
    std::int32_t getUnitNumber() override { return Unit::getUnitNumber(); }
    IFinisherProcessingSupported* getFinisherProcessingSupported() override { return m_processing.get(); }
    IFinisherDescription* getFinisherDescription() override { return m_description.get(); }

private:
    std::unique_ptr<FinisherProcessingSupported> m_processing;
    std::unique_ptr<FinisherDescription> m_description;
};

class OutputTrayDescription final : public IOutputTrayDescription {
public:
    // The supported media types are copied as keys, not as catalogue entries. Without the element
    // the list is empty.
    explicit OutputTrayDescription(const fenzDataDevice__OutputTrayDescription& e) : m_type(e.outputTrayType)
    {
        if (e.mediaTypeSupported)
            m_mediaTypes = e.mediaTypeSupported->fenzDataResource__mediaTypeKey;
    }
    const wchar_t* getOutputTrayType() override { return m_type.c_str(); }
    const std::vector<std::wstring>& getMediaTypesSupported() override { return m_mediaTypes; }

private:
    std::wstring m_type;
    std::vector<std::wstring> m_mediaTypes;
};

// Built like Finisher: the number comes from the Unit base, and the description is null when
// absent.
class OutputTray final : public IOutputTray, public Unit {
public:
    explicit OutputTray(const fenzDataDevice__OutputTray& e) : Unit(e.unitNumber)
    {
        if (e.outputTrayDescription)
            m_description = std::make_unique<OutputTrayDescription>(*e.outputTrayDescription);
    }
    std::int32_t getUnitNumber() override { return Unit::getUnitNumber(); }
    IOutputTrayDescription* getOutputTrayDescription() override { return m_description.get(); }

private:
    std::unique_ptr<OutputTrayDescription> m_description;
};

// --- catalog
class ContinuousRoll final : public IContinuousRoll {
public:
    // The two sheet size lists arrive as single texts with semicolons and are split once here, so
    // the getters can return references to stored vectors. The supply pointer is passed on
    // untested because MediaSupplyDescription handles null.
    explicit ContinuousRoll(const fenzDataResource__ContinuousRoll& e)
        : supply(e.mediaSupplyDescription)
        , m_type(e.mediaTypeRef)
        , m_size(e.rollSizeRef)
        , m_portrait(splitSemicolonList(e.portraitSheetSizeRefs))
        , m_landscape(splitSemicolonList(e.landscapeSheetSizeRefs))
    {
    }
    const wchar_t* getMediaTypeRef() override { return m_type.c_str(); }
    const wchar_t* getRollSizeRef() override { return m_size.c_str(); }
    const std::vector<std::wstring>& getPortraitSheetSizeRefs() override { return m_portrait; }
    const std::vector<std::wstring>& getLandscapeSheetSizeRefs() override { return m_landscape; }
    // Public because MediaCatalog::findContinuousRoll compares its key.
    MediaSupplyDescription supply;

private:
    std::wstring m_type, m_size;
    std::vector<std::wstring> m_portrait, m_landscape;
};

// The cut-sheet counterpart of ContinuousRoll, with one size reference instead of two lists; its
// supply serves MediaCatalog::findCutSheet.
class CutSheet final : public ICutSheet {
public:
    explicit CutSheet(const fenzDataResource__CutSheet& e)
        : supply(e.mediaSupplyDescription), m_type(e.mediaTypeRef), m_size(e.sheetSizeRef) { }
    const wchar_t* getMediaTypeRef() override { return m_type.c_str(); }
    const wchar_t* getSheetSizeRef() override { return m_size.c_str(); }
    MediaSupplyDescription supply;

private:
    std::wstring m_type, m_size;
};

class MediaTypeDescription final : public IMediaTypeDescription {
public:
    const wchar_t* getMediaTypeName() override { return name.c_str(); }
    const wchar_t* getMediaTypeKey() override { return key.c_str(); }
    std::wstring name, key;
};

// The description is a member and not a pointer, so its getter does not return null. When the
// element has no description, name and key are empty texts.
class MediaType final : public IMediaType {
public:
    explicit MediaType(const fenzDataResource__MediaType& e) : m_id(e.mediaTypeId)
    {
        if (const auto* d = e.mediaTypeDescription) {
            m_description.name = d->mediaTypeName;
            m_description.key = d->mediaTypeKey;
        }
    }
    IMediaTypeDescription* getMediaTypeDescription() override { return &m_description; }
    const wchar_t* getMediaTypeId() override { return m_id.c_str(); }

private:
    MediaTypeDescription m_description;
    std::wstring m_id;
};

class RollSizeDescription final : public IRollSizeDescription {
public:
    const wchar_t* getMediaSizeName() override { return name.c_str(); }
    std::int32_t getMediaWidth() override { return width; }
    const wchar_t* getMediaSeries() override { return series.c_str(); }
    const wchar_t* getMediaSizeKey() override { return key.c_str(); }
    std::wstring name;
    std::int32_t width { 0 };
    std::wstring series, key;
};

// As in MediaType, the description is there even when the element has none; its width is then 0
// and its texts are empty.
class RollSize final : public IRollSize {
public:
    explicit RollSize(const fenzDataResource__RollSize& e) : m_id(e.rollSizeId)
    {
        if (const auto* d = e.rollSizeDescription) {
            m_description.name = d->mediaSizeName;
            m_description.width = d->mediaWidth;
            m_description.series = d->mediaSeries;
            m_description.key = d->mediaSizeKey;
        }
    }
    IRollSizeDescription* getRollSizeDescription() override { return &m_description; }
    const wchar_t* getRollSizeId() override { return m_id.c_str(); }

private:
    RollSizeDescription m_description;
    std::wstring m_id;
};

class SheetSizeDescription final : public ISheetSizeDescription {
public:
    const wchar_t* getMediaSizeName() override { return name.c_str(); }
    std::int32_t getMediaWidth() override { return width; }
    std::int32_t getMediaHeight() override { return height; }
    const wchar_t* getMediaSeries() override { return series.c_str(); }
    const wchar_t* getMediaSizeKey() override { return key.c_str(); }
    std::wstring name;
    std::int32_t width { 0 }, height { 0 };
    std::wstring series, key;
};

// Follows RollSize and adds a height; width and height are both 0 without a description element.
class SheetSize final : public ISheetSize {
public:
    explicit SheetSize(const fenzDataResource__SheetSize& e) : m_id(e.sheetSizeId)
    {
        if (const auto* d = e.sheetSizeDescription) {
            m_description.name = d->mediaSizeName;
            m_description.width = d->mediaWidth;
            m_description.height = d->mediaHeight;
            m_description.series = d->mediaSeries;
            m_description.key = d->mediaSizeKey;
        }
    }
    ISheetSizeDescription* getSheetSizeDescription() override { return &m_description; }
    const wchar_t* getSheetSizeId() override { return m_id.c_str(); }

private:
    SheetSizeDescription m_description;
    std::wstring m_id;
};

// Builds a Model from each non-null element, in order, and records it twice: owned keeps it alive,
// list gives callers the interface pointer. Starting from two empty vectors, entry i of one
// belongs to entry i of the other. Later code must not remove from owned alone, or list would keep
// a dangling pointer.
template <class Model, class Element, class Interface>
void Append(const std::vector<Element*>& from, std::vector<std::unique_ptr<Model>>& owned, std::vector<Interface*>& list)
{
    for (const Element* e : from)
        if (e) {
            owned.push_back(std::make_unique<Model>(*e));
            list.push_back(owned.back().get());
        }
}

// Linear search shared by the catalogue's id lookups; get is the member function that returns an
// item's id. The first item with the id wins, and a null id or one not found returns null.
template <class T, class Get>
T* FindById(const std::vector<std::unique_ptr<T>>& items, const wchar_t* id, Get get)
{
    if (!id)
        return nullptr;
    // The copy makes the == below compare characters. Both sides are wchar_t pointers otherwise,
    // and comparing those would compare addresses.
    const std::wstring key = id;
    for (const auto& item : items)
        if (key == (item.get()->*get)())
            return item.get();
    return nullptr;
}

} // namespace

// Splits at each semicolon and keeps empty pieces: "a;;b" gives "a", "" and "b", and "a;" gives
// "a" and "". Blanks around a piece are not trimmed.
std::vector<std::wstring> splitSemicolonList(const std::wstring& text)
{
    std::vector<std::wstring> pieces;
    // An empty text means an empty list; without this return the last push_back would add one
    // empty piece.
    if (text.empty())
        return pieces;
    std::size_t start = 0;
    // For "A4;A3" the first cut is 2, so "A4" is stored and start becomes 3; no further semicolon
    // is found, and the loop ends with start at the last piece.
    for (std::size_t cut; (cut = text.find(L';', start)) != std::wstring::npos; start = cut + 1)
        pieces.push_back(text.substr(start, cut - start));
    // After a trailing semicolon start equals the length of the text, which substr allows: it
    // returns an empty piece.
    pieces.push_back(text.substr(start));
    return pieces;
}

// Gives the position as a number from 1 to 4, or 0 for any other text. "TrailingLeft" is at index
// 2 and gives 3. The match is exact, case included.
std::int32_t FoldLegendPosition(const std::wstring& value)
{
    // The order of the names defines the numbers returned, so reordering them changes what
    // getFoldLegendPosition reports. The loop's bound of 4 has to follow the length of the table.
    static const wchar_t* const kNames[] = { L"LeadingLeft", L"LeadingRight", L"TrailingLeft", L"TrailingRight" };
    for (std::int32_t i = 0; i < 4; ++i)
        if (value == kNames[i])
            return i + 1;
    return 0;
}

// Null is allowed and leaves name and key as they were initialised. ContinuousRoll and CutSheet
// rely on this, as they pass the element's pointer without a test.
MediaSupplyDescription::MediaSupplyDescription(const fenzDataResource__MediaSupplyDescription* e)
{
    if (e) {
        m_name = e->mediaSupplyName;
        m_key = e->mediaSupplyKey;
    }
}

// The parts behind a Printer. Their classes are local to this source, and Printer reaches them
// through m_data.
struct PrinterData {
    std::unique_ptr<PrinterDescription> description;
    std::unique_ptr<PrinterStatus> status;
    std::unique_ptr<PrinterProcessingSupported> processing;
};

// Creates m_data in any case and a part only when the answer has it. The getters can therefore use
// m_data without a test, but callers must expect null from each of them.
Printer::Printer(const fenzDataDevice__Printer& e) : m_data(std::make_unique<PrinterData>())
{
    if (e.printerDescription)
        m_data->description = std::make_unique<PrinterDescription>(*e.printerDescription);
    if (e.printerStatus)
        m_data->status = std::make_unique<PrinterStatus>(*e.printerStatus);
    if (e.printerProcessingSupported)
        m_data->processing = std::make_unique<PrinterProcessingSupported>(*e.printerProcessingSupported);
}
// Defaulted here, below the definition of PrinterData, because a unique_ptr needs the complete
// type to delete what it holds.
Printer::~Printer() = default;
IPrinterDescription* Printer::getPrinterDescription() { return m_data->description.get(); }
IPrinterStatus* Printer::getPrinterStatus() { return m_data->status.get(); }
IPrinterProcessingSupported* Printer::getPrinterProcessingSupported() { return m_data->processing.get(); }

struct MarkerData {
    std::unique_ptr<MarkerDescription> description;
};

// Same scheme as Printer with a single part: m_data is there from the start, and the description
// is null when absent.
Marker::Marker(const fenzDataDevice__Marker& e) : m_data(std::make_unique<MarkerData>())
{
    if (e.markerDescription)
        m_data->description = std::make_unique<MarkerDescription>(*e.markerDescription);
}
Marker::~Marker() = default;
IMarkerDescription* Marker::getMarkerDescription() { return m_data->description.get(); }

// Shared by the four unit lists. The model class is named by the caller; interface and element
// types are deduced from the arguments. Inside this template Unit means that model class, not the
// base class of Finisher and OutputTray.
template <class Unit, class Interface, class Element>
static void FillUnits(std::int32_t& count, std::vector<std::shared_ptr<Interface>>& units, int unitCount,
                      const std::vector<Element*>& from)
{
    // The count is the number the printer stated, not the number of units built. An answer that
    // states 3 and carries two elements gives a count of 3 and two units, so loops should go by
    // the vector's size.
    count = unitCount;
    for (const Element* e : from)
        if (e)
            units.push_back(std::make_shared<Unit>(*e));
}

MarkerFeederUnits::MarkerFeederUnits(const fenzDataDevice__MarkerFeederUnits& e)
{
    FillUnits<MarkerFeeder>(m_count, m_units, e.unitCount, e.markerFeeder);
}

MediaFeederUnits::MediaFeederUnits(const fenzDataDevice__MediaFeederUnits& e)
{
    FillUnits<MediaFeeder>(m_count, m_units, e.unitCount, e.mediaFeeder);
}

FinishingUnits::FinishingUnits(const fenzDataDevice__FinishingUnits& e)
{
    FillUnits<Finisher>(m_count, m_units, e.unitCount, e.finisher);
}

DeliveringUnits::DeliveringUnits(const fenzDataDevice__DeliveringUnits& e)
{
    FillUnits<OutputTray>(m_count, m_units, e.unitCount, e.outputTray);
}

// Owners and interface lists in pairs, filled by Append. The owning vectors serve the lookups, the
// pointer lists and id lists serve the getters.
struct CatalogData {
    std::vector<std::unique_ptr<ContinuousRoll>> rolls;
    std::vector<IContinuousRoll*> rollList;
    std::vector<std::unique_ptr<CutSheet>> sheets;
    std::vector<ICutSheet*> sheetList;
    std::vector<std::unique_ptr<MediaType>> types;
    std::vector<IMediaType*> typeList;
    std::vector<std::unique_ptr<RollSize>> rollSizes;
    std::vector<IRollSize*> rollSizeList;
    std::vector<std::unique_ptr<SheetSize>> sheetSizes;
    std::vector<ISheetSize*> sheetSizeList;
    // Ids in the order of types, rollSizes and sheetSizes.
    std::vector<std::wstring> typeIds, rollSizeIds, sheetSizeIds;
};

// A group missing from the answer leaves its vectors empty; it is no error.
MediaCatalog::MediaCatalog(const fenzDataResource__MediaCatalog& e) : m_data(std::make_unique<CatalogData>())
{
    CatalogData& d = *m_data;
    if (e.continuousRolls)
        Append(e.continuousRolls->continuousRoll, d.rolls, d.rollList);
    if (e.cutSheets)
        Append(e.cutSheets->cutSheet, d.sheets, d.sheetList);
    if (e.mediaTypes)
        Append(e.mediaTypes->mediaType, d.types, d.typeList);
    if (e.rollSizes)
        Append(e.rollSizes->rollSize, d.rollSizes, d.rollSizeList);
    if (e.sheetSizes)
        Append(e.sheetSizes->sheetSize, d.sheetSizes, d.sheetSizeList);
    // The ids are read from the models just built, so this has to follow the Append calls. Null
    // elements are already gone, and id i belongs to item i. Repeated ids are all listed, though a
    // lookup by id returns the first item.
    for (const auto& t : d.types)
        d.typeIds.emplace_back(t->getMediaTypeId());
    for (const auto& r : d.rollSizes)
        d.rollSizeIds.emplace_back(r->getRollSizeId());
    for (const auto& s : d.sheetSizes)
        d.sheetSizeIds.emplace_back(s->getSheetSizeId());
}

MediaCatalog::~MediaCatalog() = default;
const std::vector<IContinuousRoll*>& MediaCatalog::getContinuousRolls() { return m_data->rollList; }
const std::vector<ICutSheet*>& MediaCatalog::getCutSheets() { return m_data->sheetList; }
const std::vector<std::wstring>& MediaCatalog::getMediaTypeIds() { return m_data->typeIds; }
const std::vector<std::wstring>& MediaCatalog::getRollSizeIds() { return m_data->rollSizeIds; }
const std::vector<std::wstring>& MediaCatalog::getSheetSizeIds() { return m_data->sheetSizeIds; }

// Finds the first roll whose supply key equals that of the given supply. Unlike the lookups by id
// it does not return null: a null supply or a key without a roll throws IMediaCatalogException, so
// callers need a handler.
IContinuousRoll* MediaCatalog::findContinuousRoll(IMediaSupplyDescription* supply)
{
    // Held as a std::wstring so that the comparison below goes by characters. The supply test is
    // repeated in the loop so that a null supply matches no roll, whatever keys the rolls have.
    const std::wstring key = supply ? supply->getMediaSupplyKey() : L"";
    for (const auto& roll : m_data->rolls)
        if (supply && key == roll->supply.getMediaSupplyKey())
            return roll.get();
    throw IMediaCatalogException();
}

// The same search over the cut sheets, with the same exception when nothing matches or the supply
// is null.
ICutSheet* MediaCatalog::findCutSheet(IMediaSupplyDescription* supply)
{
    const std::wstring key = supply ? supply->getMediaSupplyKey() : L"";
    for (const auto& sheet : m_data->sheets)
        if (supply && key == sheet->supply.getMediaSupplyKey())
            return sheet.get();
    throw IMediaCatalogException();
}

// These three return null for a null or unknown id and do not throw. The item found stays owned by
// the catalogue, so the pointer must not be deleted or kept beyond it.
IMediaType* MediaCatalog::findMediaType(const wchar_t* id) { return FindById(m_data->types, id, &MediaType::getMediaTypeId); }
IRollSize* MediaCatalog::findRollSize(const wchar_t* id) { return FindById(m_data->rollSizes, id, &RollSize::getRollSizeId); }
ISheetSize* MediaCatalog::findSheetSize(const wchar_t* id) { return FindById(m_data->sheetSizes, id, &SheetSize::getSheetSizeId); }

} // namespace fenzbc
