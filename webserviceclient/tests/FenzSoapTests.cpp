// The generated layer read and written through gSOAP: enumeration converters, the verdicts of the
// readers on a table of answers in lax and strict mode, xsi:type derivations and the answer bounds.
#include "soapH.h"
#include "fenzsoap/FenzLimits.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

// A context reading from a string; the reader's input is the given text.
struct Ctx {
    // Both modes use the same limits: strictness is switched on first and the limits are applied
    // after it. Pointing soap->is at the member stream makes the runtime read from memory and not
    // from a socket. The stream cannot be copied, so neither can a Ctx, and the stored pointer
    // stays valid for as long as the context lives.
    explicit Ctx(const std::string& input, bool strict = false) : in(input)
    {
        soap = soap_new();
        if (strict)
            soap_set_imode(soap, SOAP_XML_STRICT);
        fenzsoap::ApplyLimits(soap);
        soap->is = &in;
    }
    ~Ctx()
    {
        // The order matters. soap_destroy deletes the C++ objects the context manages, soap_end
        // then frees the remaining data it allocated, and soap_free releases the context itself.
        // Responses read by the tests point into this memory, so nothing they refer to may be used
        // once the Ctx has left its scope.
        soap_destroy(soap);
        soap_end(soap);
        soap_free(soap);
    }
    std::istringstream in;
    struct soap* soap;
};

std::string NamespaceDecls()
{
    std::string d;
    for (const Namespace* ns = namespaces; ns->id; ++ns)
        d += std::string(" xmlns:") + ns->id + "=\"" + ns->ns + "\"";
    return d;
}

// Gives the namespace bound to a prefix of the table, as a pointer into the table. An unknown
// prefix gives an empty string and not null, so the result can always be joined to other text.
const char* Uri(const char* prefix)
{
    for (const Namespace* ns = namespaces; ns->id; ++ns)
        if (std::string(ns->id) == prefix)
            return ns->ns;
    return "";
}

// The root element declares all prefixes of the table, so a body fragment may use any of them
// without declaring it. The fragment must not carry an XML declaration of its own, because one
// already stands at the start of the envelope.
std::string Envelope(const std::string& body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><SOAP-ENV:Envelope" + NamespaceDecls() + "><SOAP-ENV:Body>" + body
        + "</SOAP-ENV:Body></SOAP-ENV:Envelope>";
}

