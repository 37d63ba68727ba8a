/*
 * Declares how a caller walks from one host to the state of its printer: GetClassFromHandle yields
 * a client, the client a system service, and that an image system with version, system status,
 * sessions and monitoring. The monitoring queries take a session, so one has to be opened before
 * them and closed after them. Model objects mostly refer to each other by text ids, which the
 * media catalog resolves. A deadline acts on contexts made later on the same thread, so
 * SetFenzCallDeadline must come before GetClassFromHandle if it is to bound the system request
 * too. Both sides call through vtables, so adding, removing or reordering virtual methods requires
 * rebuilding library and caller together.
 */
#pragma once
// The interfaces of the web-service client library qelkpx2fenzbc, shared with its caller (the
// back channel's web-service handler). Objects cross the library boundary only as pointers to
// these interfaces; texts are zero-terminated wide texts owned by the object, never null.
#include <cstdint>
#include <exception>
#include <string>
#include <vector>

namespace fenzbc {

using ModuleHandle = void*;

// Keeps a symbol exported even when the library is built with hidden visibility as its default.
// The attribute syntax is that of GCC and Clang. On a class it also covers the vtable and type
// information, which a catch by type across libraries depends on.
#define FENZBC_EXPORT __attribute__((visibility("default")))

// Thrown by the catalog's roll and cut-sheet lookups; caught by type in the caller, so its type
// identity is exported (inline and default visibility: both libraries agree on it).
class FENZBC_EXPORT IMediaCatalogException : public std::exception {
public:
    // Has to be declared because the copy constructor below, being user-declared, suppresses the
    // implicit default constructor.
    IMediaCatalogException() = default;
    IMediaCatalogException(const IMediaCatalogException&) = default;
    ~IMediaCatalogException() override = default;
    // A literal, so reporting needs no allocation and cannot throw. Each instance gives the same
    // text, so a handler cannot tell from it which lookup failed. Keep the body inline: moved out
    // of the class, it would become the key function, and the vtable and type information would be
    // emitted just in the library defining it.
    const char* what() const noexcept override { return "Invalid request"; }
};

// Has no virtual destructor, as several interfaces here: deleting an object through such a pointer
// is undefined behaviour. A session is handed back through closeClientSession instead.
class IClientSession {
public:
    virtual const wchar_t* getClientSessionHandle() = 0;
};

class IClientSessionService {
public:
    // Both arguments are narrow texts, unlike the wide texts of the model. The version strings of
    // IVersion are narrow as well, so one can be passed on without conversion.
    virtual IClientSession* openClientSession(const char* version, const char* locale) = 0;
    // A separate virtual method with its own vtable slot, not a default-argument form of the
    // overload above. An implementation has to provide both.
    virtual IClientSession* openClientSession() = 0;
    // Takes the pointer that openClientSession returned. Finish the monitoring queries that use
    // the session before this call.
    virtual void closeClientSession(IClientSession* session) = 0;
};

class IVersion {
public:
    // Returned as narrow text; a caller that compares it with the wide constants below has to
    // convert first.
    virtual const char* getCurrentInterfaceVersion() = 0;
    virtual const char* getMinimumSupportedInterfaceVersion() = 0;
    virtual ~IVersion() = default;
};

// --- model: units, finishing, delivering, supplies, sheets
class IFoldProgram {
public:
    virtual const wchar_t* getFoldProgramName() = 0;
    virtual std::int32_t getFoldLegendPosition() = 0;
};

class IFinisherProcessingSupported {
public:
    // The names are the keys for getFoldProgram, so a caller can list the programs first and then
    // fetch each by name. The reference refers to a list kept by the library, so copy it if it
    // must outlive this object.
    virtual const std::vector<std::wstring>& getFoldProgramNames() = 0;
    virtual IFoldProgram* getFoldProgram(const wchar_t* name) = 0;
};

class IFinisherDescription {
public:
    // One of the kFinisherType texts below, such as "Folder" or "Stitcher"; the other texts here
    // have no fixed values in this header.
    virtual const wchar_t* getFinisherType() = 0;
    virtual const wchar_t* getFinisherName() = 0;
    virtual const wchar_t* getFinisherInfo() = 0;
    virtual const wchar_t* getFinisherLocation() = 0;
    virtual const wchar_t* getFinisherModel() = 0;
    virtual const wchar_t* getFinisherMakeAndModel() = 0;
    virtual const wchar_t* getFinisherVersion() = 0;
    virtual const wchar_t* getFinisherKey() = 0;
};

class IFinisher {
public:
    virtual std::int32_t getUnitNumber() = 0;
    virtual IFinisherProcessingSupported* getFinisherProcessingSupported() = 0;
    virtual IFinisherDescription* getFinisherDescription() = 0;
};

class IFinishingUnits {
public:
    virtual std::int32_t getUnitCount() = 0;
    // Takes an index, to be used together with getUnitCount. The number from
    // IFinisher::getUnitNumber is a separate value, so do not pass one in place of the other.
    virtual IFinisher* getUnit(std::int32_t index) = 0;
};

class IOutputTrayDescription {
public:
    virtual const wchar_t* getOutputTrayType() = 0;
    // A vector of std::wstring crosses the library boundary here, so both sides must be built with
    // the same standard library and a compatible ABI.
    virtual const std::vector<std::wstring>& getMediaTypesSupported() = 0;
};

class IOutputTray {
public:
    virtual std::int32_t getUnitNumber() = 0;
    virtual IOutputTrayDescription* getOutputTrayDescription() = 0;
};

class IDeliveringUnits {
public:
    virtual std::int32_t getUnitCount() = 0;
    virtual IOutputTray* getUnit(std::int32_t index) = 0;
};

// Identifies what is loaded in a feeder. The same object is the argument of the catalog's
// findContinuousRoll and findCutSheet, which makes it the link between feeder state and catalog.
class IMediaSupplyDescription {
public:
    virtual const wchar_t* getMediaSupplyName() = 0;
    virtual const wchar_t* getMediaSupplyKey() = 0;
};

class IContinuousRoll {
public:
    virtual const wchar_t* getMediaTypeRef() = 0;
    virtual const wchar_t* getRollSizeRef() = 0;
    // A roll has one width but can yield several sheet sizes, hence two lists of references by
    // orientation, where a cut sheet has a single sheet size reference.
    virtual const std::vector<std::wstring>& getPortraitSheetSizeRefs() = 0;
    virtual const std::vector<std::wstring>& getLandscapeSheetSizeRefs() = 0;
    virtual ~IContinuousRoll() = default;
};

class ICutSheet {
public:
    virtual const wchar_t* getMediaTypeRef() = 0;
    virtual const wchar_t* getSheetSizeRef() = 0;
    virtual ~ICutSheet() = default;
};

class ISheetSizeDescription {
public:
    virtual const wchar_t* getMediaSizeName() = 0;
    virtual std::int32_t getMediaWidth() = 0;
    // Sheets have a height as well as a width; IRollSizeDescription has just the width, since the
    // length of a roll is not a fixed sheet dimension.
    virtual std::int32_t getMediaHeight() = 0;
    virtual const wchar_t* getMediaSeries() = 0;
    virtual const wchar_t* getMediaSizeKey() = 0;
    virtual ~ISheetSizeDescription() = default;
};

class ISheetSize {
public:
    virtual ISheetSizeDescription* getSheetSizeDescription() = 0;
    // The id is what findSheetSize takes; the name and the key in the description are other texts
    // and do not replace it.
    virtual const wchar_t* getSheetSizeId() = 0;
};

// --- model: printer, marker, marker feeders
class IPrinterDescription {
public:
    virtual const wchar_t* getPrinterModel() = 0;
    virtual const wchar_t* getPrinterVersion() = 0;
    virtual bool isPasswordPrintingSupported() = 0;
};

class IPrinterStatus {
public:
    virtual const wchar_t* getPrinterState() = 0;
    virtual const std::vector<std::wstring>& getPrinterStateReasons() = 0;
    // Takes a std::wstring, so a constant such as kPrinterStateReasonDoorOpen converts implicitly.
    // Do not pass a null pointer: building a std::wstring from one is undefined behaviour, unlike
    // the usage argument of isPrinterQueueSupported, where null has a meaning.
    virtual bool hasPrinterStateReason(const std::wstring& reason) = 0;
};

class IJobWorkflow {
public:
    virtual const wchar_t* getJobWorkflowValue() = 0;
    virtual const wchar_t* getJobWorkflowUsage() = 0;
    virtual ~IJobWorkflow() = default;
};

class IPrinterProcessingSupported {
public:
    // Order matters, because the queue query below goes by the first match. With
    // PrinterQueue/Optional followed by PrinterQueue/Mandatory, asking for Mandatory gives false,
    // while asking for Optional or null gives true.
    virtual const std::vector<IJobWorkflow*>& getJobWorkflows() = 0;
    // Whether the first workflow of that value has the usage (any usage when null).
    virtual bool isPrinterQueueSupported(const wchar_t* usage) = 0;
    virtual bool isJobRepositorySupported(const wchar_t* usage) = 0;
    virtual ~IPrinterProcessingSupported() = default;
};

class IPrinter {
public:
    virtual IPrinterDescription* getPrinterDescription() = 0;
    virtual IPrinterStatus* getPrinterStatus() = 0;
    virtual IPrinterProcessingSupported* getPrinterProcessingSupported() = 0;
};

class IMarkerMargins {
public:
    // The four margins share one signature, so swapping two declarations would still compile, yet
    // a caller built against the old order would silently read the wrong side.
    virtual std::int32_t getMarkerNorthMargin() = 0;
    virtual std::int32_t getMarkerSouthMargin() = 0;
    virtual std::int32_t getMarkerWestMargin() = 0;
    virtual std::int32_t getMarkerEastMargin() = 0;
};

class IMarkerDescription {
public:
    virtual IMarkerMargins* getMarkerMargins() = 0;
};

class IMarker {
public:
    virtual IMarkerDescription* getMarkerDescription() = 0;
};

class IMarkerFeederSupplyDescription {
public:
    virtual const wchar_t* getMarkerSupplyColorant() = 0;
};

class IMarkerFeederStatus {
public:
    virtual const wchar_t* getMarkerFeederState() = 0;
    // A pointer, unlike the other numbers in this header, so the type leaves room for a missing
    // level. Test it for null before reading, and do not treat a missing level as zero.
    virtual const std::int32_t* getMarkerSupplyLevel() = 0;
    virtual IMarkerFeederSupplyDescription* getMarkerSupplyDescription() = 0;
};

class IMarkerFeeder {
public:
    virtual std::int32_t getUnitNumber() = 0;
    virtual IMarkerFeederStatus* getMarkerFeederStatus() = 0;
};

class IMarkerFeederUnits {
public:
    virtual std::int32_t getUnitCount() = 0;
    virtual IMarkerFeeder* getUnit(std::int32_t index) = 0;
};

// --- model: media feeders and catalog
class IMediaFeederDescription {
public:
    virtual const wchar_t* getMediaFeederType() = 0;
};

class IMediaFeederStatus {
public:
    virtual const wchar_t* getMediaFeederState() = 0;
    virtual const wchar_t* getMediaFeedDirection() = 0;
    // Pass the result to the catalog to learn the media type and size of what this feeder holds.
    virtual IMediaSupplyDescription* getMediaSupplyDescription() = 0;
    virtual std::int32_t getRemainingMediaSupply() = 0;
};

class IMediaFeeder {
public:
    virtual std::int32_t getUnitNumber() = 0;
    virtual IMediaFeederStatus* getMediaFeederStatus() = 0;
    virtual IMediaFeederDescription* getMediaFeederDescription() = 0;
};

class IMediaFeederUnits {
public:
    virtual std::int32_t getUnitCount() = 0;
    virtual IMediaFeeder* getUnit(std::int32_t index) = 0;
};

class IMediaTypeDescription {
public:
    virtual const wchar_t* getMediaTypeName() = 0;
    virtual const wchar_t* getMediaTypeKey() = 0;
    virtual ~IMediaTypeDescription() = default;
};

class IMediaType {
public:
    virtual IMediaTypeDescription* getMediaTypeDescription() = 0;
    virtual const wchar_t* getMediaTypeId() = 0;
    virtual ~IMediaType() = default;
};

class IRollSizeDescription {
public:
    virtual const wchar_t* getMediaSizeName() = 0;
    virtual std::int32_t getMediaWidth() = 0;
    virtual const wchar_t* getMediaSeries() = 0;
    virtual const wchar_t* getMediaSizeKey() = 0;
    virtual ~IRollSizeDescription() = default;
};

class IRollSize {
public:
    virtual IRollSizeDescription* getRollSizeDescription() = 0;
    virtual const wchar_t* getRollSizeId() = 0;
    virtual ~IRollSize() = default;
};

class IMediaCatalog {
public:
    virtual const std::vector<IContinuousRoll*>& getContinuousRolls() = 0;
    // Declared as throwing IMediaCatalogException in the comment on that type, as is findCutSheet,
    // so a caller going through all feeders should catch it per feeder if one failed lookup must
    // not end the whole pass.
    virtual IContinuousRoll* findContinuousRoll(IMediaSupplyDescription* supply) = 0;
    // Resolves the text from getMediaTypeRef of a roll or cut sheet; findRollSize and
    // findSheetSize do the same for the size references.
    virtual IMediaType* findMediaType(const wchar_t* id) = 0;
    virtual IRollSize* findRollSize(const wchar_t* id) = 0;
    virtual ISheetSize* findSheetSize(const wchar_t* id) = 0;
    virtual const std::vector<std::wstring>& getMediaTypeIds() = 0;
    virtual const std::vector<std::wstring>& getRollSizeIds() = 0;
    virtual const std::vector<std::wstring>& getSheetSizeIds() = 0;
    virtual const std::vector<ICutSheet*>& getCutSheets() = 0;
    virtual ICutSheet* findCutSheet(IMediaSupplyDescription* supply) = 0;
    virtual ~IMediaCatalog() = default;
};

class IPrinterMonitoringService {
public:
    // Each query in this interface takes the session explicitly, so the service can be used with
    // more than one session.
    virtual IPrinter* getPrinter(IClientSession* session) = 0;
    virtual IMarkerFeederUnits* getMarkerFeederUnits(IClientSession* session) = 0;
    virtual IMediaFeederUnits* getMediaFeederUnits(IClientSession* session) = 0;
    virtual IMediaCatalog* getMediaCatalog(IClientSession* session) = 0;
    virtual IFinishingUnits* getFinishingUnits(IClientSession* session) = 0;
    virtual IDeliveringUnits* getDeliveringUnits(IClientSession* session) = 0;
    virtual IMarker* getMarker(IClientSession* session) = 0;
};

class ISystemStatus {
public:
    // One of the kSystemState texts below, for example "Running".
    virtual const wchar_t* getSystemState() = 0;
    virtual const wchar_t* getSystemStoppingReason() = 0;
};

class IImageSystem {
public:
    virtual IClientSessionService* getClientSessionService() = 0;
    virtual IPrinterMonitoringService* getPrinterMonitoringService() = 0;
    // Null when the system answer held no status.
    virtual ISystemStatus* getSystemStatus() = 0;
    virtual IVersion* getVersion() = 0;
};

class ISystemService {
public:
    virtual IImageSystem* getImageSystem() = 0;
    virtual const wchar_t* getSslStateName() = 0;
};

class IFenzBasicClient {
public:
    virtual ISystemService* getSystemService() = 0;
    // Its position matters: under the Itanium C++ ABI a virtual destructor takes two slots. Here
    // getSystemService is slot 0, the destructor 1 and 2, and release slot 3, so moving it would
    // shift the methods after it.
    virtual ~IFenzBasicClient() = default;
    // Virtual, so the call runs the library's own code whichever module makes it. Unload the
    // library after this call, not before, since the code of these methods lives in it.
    virtual void release() = 0;
    // An untyped handle, so the compiler cannot check what it refers to. If it is needed for
    // unloading, read it before calling release().
    virtual ModuleHandle getModule() = 0;
    virtual void setModule(ModuleHandle module) = 0;
};

// Constant texts shared with the caller.
inline constexpr const wchar_t* kSslEnabled = L"SSL_ENABLED";
inline constexpr const wchar_t* kSslDisabled = L"SSL_DISABLED";
// A third text besides enabled and disabled, so the state cannot be reduced to a bool without
// losing a case.
inline constexpr const wchar_t* kNoSsl = L"NO_SSL";
inline constexpr const wchar_t* kClientSessionManagementService = L"ClientSessionManagementService";
inline constexpr const wchar_t* kPrinterMonitoringService = L"PrinterMonitoringService";
inline constexpr const wchar_t* kSystemService = L"SystemService";

// Well-known values of the texts the model objects return (compared exactly).
// Finisher types (finisherType).
inline constexpr const wchar_t* kFinisherTypeFolder = L"Folder";
// Compare by content, with wcscmp or a std::wstring, not by pointer: each library may hold its own
// copy of a literal at another address.
inline constexpr const wchar_t* kFinisherTypeBinder = L"Binder";
inline constexpr const wchar_t* kFinisherTypePuncher = L"Puncher";
inline constexpr const wchar_t* kFinisherTypeStacker = L"Stacker";
inline constexpr const wchar_t* kFinisherTypeStitcher = L"Stitcher";
inline constexpr const wchar_t* kFinisherTypeTrimmer = L"Trimmer";
// System states (systemState).
inline constexpr const wchar_t* kSystemStateInitializing = L"Initializing";
inline constexpr const wchar_t* kSystemStateRunning = L"Running";
inline constexpr const wchar_t* kSystemStateDown = L"Down";
inline constexpr const wchar_t* kSystemStateStopping = L"Stopping";
inline constexpr const wchar_t* kSystemStateSleeping = L"Sleeping";
inline constexpr const wchar_t* kSystemStateError = L"Error";
inline constexpr const wchar_t* kSystemStateShuttingDown = L"ShuttingDown";
inline constexpr const wchar_t* kSystemStateRebooting = L"Rebooting";
// Begins with the text of kSystemStateRebooting, so a prefix test would mix up the two states.
inline constexpr const wchar_t* kSystemStateRebootingForUpgrade = L"RebootingForUpgrade";
inline constexpr const wchar_t* kSystemStateGoingToSleep = L"GoingToSleep";
inline constexpr const wchar_t* kSystemStateOther = L"Other";
// Job workflows (jobWorkflow).
inline constexpr const wchar_t* kJobWorkflowPrinterQueue = L"PrinterQueue";
inline constexpr const wchar_t* kJobWorkflowJobRepository = L"JobRepository";
// Job workflow usages (usage of jobWorkflow).
inline constexpr const wchar_t* kJobWorkflowUsageMandatory = L"Mandatory";
// To accept either usage, pass null to isPrinterQueueSupported instead of asking twice.
inline constexpr const wchar_t* kJobWorkflowUsageOptional = L"Optional";
// Marker feeder states (markerFeederState).
inline constexpr const wchar_t* kMarkerFeederStateNotPresent = L"NotPresent";
inline constexpr const wchar_t* kMarkerFeederStateLoaded = L"Loaded";
inline constexpr const wchar_t* kMarkerFeederStateEmpty = L"Empty";
// Ends in the text of kMarkerFeederStateEmpty, so searching for "Empty" inside a state would
// report a low supply as used up.
inline constexpr const wchar_t* kMarkerFeederStateAlmostEmpty = L"AlmostEmpty";
// Marker supply colorants (markerSupplyColorant).
inline constexpr const wchar_t* kColorantBlack = L"Black";
inline constexpr const wchar_t* kColorantCyan = L"Cyan";
inline constexpr const wchar_t* kColorantYellow = L"Yellow";
inline constexpr const wchar_t* kColorantMagenta = L"Magenta";
// Media feeder states (mediaFeederState).
inline constexpr const wchar_t* kMediaFeederStateOpened = L"Opened";
// "Loaded", "Empty" and "NotPresent" are also marker feeder states, so the text alone does not
// tell which kind of feeder it came from.
inline constexpr const wchar_t* kMediaFeederStateLoaded = L"Loaded";
inline constexpr const wchar_t* kMediaFeederStateEmpty = L"Empty";
inline constexpr const wchar_t* kMediaFeederStateNotPresent = L"NotPresent";
// Media feed directions (mediaFeedDirection).
inline constexpr const wchar_t* kFeedDirectionShortEdgeFirst = L"ShortEdgeFirst";
inline constexpr const wchar_t* kFeedDirectionLongEdgeFirst = L"LongEdgeFirst";
// Media feeder types (mediaFeederType).
inline constexpr const wchar_t* kMediaFeederTypeContinuousRollFeeder = L"ContinuousRollFeeder";
// Tells which catalog lookup fits the supply: findCutSheet for this type, findContinuousRoll for
// the roll feeder.
inline constexpr const wchar_t* kMediaFeederTypeCutSheetFeeder = L"CutSheetFeeder";
// Output tray types (outputTrayType; the third is "CTD", not the schema's "CDT").
inline constexpr const wchar_t* kOutputTrayTypeIRT = L"IRT";
inline constexpr const wchar_t* kOutputTrayTypeTDT = L"TDT";
inline constexpr const wchar_t* kOutputTrayTypeCTD = L"CTD";
inline constexpr const wchar_t* kOutputTrayTypeExternalOutput = L"ExternalOutput";
inline constexpr const wchar_t* kOutputTrayTypeCrossFoldOutput = L"CrossFoldOutput";
inline constexpr const wchar_t* kOutputTrayTypeFanFoldOutput = L"FanFoldOutput";
// The same text serves as a system state and as a printer state reason, so keep the kind of value
// with it when storing or logging.
inline constexpr const wchar_t* kOutputTrayTypeOther = L"Other";
// Printer states (printerState).
inline constexpr const wchar_t* kPrinterStateIdle = L"Idle";
// A printer has one state at a time but a list of reasons, so the details behind "Stopped" come
// from getPrinterStateReasons.
inline constexpr const wchar_t* kPrinterStateProcessing = L"Processing";
inline constexpr const wchar_t* kPrinterStateStopped = L"Stopped";
// Printer state reasons (printerStateReason).
inline constexpr const wchar_t* kPrinterStateReasonReady = L"Ready";
inline constexpr const wchar_t* kPrinterStateReasonSleeping = L"Sleeping";
inline constexpr const wchar_t* kPrinterStateReasonTransforming = L"Transforming";
inline constexpr const wchar_t* kPrinterStateReasonPrinting = L"Printing";
inline constexpr const wchar_t* kPrinterStateReasonDelivering = L"Delivering";
inline constexpr const wchar_t* kPrinterStateReasonPaused = L"Paused";
inline constexpr const wchar_t* kPrinterStateReasonShutdown = L"Shutdown";
inline constexpr const wchar_t* kPrinterStateReasonMaintenance = L"Maintenance";
inline constexpr const wchar_t* kPrinterStateReasonMediaNeeded = L"MediaNeeded";
inline constexpr const wchar_t* kPrinterStateReasonMediaJam = L"MediaJam";
inline constexpr const wchar_t* kPrinterStateReasonMarkerSupplyNeeded = L"MarkerSupplyNeeded";
inline constexpr const wchar_t* kPrinterStateReasonMarkerWasteFull = L"MarkerWasteFull";
inline constexpr const wchar_t* kPrinterStateReasonOutputAreaFull = L"OutputAreaFull";
inline constexpr const wchar_t* kPrinterStateReasonDoorOpen = L"DoorOpen";
inline constexpr const wchar_t* kPrinterStateReasonSpoolAreaFull = L"SpoolAreaFull";
inline constexpr const wchar_t* kPrinterStateReasonOther = L"Other";
inline constexpr const wchar_t* kPrinterStateReasonWarmingUp = L"WarmingUp";
inline constexpr const wchar_t* kPrinterStateReasonMediaEmpty = L"MediaEmpty";
inline constexpr const wchar_t* kPrinterStateReasonMarkerSupplyLow = L"MarkerSupplyLow";
// Low, empty and needed are three distinct reasons for marker supply; a caller that warns about
// supplies has to test for each of them.
inline constexpr const wchar_t* kPrinterStateReasonMarkerSupplyEmpty = L"MarkerSupplyEmpty";

} // namespace fenzbc

// The entry: a client for one host (copied). The system request runs before it returns.
extern "C" FENZBC_EXPORT fenzbc::IFenzBasicClient* GetClassFromHandle(const wchar_t* host);
using GetClassFromHandleFn = fenzbc::IFenzBasicClient* (*)(const wchar_t*);
// Deadline of the calling thread's requests (steady-clock milliseconds; 0: none). Every SOAP
// context made on this thread afterwards gets connect, send and receive time-outs from the time
// left.
extern "C" FENZBC_EXPORT void SetFenzCallDeadline(std::int64_t steadyMs);
using SetFenzCallDeadlineFn = void (*)(std::int64_t);