// The length is counted in bytes from the finished body, so it fits what follows the blank line.
// The reason phrase is the same for all codes; only the number tells a 200 from a 404 or a 500.
// The tests of wrong lengths build their own header for that reason.
std::string Http(int status, const std::string& body)
{
    return "HTTP/1.1 " + std::to_string(status) + " X\r\nContent-Type: text/xml; charset=utf-8\r\nContent-Length: "
        + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// ---- Enumerations: every value of every enumeration, text -> value -> text.

using S2 = int (*)(struct soap*, const char*, int*);
using ToS = const char* (*)(struct soap*, int);

// Converters of different enumerations have different parameter types. Here they are brought to
// two plain function types working on int, so that one loop can run through the whole table. The
// size of the text list doubles as the first number that is out of range.
struct EnumRow {
    const char* name;
    S2 s2;
    ToS toS;
    std::vector<const char*> values; // value i is the i-th text
};

// The type name is pasted into the names of its two converters and also becomes the row's label.
// The lambdas capture nothing, which lets them turn into the plain function pointers of the row.
// Reading clears the context's error first, so that a failed conversion does not spoil the next
// one. The int pointer is handed on as a pointer to the enumeration, which expects both to have
// the same size.
#define QEL_FENZ_ENUM(T, ...)                                                                            \
    EnumRow                                                                                              \
    {                                                                                                    \
        #T, [](struct soap* s, const char* t, int* v) { s->error = SOAP_OK; return soap_s2##T(s, t, reinterpret_cast<T*>(v)); }, \
            [](struct soap* s, int v) { return soap_##T##2s(s, static_cast<T>(v)); }, { __VA_ARGS__ }   \
    }

// Every enumeration with its texts in the order of their numbers.
const EnumRow kEnums[] = {
    QEL_FENZ_ENUM(fenzDataSystem__SystemStateWKV, "Initializing", "Running", "Down", "Error", "Stopping", "Sleeping"),
    QEL_FENZ_ENUM(fenzDataSystem__SystemStoppingReasonWKV, "ShuttingDown", "Rebooting", "RebootingForUpgrade",
        "GoingToSleep", "Other"),
    QEL_FENZ_ENUM(fenzDataSystem__SystemAccessLevelWKV, "System", "Function"),
    QEL_FENZ_ENUM(fenzDataSystem__SystemFunctionWKV, "Print", "Scan", "Copy"),
    QEL_FENZ_ENUM(fenzDataSystem__SystemAccessStateWKV, "AccessFree", "AccessLocked", "UnlockingAccess", "Unlocked",
        "LockingAccess"),
    QEL_FENZ_ENUM(fenzDataClient__SessionStateWKV, "Opened", "Closing", "SystemInError"),
    QEL_FENZ_ENUM(fenzDataClient__SessionClosingReasonWKV, "ShuttingDown", "Rebooting", "RebootingForUpgrade",
        "GoingToSleep", "Other"),
    QEL_FENZ_ENUM(fenzFaults__AccessDeniedFaultReasonWKV, "AccessNotGranted", "NotEnoughRights", "Other"),
    QEL_FENZ_ENUM(fenzFaults__SessionDeniedFaultReasonWKV, "NoSuchSession", "Initializing", "ShuttingDown",
        "Rebooting", "RebootingForUpgrade", "GoingToSleep", "SystemInError", "Other"),
    QEL_FENZ_ENUM(fenzFaults__JobDownloadFaultReasonWKV, "JobNotFound", "JobNotEligibleForDownload",
        "DownloadSessionNotFound", "JobDownloadCompleted", "JobDownloadAborted", "ClientMustEnableMTOM",
        "DataTransferInProgress", "DataTransferError", "Other"),
    QEL_FENZ_ENUM(fenzFaults__JobManagementFaultReasonWKV, "JobNotFound", "JobNotEligibleForOperation",
        "OperationNotSupported", "Other"),
    QEL_FENZ_ENUM(fenzFaults__SystemAccessFaultReasonWKV, "SystemNotLocked", "SystemNotUnlocked",
        "FunctionNotSupported", "Other"),
    QEL_FENZ_ENUM(fenzFaults__MediaManagementFaultReasonWKV, "OperationNotSupported", "MediaCategoryNotFound",
        "MediaTypeNotFound", "MediaTypeNameAlreadyExists", "MediaTypeNameEmpty", "MediaTypeNameTooLong",
        "MediaTypeKeyAlreadyExists", "MediaTypeKeyInvalid", "MediaUsageNotSupported", "CannotDeleteDefaultMedia",
        "CannotDeleteLoadedMedia", "MediaCatalogFull", "Other"),
    QEL_FENZ_ENUM(fenzDataResource__MediaSeriesWKV, "ISO-A", "ISO-SRA", "Untrimmed-A", "ISO-B", "Carto-B", "Poster",
        "ANSI", "ARCH", "ARCH1", "Other"),
    QEL_FENZ_ENUM(fenzDataResource__MarkerSupplyColorantWKV, "Cyan", "Magenta", "Yellow", "Black", "Other"),
    QEL_FENZ_ENUM(fenzDataDevice__PrinterStateWKV, "Idle", "Processing", "Stopped"),
    QEL_FENZ_ENUM(fenzDataDevice__PrinterStateReasonWKV, "Initializing", "Ready", "Sleeping", "Transforming",
        "Printing", "Paused", "Shutdown", "Maintenance", "MediaNeeded", "MediaJam", "MarkerSupplyNeeded",
        "MarkerWasteFull", "OutputAreaFull", "DoorOpen", "SpoolAreaFull", "Other", "CleaningMarkerUnit",
        "CalibratingMarkerUnit", "LoadingMedia", "WarmingUp", "SavingEnergy", "MediaLow", "MediaEmpty",
        "MarkerSupplyLow", "MarkerSupplyEmpty", "MarkerWasteAlmostFull", "OutputAreaAlmostFull", "FuserUnderTemp"),
    QEL_FENZ_ENUM(fenzDataDevice__JobWorkflowWKV, "PrinterQueue", "JobRepository"),
    QEL_FENZ_ENUM(fenzDataDevice__JobWorkflowUsageWKV, "Mandatory", "Optional"),
    QEL_FENZ_ENUM(fenzDataDevice__MarkerTechnologyWKV, "PTI", "ElectrophotographicLed", "AqueousInkjet", "Other"),
    QEL_FENZ_ENUM(fenzDataDevice__MarkerStateWKV, "Available", "MarkerSupplyLow", "MarkerSupplyEmpty",
        "MarkerCartridgeNotPresent"),
    QEL_FENZ_ENUM(fenzDataDevice__ScannerStateWKV, "Idle", "Processing", "Stopped"),
    QEL_FENZ_ENUM(fenzDataDevice__MediaFeederTypeWKV, "ContinuousRollFeeder", "CutSheetFeeder"),
    QEL_FENZ_ENUM(fenzDataDevice__MediaFeederStateWKV, "Opened", "Empty", "Loaded", "NotPresent"),
    QEL_FENZ_ENUM(fenzDataDevice__MediaFeedDirectionWKV, "ShortEdgeFirst", "LongEdgeFirst"),
    QEL_FENZ_ENUM(fenzDataDevice__MarkerFeederTypeWKV, "SolidMarkerSupplyFeeder", "DoruviMarkerSupplyFeeder"),
    QEL_FENZ_ENUM(fenzDataDevice__MarkerFeederStateWKV, "NotPresent", "Empty", "AlmostEmpty", "Loaded"),
    QEL_FENZ_ENUM(fenzDataDevice__FinisherTypeWKV, "Folder", "Binder", "Puncher", "Stitcher", "Stacker", "Trimmer",
        "Other"),
    QEL_FENZ_ENUM(fenzDataDevice__FinisherPresentWKV, "NotPresent", "PresentOn", "PresentOff"),
    QEL_FENZ_ENUM(fenzDataDevice__FinisherStateWKV, "Idle", "Processing", "Stopped"),
    QEL_FENZ_ENUM(fenzDataDevice__FinisherStateReasonWKV, "Initializing", "Ready", "Sleeping", "Folding", "Shutdown",
        "Offline", "Maintenance", "MediaJam", "OutputAreaFull", "DoorOpen", "Other", "SavingEnergy",
        "OutputAreaAlmostFull"),
    QEL_FENZ_ENUM(fenzDataDevice__OutputTrayTypeWKV, "IRT", "TDT", "CDT", "ExternalOutput", "CrossFoldOutput",
        "CrossFoldStackerOutput", "CrossFoldBeltsOutput", "FanFoldOutput", "Other"),
    QEL_FENZ_ENUM(fenzDataDevice__OutputTrayStateWKV, "Available", "AlmostFull", "Full", "NotPresent"),
    QEL_FENZ_ENUM(fenzDataDevice__QueueEventTypeWKV, "JobEnumerationStarted", "JobEnumerationProceeded",
        "JobEnumerationFinished", "JobInserted", "JobRemoved", "JobUpdated", "JobMoved", "QueueCleared"),
    QEL_FENZ_ENUM(fenzDataDevice__MediaTypeOriginWKV, "FactoryInstalled", "UserInstalled", "UserCreated",
        "ThirdPartyCreated", "Other"),
    QEL_FENZ_ENUM(fenzDataDevice__MediaOperationWKV, "CreateCustomMedia", "DeleteCustomMedia"),
    QEL_FENZ_ENUM(ns1__MediaFinishingWKV, "CutMedia", "FoldMedia"),
    QEL_FENZ_ENUM(ns1__MediaDeliveryWKV, "TopDeliveryTray", "CopyDeliveryTray"),
    QEL_FENZ_ENUM(ns1__MediaHandlingKeyWKV, "MarkerUnitElevation", "VacuumIntensity"),
    QEL_FENZ_ENUM(ns1__MarkerUnitElevationWKV, "EngineControlled", "SafeMode"),
    QEL_FENZ_ENUM(ns1__VacuumIntensityWKV, "MediaDefault", "VeryLow", "Low", "Medium", "High"),
    QEL_FENZ_ENUM(fenzDataJob__JobOriginWKV, "PrintJob", "ScanJob"),
    QEL_FENZ_ENUM(fenzDataJob__JobStateWKV, "Pending", "PendingHeld", "Processing", "ProcessingStopped", "Canceled",
        "Aborted", "Completed"),
    QEL_FENZ_ENUM(fenzDataJob__JobStateReasonWKV, "JobIncoming", "JobQueued", "JobQueuedForMarker",
        "JobHoldUntilSpecified", "MediaNeeded", "MarkerSupplyNeeded", "AccountingDataNeeded", "ResourcesAreNotReady",
        "JobInterpreting", "JobTransforming", "JobPrinting", "JobDelivering", "ProcessingToStopPoint",
        "JobSuspendedByUser", "JobSuspendedByOperator", "JobSuspendedAtDevice", "PrinterStopped",
        "JobPrintedSuccessfully", "JobPrintedWithWarnings", "JobPrintedWithErrors", "JobSavedSuccessfully",
        "JobSavedWithWarnings", "JobSavedWithErrors", "JobAbortedBySystem", "SubmissionInterrupted",
        "UnsupportedDocumentFormat", "UnsupportedCompression", "DocumentFormatError", "JobCanceledByUser",
        "JobCanceledByOperator", "JobCanceledAtDevice"),
    QEL_FENZ_ENUM(fenzDataJob__JobOperationWKV, "PromotePrintJob", "HoldReleasePrintJob", "CancelPrintJob",
        "PrintSaveJob", "DownloadSaveJob", "DeleteSaveJob"),
    QEL_FENZ_ENUM(fenzDataJob__DocumentFormatWKV, "application/vnd.hp-HPGL", "application/vnd.hp-HPGL2",
        "application/vnd.hp-RTL", "application/x-906", "application/pdf", "application/postscript", "image/tiff",
        "image/jpeg", "application/cals-1840", "image/x-edmics", "image/x-nirs", "application/x-dwf", "text/plain"),
    QEL_FENZ_ENUM(fenzDataCommon__ReportedElementsWKV, "All", "Updated", "None"),
};

// The converters report through the context's error, so each conversion starts from a clear one,
// as it does inside a reader.
TEST(FenzEnums, EveryValueRoundTripsAndOutOfRangeFails)
{
    // The input is empty because nothing is read from it; the context serves as the place for
    // errors and for the text of numbers that have no name.
    Ctx ctx("");
    // A fixed count guards the table: adding or dropping a row without changing this number fails
    // the test at once, before any conversion runs.
    ASSERT_EQ(std::size(kEnums), 47u);
    for (const EnumRow& e : kEnums) {
        SCOPED_TRACE(e.name);
        const int n = static_cast<int>(e.values.size());
        for (int v = 0; v < n; ++v) {
            // The index into the list is the expected number. For the first row, 0 must give
            // "Initializing" and 5 must give "Sleeping", so texts swapped within a row show up
            // here.
            EXPECT_STREQ(e.toS(ctx.soap, v), e.values[static_cast<std::size_t>(v)]) << v;
            // No listed value is -1, so a converter that reports success without storing anything
            // is caught by the comparison below. The variable is set back to -1 before the second
            // conversion for the same reason.
            int back = -1;
            ASSERT_EQ(e.s2(ctx.soap, e.values[static_cast<std::size_t>(v)], &back), SOAP_OK) << e.values[static_cast<std::size_t>(v)];
            EXPECT_EQ(back, v) << e.values[static_cast<std::size_t>(v)];
            // The number itself reads as the value.
            back = -1;
            EXPECT_EQ(e.s2(ctx.soap, std::to_string(v).c_str(), &back), SOAP_OK);
            EXPECT_EQ(back, v);
        }
        // For an enumeration of n texts the numbers run from 0 to n-1, so n is the first one
        // refused: with six system states "5" reads and "6" does not. The value 99 stays in place
        // through all four failing conversions, and the check after them covers them together. An
        // empty text has its own error, SOAP_EMPTY, while a known name followed by a blank is
        // simply an unknown text.
        int out = 99;
        EXPECT_EQ(e.s2(ctx.soap, std::to_string(n).c_str(), &out), SOAP_TYPE);
        EXPECT_EQ(e.s2(ctx.soap, "-1", &out), SOAP_TYPE);
        EXPECT_EQ(e.s2(ctx.soap, "", &out), SOAP_EMPTY);
        EXPECT_EQ(e.s2(ctx.soap, (std::string(e.values.back()) + " ").c_str(), &out), SOAP_TYPE);
        EXPECT_EQ(out, 99) << "a failed conversion stores nothing";
        // Writing is more lenient than reading: a number without a name comes out as its digits,
        // although the same digits are refused when read back.
        EXPECT_STREQ(e.toS(ctx.soap, n), std::to_string(n).c_str());
    }
}

TEST(FenzEnums, MatchIsExactAndPerEnumeration)
{
    Ctx ctx("");
    // The converters are called directly here, without the lambda that clears the error, so the
    // test must do it before a call. An error left by the previous check would otherwise show up
    // in the next result.
    auto clear = [&] { ctx.soap->error = SOAP_OK; };
    fenzDataDevice__PrinterStateWKV p {};
    clear();
    EXPECT_EQ(soap_s2fenzDataDevice__PrinterStateWKV(ctx.soap, "Stopped", &p), SOAP_OK);
    EXPECT_EQ(p, 2);
    clear();
    EXPECT_EQ(soap_s2fenzDataDevice__PrinterStateWKV(ctx.soap, "stopped", &p), SOAP_TYPE);
    clear();
    // A trailing blank is refused even after a number, whereas the leading blank and sign in the
    // loop below are accepted. The number is parsed to its end and anything left over makes it a
    // wrong value.
    EXPECT_EQ(soap_s2fenzDataDevice__PrinterStateWKV(ctx.soap, "2 ", &p), SOAP_TYPE);
    // A number may carry blanks and a sign before it (strtol's rules).
    for (const char* text : { " 1", "+1" }) {
        // Back to 0, so that the 1 expected below must come from this conversion and not from the
        // previous round.
        p = fenzDataDevice__PrinterStateWKV {};
        clear();
        EXPECT_EQ(soap_s2fenzDataDevice__PrinterStateWKV(ctx.soap, text, &p), SOAP_OK) << text;
        EXPECT_EQ(p, 1) << text;
    }
    // No text: the current error stays and nothing is stored.
    ctx.soap->error = SOAP_TAG_MISMATCH;
    // The variable holds 2 beforehand so that an unwanted store would be visible, and the context
    // holds an error so that the returned value can be told from a fresh one.
    p = static_cast<fenzDataDevice__PrinterStateWKV>(2);
    EXPECT_EQ(soap_s2fenzDataDevice__PrinterStateWKV(ctx.soap, nullptr, &p), SOAP_TAG_MISMATCH);
    EXPECT_EQ(p, 2);
    // A value outside the list is written as its signed number.
    EXPECT_STREQ(
        soap_fenzDataDevice__PrinterStateWKV2s(ctx.soap, static_cast<fenzDataDevice__PrinterStateWKV>(-1)), "-1");
    // The printer state reasons have 28 texts numbered 0 to 27, which makes 28 the first number
    // without a text.
    EXPECT_STREQ(
        soap_fenzDataDevice__PrinterStateReasonWKV2s(ctx.soap, static_cast<fenzDataDevice__PrinterStateReasonWKV>(28)),
        "28");
    // The text of value 0, "application/vnd.hp-HPGL", is the beginning of this one. Getting 1
    // shows that the whole text is compared and not just a prefix.
    fenzDataJob__DocumentFormatWKV f {};
    clear();
    EXPECT_EQ(soap_s2fenzDataJob__DocumentFormatWKV(ctx.soap, "application/vnd.hp-HPGL2", &f), SOAP_OK);
    EXPECT_EQ(f, 1);
    // "Idle" is a printer state, not a session state.
    fenzDataClient__SessionStateWKV s {};
    clear();
    EXPECT_EQ(soap_s2fenzDataClient__SessionStateWKV(ctx.soap, "Idle", &s), SOAP_TYPE);
    // Booleans follow the same pattern as the enumerations: the words are case-sensitive, and a
    // number outside 0 and 1 is refused.
    bool b = false;
    clear();
    EXPECT_EQ(soap_s2bool(ctx.soap, "true", &b), SOAP_OK);
    EXPECT_TRUE(b);
    clear();
    EXPECT_EQ(soap_s2bool(ctx.soap, "TRUE", &b), SOAP_TYPE);
    clear();
    EXPECT_EQ(soap_s2bool(ctx.soap, "2", &b), SOAP_TYPE);
}

// ---- Answers through the receiving stub, lax and strict.

const char* kSessionOk = "<fenzServicesClientSessionManagement:openClientSessionResponse><fenzDataClient:clientSession>"
                         "<fenzDataClient:clientSessionHandle>S-1</fenzDataClient:clientSessionHandle>"
                         "<fenzDataClient:clientSessionStatus><fenzDataClient:sessionState>Opened</fenzDataClient:sessionState>"
                         "</fenzDataClient:clientSessionStatus></fenzDataClient:clientSession>"
                         "</fenzServicesClientSessionManagement:openClientSessionResponse>";

// Builds a SOAP 1.1 fault, whose faultcode, faultstring and detail elements carry no prefix.
// Without a detail text the detail element is left out altogether. The code is a prefixed name, so
// its prefix must be one that the surrounding envelope declares.
std::string Fault(const std::string& code, const std::string& detail = "")
{
    return "<SOAP-ENV:Fault><faultcode>" + code + "</faultcode><faultstring>refused</faultstring>"
        + (detail.empty() ? "" : "<detail>" + detail + "</detail>") + "</SOAP-ENV:Fault>";
}

using Session = fenzServicesClientSessionManagement__OpenClientSessionResponse;

// One answer with its verdict in both modes. The error fields hold either a runtime code or an
// HTTP status, since the runtime reports statuses such as 404 through the same number. The check
// is called in lax mode whatever the result was; the fault rows use this to look at the fault
// stored in the context.
struct AnswerRow {
    const char* what;
    std::string http;
    int laxError;
    int strictError;
    // Checks the response after a successful read (lax mode), or null.
    std::function<void(const Session&, struct soap*)> check;
    // The failure comes after the answer's element was read.
    bool failsAfterTheAnswer = false;
};

std::vector<AnswerRow> AnswerRows()
{
    // Wraps members in a session and its response element. Together with the two fragments below
    // it lets a row leave out a member, swap members or slip something between them without
    // repeating the frame.
    auto session = [](const std::string& inner) {
        return "<fenzServicesClientSessionManagement:openClientSessionResponse><fenzDataClient:clientSession>" + inner
            + "</fenzDataClient:clientSession></fenzServicesClientSessionManagement:openClientSessionResponse>";
    };
    // The closing reason is left out of this status on purpose of the rows that reuse it: it is an
    // optional member, and the first row expects its pointer to be null.
    const std::string status = "<fenzDataClient:clientSessionStatus><fenzDataClient:sessionState>Opened"
                               "</fenzDataClient:sessionState></fenzDataClient:clientSessionStatus>";
    const std::string handle = "<fenzDataClient:clientSessionHandle>S-1</fenzDataClient:clientSessionHandle>";
    return {
        { "complete session", Http(200, Envelope(kSessionOk)), SOAP_OK, SOAP_OK,
            [](const Session& r, struct soap*) {
                // A failed ASSERT leaves just this lambda, not the test, so the pointer is guarded
                // here before it is used. Members that may be absent are pointers, while the
                // handle is a plain string that can only be empty.
                ASSERT_NE(r.fenzDataClient__clientSession, nullptr);
                EXPECT_EQ(r.fenzDataClient__clientSession->clientSessionHandle, L"S-1");
                EXPECT_EQ(r.fenzDataClient__clientSession->clientSessionStatus->sessionState, L"Opened");
                EXPECT_EQ(r.fenzDataClient__clientSession->clientSessionStatus->sessionClosingReason, nullptr);
            } },
        { "missing required handle", Http(200, Envelope(session(status))), SOAP_OK, SOAP_OCCURS,
            [](const Session& r, struct soap*) {
                // Lax mode does not count required members: the session is made and its handle
                // keeps the default. Strict mode refuses the same answer with SOAP_OCCURS. Code
                // that reads in lax mode must therefore treat an empty handle as a missing one.
                ASSERT_NE(r.fenzDataClient__clientSession, nullptr);
                EXPECT_EQ(r.fenzDataClient__clientSession->clientSessionHandle, L"");
            } },
        { "members out of order", Http(200, Envelope(session(status + handle))), SOAP_OK, SOAP_OK,
            [](const Session& r, struct soap*) {
                // The status stands before the handle here. The member loop takes whatever member
                // comes next, and strict mode accepts the changed order as well.
                EXPECT_EQ(r.fenzDataClient__clientSession->clientSessionHandle, L"S-1");
                EXPECT_NE(r.fenzDataClient__clientSession->clientSessionStatus, nullptr);
            } },
        { "unknown element",
            Http(200, Envelope(session(handle + "<fenzDataClient:newerMember>1</fenzDataClient:newerMember>"))),
            SOAP_OK, SOAP_TAG_MISMATCH,
            [](const Session& r, struct soap*) {
                // The member loop skips an element it does not know in lax mode, so an answer with
                // additional members still reads. Strict mode stops at it with SOAP_TAG_MISMATCH.
                EXPECT_EQ(r.fenzDataClient__clientSession->clientSessionHandle, L"S-1");
            } },
        { "repeated single member",
            Http(200,
                Envelope(
                    session(handle + "<fenzDataClient:clientSessionHandle>S-2</fenzDataClient:clientSessionHandle>"))),
            SOAP_OK, SOAP_TAG_MISMATCH,
            [](const Session& r, struct soap*) {
                // The first value is kept. Once the handle has been read, a second one is no
                // longer taken as that member and is treated like an unknown element: skipped in
                // lax mode, a mismatch in strict mode.
                EXPECT_EQ(r.fenzDataClient__clientSession->clientSessionHandle, L"S-1");
            } },
        { "nil session",
            Http(200,
                Envelope("<fenzServicesClientSessionManagement:openClientSessionResponse>"
                         "<fenzDataClient:clientSession xsi:nil=\"true\"/>"
                         "</fenzServicesClientSessionManagement:openClientSessionResponse>")),
            // The referenced global element is nillable: strict mode takes the nil as well.
            SOAP_OK, SOAP_OK,
            [](const Session& r, struct soap*) { EXPECT_EQ(r.fenzDataClient__clientSession, nullptr); } },
        { "state outside the well-known values",
            Http(200,
                Envelope(session(handle
                    + "<fenzDataClient:clientSessionStatus><fenzDataClient:sessionState>Bogus"
                      "</fenzDataClient:sessionState></fenzDataClient:clientSessionStatus>"))),
            SOAP_OK, SOAP_OK,
            [](const Session& r, struct soap*) {
                // The state is held as text and not as a number of the enumeration, so a state
                // unknown to the table reaches the caller unchanged, in strict mode too.
                EXPECT_EQ(r.fenzDataClient__clientSession->clientSessionStatus->sessionState, L"Bogus");
            } },
        { "other prefixes for the same namespaces",
            Http(200,
                "<e:Envelope xmlns:e=\"http://schemas.xmlsoap.org/soap/envelope/\" xmlns:m=\""
                    + std::string(Uri("fenzServicesClientSessionManagement")) + "\" xmlns:c=\"" + Uri("fenzDataClient")
                    + "\"><e:Body><m:openClientSessionResponse><c:clientSession><c:clientSessionHandle>S-9"
                      "</c:clientSessionHandle></c:clientSession></m:openClientSessionResponse></e:Body></e:Envelope>"),
            SOAP_OK, SOAP_OK,
            [](const Session& r, struct soap*) {
                // Elements are matched by namespace and local name. The prefixes e, m and c are
                // bound to the same addresses as the table's own and therefore mean the same. The
                // answer has no status, and strict mode accepts that because the status is
                // optional.
                EXPECT_EQ(r.fenzDataClient__clientSession->clientSessionHandle, L"S-9");
            } },
        { "empty body counts as success", Http(200, Envelope("")), SOAP_OK, SOAP_OK,
            [](const Session& r, struct soap*) { EXPECT_EQ(r.fenzDataClient__clientSession, nullptr); } },
        { "wrong element", Http(200, Envelope("<fenzServicesPrinterMonitoring:getMarkerElementsResponse/>")), 200, 200,
            [](const Session& r, struct soap*) { EXPECT_EQ(r.fenzDataClient__clientSession, nullptr); } },
        { "fault Server", Http(500, Envelope(Fault("SOAP-ENV:Server"))), SOAP_SVR_FAULT, SOAP_SVR_FAULT, nullptr },
        { "fault Client with session-denied detail",
            Http(500,
                Envelope(Fault("SOAP-ENV:Client",
                    "<fenzFaults:sessionDeniedFaultInfo><fenzFaults:sessionDeniedFaultReason>"
                    "NoSuchSession</fenzFaults:sessionDeniedFaultReason>"
                    "</fenzFaults:sessionDeniedFaultInfo>"))),
            SOAP_CLI_FAULT, SOAP_CLI_FAULT,
            [](const Session& r, struct soap* s) {
                // A fault is not a response: the error tells its kind and the content goes to the
                // context's fault, while the response keeps its defaults. The detail has one
                // member for each fault element it knows by name, and this one is filled because
                // the qualified name matches.
                EXPECT_EQ(r.fenzDataClient__clientSession, nullptr);
                ASSERT_NE(s->fault, nullptr);
                ASSERT_NE(s->fault->detail, nullptr);
                ASSERT_NE(s->fault->detail->fenzFaults__sessionDeniedFaultInfo, nullptr);
                EXPECT_EQ(
                    s->fault->detail->fenzFaults__sessionDeniedFaultInfo->sessionDeniedFaultReason, L"NoSuchSession");
            } },
        { "fault detail: an unqualified \"fault\" element of a fault-info type",
            Http(500,
                Envelope(Fault("SOAP-ENV:Client",
                    "<fault xsi:type=\"fenzFaults:JobDownloadFaultInfo\">"
                    "<fenzFaults:jobDownloadFaultReason>JobNotFound"
                    "</fenzFaults:jobDownloadFaultReason></fault>"))),
            SOAP_CLI_FAULT, SOAP_CLI_FAULT,
            [](const Session&, struct soap* s) {
                // An unqualified element matches none of the named members, so the object lands
                // behind the untyped fault pointer. The __type number says which class it is; the
                // cast below is valid only after that number has been checked.
                ASSERT_NE(s->fault, nullptr);
                ASSERT_NE(s->fault->detail, nullptr);
                EXPECT_EQ(s->fault->detail->fenzFaults__sessionDeniedFaultInfo, nullptr);
                ASSERT_EQ(s->fault->detail->__type, SOAP_TYPE_fenzFaults__JobDownloadFaultInfo);
                EXPECT_EQ(
                    static_cast<fenzFaults__JobDownloadFaultInfo*>(s->fault->detail->fault)->jobDownloadFaultReason,
                    L"JobNotFound");
            } },
        { "header entry that must be understood",
            Http(200,
                "<SOAP-ENV:Envelope" + NamespaceDecls()
                    + "><SOAP-ENV:Header><fenzDataClient:ticket "
                      "SOAP-ENV:mustUnderstand=\"1\">x</fenzDataClient:ticket></SOAP-ENV:Header><SOAP-ENV:Body>"
                    + kSessionOk + "</SOAP-ENV:Body></SOAP-ENV:Envelope>"),
            SOAP_MUSTUNDERSTAND, SOAP_MUSTUNDERSTAND, nullptr },
        { "other header entries are skipped",
            Http(200,
                "<SOAP-ENV:Envelope" + NamespaceDecls()
                    + "><SOAP-ENV:Header><fenzDataClient:ticket>x"
                      "</fenzDataClient:ticket></SOAP-ENV:Header><SOAP-ENV:Body>"
                    + kSessionOk + "</SOAP-ENV:Body></SOAP-ENV:Envelope>"),
            SOAP_OK, SOAP_OK,
            [](const Session& r, struct soap*) { EXPECT_NE(r.fenzDataClient__clientSession, nullptr); } },
        { "session without content: defaults, required handle missing",
            Http(200,
                Envelope(
                    "<fenzServicesClientSessionManagement:openClientSessionResponse><fenzDataClient:clientSession/>"
                    "</fenzServicesClientSessionManagement:openClientSessionResponse>")),
            SOAP_OK, SOAP_OCCURS,
            [](const Session& r, struct soap*) {
                // An empty element is different from a nil one. Here the object is made and keeps
                // its defaults, while the nil session in the earlier row leaves the pointer null.
                ASSERT_NE(r.fenzDataClient__clientSession, nullptr);
                EXPECT_EQ(r.fenzDataClient__clientSession->clientSessionHandle, L"");
                EXPECT_EQ(r.fenzDataClient__clientSession->clientSessionStatus, nullptr);
            } },
        { "nil on an optional member that is not nillable",
            // The pointer reader takes a nil in strict mode too: the member stays null.
            Http(200, Envelope(session(handle + "<fenzDataClient:clientSessionStatus xsi:nil=\"true\"/>"))), SOAP_OK,
            SOAP_OK,
            [](const Session& r, struct soap*) {
                // The handle is checked along with the null pointer to show that the nil affects
                // just its own member.
                EXPECT_EQ(r.fenzDataClient__clientSession->clientSessionHandle, L"S-1");
                EXPECT_EQ(r.fenzDataClient__clientSession->clientSessionStatus, nullptr);
            } },
        { "nil text member reads empty",
            Http(200, Envelope(session("<fenzDataClient:clientSessionHandle xsi:nil=\"true\"/>" + status))), SOAP_OK,
            SOAP_OK,
            [](const Session& r, struct soap*) {
                // A plain string cannot be null, so the nil becomes an empty text. The member
                // still counts as present, which is why strict mode does not report a missing
                // handle. Reading goes on with the status behind it.
                EXPECT_EQ(r.fenzDataClient__clientSession->clientSessionHandle, L"");
                EXPECT_NE(r.fenzDataClient__clientSession->clientSessionStatus, nullptr);
            } },
        { "unknown element skipped with its children",
            Http(200,
                Envelope(session(handle
                    + "<fenzDataClient:newer><fenzDataClient:clientSessionStatus><fenzDataClient:sessionState>"
                      "Closing</fenzDataClient:sessionState></fenzDataClient:clientSessionStatus>"
                      "</fenzDataClient:newer>"
                    + status))),
            SOAP_OK, SOAP_TAG_MISMATCH,
            [](const Session& r, struct soap*) {
                // The skipped element contains a status of its own that says Closing. If the
                // reader stepped into the unknown element, that status would be taken first and
                // kept; finding Opened proves that the element was passed over with all its
                // content.
                ASSERT_NE(r.fenzDataClient__clientSession->clientSessionStatus, nullptr);
                EXPECT_EQ(r.fenzDataClient__clientSession->clientSessionStatus->sessionState, L"Opened");
            } },
        { "unknown member that must be understood",
            Http(200,
                Envelope(session(
                    handle + "<fenzDataClient:newer SOAP-ENV:mustUnderstand=\"1\">x</fenzDataClient:newer>" + status))),
            SOAP_MUSTUNDERSTAND, SOAP_MUSTUNDERSTAND, nullptr },
        { "envelope element where a member is expected",
            Http(200, Envelope(session(handle + "<SOAP-ENV:Header/>" + status))), SOAP_TAG_MISMATCH, SOAP_TAG_MISMATCH,
            nullptr },
        { "xsi:type of a class that does not derive gives the declared class",
            Http(200,
                Envelope(session(handle
                    + "<fenzDataClient:clientSessionStatus xsi:type=\"fenzDataClient:ClientSessionDescription\">"
                      "<fenzDataClient:sessionState>Opened</fenzDataClient:sessionState>"
                      "</fenzDataClient:clientSessionStatus>"))),
            SOAP_OK, SOAP_OK,
            [](const Session& r, struct soap*) {
                // The named class exists but is no subclass of the member's class, so building it
                // would put a wrong object behind the pointer. The type is ignored and the content
                // is read into the declared class.
                ASSERT_NE(r.fenzDataClient__clientSession->clientSessionStatus, nullptr);
                EXPECT_EQ(r.fenzDataClient__clientSession->clientSessionStatus->soap_type(),
                    SOAP_TYPE_fenzDataClient__ClientSessionStatus);
                EXPECT_EQ(r.fenzDataClient__clientSession->clientSessionStatus->sessionState, L"Opened");
            } },
        { "reference to a trailing independent element",
            Http(200,
                Envelope(session(handle + "<fenzDataClient:clientSessionStatus href=\"#s1\"/>")
                    + "<fenzDataClient:clientSessionStatus id=\"s1\" xsi:type=\"fenzDataClient:ClientSessionStatus\">"
                      "<fenzDataClient:sessionState>Closing</fenzDataClient:sessionState>"
                      "</fenzDataClient:clientSessionStatus>")),
            SOAP_OK, SOAP_OK,
            [](const Session& r, struct soap*) {
                // The href stands before the element it names, so the pointer cannot be filled
                // when it is met. The runtime notes the reference and fills it when the element
                // with the matching id is read behind the answer; the state Closing comes from
                // there.
                ASSERT_NE(r.fenzDataClient__clientSession->clientSessionStatus, nullptr);
                EXPECT_EQ(r.fenzDataClient__clientSession->clientSessionStatus->sessionState, L"Closing");
            } },
        { "trailing element typed by the reference that awaits it",
            Http(200,
                Envelope(session(handle + "<fenzDataClient:clientSessionStatus href=\"#s1\"/>")
                    + "<fenzDataClient:clientSessionStatus id=\"s1\"><fenzDataClient:sessionState>Closing"
                      "</fenzDataClient:sessionState></fenzDataClient:clientSessionStatus>")),
            SOAP_OK, SOAP_OK,
            [](const Session& r, struct soap*) {
                // Unlike the previous row, the trailing element has no xsi:type. Its class is
                // known from the open reference to s1, which was noted together with the type of
                // the member that waits for it.
                ASSERT_NE(r.fenzDataClient__clientSession->clientSessionStatus, nullptr);
                EXPECT_EQ(r.fenzDataClient__clientSession->clientSessionStatus->sessionState, L"Closing");
            } },
        { "two elements with one identifier",
            Http(200,
                Envelope(session(handle + "<fenzDataClient:clientSessionStatus href=\"#s1\"/>")
                    + "<fenzDataClient:clientSessionStatus id=\"s1\" xsi:type=\"fenzDataClient:ClientSessionStatus\">"
                    + "<fenzDataClient:sessionState>Opened</fenzDataClient:sessionState></"
                      "fenzDataClient:clientSessionStatus>"
                    + "<fenzDataClient:clientSessionStatus id=\"s1\" xsi:type=\"fenzDataClient:ClientSessionStatus\">"
                    + "<fenzDataClient:sessionState>Opened</fenzDataClient:sessionState></"
                      "fenzDataClient:clientSessionStatus>")),
            SOAP_DUPLICATE_ID, SOAP_DUPLICATE_ID, nullptr },
        { "reference that no element resolves",
            Http(200, Envelope(session(handle + "<fenzDataClient:clientSessionStatus href=\"#nowhere\"/>"))),
            SOAP_MISSING_ID, SOAP_MISSING_ID, nullptr },
        { "reference to an element of another type",
            Http(200,
                Envelope(session(handle
                    + "<fenzDataClient:x id=\"d1\" xsi:type=\"fenzDataClient:ClientSessionDescription\"/>"
                    + "<fenzDataClient:clientSessionStatus href=\"#d1\"/>"))),
            SOAP_HREF, SOAP_TAG_MISMATCH, nullptr },
        { "SOAP 1.2 envelope",
            Http(200,
                "<e:Envelope xmlns:e=\"http://www.w3.org/2003/05/soap-envelope\""
                    + NamespaceDecls().substr(NamespaceDecls().find(" xmlns:SOAP-ENC")) + "><e:Body>" + kSessionOk
                    + "</e:Body></e:Envelope>"),
            SOAP_OK, SOAP_OK,
            [](const Session& r, struct soap* s) {
                // The version follows from the namespace of the envelope. The table's declarations
                // are cut to start at SOAP-ENC, so the 1.1 envelope namespace is not declared at
                // all and just the 1.2 one is bound, to the prefix e.
                EXPECT_EQ(s->version, 2);
                ASSERT_NE(r.fenzDataClient__clientSession, nullptr);
                EXPECT_EQ(r.fenzDataClient__clientSession->clientSessionHandle, L"S-1");
            } },
        { "SOAP 1.1: a trailing element that must be understood",
            Http(200, Envelope(kSessionOk + std::string("<fenzDataClient:x SOAP-ENV:mustUnderstand=\"1\"/>"))),
            SOAP_MUSTUNDERSTAND, SOAP_MUSTUNDERSTAND, nullptr, true },
        { "SOAP 1.2: trailing elements are not read",
            Http(200,
                "<e:Envelope xmlns:e=\"http://www.w3.org/2003/05/soap-envelope\""
                    + NamespaceDecls().substr(NamespaceDecls().find(" xmlns:SOAP-ENC")) + "><e:Body>" + kSessionOk
                    + "<fenzDataClient:x e:mustUnderstand=\"true\"/></e:Body></e:Envelope>"),
            // Strict mode refuses what is left in the body.
            SOAP_OK, SOAP_END_TAG,
            [](const Session& r, struct soap*) { EXPECT_NE(r.fenzDataClient__clientSession, nullptr); }, true },
        { "end tag of another element",
            Http(
                200, Envelope(session("<fenzDataClient:clientSessionHandle>S-1</fenzDataClient:clientSessionStatus>"))),
            SOAP_OK, SOAP_SYNTAX_ERROR,
            [](const Session& r, struct soap*) {
                // Lax mode closes the open element without comparing the name in the end tag, so
                // the text read before it is kept. Strict mode compares the names and reports a
                // syntax error.
                EXPECT_EQ(r.fenzDataClient__clientSession->clientSessionHandle, L"S-1");
            } },
        { "end tag without a name", Http(200, Envelope(session("<fenzDataClient:clientSessionHandle>S-1</ >"))),
            SOAP_OK, SOAP_SYNTAX_ERROR,
            [](const Session& r, struct soap*) {
                // A nameless end tag closes the element in lax mode, as one with a wrong name
                // does.
                EXPECT_EQ(r.fenzDataClient__clientSession->clientSessionHandle, L"S-1");
            } },
        { "text left over among the members", Http(200, Envelope(session(handle + "stray" + status))), SOAP_OK,
            SOAP_END_TAG,
            [](const Session& r, struct soap*) {
                // Text between two members belongs to neither. Lax mode drops it and reads on;
                // strict mode expects a tag at this place and gives SOAP_END_TAG.
                EXPECT_EQ(r.fenzDataClient__clientSession->clientSessionHandle, L"S-1");
            } },
        { "fault with another code", Http(500, Envelope(Fault("fenzFaults:Other"))), SOAP_FAULT, SOAP_FAULT, nullptr },
        { "HTTP 404", Http(404, "not found"), 404, 404, nullptr },
        { "HTTP 500 without a fault", Http(500, "oops"), 500, 500, nullptr },
    };
}

TEST(FenzAnswers, VerdictsInLaxAndStrictMode)
{
    for (const AnswerRow& row : AnswerRows()) {
        for (bool strict : { false, true }) {
            SCOPED_TRACE(std::string(row.what) + (strict ? " (strict)" : " (lax)"));
            // A context keeps its error, its fault, its version and the identifiers it has met, so
            // each row and each mode starts with a new one. It is declared before the response,
            // and the response is therefore gone before the memory it points to.
            Ctx ctx(row.http, strict);
            Session resp;
            // The stub reads the whole message: HTTP header, envelope, SOAP header, body and the
            // end of the message. A row can fail in any of these steps, and the one returned
            // number has to tell which verdict was reached.
            int rc = soap_recv___fenzServicesClientSessionManagement__openClientSession(ctx.soap, &resp);
            EXPECT_EQ(rc, strict ? row.strictError : row.laxError);
            if (!strict && row.check)
                row.check(resp, ctx.soap);
            // Identifiers are checked at the end of the message, after the objects were read.
            const bool endOfMessage = rc == SOAP_DUPLICATE_ID || rc == SOAP_MISSING_ID || row.failsAfterTheAnswer;
            // The check for defaults is skipped in two cases. After an end-of-message error the
            // session has already been read, as in the SOAP 1.2 row whose strict verdict is
            // SOAP_END_TAG. In lax mode a row with its own check has already looked at the
            // response. The wrong-element row, for example, is tested here in strict mode only.
            if (rc != SOAP_OK && !endOfMessage && !(row.check && !strict)) {
                EXPECT_EQ(resp.fenzDataClient__clientSession, nullptr) << "a failed call leaves the defaults";
            }
        }
    }
}

// ---- Numbers, whitespace and lists of an answer (lax mode, as the client reads).

TEST(FenzAnswers, NumbersWhitespaceAndListRuns)
{
    // Puts one number into an attribute and one into an element, because the two are read by
    // different routes. The remaining supply is an optional member and the unit number a plain
    // one.
    auto feeders = [](const std::string& unitNumber, const std::string& remaining) {
        return Http(200,
            Envelope("<fenzServicesPrinterMonitoring:getMediaFeederElementsResponse>"
                     "<fenzDataDevice:mediaFeederUnits unitCount=\"1\"><fenzDataDevice:mediaFeeder unitNumber=\""
                + unitNumber
                + "\"><fenzDataDevice:mediaFeederStatus><fenzDataDevice:mediaFeederState>Loaded"
                  "</fenzDataDevice:mediaFeederState><fenzDataDevice:remainingMediaSupply>"
                + remaining
                + "</fenzDataDevice:remainingMediaSupply></fenzDataDevice:mediaFeederStatus>"
                  "</fenzDataDevice:mediaFeeder></fenzDataDevice:mediaFeederUnits>"
                  "</fenzServicesPrinterMonitoring:getMediaFeederElementsResponse>"));
    };
    // The expected numbers are compared just for rows that read without error, so the zeros in the
    // failing rows mean nothing.
    struct Row {
        const char *unitNumber, *remaining;
        int error, number, supply;
    };
    // Blanks around a number are accepted in the attribute and in the element. 4294967296 is two
    // to the power of 32: cut down to 32 bits it would become 0, so the row shows that an overflow
    // is reported and not wrapped. Digits followed by letters are a type error, and an empty text
    // has its own error.
    const Row rows[] = {
        { " 7 ", " 12 ", SOAP_OK, 7, 12 },
        { "7", "12abc", SOAP_TYPE, 0, 0 },
        { "7", "4294967296", SOAP_TYPE, 0, 0 },
        { "7", "", SOAP_EMPTY, 0, 0 },
        { "7a", "1", SOAP_TYPE, 0, 0 },
        { "", "1", SOAP_EMPTY, 0, 0 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.unitNumber) + "/" + row.remaining);
        Ctx ctx(feeders(row.unitNumber, row.remaining));
        fenzServicesPrinterMonitoring__GetMediaFeederElementsResponse resp;
        EXPECT_EQ(soap_recv___fenzServicesPrinterMonitoring__getMediaFeederElements(ctx.soap, &resp), row.error);
        if (row.error == SOAP_OK) {
            ASSERT_NE(resp.fenzDataDevice__mediaFeederUnits, nullptr);
            // The checked access throws when the list is empty, so a lost feeder ends in a test
            // failure and not in a read beyond the list.
            const auto* feeder = resp.fenzDataDevice__mediaFeederUnits->mediaFeeder.at(0);
            EXPECT_EQ(feeder->unitNumber, row.number);
            ASSERT_NE(feeder->mediaFeederStatus->remainingMediaSupply, nullptr);
            EXPECT_EQ(*feeder->mediaFeederStatus->remainingMediaSupply, row.supply);
        }
    }

    // A collapsing type (NMTOKEN) loses its trailing blanks and keeps one of each inner run (its
    // pattern is not enforced); plain text stays as sent; state reasons interrupted by another
    // element still land in one list.
    Ctx ctx(Http(200,
        Envelope(
            "<fenzServicesPrinterMonitoring:getPrinterElementsResponse><fenzDataDevice:printer>"
            "<fenzDataDevice:printerDescription><fenzDataDevice:printerName>  RCX  700 </fenzDataDevice:printerName>"
            "<fenzDataDevice:printerModel>RCX \n  700 "
            "</fenzDataDevice:printerModel></fenzDataDevice:printerDescription>"
            "<fenzDataDevice:printerStatus><fenzDataDevice:printerStateReasons>"
            "<fenzDataDevice:printerStateReason>MediaJam</fenzDataDevice:printerStateReason><fenzDataDevice:other/>"
            "<fenzDataDevice:printerStateReason>DoorOpen</fenzDataDevice:printerStateReason>"
            "</fenzDataDevice:printerStateReasons></fenzDataDevice:printerStatus>"
            "</fenzDataDevice:printer></fenzServicesPrinterMonitoring:getPrinterElementsResponse>")));
    fenzServicesPrinterMonitoring__GetPrinterElementsResponse printer;
    ASSERT_EQ(soap_recv___fenzServicesPrinterMonitoring__getPrinterElements(ctx.soap, &printer), SOAP_OK);
    ASSERT_NE(printer.fenzDataDevice__printer, nullptr);
    // Name and model are sent with similar padding, but the name is plain text and keeps both its
    // outer and its doubled blanks.
    EXPECT_EQ(printer.fenzDataDevice__printer->printerDescription->printerName, L"  RCX  700 ");
    // The blank, the line feed and the two blanks in the middle form one run and become a single
    // blank, and the trailing one goes: "RCX \n  700 " gives "RCX 700".
    EXPECT_EQ(printer.fenzDataDevice__printer->printerDescription->printerModel, L"RCX 700");
    // The unknown element between the two reasons is skipped as lax mode allows. The list is
    // continued after it and not started anew, so both entries are there in the order they were
    // sent.
    EXPECT_EQ(printer.fenzDataDevice__printer->printerStatus->printerStateReasons->printerStateReason,
        (std::vector<std::wstring> { L"MediaJam", L"DoorOpen" }));
}

// ---- Value readers and the verdicts that only strict mode or a bound gives.

TEST(FenzAnswers, ValueReadersNilTypesAndBounds)
{
    // Each reader reads <x ...>...</x>; the result is the error and the value read as text.
    using Read = std::function<std::string(struct soap*)>;
    // Each reader gets its declared type name, as the member loop hands it.
    auto value = [](auto in, const char* typeName) -> Read {
        // Turns a typed reader into one that gives text, so that different value types fit one
        // table. The reader gets no object to fill and makes one in the context; a null result
        // becomes an empty text, which stands for failure.
        return [in, typeName](struct soap* s) -> std::string {
            auto* v = in(s, "x", nullptr, typeName);
            if (!v)
                return "";
            std::ostringstream o;
            // The unary plus promotes the value to a number. Without it a byte of 127 would be
            // printed as a character; with it a byte, a boolean and an enumeration all print as
            // digits, so "Stopped" gives 2.
            o << +*v;
            return o.str();
        };
    };
    // The type name is what an xsi:type on the element is compared with. The rows show that an int
    // accepts xsd:short in its place but refuses xsd:string.
    const Read readInt = value(soap_in_int, "xsd:int");
    const Read readBool = value(soap_in_bool, "xsd:boolean");
    const Read readTime = value(soap_in_dateTime, "xsd:dateTime");
    const Read readByte = value(soap_in_byte, "xsd:byte");
    const Read readState = value(soap_in_fenzDataDevice__PrinterStateWKV, "fenzDataDevice:PrinterStateWKV");
    // The unit number is a required attribute, so this reader shows the difference between the
    // modes: without it lax mode gives the default 0 and strict mode fails.
    const Read readFeeder = [](struct soap* s) -> std::string {
        auto* f = soap_in_fenzDataDevice__MediaFeeder(s, "x", nullptr, nullptr);
        return f ? std::to_string(f->unitNumber) : "";
    };
    const Read readReasons = [](struct soap* s) -> std::string {
        auto* r = soap_in_fenzDataDevice__PrinterStateReasons(s, "x", nullptr, nullptr);
        return r ? std::to_string(r->printerStateReason.size()) : "";
    };
    // Three blanks stand before the first entry. The row that expects three entries also shows
    // that white space in front of a list is not taken for one.
    const std::string reasons3 = std::string(3, ' ')
        + "<fenzDataDevice:printerStateReason>Ready</fenzDataDevice:printerStateReason>"
        + "<fenzDataDevice:printerStateReason>Printing</fenzDataDevice:printerStateReason>"
        + "<fenzDataDevice:printerStateReason>Paused</fenzDataDevice:printerStateReason>";
    // A failing row has an empty value, and a successful one never does. The length rows mark the
    // border: 2047 characters still read as 7, one more gives SOAP_LENGTH, although leading zeros
    // do not change the number. -129 is one below the lowest signed byte. A nil value gives
    // SOAP_EMPTY in lax mode and SOAP_NULL in strict mode.
    const struct Row {
        const char* what;
        const Read* read;
        std::string attrs, content;
        bool strict;
        int maxoccurs; // 0: the context's own
        int error;
        const char* value;
    } rows[] = {
        { "int nil, lax", &readInt, " xsi:nil=\"true\"", "", false, 0, SOAP_EMPTY, "" },
        { "int nil, strict", &readInt, " xsi:nil=\"true\"", "", true, 0, SOAP_NULL, "" },
        { "bool nil, strict", &readBool, " xsi:nil=\"true\"", "", true, 0, SOAP_NULL, "" },
        { "time nil, strict", &readTime, " xsi:nil=\"true\"", "", true, 0, SOAP_NULL, "" },
        { "int typed xsd:short", &readInt, " xsi:type=\"xsd:short\"", "-5", false, 0, SOAP_OK, "-5" },
        { "int typed xsd:string", &readInt, " xsi:type=\"xsd:string\"", "5", false, 0, SOAP_TYPE, "" },
        { "int of 2048 characters", &readInt, "", std::string(2047, '0') + "7", false, 0, SOAP_LENGTH, "" },
        { "int of 2047 characters", &readInt, "", std::string(2046, '0') + "7", false, 0, SOAP_OK, "7" },
        { "bool 1", &readBool, "", "1", false, 0, SOAP_OK, "1" },
        { "bool 0 typed with another prefix's boolean", &readBool, " xsi:type=\"fenzDataCommon:boolean\"", "0", false,
            0, SOAP_OK, "0" },
        { "bool typed xsd:int", &readBool, " xsi:type=\"xsd:int\"", "true", false, 0, SOAP_TYPE, "" },
        { "bool empty", &readBool, "", "", false, 0, SOAP_EMPTY, "" },
        { "time padded", &readTime, "", " 2026-12-31T22:00:00Z ", false, 0, SOAP_OK, "1798754400" },
        { "time malformed", &readTime, "", "2026-13-45Tx", false, 0, SOAP_TYPE, "" },
        { "time typed xsd:int", &readTime, " xsi:type=\"xsd:int\"", "2026-12-31T22:00:00Z", false, 0, SOAP_TYPE, "" },
        { "byte 127", &readByte, "", "127", false, 0, SOAP_OK, "127" },
        { "byte -129", &readByte, "", "-129", false, 0, SOAP_TYPE, "" },
        { "enumeration by name", &readState, "", "Stopped", false, 0, SOAP_OK, "2" },
        { "enumeration typed by another type", &readState, " xsi:type=\"xsd:string\"", "Stopped", false, 0, SOAP_TYPE,
            "" },
        { "enumeration empty", &readState, "", "", false, 0, SOAP_EMPTY, "" },
        { "required attribute missing, lax", &readFeeder, "", "", false, 0, SOAP_OK, "0" },
        { "required attribute missing, strict", &readFeeder, "", "", true, 0, SOAP_REQUIRED, "" },
        { "required attribute not a number", &readFeeder, " unitNumber=\"x\"", "", false, 0, SOAP_TYPE, "" },
        { "list without entries", &readReasons, "", "", false, 0, SOAP_OK, "0" },
        { "list of three", &readReasons, "", reasons3, false, 0, SOAP_OK, "3" },
        { "list longer than maxoccurs", &readReasons, "", reasons3, false, 1, SOAP_OCCURS, "" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // The input is a bare element without HTTP header or envelope, which soap_begin_recv
        // accepts as well. The declarations on the element make the prefixes in the row's
        // attributes and content known.
        Ctx ctx("<x" + NamespaceDecls() + row.attrs + ">" + row.content + "</x>", row.strict);
        // Set after the constructor has applied the general limits, so that the row's own bound
        // replaces them. With a bound of 1 the list of three fails with SOAP_OCCURS.
        if (row.maxoccurs)
            ctx.soap->maxoccurs = row.maxoccurs;
        ASSERT_EQ(soap_begin_recv(ctx.soap), SOAP_OK);
        const std::string got = (*row.read)(ctx.soap);
        // A text that is not empty counts as success; the context's error is consulted only when
        // the reader gave nothing. A new row must therefore expect at least one character for a
        // good value.
        EXPECT_EQ(got.empty() ? ctx.soap->error : SOAP_OK, row.error);
        EXPECT_EQ(got, row.value);
    }
}

// ---- Collapsing types: every reader of one, padded as a printer pads its identifiers.

TEST(FenzAnswers, CollapsingTextsLoseTheirPadding)
{
    using Reader = std::wstring* (*)(struct soap*, const char*, std::wstring*, const char*);
    // The five types share one representation and one collapsing rule, so all of them are run
    // against the same texts and must give the same results.
    const std::pair<const char*, Reader> readers[] = {
        { "NMTOKEN", soap_in_xsd__NMTOKEN },
        { "ID", soap_in_xsd__ID },
        { "IDREF", soap_in_xsd__IDREF },
        { "IDREFS", soap_in_xsd__IDREFS },
        { "language", soap_in_xsd__language },
    };
    // The last pair mixes the sources of white space: a blank and a tab written as character
    // references and blanks inside a CDATA section. Joined they are " S-1", a tab and " 2 ", which
    // collapses to "S-1 2". The rule must therefore work on the decoded text and across the parts,
    // not on the raw input.
    const std::pair<const char*, const wchar_t*> texts[] = {
        { " RCX700 ", L"RCX700" },
        { "  RCX700", L"RCX700" },
        { "RCX700\t ", L"RCX700" },
        { "\n\t RCX \r\n 700\t", L"RCX 700" },
        { "  _1  _2 ", L"_1 _2" },
        { " a", L"a" },
        { "   ", L"" },
        { "", L"" },
        { "&#32;S-1&#x9;<![CDATA[ 2 ]]>", L"S-1 2" },
    };
    for (const auto& [type, read] : readers) {
        for (const auto& [text, expected] : texts) {
            SCOPED_TRACE(std::string(type) + " [" + text + "]");
            Ctx ctx(std::string("<a>") + text + "</a>");
            ASSERT_EQ(soap_begin_recv(ctx.soap), SOAP_OK);
            // The old content makes the rows with blank or empty text meaningful: their expected
            // empty result can come only from the reader overwriting it.
            std::wstring value = L"old";
            ASSERT_NE(read(ctx.soap, "a", &value, nullptr), nullptr) << ctx.soap->error;
            EXPECT_EQ(value, expected);
        }
    }

    // Through a whole answer: the model and the session handle as a padding printer sends them.
    Ctx ctx(Http(200,
        Envelope("<fenzServicesClientSessionManagement:openClientSessionResponse><fenzDataClient:clientSession>"
                 "<fenzDataClient:clientSessionHandle>  S-1001 </fenzDataClient:clientSessionHandle>"
                 "</fenzDataClient:clientSession></fenzServicesClientSessionManagement:openClientSessionResponse>")));
    fenzServicesClientSessionManagement__OpenClientSessionResponse session;
    ASSERT_EQ(soap_recv___fenzServicesClientSessionManagement__openClientSession(ctx.soap, &session), SOAP_OK);
    ASSERT_NE(session.fenzDataClient__clientSession, nullptr);
    // The handle is of a collapsing type, so a padded answer gives the same handle as a clean one.
    // Other code can then compare handles and send them back without trimming.
    EXPECT_EQ(session.fenzDataClient__clientSession->clientSessionHandle, L"S-1001");
}

// ---- The element dispatcher: an element typed by its xsi:type, by its type name or by its
// element name, and the fault detail's unqualified tag.

TEST(FenzDispatch, ElementsTypedByTypeOrName)
{
    const std::string xsi = " xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"";
    // The tag is the name handed to the dispatcher, with null for any element. A type of -1 marks
    // a row that must fail; its type number is not compared, apart from the row without an
    // element.
    struct Row {
        const char* what;
        std::string element;
        const char* tag;
        int error;
        int type;
    };
    // The first two rows carry the same element name: on its own it gives the element's type, with
    // xsi:type="xsd:string" it gives the wide string type. The tag "fault" refuses the qualified
    // jobDownloadFaultInfo element but not the string element, so the tag is checked by the class
    // readers and not for the text types. An unlisted text in an enumeration fails the whole
    // element.
    const Row rows[] = {
        { "string element by name", "<fenzDataDevice:printerState>Idle</fenzDataDevice:printerState>", nullptr, SOAP_OK,
            SOAP_TYPE__fenzDataDevice__printerState },
        { "xsi:type wins over the name",
            "<fenzDataDevice:printerState" + xsi + " xsi:type=\"xsd:string\">Idle</fenzDataDevice:printerState>",
            nullptr, SOAP_OK, SOAP_TYPE_std__wstring },
        { "enumeration by xsi:type",
            "<fenzDataDevice:printerState" + xsi
                + " xsi:type=\"fenzDataDevice:PrinterStateWKV\">Stopped</fenzDataDevice:printerState>",
            nullptr, SOAP_OK, SOAP_TYPE_fenzDataDevice__PrinterStateWKV },
        { "enumeration refuses an unlisted text",
            "<fenzDataDevice:printerState" + xsi
                + " xsi:type=\"fenzDataDevice:PrinterStateWKV\">Busy</fenzDataDevice:printerState>",
            nullptr, SOAP_TYPE, -1 },
        { "class by its type name", "<fenzDataDevice:Printer/>", nullptr, SOAP_OK, SOAP_TYPE_fenzDataDevice__Printer },
        { "qualified element under the fault tag",
            "<fenzFaults:jobDownloadFaultInfo" + xsi + " xsi:type=\"fenzFaults:JobDownloadFaultInfo\"/>", "fault",
            SOAP_TAG_MISMATCH, -1 },
        { "unqualified fault element",
            "<fault" + xsi
                + " xsi:type=\"fenzFaults:JobDownloadFaultInfo\"><fenzFaults:jobDownloadFaultReason>Other"
                  "</fenzFaults:jobDownloadFaultReason></fault>",
            "fault", SOAP_OK, SOAP_TYPE_fenzFaults__JobDownloadFaultInfo },
        { "foreign namespace", "<x:printerState xmlns:x=\"urn:other\">Idle</x:printerState>", nullptr,
            SOAP_TAG_MISMATCH, -1 },
        { "string element under any tag", "<fenzDataDevice:printerState>Idle</fenzDataDevice:printerState>", "fault",
            SOAP_OK, SOAP_TYPE__fenzDataDevice__printerState },
        { "element class by name",
            "<fenzDataDevice:jobWorkflow usage=\"Mandatory\">PrinterQueue</fenzDataDevice:jobWorkflow>", nullptr,
            SOAP_OK, SOAP_TYPE__fenzDataDevice__jobWorkflow },
        { "discrete value read as NMTOKEN", "<ns1:DiscreteValue>  a \n b </ns1:DiscreteValue>", nullptr, SOAP_OK,
            SOAP_TYPE_ns1__DiscreteValue },
        { "numeric value read as int", "<ns1:NumericValue> 42 </ns1:NumericValue>", nullptr, SOAP_OK,
            SOAP_TYPE_ns1__NumericValue },
        { "binary data by xsi:type", "<b" + xsi + " xsi:type=\"xsd:base64Binary\">AQID</b>", nullptr, SOAP_OK,
            SOAP_TYPE_xsd__base64Binary },
        { "binary data refuses another xsi:type",
            "<xsd:base64Binary" + xsi + " xsi:type=\"xsd:int\">AQID</xsd:base64Binary>", nullptr, SOAP_TYPE, -1 },
        { "nothing to read", "", nullptr, SOAP_NO_TAG, -1 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Ctx ctx("<w" + NamespaceDecls() + ">" + row.element + "</w>");
        ASSERT_EQ(soap_begin_recv(ctx.soap), SOAP_OK);
        // The dispatcher reads a child, so the wrapper must be opened first. In the last row the
        // next thing in the input is then the wrapper's end tag, which gives SOAP_NO_TAG.
        ASSERT_EQ(soap_element_begin_in(ctx.soap, "w", 0, nullptr), SOAP_OK);
        int type = -1;
        // The result is an untyped pointer, and the number written to type is the only hint to its
        // class. The casts below are each made under a comparison with the matching number.
        void* read = soap_getelement(ctx.soap, row.tag, &type);
        EXPECT_EQ(ctx.soap->error, row.error);
        // Null and an error must go together, so a caller may test either of them.
        EXPECT_EQ(read != nullptr, row.error == SOAP_OK);
        if (row.type >= 0) {
            EXPECT_EQ(type, row.type);
        }
        if (read && type == SOAP_TYPE_fenzDataDevice__PrinterStateWKV) {
            EXPECT_EQ(*static_cast<fenzDataDevice__PrinterStateWKV*>(read), 2);
        }
        if (read && type == SOAP_TYPE__fenzDataDevice__printerState) {
            EXPECT_EQ(*static_cast<std::wstring*>(read), L"Idle");
        }
        // "AQID" is the base64 form of the bytes 1, 2 and 3. The length is checked before the
        // bytes are compared, since the data has no end mark.
        if (read && type == SOAP_TYPE_xsd__base64Binary) {
            const auto* binary = static_cast<xsd__base64Binary*>(read);
            ASSERT_EQ(binary->__size, 3);
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(binary->__ptr), 3), std::string("\1\2\3"));
        }
        // The class stands for an element with text and an attribute: the text goes to __item and
        // the attribute to usage.
        if (read && type == SOAP_TYPE__fenzDataDevice__jobWorkflow) {
            EXPECT_EQ(static_cast<_fenzDataDevice__jobWorkflow*>(read)->usage, L"Mandatory");
            EXPECT_EQ(static_cast<_fenzDataDevice__jobWorkflow*>(read)->__item, L"PrinterQueue");
        }
        // The white space in "  a \n b " is collapsed, which shows that this element goes through
        // a token reader and not the plain text one.
        if (read && type == SOAP_TYPE_ns1__DiscreteValue) {
            EXPECT_EQ(*static_cast<std::wstring*>(read), L"a b");
        }
        if (read && type == SOAP_TYPE_ns1__NumericValue) {
            EXPECT_EQ(*static_cast<int*>(read), 42);
        }
        // The caller's variable must keep its -1 when nothing was found, so a stale number from an
        // earlier call has to be ruled out by the caller itself.
        if (!read && row.type < 0 && row.error == SOAP_NO_TAG) {
            EXPECT_EQ(type, -1) << "no element leaves the type untouched";
        }
        if (read && type == SOAP_TYPE_fenzFaults__JobDownloadFaultInfo) {
            EXPECT_EQ(static_cast<fenzFaults__JobDownloadFaultInfo*>(read)->jobDownloadFaultReason, L"Other");
        }
    }
}

TEST(FenzDispatch, PutElementWritesByTypeId)
{
    // The object is passed without its type, and the type number decides how it is read. Each row
    // must pair an object with a number that fits it; nothing else can detect a wrong pair.
    struct Row {
        const char* what;
        const void* object;
        const char* tag;
        int type;
        std::string expected;
    };
    const std::wstring text = L"Idle";
    _fenzDataDevice__jobWorkflow workflow;
    workflow.__item = L"PrinterQueue";
    workflow.usage = L"Mandatory";
    fenzDataDevice__Printer printer;
    // For a pointer type the dispatcher expects the address of the pointer, hence this variable.
    // The expected text equals that of the object itself, so the indirection does not show on the
    // wire.
    fenzDataDevice__Printer* printerPointer = &printer;
    const auto stopped = static_cast<fenzDataDevice__PrinterStateWKV>(2);
    const int number = 7;
    // The binary object just points to this array. It has to stay in scope until the last row is
    // written.
    unsigned char bytes[] = { 1, 2, 3 };
    xsd__base64Binary binary;
    binary.__ptr = bytes;
    binary.__size = 3;
    // The rows show who chooses the name. An element type ignores the tag "t" and uses its own
    // name without an xsi:type. A plain type uses the tag and adds its xsi:type. A number without
    // a case gives an empty element when there is a tag and nothing without one, and type 0 writes
    // nothing at all. None of these is an error.
    const Row rows[] = {
        { "no type", &text, "t", 0, "" },
        { "string element under its own name", &text, "t", SOAP_TYPE__fenzDataDevice__printerState,
            "<fenzDataDevice:printerState>Idle</fenzDataDevice:printerState>" },
        { "wide string with its xsi:type", &text, "t", SOAP_TYPE_std__wstring, "<t xsi:type=\"xsd:string\">Idle</t>" },
        { "element class under its own name", &workflow, "t", SOAP_TYPE__fenzDataDevice__jobWorkflow,
            "<fenzDataDevice:jobWorkflow usage=\"Mandatory\">PrinterQueue</fenzDataDevice:jobWorkflow>" },
        { "class with its type name", &printer, "t", SOAP_TYPE_fenzDataDevice__Printer,
            "<t xsi:type=\"fenzDataDevice:Printer\"></t>" },
        { "pointer with the pointed type's name", &printerPointer, "t", SOAP_TYPE_PointerTofenzDataDevice__Printer,
            "<t xsi:type=\"fenzDataDevice:Printer\"></t>" },
        { "enumeration with its type name", &stopped, "t", SOAP_TYPE_fenzDataDevice__PrinterStateWKV,
            "<t xsi:type=\"fenzDataDevice:PrinterStateWKV\">Stopped</t>" },
        { "numeric value with its type name", &number, "t", SOAP_TYPE_ns1__NumericValue,
            "<t xsi:type=\"ns1:NumericValue\">7</t>" },
        { "binary data", &binary, "t", SOAP_TYPE_xsd__base64Binary, "<t xsi:type=\"xsd:base64Binary\">AQID</t>" },
        { "type without a case: an empty element", &text, "t",
            SOAP_TYPE_std__vectorTemplateOfPointerTofenzDataCommon__KeyValuePair, "<t/>" },
        { "type without a case and no tag", &text, nullptr,
            SOAP_TYPE_std__vectorTemplateOfPointerTofenzDataCommon__KeyValuePair, "" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Ctx ctx("");
        std::ostringstream out;
        // With a stream set, the runtime writes to it and not to a socket.
        ctx.soap->os = &out;
        soap_begin_send(ctx.soap);
        // The -1 stands for no identifier, so no id attribute is expected in any row.
        EXPECT_EQ(soap_putelement(ctx.soap, row.object, row.tag, -1, row.type), SOAP_OK);
        soap_end_send(ctx.soap);
        // A lone element carries the XML declaration and the table's namespace declarations.
        const std::regex declarations("<\\?xml[^>]*>\\n?| xmlns:[A-Za-z0-9-]+=\"[^\"]*\"");
        // The text is taken after soap_end_send, because output is buffered until then. The
        // pattern removes declarations only; an xsi:type attribute stays and is part of the
        // comparison.
        EXPECT_EQ(std::regex_replace(out.str(), declarations, ""), row.expected);
    }
}

// ---- Writers: nil and absent members, empty strings, derived objects behind a base pointer.

// The object as its writer puts it under the tag, without the declarations a lone element carries.
template <class T>
std::string Written(T& object, const char* tag)
{
    // Works for any class with a soap_out method. The object is written alone, without envelope
    // and without a marking pass before it. The empty type name keeps an xsi:type off the outer
    // element, so the expected texts start with the bare tag.
    Ctx ctx("");
    std::ostringstream out;
    ctx.soap->os = &out;
    soap_begin_send(ctx.soap);
    EXPECT_EQ(object.soap_out(ctx.soap, tag, -1, ""), SOAP_OK);
    soap_end_send(ctx.soap);
    const std::regex declarations("<\\?xml[^>]*>\\n?| xmlns:[A-Za-z0-9-]+=\"[^\"]*\"");
    return std::regex_replace(out.str(), declarations, "");
}

TEST(FenzWriters, NilAbsentAndEmptyMembers)
{
    // A required payload stands as a nil element when absent; an optional one is left out.
    fenzServicesPrinterMonitoring__GetPrinterElementsResponse elements;
    // The pointer to the printer is null by default. Left out, the element would break the schema,
    // which requires it, so the writer says nil explicitly.
    EXPECT_EQ(Written(elements, "r"), "<r><fenzDataDevice:printer xsi:nil=\"true\"/></r>");
    // So do the nillable references inside a class.
    fenzDataDevice__InstalledMediaType installed;
    // A new object has many members at their defaults. The test searches for the three nil
    // elements and leaves the rest of the text open, so other members may change without touching
    // it.
    const std::string media = Written(installed, "m");
    for (const char* nil : { "<fenzDataDevice:mediaTypeSource xsi:nil=\"true\"/>",
             "<fenzDataDevice:mediaTypeStatus xsi:nil=\"true\"/>", "<ns1:mediaUsage xsi:nil=\"true\"/>" })
        EXPECT_NE(media.find(nil), std::string::npos) << nil << " in " << media;
    fenzServicesPrinterMonitoring__GetPrinterUpdatesResponse updates;
    // An absent optional payload leaves no trace: no nil element, just the empty request frame.
    EXPECT_EQ(Written(updates, "r"), "<r></r>");
    // An empty required string is an empty element (the runtime closes it at once).
    fenzServicesClientSessionManagement__CloseClientSessionRequest close;
    // Compare the two forms: a string without content is closed in its start tag, while a class
    // without content gets a start tag and an end tag.
    EXPECT_EQ(Written(close, "r"), "<r><fenzDataClient:clientSessionHandle/></r>");
    fenzServicesSystem__GetSystemElementsRequest system;
    EXPECT_EQ(Written(system, "r"), "<r></r>");
}

TEST(FenzWriters, DerivedObjectsWriteTheirOwnTypeAndSharedOnesTwice)
{
    fenzDataResource__MediaType plain;
    fenzDataDevice__InstalledMediaType installed;
    fenzDataResource__MediaTypes types;
    // The list holds the base object twice and a null between. The null entry is skipped and the
    // shared object is written in full both times, which gives the three elements counted below.
    types.mediaType = { &plain, &installed, nullptr, &plain };
    const std::string text = Written(types, "t");
    // The character class at the end stops the pattern from also counting elements whose names
    // merely begin with mediaType, such as those inside the derived object.
    const std::regex opening("<fenzDataResource:mediaType[ >]");
    EXPECT_EQ(std::distance(std::sregex_iterator(text.begin(), text.end(), opening), std::sregex_iterator()), 3)
        << text;
    EXPECT_NE(
        text.find("<fenzDataResource:mediaType xsi:type=\"fenzDataDevice:InstalledMediaType\""), std::string::npos)
        << text;
    // Without references a reader sees two separate objects where the writer had one. The absence
    // of id and href is what keeps the output a plain tree.
    EXPECT_EQ(text.find(" id=\""), std::string::npos) << text;
    EXPECT_EQ(text.find(" href=\""), std::string::npos) << text;
    // An object of exactly the declared class needs no xsi:type; only the derived one carries it.
    EXPECT_EQ(text.find("<fenzDataResource:mediaType xsi:type=\"fenzDataResource:MediaType\""), std::string::npos)
        << text;
    // A derived class names itself also where its own class is the member's type.
    fenzDataJob__PrintJob job;
    // The list's declared class is already the derived one, yet the type is still written. The
    // writer goes by the object's own class and does not compare it with the member's.
    fenzDataDevice__ActivePrintJobs active;
    active.fenzDataJob__printJob = { &job };
    const std::string jobs = Written(active, "a");
    EXPECT_NE(jobs.find("<fenzDataJob:printJob xsi:type=\"fenzDataJob:PrintJob\""), std::string::npos) << jobs;
}

// ---- xsi:type picks the derived class where the base is expected.

TEST(FenzAnswers, XsiTypeReadsTheDerivedClass)
{
    const std::string desc = "<fenzDataSystem:deviceModel>RCX700</fenzDataSystem:deviceModel>"
                             "<fenzDataSystem:deviceMakeAndModel>m</fenzDataSystem:deviceMakeAndModel>"
                             "<fenzDataSystem:deviceVersion>1</fenzDataSystem:deviceVersion>"
                             "<fenzDataSystem:deviceUriSupported><fenzDataSystem:objectUri>http://a/</fenzDataSystem:objectUri>"
                             "</fenzDataSystem:deviceUriSupported>";
    // Reading gives one number for both outcomes: a positive type number for success or the
    // negated error for a failure. One comparison thus covers a row in either mode.
    struct Row {
        const char* xsiType;
        std::string attrs;
        std::string content;
        int expected;
        int strictError;
        std::function<long(struct soap*)> read; // type id read, or -error
    };
    // The reader is declared for the base class and returns a base pointer. Asking the object
    // itself for its type shows which class was really made.
    auto rd = [](auto in) {
        return [in](struct soap* s) -> long {
            auto* p = in(s, "x", nullptr, nullptr);
            return p ? p->soap_type() : -s->error;
        };
    };
    // Two rows expect SOAP_OCCURS in strict mode: the installed media category and media type have
    // further required members that the short content leaves out. Lax mode builds the derived
    // object for them all the same. Attributes with a prefix belong to the namespace of the class
    // that declares them, the base class in the case of jobId.
    const Row rows[] = {
        { "fenzDataSystem:PrintDeviceDescription", "", desc, SOAP_TYPE_fenzDataSystem__PrintDeviceDescription, SOAP_OK,
          rd(soap_in_fenzDataSystem__DeviceDescription) },
        { "fenzDataSystem:ScanDeviceDescription", "", desc, SOAP_TYPE_fenzDataSystem__ScanDeviceDescription, SOAP_OK,
          rd(soap_in_fenzDataSystem__DeviceDescription) },
        { "fenzDataDevice:PrinterQueueEntry", " fenzDataDevice:jobRank=\"1\"",
          "<fenzDataJob:printJob fenzDataJob:jobId=\"7\"/>", SOAP_TYPE_fenzDataDevice__PrinterQueueEntry, SOAP_OK,
          rd(soap_in_fenzDataDevice__QueueEntry) },
        { "fenzDataDevice:PrinterQueueEvent", " event=\"JobInserted\"", "", SOAP_TYPE_fenzDataDevice__PrinterQueueEvent,
          SOAP_OK, rd(soap_in_fenzDataDevice__QueueEvent) },
        { "fenzDataDevice:InstalledMediaCategory", " fenzDataResource:mediaCategoryId=\"c1\"",
          "<fenzDataResource:mediaCategoryDescription xsi:nil=\"true\"/>",
          SOAP_TYPE_fenzDataDevice__InstalledMediaCategory, SOAP_OCCURS, rd(soap_in_fenzDataResource__MediaCategory) },
        { "fenzDataDevice:InstalledMediaType", " fenzDataResource:mediaTypeId=\"t1\"",
          "<fenzDataResource:mediaTypeDescription xsi:nil=\"true\"/>", SOAP_TYPE_fenzDataDevice__InstalledMediaType,
          SOAP_OCCURS, rd(soap_in_fenzDataResource__MediaType) },
        { "fenzDataJob:PrintJob", " fenzDataJob:jobId=\"3\"", "", SOAP_TYPE_fenzDataJob__PrintJob, SOAP_OK,
          rd(soap_in_fenzDataJob__Job) },
        { "fenzDataJob:ScanJob", " fenzDataJob:jobId=\"4\"", "", SOAP_TYPE_fenzDataJob__ScanJob, SOAP_OK,
          rd(soap_in_fenzDataJob__Job) },
        { "fenzDataJob:PrintJobTicket", "", "<fenzDataJob:jobDescription xsi:nil=\"true\"/>",
          SOAP_TYPE_fenzDataJob__PrintJobTicket, SOAP_OK, rd(soap_in_fenzDataJob__JobTicket) },
    };
    for (const Row& row : rows) {
        for (bool strict : { false, true }) {
            SCOPED_TRACE(std::string(row.xsiType) + (strict ? " (strict)" : " (lax)"));
            Ctx ctx("<x" + NamespaceDecls() + " xsi:type=\"" + row.xsiType + "\"" + row.attrs + ">" + row.content + "</x>",
                    strict);
            ASSERT_EQ(soap_begin_recv(ctx.soap), SOAP_OK);
            long got = row.read(ctx.soap);
            // Where strict mode refuses the content, the reader returns null and the negated error
            // is compared. In the other rows both modes must give the same derived class.
            if (strict && row.strictError != SOAP_OK)
                EXPECT_EQ(got, -row.strictError);
            else
                EXPECT_EQ(got, row.expected);
        }
    }
}

// ---- Bounds on answers.

std::string ReadFixture(const char* name)
{
    // The file is read in binary mode, so its bytes arrive unchanged. The XML declaration is cut
    // off because the text is placed inside an envelope, where a second declaration is not
    // allowed. The fixture must have one: the cut is made two characters after the first "?>".
    std::ifstream in(std::string(QEL_SOURCE_DIR) + "/standins/printer/webservice/fixtures/" + name, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    std::string xml = s.str();
    return xml.substr(xml.find("?>") + 2);
}

TEST(FenzAnswers, BoundsFitTheLargestAnswerAndStopLargerOnes)
{
    {
        // Beyond the length bound the read stops at the bound.
        Ctx ctx(Http(200, Envelope(std::string(fenzsoap::kRecvMaxLength, ' ') + kSessionOk)));
        Session resp;
        // As many blanks as the bound allows stand in front of the answer, so the answer lies
        // beyond it whatever the value is. The reader sees the cut as the end of the input and not
        // as an error of its own.
        EXPECT_EQ(soap_recv___fenzServicesClientSessionManagement__openClientSession(ctx.soap, &resp), SOAP_EOF);
        EXPECT_EQ(resp.fenzDataClient__clientSession, nullptr);
    }
    {
        // The level bound applies to the readers: a bound below the answer's depth refuses it.
        Ctx ctx(Http(200, Envelope(kSessionOk)));
        // The answer nests six elements: envelope, body, response, session, status and state. A
        // bound of 4 stops at the members of the session. It is set after construction because the
        // constructor applies the general limits.
        ctx.soap->maxlevel = 4;
        Session resp;
        EXPECT_EQ(soap_recv___fenzServicesClientSessionManagement__openClientSession(ctx.soap, &resp), SOAP_LEVEL);
    }
    {
        // The deepest fixture answer reads, in strict mode too, within the bounds.
        Ctx ctx(Http(200, Envelope(ReadFixture("getPrinterElements.xml"))), true);
        fenzServicesPrinterMonitoring__GetPrinterElementsResponse resp;
        // Strict mode makes this the sharper test: the fixture must be complete and in line with
        // the schema, as well as fitting the length and depth bounds.
        ASSERT_EQ(soap_recv___fenzServicesPrinterMonitoring__getPrinterElements(ctx.soap, &resp), SOAP_OK);
        ASSERT_NE(resp.fenzDataDevice__printer, nullptr);
    }
    {
        // An unknown subtree deeper than the bound is skipped without recursion (lax mode).
        std::string deep;
        // Ten times the level bound is far more than the readers would accept, so success means
        // that skipped elements are not measured by it. The handle stands before the deep part and
        // must still be there afterwards.
        for (unsigned i = 0; i < 10 * fenzsoap::kMaxLevel; ++i)
            deep += "<fenzDataClient:x>";
        for (unsigned i = 0; i < 10 * fenzsoap::kMaxLevel; ++i)
            deep += "</fenzDataClient:x>";
        Ctx ctx(Http(200, Envelope("<fenzServicesClientSessionManagement:openClientSessionResponse><fenzDataClient:clientSession>"
                                   "<fenzDataClient:clientSessionHandle>S-1</fenzDataClient:clientSessionHandle>"
                                   + deep + "</fenzDataClient:clientSession></fenzServicesClientSessionManagement:openClientSessionResponse>")));
        Session resp;
        EXPECT_EQ(soap_recv___fenzServicesClientSessionManagement__openClientSession(ctx.soap, &resp), SOAP_OK);
        EXPECT_EQ(resp.fenzDataClient__clientSession->clientSessionHandle, L"S-1");
    }
}

// The answer ends where its Content-Length says, also when the header outgrows one read of the
// runtime (64 KiB); chunked framing wins over a length.
TEST(FenzAnswers, ContentLengthEndsTheAnswer)
{
    // All rows use this one body, so the lengths can be given in relation to its size.
    const std::string body = Envelope(kSessionOk);
    // Each of the 80 lines has 1015 or 1016 bytes, 81,270 together. That is more than the 65,536
    // bytes of one read, so the end of the header falls into a later block.
    const std::string padding = [] {
        std::string p;
        for (int i = 0; i < 80; ++i)
            p += "X-Padding-" + std::to_string(i) + ": " + std::string(1000, 'p') + "\r\n";
        return p;
    }();
    // The stated length is independent of the payload, which is the point of the test. Additional
    // header lines must end with a line break of their own, since the blank line follows right
    // after them.
    auto http = [&](std::size_t length, const std::string& extra, const std::string& payload) {
        return "HTTP/1.1 200 OK\r\nContent-Type: text/xml; charset=utf-8\r\nContent-Length: " + std::to_string(length)
            + "\r\n" + extra + "\r\n" + payload;
    };
    // One chunk holds the whole body: its size in hexadecimal, the data, then a chunk of size 0
    // that ends the transfer.
    auto chunked = [&] {
        std::ostringstream c;
        c << std::hex << body.size() << "\r\n" << body << "\r\n0\r\n\r\n";
        return c.str();
    };
    // With one byte missing, the final ">" of the envelope is cut off, and that is already enough
    // to fail. A length beyond the body is harmless, because the envelope is complete before the
    // input ends. In the chunked row a length of 10 would cut the answer almost at once, so
    // success shows that the length was ignored.
    const struct {
        const char* what;
        std::string input;
        bool read;
    } rows[] = {
        { "exact length", http(body.size(), "", body), true },
        { "length ends inside the envelope", http(body.size() / 2, "", body), false },
        { "length ends one byte early", http(body.size() - 1, "", body), false },
        { "length beyond the body, which ends at the close", http(body.size() + 100, "", body), true },
        { "long header, exact length", http(body.size(), padding, body), true },
        { "long header, length ends inside the envelope", http(body.size() / 2, padding, body), false },
        { "bare line feeds, length ends inside the envelope",
          "HTTP/1.1 200 OK\nContent-Length: " + std::to_string(body.size() / 2) + "\nContent-Type: text/xml\n\n" + body, false },
        { "chunked with a short length", http(10, "Transfer-Encoding: chunked\r\n", chunked()), true },
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        Ctx ctx(r.input);
        Session resp;
        const int error = soap_recv___fenzServicesClientSessionManagement__openClientSession(ctx.soap, &resp);
        if (r.read) {
            EXPECT_EQ(error, SOAP_OK);
            ASSERT_NE(resp.fenzDataClient__clientSession, nullptr);
            EXPECT_EQ(resp.fenzDataClient__clientSession->clientSessionHandle, L"S-1");
        } else {
            // The cut may fall anywhere in the text, so just the failure is required and no
            // particular error.
            EXPECT_NE(error, SOAP_OK);
        }
    }
}

// ---- Allocators: counts, registration with the context and the derived class an xsi:type names.

TEST(FenzInstantiate, CountsRegistrationAndDerivedTypes)
{
    // The count has special values: -1 makes one object and records it in the context, -2 makes
    // one without a record, and 0 or more makes an array of that length.
    struct Row {
        const char* what;
        int n;
        const char* type;
        bool withContext;
        int made; // type id of what is made
        bool registered; // a record for it heads the context's list
        std::size_t size; // reported size
    };
    // A type name is honoured only when it names a class derived from the requested one, by
    // namespace as well as local name. In all other rows the base class is made and no error is
    // raised. Without a context there are no prefixes to look up, so even a fitting name gives the
    // base class.
    const Row rows[] = {
        { "one object", -1, nullptr, true, SOAP_TYPE_fenzDataJob__Job, true, sizeof(fenzDataJob__Job) },
        { "one unregistered object", -2, nullptr, true, SOAP_TYPE_fenzDataJob__Job, false, sizeof(fenzDataJob__Job) },
        { "empty array", 0, nullptr, true, SOAP_TYPE_fenzDataJob__Job, true, 0 },
        { "array of three", 3, nullptr, true, SOAP_TYPE_fenzDataJob__Job, true, 3 * sizeof(fenzDataJob__Job) },
        { "derived class by xsi:type", -1, "fenzDataJob:ScanJob", true, SOAP_TYPE_fenzDataJob__ScanJob, true,
            sizeof(fenzDataJob__ScanJob) },
        { "the other derived class", -1, "fenzDataJob:PrintJob", true, SOAP_TYPE_fenzDataJob__PrintJob, true,
            sizeof(fenzDataJob__PrintJob) },
        { "the base's own name", -1, "fenzDataJob:Job", true, SOAP_TYPE_fenzDataJob__Job, true,
            sizeof(fenzDataJob__Job) },
        { "an unrelated class", -1, "fenzDataDevice:Printer", true, SOAP_TYPE_fenzDataJob__Job, true,
            sizeof(fenzDataJob__Job) },
        { "the derived local name in another namespace", -1, "fenzDataDevice:ScanJob", true, SOAP_TYPE_fenzDataJob__Job,
            true, sizeof(fenzDataJob__Job) },
        { "an empty type", -1, "", true, SOAP_TYPE_fenzDataJob__Job, true, sizeof(fenzDataJob__Job) },
        { "no context", -1, "fenzDataJob:ScanJob", false, SOAP_TYPE_fenzDataJob__Job, false, sizeof(fenzDataJob__Job) },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Types are named as in an element of the answer being read, whose prefixes are bound.
        Ctx ctx("<x" + NamespaceDecls() + ">");
        ASSERT_EQ(soap_begin_recv(ctx.soap), SOAP_OK);
        // Opening the element binds its prefixes, and the type names below are resolved through
        // these bindings. The element is never closed, because nothing after the start tag is
        // needed.
        ASSERT_EQ(soap_element_begin_in(ctx.soap, "x", 0, nullptr), SOAP_OK);
        struct soap* soap = row.withContext ? ctx.soap : nullptr;
        // New records are put at the head of the context's list. Keeping the old head allows a
        // later check that exactly one record was added, or none.
        const soap_clist* before = ctx.soap->clist;
        ctx.soap->alloced = 0;
        // An arbitrary start value proves that the size is really written, also in the row where
        // it must become 0.
        std::size_t size = 12345;
        fenzDataJob__Job* job = soap_instantiate_fenzDataJob__Job(soap, row.n, row.type, nullptr, &size);
        ASSERT_NE(job, nullptr);
        EXPECT_EQ(size, row.size);
        const int count = row.n >= 0 ? row.n : 1;
        // The index steps by the size of the base class. That is right here because the array rows
        // give no type name and therefore hold base objects. For the empty array the loop does not
        // run, but the pointer itself must still not be null.
        for (int i = 0; i < count; ++i) {
            EXPECT_EQ(job[i].soap_type(), row.made) << i;
            EXPECT_EQ(job[i].soap, soap) << i;
            EXPECT_EQ(job[i].jobId, 0) << i;
        }
        if (row.withContext) {
            EXPECT_EQ(ctx.soap->alloced, row.made);
        }
        if (row.registered) {
            ASSERT_NE(ctx.soap->clist, before);
            EXPECT_EQ(ctx.soap->clist->ptr, job);
            EXPECT_EQ(ctx.soap->clist->type, row.made);
            // The recorded size is the count that was asked for. It lets the deleter tell a single
            // object, recorded as -1, from an array, which needs the other form of delete.
            EXPECT_EQ(ctx.soap->clist->size, row.n);
            EXPECT_EQ(ctx.soap->clist->next, before) << "one record per call, none for the base";
        } else {
            EXPECT_EQ(ctx.soap->clist, before);
            // The caller owns it: it outlives the context's release.
            soap_destroy(ctx.soap);
            // Writing to the object after the context has released everything shows that it was
            // not freed with the rest. Deleting it here is the test's duty and is valid because
            // the unregistered rows make single objects, not arrays.
            job->jobId = 9;
            delete job;
        }
    }

    {
        // The constructor leaves the context null, soap_default sets it; soap_alloc makes an
        // object of the same class that belongs to the caller.
        Ctx ctx("");
        // The object lives on the stack, so no context owns it. Setting jobId to 5 first makes
        // visible that soap_default resets the members as well as storing the context.
        fenzDataJob__ScanJob job;
        EXPECT_EQ(job.soap, nullptr);
        job.jobId = 5;
        job.soap_default(ctx.soap);
        EXPECT_EQ(job.soap, ctx.soap);
        EXPECT_EQ(job.jobId, 0);
        const soap_clist* before = ctx.soap->clist;
        // Called through a reference to the base class, so the result depends on the object's own
        // class. The new object has no context and no record in one, which is why a unique_ptr can
        // take charge of it.
        std::unique_ptr<fenzDataJob__Job> copy(static_cast<const fenzDataJob__Job&>(job).soap_alloc());
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->soap_type(), SOAP_TYPE_fenzDataJob__ScanJob);
        EXPECT_EQ(copy->soap, nullptr);
        EXPECT_EQ(ctx.soap->clist, before);
    }

    // Another prefix bound to the same namespace matches, once the element that binds it is read.
    Ctx ctx(std::string("<x xmlns:d=\"") + Uri("fenzDataDevice") + "\">");
    ASSERT_EQ(soap_begin_recv(ctx.soap), SOAP_OK);
    ASSERT_EQ(soap_element_begin_in(ctx.soap, "x", 0, nullptr), SOAP_OK);
    // The prefix d is not in the table; it is bound by the element just read to the namespace of
    // fenzDataDevice. The match is therefore made on the namespace, as it is for element names.
    fenzDataResource__MediaType* media
        = soap_instantiate_fenzDataResource__MediaType(ctx.soap, -1, "d:InstalledMediaType", nullptr, nullptr);
    ASSERT_NE(media, nullptr);
    EXPECT_EQ(media->soap_type(), SOAP_TYPE_fenzDataDevice__InstalledMediaType);
    // A class without derived classes ignores the type.
    EXPECT_EQ(
        soap_instantiate_fenzDataJob__PrintJob(ctx.soap, -1, "fenzDataJob:ScanJob", nullptr, nullptr)->soap_type(),
        SOAP_TYPE_fenzDataJob__PrintJob);
    // The dispatcher makes every text type a wide string, registered as one.
    std::size_t size = 0;
    // The number asked for is that of an element, but the record carries the number of the wide
    // string. One case of the deleter can then free all text types.
    void* text = soap_instantiate(ctx.soap, SOAP_TYPE__fenzDataDevice__printerState, nullptr, nullptr, &size);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(*static_cast<std::wstring*>(text), L"");
    EXPECT_EQ(ctx.soap->clist->type, SOAP_TYPE_std__wstring);
    EXPECT_EQ(size, sizeof(std::wstring));
    // Binary data is made empty; a primitive type has no allocator.
    auto* binary = static_cast<xsd__base64Binary*>(
        soap_instantiate(ctx.soap, SOAP_TYPE_xsd__base64Binary, nullptr, nullptr, nullptr));
    ASSERT_NE(binary, nullptr);
    EXPECT_EQ(binary->__ptr, nullptr);
    EXPECT_EQ(binary->__size, 0);
    // Null is the whole answer for a type that cannot be made this way, so a caller has to test
    // the result.
    EXPECT_EQ(soap_instantiate(ctx.soap, SOAP_TYPE_int, nullptr, nullptr, nullptr), nullptr);
}

// ---- The runtime's callbacks: derivation test, deleter and reference completion.

TEST(FenzCallbacks, DerivationDeletionAndReferencesIntoLists)
{
    // Each pair is a derived class followed by its direct base.
    const std::pair<int, int> derived[] = {
        { SOAP_TYPE_fenzDataSystem__PrintDeviceDescription, SOAP_TYPE_fenzDataSystem__DeviceDescription },
        { SOAP_TYPE_fenzDataSystem__ScanDeviceDescription, SOAP_TYPE_fenzDataSystem__DeviceDescription },
        { SOAP_TYPE_fenzDataDevice__PrinterQueueEntry, SOAP_TYPE_fenzDataDevice__QueueEntry },
        { SOAP_TYPE_fenzDataDevice__PrinterQueueEvent, SOAP_TYPE_fenzDataDevice__QueueEvent },
        { SOAP_TYPE_fenzDataDevice__InstalledMediaCategory, SOAP_TYPE_fenzDataResource__MediaCategory },
        { SOAP_TYPE_fenzDataDevice__InstalledMediaType, SOAP_TYPE_fenzDataResource__MediaType },
        { SOAP_TYPE_fenzDataJob__PrintJob, SOAP_TYPE_fenzDataJob__Job },
        { SOAP_TYPE_fenzDataJob__ScanJob, SOAP_TYPE_fenzDataJob__Job },
        { SOAP_TYPE_fenzDataJob__PrintJobTicket, SOAP_TYPE_fenzDataJob__JobTicket },
    };
    // The relation is one-way and leaves out equality: a class is not its own base. A caller that
    // also accepts the same type has to compare the numbers itself. The two checks after the loop
    // add a class from another family and two classes that share a base.
    for (const auto& [type, base] : derived) {
        SCOPED_TRACE(std::to_string(type) + " of " + std::to_string(base));
        EXPECT_TRUE(soap_fbase(type, base));
        EXPECT_FALSE(soap_fbase(base, type));
        EXPECT_FALSE(soap_fbase(type, type));
    }
    EXPECT_FALSE(soap_fbase(SOAP_TYPE_fenzDataJob__PrintJob, SOAP_TYPE_fenzDataJob__JobTicket));
    EXPECT_FALSE(soap_fbase(SOAP_TYPE_fenzDataJob__ScanJob, SOAP_TYPE_fenzDataJob__PrintJob));

    {
        // A record of an unknown type frees nothing and says so; an empty record is passed over.
        Ctx ctx("");
        // This variable is on the stack, so an attempt to free it would do damage. The type number
        // has no case in the deleter, which must answer with SOAP_ERR and leave the pointer alone.
        int dummy = 0;
        soap_clist unknown { nullptr, &dummy, 100000, -1, soap_fdelete };
        EXPECT_EQ(soap_fdelete(ctx.soap, &unknown), SOAP_ERR);
        // Here the type is known but there is no object, and that counts as success.
        soap_clist empty { nullptr, nullptr, SOAP_TYPE_fenzDataDevice__Printer, -1, soap_fdelete };
        EXPECT_EQ(soap_fdelete(ctx.soap, &empty), SOAP_OK);
    }

    // References from list entries to trailing independent elements: a derived object fills a
    // list of its base, an object of another class leaves its entry alone, and text entries
    // follow their list when its storage moves.
    std::string reasons = "<fenzDataDevice:printerStateReason href=\"#r1\"/>";
    // The open reference is the first entry, and 40 more follow. The list has to grow several
    // times and its strings move, so the place noted for the reference must be corrected each
    // time.
    for (int i = 0; i < 40; ++i)
        reasons += "<fenzDataDevice:printerStateReason>R" + std::to_string(i) + "</fenzDataDevice:printerStateReason>";
    struct Row {
        const char* what;
        std::string body;
        int error;
        std::function<void(void*)> check;
    };
    const Row rows[] = {
        { "derived object into a list of its base",
            "<fenzDataResource:mediaTypes><fenzDataResource:mediaType href=\"#m1\"/>"
            "<fenzDataResource:mediaType href=\"#m2\"/></fenzDataResource:mediaTypes>"
            "<m id=\"m1\" xsi:type=\"fenzDataDevice:InstalledMediaType\" fenzDataResource:mediaTypeId=\"T1\"/>"
            "<m id=\"m2\" xsi:type=\"fenzDataResource:MediaType\" fenzDataResource:mediaTypeId=\"T2\"/>",
            SOAP_OK,
            [](void* p) {
                // The trailing elements are named m, which is no known name; the identifier and
                // the xsi:type are what count. The first entry shows that the derived class
                // survives the way through a reference into a list of base pointers.
                auto* types = static_cast<fenzDataResource__MediaTypes*>(p);
                ASSERT_EQ(types->mediaType.size(), 2U);
                ASSERT_NE(types->mediaType[0], nullptr);
                EXPECT_EQ(types->mediaType[0]->soap_type(), SOAP_TYPE_fenzDataDevice__InstalledMediaType);
                EXPECT_EQ(types->mediaType[0]->mediaTypeId, L"T1");
                ASSERT_NE(types->mediaType[1], nullptr);
                EXPECT_EQ(types->mediaType[1]->mediaTypeId, L"T2");
            } },
        { "object of another class named by xsi:type",
            "<fenzDataResource:mediaTypes><fenzDataResource:mediaType href=\"#j1\"/></fenzDataResource:mediaTypes>"
            "<j id=\"j1\" xsi:type=\"fenzDataJob:PrintJob\" fenzDataJob:jobId=\"4\"/>",
            SOAP_OK,
            [](void* p) {
                auto* types = static_cast<fenzDataResource__MediaTypes*>(p);
                // The referred element is read as what the reference awaits: a media type.
                ASSERT_EQ(types->mediaType.size(), 1U);
                ASSERT_NE(types->mediaType[0], nullptr);
                EXPECT_EQ(types->mediaType[0]->soap_type(), SOAP_TYPE_fenzDataResource__MediaType);
            } },
        { "text entries after the list moved",
            "<fenzDataDevice:printerStateReasons>" + reasons + "</fenzDataDevice:printerStateReasons>"
                + "<fenzDataDevice:printerStateReason id=\"r1\">Ready</fenzDataDevice:printerStateReason>",
            SOAP_OK,
            [](void* p) {
                auto* r = static_cast<fenzDataDevice__PrinterStateReasons*>(p);
                // One referring entry and 40 plain ones make 41. The text Ready must arrive in
                // entry 0, and R39 in entry 40 shows that the other entries kept their places
                // while the list grew.
                ASSERT_EQ(r->printerStateReason.size(), 41U);
                EXPECT_EQ(r->printerStateReason[0], L"Ready");
                EXPECT_EQ(r->printerStateReason[40], L"R39");
            } },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Ctx ctx(Http(200, Envelope(row.body)));
        // The steps of a receiving stub are made by hand, because the bodies are no answers of an
        // operation. They must come in this order: message, envelope, body.
        ASSERT_EQ(soap_begin_recv(ctx.soap), SOAP_OK);
        ASSERT_EQ(soap_envelope_begin_in(ctx.soap), SOAP_OK);
        ASSERT_EQ(soap_body_begin_in(ctx.soap), SOAP_OK);
        // The list element is the body's first element; the rest are independent elements.
        const bool reasons = row.body.rfind("<fenzDataDevice:printerStateReasons>", 0) == 0;
        // Which reader is used depends on how the body begins, and the check of the row casts the
        // result back to the same class. A new row with another kind of list needs a branch of its
        // own here.
        void* read = reasons ? static_cast<void*>(soap_get_fenzDataDevice__PrinterStateReasons(
                         ctx.soap, nullptr, "fenzDataDevice:printerStateReasons", nullptr))
                             : static_cast<void*>(soap_get_fenzDataResource__MediaTypes(
                                 ctx.soap, nullptr, "fenzDataResource:mediaTypes", nullptr));
        int error = read ? SOAP_OK : ctx.soap->error;
        // The references are filled while the rest of the message is read, so the entries may be
        // looked at only after these calls. The chain stops at the first failure, and the reason
        // is then taken from the context.
        if (!error)
            error = soap_body_end_in(ctx.soap) || soap_envelope_end_in(ctx.soap) || soap_end_recv(ctx.soap)
                ? ctx.soap->error
                : SOAP_OK;
        EXPECT_EQ(error, row.error);
        if (row.check && error == SOAP_OK)
            row.check(read);
    }
}

// ---- The namespace table: fixed order, SOAP 1.2 and 2001 schema patterns on the first four only.

TEST(FenzNamespaces, TableOrderAndInputPatterns)
{
    // The first four addresses are given in full. For the others only the ending is listed, so the
    // part in front of the path is not fixed by this test.
    const std::pair<const char*, const char*> expected[] = {
        { "SOAP-ENV", "http://schemas.xmlsoap.org/soap/envelope/" },
        { "SOAP-ENC", "http://schemas.xmlsoap.org/soap/encoding/" },
        { "xsi", "http://www.w3.org/2001/XMLSchema-instance" },
        { "xsd", "http://www.w3.org/2001/XMLSchema" },
        { "fenzDataSystem", "/ws/fenz/data/system" },
        { "fenzDataClient", "/ws/fenz/data/client" },
        { "fenzDataCommon", "/ws/fenz/data/common" },
        { "fenzDataDevice", "/ws/fenz/data/device" },
        { "fenzDataResource", "/ws/fenz/data/resource" },
        { "fenzDataJob", "/ws/fenz/data/job" },
        { "ns1", "/ws/fenz/data/processing" },
        { "fenzFaults", "/ws/fenz/faults" },
        { "fenzServicesClientSessionManagement", "/ws/fenz/services/client/session/management" },
        { "fenzServicesPrinterMonitoring", "/ws/fenz/services/printer/monitoring" },
        { "fenzServicesSystem", "/ws/fenz/services/system" },
    };
    std::size_t i = 0;
    for (; namespaces[i].id; ++i) {
        // Stops the test before it reads beyond the expected list, in case the table has grown.
        ASSERT_LT(i, std::size(expected));
        SCOPED_TRACE(expected[i].first);
        EXPECT_STREQ(namespaces[i].id, expected[i].first);
        const std::string uri = namespaces[i].ns;
        const std::string path = expected[i].second;
        // Compares the end of the address with the path. The smaller of the two sizes keeps the
        // start position from going below 0: an address shorter than the path is compared from its
        // beginning and found unequal.
        EXPECT_EQ(uri.compare(uri.size() - std::min(uri.size(), path.size()), path.size(), path), 0) << uri;
        // The second pattern is what lets an answer use the SOAP 1.2 or another schema namespace
        // for the first four prefixes. The others have none and match their one address.
        EXPECT_EQ(namespaces[i].in != nullptr, i < 4);
    }
    // The count catches a table that is too short. The closing row must have a null address as
    // well as the null id that ended the loop.
    EXPECT_EQ(i, std::size(expected));
    EXPECT_EQ(namespaces[i].ns, nullptr);

    // A request declares them in that order.
    Ctx ctx("");
    std::ostringstream out;
    ctx.soap->os = &out;
    soap_begin_send(ctx.soap);
    soap_envelope_begin_out(ctx.soap);
    soap_end_send(ctx.soap);
    // Collects the prefixes in the order in which the envelope declares them. Comparing one joined
    // text checks the order, the number and the names together.
    std::string prefixes;
    const std::string text = out.str();
    const std::regex declaration(" xmlns:([A-Za-z0-9-]+)=");
    for (auto m = std::sregex_iterator(text.begin(), text.end(), declaration); m != std::sregex_iterator(); ++m)
        prefixes += (*m)[1].str() + " ";
    std::string wanted;
    for (const auto& e : expected)
        wanted += std::string(e.first) + " ";
    EXPECT_EQ(prefixes, wanted);
}

// ---- The serialization pass and the top-level puts.

TEST(FenzSerialize, MarksOnlyForEncodedOrGraphOutput)
{
    const char* encoded = "http://schemas.xmlsoap.org/soap/encoding/";
    // Two outcomes are told apart: marked means that the pass noted the shared object, independent
    // means that it is also written as an element of its own behind the message.
    struct Row {
        const char* what;
        soap_mode omode;
        const char* encodingStyle;
        short version;
        bool marked;
        bool independent;
    };
    // Marking needs either graph output or an encoding style, and tree output switches it off
    // again even with a style. Separate elements come out in one case alone, encoded SOAP 1.1;
    // under 1.2 the object is marked but not written separately.
    const Row rows[] = {
        { "client settings", 0, nullptr, 1, false, false },
        { "graph output", SOAP_XML_GRAPH, nullptr, 1, true, false },
        { "SOAP 1.1, encoded", 0, encoded, 1, true, true },
        { "SOAP 1.2, encoded", 0, encoded, 2, true, false },
        { "tree output, encoded", SOAP_XML_TREE, encoded, 1, false, false },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Ctx ctx("");
        soap_set_omode(ctx.soap, row.omode);
        fenzDataSystem__ImagingSystemService service;
        service.serviceUriSupported = nullptr;
        // Both members point to the same service, which is the smallest case of a shared object.
        // Its own optional pointer is set to null so that nothing else takes part in the marking.
        fenzDataSystem__Services services;
        services.clientSessionManagementService = &service;
        services.printerMonitoringService = &service;
        soap_begin(ctx.soap);
        // Style and version are set after soap_begin, and once more after soap_begin_send, so that
        // the marking and the writing both see the row's values whatever those calls leave in the
        // context.
        ctx.soap->encodingStyle = row.encodingStyle;
        ctx.soap->version = row.version;
        services.soap_serialize(ctx.soap);
        soap_plist* entry = nullptr;
        // The table is searched by address and type number together. The entry was set to null
        // before, so a fruitless search can be recognised.
        soap_pointer_lookup(ctx.soap, &service, SOAP_TYPE_fenzDataSystem__ImagingSystemService, &entry);
        if (row.marked) {
            ASSERT_NE(entry, nullptr);
            // Two references to one object raise its marks to 2, the value that stands for a
            // shared object; one reference would not.
            EXPECT_EQ(entry->mark1, 2);
            EXPECT_EQ(entry->mark2, 2);
        } else {
            EXPECT_EQ(entry, nullptr) << "the pointer table stays empty";
        }
        std::ostringstream out;
        ctx.soap->os = &out;
        soap_begin_send(ctx.soap);
        ctx.soap->encodingStyle = row.encodingStyle;
        ctx.soap->version = row.version;
        EXPECT_EQ(soap_putindependent(ctx.soap), SOAP_OK);
        soap_end_send(ctx.soap);
        const std::string text = std::regex_replace(out.str(), std::regex(" xmlns:[A-Za-z0-9-]+=\"[^\"]*\""), "");
        if (row.independent) {
            // The element is named id and carries the identifier _1. The namespace declarations
            // were removed first, so the attributes can be compared as one piece.
            EXPECT_NE(text.find("<id id=\"_1\" xsi:type=\"fenzDataSystem:ImagingSystemService\">"), std::string::npos)
                << text;
        } else {
            EXPECT_EQ(text.find("<id"), std::string::npos) << text;
        }
    }

    // Binary data with an identifier is marked, and the message goes out as DIME, under any settings.
    Ctx ctx("");
    soap_begin(ctx.soap);
    ctx.soap->encodingStyle = nullptr;
    unsigned char bytes[] = { 1, 2, 3 };
    xsd__base64Binary binary;
    // The first pass runs over an object without data and must not change the mode. The same
    // object is then given data and an identifier, so the difference in the result comes from
    // these alone.
    binary.soap_serialize(ctx.soap);
    EXPECT_FALSE(ctx.soap->mode & SOAP_ENC_DIME) << "no data: not looked at";
    binary.__ptr = bytes;
    binary.__size = 3;
    binary.id = const_cast<char*>("cid:1");
    binary.soap_serialize(ctx.soap);
    EXPECT_TRUE(ctx.soap->mode & SOAP_ENC_DIME);
}

TEST(FenzSerialize, TopLevelPutsAndHeader)
{
    // Runs one writing step in a context of its own, returning its result and storing the text
    // without declarations. The text is overwritten on each call, so one variable can serve all
    // checks.
    auto written = [](const std::function<int(struct soap*)>& put, std::string* text) {
        Ctx ctx("");
        std::ostringstream out;
        ctx.soap->os = &out;
        soap_begin_send(ctx.soap);
        const int rc = put(ctx.soap);
        soap_end_send(ctx.soap);
        *text = std::regex_replace(out.str(), std::regex("<\\?xml[^>]*>\\n?| xmlns:[A-Za-z0-9-]+=\"[^\"]*\""), "");
        return rc;
    };
    fenzDataDevice__Printer printer;
    std::string text;
    // Without a tag the object is written under the name of its type. A tag replaces that name, as
    // the next check shows, and neither form carries an xsi:type.
    EXPECT_EQ(written([&](struct soap* s) { return printer.soap_put(s, nullptr, nullptr); }, &text), SOAP_OK);
    EXPECT_EQ(text, "<fenzDataDevice:Printer></fenzDataDevice:Printer>");
    EXPECT_EQ(written([&](struct soap* s) { return printer.soap_put(s, "p", nullptr); }, &text), SOAP_OK);
    EXPECT_EQ(text, "<p></p>");

    // The wrapper writes its request under the request's element name, whatever the tag.
    fenzServicesSystem__GetSystemElementsRequest request;
    __fenzServicesSystem__getSystemElements wrapper;
    wrapper.fenzServicesSystem__getSystemElementsRequest = &request;
    // The cast gives both entries of the list the same pointer type; a bare nullptr next to a
    // string would leave the type of the list undetermined.
    for (const char* tag : { static_cast<const char*>(nullptr), "anything" }) {
        EXPECT_EQ(written(
                      [&](struct soap* s) {
                          return soap_put___fenzServicesSystem__getSystemElements(s, &wrapper, tag, nullptr);
                      },
                      &text),
            SOAP_OK);
        EXPECT_EQ(text, "<fenzServicesSystem:getSystemElementsRequest></fenzServicesSystem:getSystemElementsRequest>");
    }

    // The header: nothing without one or without an envelope; an empty element with one.
    SOAP_ENV__Header header;
    struct Row {
        const char* what;
        bool withHeader;
        short version;
        const char* expected;
        short part;
    };
    // The part tells how far the message has got. It moves on to SOAP_END_HEADER only when a
    // header was written; in the other two rows it stays where the test has put it.
    const Row rows[] = {
        { "no header", false, 1, "", SOAP_BEGIN_SEND },
        { "no envelope", true, 0, "", SOAP_BEGIN_SEND },
        { "a header", true, 1, "<SOAP-ENV:Header></SOAP-ENV:Header>", SOAP_END_HEADER },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        short part = -1;
        EXPECT_EQ(written(
                      [&](struct soap* s) {
                          s->header = row.withHeader ? &header : nullptr;
                          s->version = row.version;
                          s->part = SOAP_BEGIN_SEND;
                          const int rc = soap_putheader(s);
                          // The part is copied right after the call, because ending the message
                          // changes it again. The header pointer is taken back before the context
                          // is released, since it points to a local object.
                          part = s->part;
                          s->header = nullptr;
                          return rc;
                      },
                      &text),
            SOAP_OK);
        EXPECT_EQ(text, row.expected);
        EXPECT_EQ(part, row.part);
    }
}

// ---- A SOAP 1.2 fault: code, subcode, reason and the detail's raw content through the accessors.

TEST(FenzEnvelope, Soap12FaultThroughTheAccessors)
{
    const std::string env12 = "http://www.w3.org/2003/05/soap-envelope";
    // The envelope binds just e and f, neither of them a prefix of the table. Names that come back
    // with the table's prefixes have therefore been translated.
    auto envelope = [&](const std::string& fault) {
        return Http(500,
            "<?xml version=\"1.0\"?><e:Envelope xmlns:e=\"" + env12 + "\" xmlns:f=\"" + Uri("fenzFaults")
                + "\"><e:Body>" + fault + "</e:Body></e:Envelope>");
    };
    Ctx ctx(envelope("<e:Fault><e:Code><e:Value>e:Sender</e:Value><e:Subcode><e:Value>f:SessionDenied</e:Value>"
                     "</e:Subcode></e:Code><e:Reason><e:Text xml:lang=\"en\">No such session</e:Text></e:Reason>"
                     "<e:Detail><f:sessionDeniedFaultInfo><f:sessionDeniedFaultReason>NoSuchSession"
                     "</f:sessionDeniedFaultReason></f:sessionDeniedFaultInfo><f:later>x</f:later></e:Detail>"
                     "</e:Fault>"));
    Session resp;
    EXPECT_NE(soap_recv___fenzServicesClientSessionManagement__openClientSession(ctx.soap, &resp), SOAP_OK);
    EXPECT_EQ(ctx.soap->version, 2);
    ASSERT_NE(ctx.soap->fault, nullptr);
    // The fault was sent with e:Sender and f:SessionDenied. Both are returned with the prefixes of
    // the table, so code can compare them with fixed texts whatever prefixes the sender chose.
    EXPECT_STREQ(*soap_faultcode(ctx.soap), "SOAP-ENV:Sender");
    ASSERT_NE(soap_fault_subcode(ctx.soap), nullptr);
    EXPECT_STREQ(soap_fault_subcode(ctx.soap), "fenzFaults:SessionDenied");
    EXPECT_STREQ(soap_fault_string(ctx.soap), "No such session");
    // A 1.2 fault fills the Detail member with the qualified name, not the detail member that the
    // 1.1 rows use.
    const SOAP_ENV__Detail* detail = ctx.soap->fault->SOAP_ENV__Detail;
    ASSERT_NE(detail, nullptr);
    ASSERT_NE(detail->fenzFaults__sessionDeniedFaultInfo, nullptr);
    EXPECT_EQ(detail->fenzFaults__sessionDeniedFaultInfo->sessionDeniedFaultReason, L"NoSuchSession");
    EXPECT_EQ(detail->fault, nullptr);
    // The raw content complements the typed members: the known element is read into its object,
    // while the unknown "later" element can still be found in the text.
    ASSERT_NE(soap_fault_detail(ctx.soap), nullptr);
    EXPECT_NE(std::string(soap_fault_detail(ctx.soap)).find("later"), std::string::npos);
    // Under SOAP 1.1 the subcode is the fault code; without a fault there is none.
    ctx.soap->version = 1;
    // The comparison is between pointers, so the accessor must hand out the fault's own string and
    // no copy. It chooses by the context's version, not by the shape of the fault that was read.
    EXPECT_EQ(soap_fault_subcode(ctx.soap), ctx.soap->fault->faultcode);
    ctx.soap->fault = nullptr;
    EXPECT_EQ(soap_fault_subcode(ctx.soap), nullptr);
}

// ---- A stub without an endpoint: no default address, nothing opened, nothing written.

TEST(FenzStubs, NoEndpointFailsWithoutSending)
{
    // The hook is a plain function pointer, so its lambda can capture nothing. A static variable
    // is the way for it to count its calls.
    static int opened = 0;
    Ctx ctx("");
    std::ostringstream out;
    ctx.soap->os = &out;
    // Replaces the opening of connections, so that an attempt would be counted and refused without
    // touching the network.
    ctx.soap->fopen = [](struct soap*, const char*, const char*, int) -> SOAP_SOCKET {
        ++opened;
        return SOAP_INVALID_SOCKET;
    };
    fenzServicesSystem__GetSystemElementsRequest request;
    fenzServicesSystem__GetSystemElementsResponse response;
    // The call fails before it writes or waits for anything, and the error is the one for a failed
    // connection. The sending half alone, tested below, behaves the same.
    EXPECT_EQ(soap_call___fenzServicesSystem__getSystemElements(ctx.soap, nullptr, nullptr, &request, &response),
        SOAP_TCP_ERROR);
    fenzServicesPrinterMonitoring__GetPrinterElementsRequest monitoring;
    EXPECT_EQ(soap_send___fenzServicesPrinterMonitoring__getPrinterElements(ctx.soap, nullptr, nullptr, &monitoring),
        SOAP_TCP_ERROR);
    EXPECT_EQ(ctx.soap->error, SOAP_TCP_ERROR);
    EXPECT_EQ(opened, 0);
    EXPECT_EQ(out.str(), "");
    EXPECT_EQ(response.fenzDataSystem__imagingSystem, nullptr);
}

// ---- Particular readers of the schema's types: attributes, URI lists, attribute-only classes and
// the classes whose empty element strict mode refuses.

TEST(FenzTypes, ParticularReadersInLaxAndStrictMode)
{
    // As an empty text stands for failure, a reader must show something for an empty but
    // successful result; the list readers give "none" for that purpose.
    struct Row {
        const char* what;
        std::function<std::string(struct soap*)> read; // what was read, or "" with the error set
        std::string attrs, content;
        int laxError, strictError;
        const char* value; // in lax mode
    };
    // Joins a typed reader with a function that shows the object as text, so classes of different
    // shape fit the one table.
    auto reader = [](auto in, auto show) {
        return [in, show](struct soap* s) -> std::string {
            auto* p = in(s, "x", nullptr, nullptr);
            return p ? show(*p) : "";
        };
    };
    // Copies character by character, which is right only for plain ASCII. The texts of the rows
    // keep to that.
    auto narrow = [](const std::wstring& w) { return std::string(w.begin(), w.end()); };
    const auto uris
        = reader(soap_in_fenzDataSystem__ServiceUriSupported, [&](const fenzDataSystem__ServiceUriSupported& u) {
              // The brackets around an entry make blanks at its edges visible and keep
              // neighbouring entries apart.
              std::string out;
              for (const auto& uri : u.objectUri)
                  out += "[" + narrow(uri) + "]";
              return out.empty() ? std::string("none") : out;
          });
    const auto pair = reader(soap_in_fenzDataCommon__KeyValuePair,
        [&](const fenzDataCommon__KeyValuePair& p) { return "[" + narrow(p.name) + "]=[" + narrow(p.value) + "]"; });
    // The attribute of the reported elements is optional and held by pointer. The word "null" for
    // an absent one sets it apart from an empty one, as in "0/null/0" and "0//0".
    const auto units = reader(soap_in_fenzDataDevice__FinishingUnits, [&](const fenzDataDevice__FinishingUnits& u) {
        return std::to_string(u.unitCount) + "/"
            + (u.fenzDataCommon__reportedElements ? narrow(*u.fenzDataCommon__reportedElements) : "null") + "/"
            + std::to_string(u.finisher.size());
    });
    const auto functions
        = reader(soap_in_fenzDataSystem__SystemFunctions, [&](const fenzDataSystem__SystemFunctions& f) {
              std::string out;
              for (const auto& fn : f.systemFunction)
                  out += "[" + narrow(fn) + "]";
              return out.empty() ? std::string("none") : out;
          });
    // This one has no word for an empty list, so it suits only rows with at least one entry. A nil
    // entry keeps its place as a null pointer, and code that walks the list has to test for it.
    const auto mediaTypes = reader(soap_in_fenzDataResource__MediaTypes, [&](const fenzDataResource__MediaTypes& m) {
        std::string out;
        for (const auto* t : m.mediaType)
            out += "[" + (t ? narrow(t->mediaTypeId) : std::string("null")) + "]";
        return out;
    });
    // Discrete entries are shown before numeric ones because they are kept in two lists. The order
    // between the two kinds in the answer is lost; the order within a kind is kept.
    const auto handling = reader(soap_in__ns1__mediaHandlingSupported, [&](const _ns1__mediaHandlingSupported& h) {
        std::string out;
        for (const auto* d : h.discreteCapability)
            out += "d[" + narrow(d->key) + "|" + narrow(d->preferredValue) + "|" + narrow(d->allowedValues) + "]";
        for (const auto* n : h.numericCapability)
            out += "n[" + narrow(n->key) + "|" + std::to_string(n->preferredValue) + "|" + std::to_string(n->minValue)
                + "|" + std::to_string(n->maxValue) + "]";
        return out.empty() ? std::string("none") : out;
    });
    const auto entry = reader(soap_in_fenzDataDevice__QueueEntry,
        [](const fenzDataDevice__QueueEntry& e) { return std::to_string(e.jobRank); });
    const auto color
        = reader(soap_in_fenzDataResource__MarkerSupplyColor, [](const fenzDataResource__MarkerSupplyColor& c) {
              return std::to_string(c.red) + "," + std::to_string(c.green) + "," + std::to_string(c.blue);
          });
    const auto roll = reader(soap_in_fenzDataResource__ContinuousRoll,
        [](const fenzDataResource__ContinuousRoll&) { return std::string("roll"); });
    // The two numbers are joined by a hyphen, so the expected "2--1" means from 2 to -1.
    const auto ticket = reader(soap_in_fenzDataJob__DocumentTicket, [](const fenzDataJob__DocumentTicket& t) {
        return std::to_string(t.firstPageToPrint) + "-" + std::to_string(t.lastPageToPrint);
    });
    const auto workflow = reader(soap_in__fenzDataDevice__jobWorkflow,
        [&](const _fenzDataDevice__jobWorkflow& w) { return narrow(w.usage) + ":" + narrow(w.__item); });
    const std::string uri = "<fenzDataSystem:objectUri>";
    const std::string end = "</fenzDataSystem:objectUri>";
    // White space is treated in three ways. A URI has a tab or line feed replaced by a blank but
    // keeps its edges. A name, a key or a preferred value is collapsed: "  a \t b  " gives "a b".
    // A pair's value, the allowed values and the reported elements stay as sent. Malformed numbers
    // fail in both modes, whereas missing required attributes or members fail in strict mode only.
    const Row rows[] = {
        { "URIs: control characters become blanks, nothing is trimmed", uris, "",
            uri + " http://a/\tb\n" + end + uri + "http://c/" + end, SOAP_OK, SOAP_OK, "[ http://a/ b ][http://c/]" },
        { "URIs: the required list is empty", uris, "", "", SOAP_OK, SOAP_OCCURS, "none" },
        { "pair: name collapsed, value as sent, children skipped", pair, " name=\"  a \t b  \" value=\" v  1 \"",
            "<fenzDataCommon:extra>1</fenzDataCommon:extra>", SOAP_OK, SOAP_TAG_MISMATCH, "[a b]=[ v  1 ]" },
        { "pair without value", pair, " name=\"n\"", "", SOAP_OK, SOAP_REQUIRED, "[n]=[]" },
        { "unit list: count and reported elements", units,
            " unitCount=\" 3 \" fenzDataCommon:reportedElements=\" Updated \"", "", SOAP_OK, SOAP_OK, "3/ Updated /0" },
        { "unit list without the attribute", units, " unitCount=\"0\"", "", SOAP_OK, SOAP_OK, "0/null/0" },
        { "unit list with an empty reportedElements", units, " unitCount=\"0\" fenzDataCommon:reportedElements=\"\"",
            "", SOAP_OK, SOAP_OK, "0//0" },
        { "media types: a nil entry is a null pointer", mediaTypes, "",
            "<fenzDataResource:mediaType xsi:nil=\"true\"/><fenzDataResource:mediaType "
            "fenzDataResource:mediaTypeId=\"T1\"/>",
            SOAP_OK, SOAP_OCCURS, "[null][T1]" },
        { "unit list without a count", units, "", "", SOAP_OK, SOAP_REQUIRED, "0/null/0" },
        { "system functions read as sent", functions, "",
            "<fenzDataSystem:systemFunction> Print </fenzDataSystem:systemFunction>"
            "<fenzDataSystem:systemFunction>Fax</fenzDataSystem:systemFunction>",
            SOAP_OK, SOAP_OK, "[ Print ][Fax]" },
        { "media handling: lists in any order, capability attributes", handling, "",
            "<ns1:numericCapability key=\" VacuumIntensity \" preferredValue=\" 2\" minValue=\"0\" maxValue=\"4\"/>"
            "<ns1:discreteCapability key=\"MarkerUnitElevation\" preferredValue=\" SafeMode \" "
            "allowedValues=\" EngineControlled  SafeMode\"><ns1:x/></ns1:discreteCapability>"
            "<ns1:numericCapability key=\"k\" preferredValue=\"1\" minValue=\"1\" maxValue=\"1\"/>",
            SOAP_OK, SOAP_TAG_MISMATCH,
            "d[MarkerUnitElevation|SafeMode| EngineControlled  SafeMode]n[VacuumIntensity|2|0|4]n[k|1|1|1]" },
        { "media handling: a malformed range", handling, "",
            "<ns1:numericCapability key=\"k\" preferredValue=\"1\" minValue=\"low\" maxValue=\"1\"/>", SOAP_TYPE,
            SOAP_TYPE, "" },
        { "queue entry: children are not members", entry, " fenzDataDevice:jobRank=\"2\"", "<fenzDataDevice:x/>",
            SOAP_OK, SOAP_TAG_MISMATCH, "2" },
        { "queue entry without content", entry, " fenzDataDevice:jobRank=\"2\"", "", SOAP_OK, SOAP_OK, "2" },
        { "colour: a malformed component", color, " red=\"1\" green=\"x\" blue=\"3\"", "", SOAP_TYPE, SOAP_TYPE, "" },
        { "colour: an empty component", color, " red=\"\" green=\"2\" blue=\"3\"", "", SOAP_EMPTY, SOAP_EMPTY, "" },
        { "roll without content", roll, "", "", SOAP_OK, SOAP_OCCURS, "roll" },
        { "document ticket: page range", ticket,
            " fenzDataJob:firstPageToPrint=\" 2\" fenzDataJob:lastPageToPrint=\"-1\"",
            "<fenzDataJob:documentDescription xsi:nil=\"true\"/>", SOAP_OK, SOAP_OK, "2--1" },
        { "job workflow: usage and value as sent", workflow, " usage=\" Optional\"", " JobRepository ", SOAP_OK,
            SOAP_OK, " Optional: JobRepository " },
        { "job workflow without usage", workflow, "", "PrinterQueue", SOAP_OK, SOAP_REQUIRED, ":PrinterQueue" },
    };
    for (const Row& row : rows) {
        for (bool strict : { false, true }) {
            SCOPED_TRACE(std::string(row.what) + (strict ? " (strict)" : " (lax)"));
            Ctx ctx("<x" + NamespaceDecls() + row.attrs + ">" + row.content + "</x>", strict);
            ASSERT_EQ(soap_begin_recv(ctx.soap), SOAP_OK);
            const std::string got = row.read(ctx.soap);
            const int error = got.empty() ? ctx.soap->error : SOAP_OK;
            EXPECT_EQ(error, strict ? row.strictError : row.laxError);
            // The expected text describes lax mode. In strict mode just the verdict is compared,
            // since a refused object has nothing to show.
            if (!strict) {
                EXPECT_EQ(got, row.value);
            }
        }
    }
}

// ---- Text on the wire: dates, numbers and booleans in attributes, escaping of elements and
// attributes, and attribute-only elements.

TEST(FenzWriters, ValuesAndEscapingOnTheWire)
{
    fenzDataDevice__PrinterStatus status;
    status.printerIsAcceptingJobs = true;
    // The text has one character for each kind of treatment: markup characters become entities,
    // characters beyond ASCII become UTF-8 bytes, as U+00E9 becomes C3 A9, and the control
    // character is written as the reference &#x1;.
    status.printerState = L"a&b<c>d\u00e9\u00a0\x01";
    status.printerUpTime = 1798754400; // 2026-12-31 22:00:00 UTC
    // Zero is a valid time and is written as the start of 1970; it does not count as an absent
    // value.
    status.printerCurrentTime = 0;
    status.queuedJobCount = -1;
    const std::string text = Written(status, "s");
    // The parts are searched for one by one, so their order and the other members of the status
    // are not fixed here. The last part shows that the missing list of reasons is written as nil.
    for (const char* part : { "<fenzDataDevice:printerIsAcceptingJobs>true</fenzDataDevice:printerIsAcceptingJobs>",
             "<fenzDataDevice:printerState>a&amp;b&lt;c&gt;d\xc3\xa9\xc2\xa0&#x1;</fenzDataDevice:printerState>",
             "<fenzDataDevice:printerUpTime>2026-12-31T22:00:00Z</fenzDataDevice:printerUpTime>",
             "<fenzDataDevice:printerCurrentTime>1970-01-01T00:00:00Z</fenzDataDevice:printerCurrentTime>",
             "<fenzDataDevice:queuedJobCount>-1</fenzDataDevice:queuedJobCount>",
             "<fenzDataDevice:printerStateReasons xsi:nil=\"true\"/>" })
        EXPECT_NE(text.find(part), std::string::npos) << part << " in " << text;

    // Attributes: a negative number, a boolean, texts with attribute escaping; a class with
    // attributes only is an element with an end tag of its own.
    fenzDataDevice__FolderHardwareOptions options;
    options.folderIntegrated = false;
    EXPECT_NE(Written(options, "o").find("folderIntegrated=\"false\""), std::string::npos) << Written(options, "o");
    fenzDataJob__DocumentTicket ticket;
    ticket.firstPageToPrint = -1;
    ticket.lastPageToPrint = 3;
    // Both attributes carry their prefix, and the absent description is a nil element because the
    // schema requires it. Here the whole text is compared, so an additional attribute or member
    // would be noticed.
    EXPECT_EQ(Written(ticket, "t"),
        "<t fenzDataJob:firstPageToPrint=\"-1\" fenzDataJob:lastPageToPrint=\"3\"><fenzDataJob:documentDescription "
        "xsi:nil=\"true\"/></t>");
    fenzDataCommon__KeyValuePair pair;
    pair.name = L"n";
    // Attributes need more escaping than elements. The quotation mark would end the value, and a
    // reader turns a plain tab or line feed in an attribute into a blank, so these are written as
    // references to survive.
    pair.value = L"\"a&b<\t\n\u00e9";
    EXPECT_EQ(Written(pair, "p"), "<p name=\"n\" value=\"&quot;a&amp;b&lt;&#x9;&#xA;\xc3\xa9\"></p>");
}

// ---- Responses of the other operations: required and optional payloads, skipped children.

TEST(FenzAnswers, ResponsePayloadsInLaxAndStrictMode)
{
    using Recv = std::function<int(struct soap*, std::string*)>; // error; what was read
    // These functions bring the receiving stubs of different operations to one signature. The
    // error is returned and a short description of the response goes to the second argument, also
    // after a failure.
    const Recv printerElements = [](struct soap* s, std::string* got) {
        fenzServicesPrinterMonitoring__GetPrinterElementsResponse r;
        const int rc = soap_recv___fenzServicesPrinterMonitoring__getPrinterElements(s, &r);
        *got = r.fenzDataDevice__printer
            ? "printer " + std::string(r.fenzDataDevice__printer->printerStatus ? "with status" : "bare")
            : "null";
        return rc;
    };
    const Recv printerUpdates = [](struct soap* s, std::string* got) {
        fenzServicesPrinterMonitoring__GetPrinterUpdatesResponse r;
        const int rc = soap_recv___fenzServicesPrinterMonitoring__getPrinterUpdates(s, &r);
        *got = r.fenzDataDevice__printer ? "printer" : "null";
        return rc;
    };
    // There is no payload to look at, so the description is fixed and the row tests just the
    // verdict on the unexpected child.
    const Recv close = [](struct soap* s, std::string* got) {
        fenzServicesClientSessionManagement__CloseClientSessionResponse r;
        *got = "closed";
        return soap_recv___fenzServicesClientSessionManagement__closeClientSession(s, &r);
    };
    const Recv system = [](struct soap* s, std::string* got) {
        fenzServicesSystem__GetSystemElementsResponse r;
        const int rc = soap_recv___fenzServicesSystem__getSystemElements(s, &r);
        *got = r.fenzDataSystem__imagingSystem ? "system" : "null";
        return rc;
    };
    const std::string pe = "fenzServicesPrinterMonitoring:getPrinterElementsResponse";
    const std::string pu = "fenzServicesPrinterMonitoring:getPrinterUpdatesResponse";
    const std::string status = "<fenzDataDevice:printerStatus><fenzDataDevice:printerIsAcceptingJobs>true"
                               "</fenzDataDevice:printerIsAcceptingJobs></fenzDataDevice:printerStatus>";
    struct Row {
        const char* what;
        const Recv* recv;
        std::string body;
        int laxError, strictError;
        const char* got; // in lax mode
    };
    // An empty response reads in lax mode whichever operation it belongs to. In strict mode it
    // depends on the payload: the printer is required for the elements and the imaging system for
    // the system answer, while updates may come without a printer. Of the two printers the second
    // has a status, so "printer bare" proves that the first was neither replaced nor filled up
    // from the second.
    const Row rows[] = {
        { "elements without the printer", &printerElements, "<" + pe + "/>", SOAP_OK, SOAP_OCCURS, "null" },
        { "updates without the printer", &printerUpdates, "<" + pu + "/>", SOAP_OK, SOAP_OK, "null" },
        { "updates with an empty printer", &printerUpdates, "<" + pu + "><fenzDataDevice:printer/></" + pu + ">",
            SOAP_OK, SOAP_OK, "printer" },
        { "two printers: the first is kept", &printerElements,
            "<" + pe + "><fenzDataDevice:printer/><fenzDataDevice:printer>" + status + "</fenzDataDevice:printer></"
                + pe + ">",
            SOAP_OK, SOAP_TAG_MISMATCH, "printer bare" },
        { "the printer in the service namespace is not the member", &printerElements,
            "<" + pe + "><fenzServicesPrinterMonitoring:printer/></" + pe + ">", SOAP_OK, SOAP_TAG_MISMATCH, "null" },
        { "close answer with children", &close,
            "<fenzServicesClientSessionManagement:closeClientSessionResponse><fenzDataClient:any>1</fenzDataClient:any>"
            "</fenzServicesClientSessionManagement:closeClientSessionResponse>",
            SOAP_OK, SOAP_TAG_MISMATCH, "closed" },
        { "system answer without the imaging system", &system, "<fenzServicesSystem:getSystemElementsResponse/>",
            SOAP_OK, SOAP_OCCURS, "null" },
    };
    for (const Row& row : rows) {
        for (bool strict : { false, true }) {
            SCOPED_TRACE(std::string(row.what) + (strict ? " (strict)" : " (lax)"));
            Ctx ctx(Http(200, Envelope(row.body)), strict);
            std::string got;
            // The text is looked at in lax mode only, because a response refused in strict mode
            // may have been read in part.
            EXPECT_EQ((*row.recv)(ctx.soap, &got), strict ? row.strictError : row.laxError);
            if (!strict) {
                EXPECT_EQ(got, row.got);
            }
        }
    }
}

} // namespace
