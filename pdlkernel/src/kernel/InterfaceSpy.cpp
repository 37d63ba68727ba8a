/*
 * Writes a readable trace of calls to a log and wraps a host interface so that its calls are
 * traced and passed on. InterfaceSpyGenerator formats each piece in its own buffers and hands it
 * to the log; InterfaceSpyLogger offers a Write that puts text in a file. An entry is built in
 * order: BeginCall for the heading and time, LogArgument lines, then a LogReturn line if the call
 * has a result. PdlPilSpy logs arguments before the host runs and results after it, and without a
 * spy it just forwards.
 */
#include "kernel/InterfaceSpy.h"

#include "framework/Parameter.h"
#include "plat/Time.h"

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <ctime>
#include <new>
#include <string>
#include <vector>

// Answers null when memory runs out. A file that cannot be opened still gives an object, whose
// Write then does nothing.
InterfaceSpyLogger* InterfaceSpyLogger::create(const char* path) { return new (std::nothrow) InterfaceSpyLogger(path); }

InterfaceSpyLogger::InterfaceSpyLogger(const char* path)
{
    // Mode "w" empties an existing file, so a new logger starts a new log.
    if (path)
        m_file = std::fopen(path, "w");
}

InterfaceSpyLogger::~InterfaceSpyLogger()
{
    if (m_file)
        std::fclose(m_file);
}

// The two numbers are ignored; only the text reaches the file, with no line break added.
void InterfaceSpyLogger::Write(int, int, const char* text)
{
    if (!m_file || !text)
        return;
    std::fwrite(text, 1, std::strlen(text), m_file);
    // Flushed after each piece, so that the text already written is not lost in the stream's
    // buffer if the process ends abruptly.
    std::fflush(m_file);
}

namespace {
const char kHashes[] = "############################################################\n";
enum Kind { kInteger, kUnsigned, kReal, kPointer, kText, kWide, kChar };

// Turns zero-terminated UTF-16 into UTF-8; null gives an empty string. A surrogate without its
// partner is not joined and comes out as three bytes, like other units of its size.
std::string utf8(const char16_t* text)
{
    std::string out;
    for (; text && *text; ++text) {
        uint32_t c = *text;
        // Looking one unit ahead stays inside the string, because after a non-zero unit there is
        // at least the terminator.
        if (c >= 0xD800 && c < 0xDC00 && text[1] >= 0xDC00 && text[1] < 0xE000) {
            // Each half carries ten bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. The
            // extra step skips the second half, which would otherwise be coded again.
            c = 0x10000 + ((c - 0xD800) << 10) + (uint32_t(text[1]) - 0xDC00);
            ++text;
        }
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            // Two bytes: 0xE9 becomes C3 A9.
            out += char(0xC0 | (c >> 6)), out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            // Three bytes: 0x20AC becomes E2 82 AC.
            out += char(0xE0 | (c >> 12)), out += char(0x80 | ((c >> 6) & 0x3F)), out += char(0x80 | (c & 0x3F));
        } else {
            // Four bytes: 0x1F600 becomes F0 9F 98 80.
            out += char(0xF0 | (c >> 18)), out += char(0x80 | ((c >> 12) & 0x3F));
            out += char(0x80 | ((c >> 6) & 0x3F)), out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}
} // namespace

// The log is required and a null one throws; the configuration may be null. The answer is null
// when memory runs out.
InterfaceSpyGenerator* InterfaceSpyGenerator::create(PtrOf<ILog> log, PtrOf<IParameterSet> configuration)
{
    if (!log)
        throw CBA_NullObject();
    return new (std::nothrow) InterfaceSpyGenerator(std::move(log), std::move(configuration));
}

// The banner is written during construction, so m_log is set in the initialiser list before the
// first call of out.
InterfaceSpyGenerator::InterfaceSpyGenerator(PtrOf<ILog> log, PtrOf<IParameterSet> configuration)
    : m_log(std::move(log))
{
    out("%s", kHashes);
    out("%c%c%c   InterfaceSpyGenerator (1.0.6_RC2)\n", '#', '#', '#');
    out("%s", kHashes);
    if (configuration) {
        // The count and the fetch use the same argument, so that the vector has one slot for each
        // parameter fetched.
        const uint32_t n = configuration->GetParameterCount(7);
        std::vector<PtrOf<IParameter>> params(n);
        if (n)
            configuration->GetParameters(params.data(), 7);
        for (auto& p : params) {
            if (!p)
                continue;
            const char* name = p->GetName();
            // Type 6 is read as an object. If it turns out to be a parameter set it is kept in
            // m_table, where translated looks up type labels; otherwise labels are printed as they
            // are.
            if (std::strcmp(name, "TypeTranslationTable") == 0 && p->GetType() == 6) {
                PtrOf<CBA_IBase> object;
                p->GetObject(object, 0);
                if (object)
                    queryAs(*object, IParameterSet::iid(), m_table);
            } else if (std::strcmp(name, "MiscellaneousInformation") == 0 && p->GetType() == 6) {
                // This set is not kept: its contents are printed once, between the banner and the
                // closing line of hashes.
                PtrOf<CBA_IBase> object;
                p->GetObject(object, 0);
                PtrOf<IParameterSet> nested;
                if (object)
                    queryAs(*object, IParameterSet::iid(), nested);
                dump(*nested, 0);
            }
        }
        out("%s", kHashes);
    }
}

// Prints one line for each parameter as name and value. A nested set is printed by recursion with
// four more spaces of indent, so its lines stand under the name that holds it.
void InterfaceSpyGenerator::dump(IParameterSet& set, int indent)
{
    const std::string pad(size_t(indent), ' ');
    const uint32_t n = set.GetParameterCount(7);
    std::vector<PtrOf<IParameter>> params(n);
    if (n)
        set.GetParameters(params.data(), 7);
    for (auto& p : params) {
        // Skipped before the name is printed, so that an empty slot or a parameter of type 0
        // leaves no trace in the log.
        if (!p || p->GetType() == 0)
            continue;
        out("###%s - %s: ", pad.c_str(), p->GetName());
        switch (p->GetType()) {
        case 1: out("%d\n", p->GetInteger(0)); break;
        case 2: out("%d\n", int(p->GetUnsigned(0))); break;
        case 3: out("\"%s\"\n", p->GetString(0) ? p->GetString(0) : ""); break;
        case 4: {
            std::string text;
            // Characters from 0x80 up are written as a question mark, which keeps the value one
            // byte per character; unlike utf8, this loses them.
            for (const wchar_t* w = p->GetWideString(0); w && *w; ++w)
                text += static_cast<char>(*w < 0x80 ? *w : '?');
            out("\"%s\"\n", text.c_str());
            break;
        }
        case 5: out("%f\n", p->GetDouble(0)); break;
        case 6: {
            // Ends the line with the set's name, so that its first parameter starts on a line of
            // its own.
            out("\n");
            PtrOf<CBA_IBase> object;
            p->GetObject(object, 0);
            PtrOf<IParameterSet> nested;
            if (object)
                queryAs(*object, IParameterSet::iid(), nested);
            dump(*nested, indent + 4);
            break;
        }
        default: break;
        }
    }
}

// Formats into m_buffer and passes the result to the log. The answer is 1 when text was formatted,
// or 2 when formatting failed or gave nothing; the heads and the value lines hand this answer on.
int InterfaceSpyGenerator::out(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    // vsnprintf returns the length the full text needs, even when it did not fit. A longer text is
    // cut, and the length below is capped to the characters really in the buffer.
    const int n = std::vsnprintf(m_buffer, sizeof m_buffer, format, args);
    va_end(args);
    if (n <= 0)
        return 2;
    // The log takes text: a zero byte the format wrote (a zero character) would end the line
    // there, so the text around it goes on without it.
    const size_t length = std::min(size_t(n), sizeof m_buffer - 1);
    // Writes the pieces between zero bytes. For a zero character logged as '%c' (%d) the length is
    // 8: the first piece is the opening quote at 0, the second starts at 2 and runs to the end.
    // The last strlen stops at the terminator vsnprintf wrote.
    for (size_t at = 0; at < length; at += std::strlen(m_buffer + at) + 1)
        if (m_buffer[at])
            m_log->Write(0, 0, m_buffer + at);
    return 1;
}

// Gives the label, or its replacement from m_table, in square brackets. The result lies in
// m_typeText and is overwritten by the next call, so one format cannot use two results.
const char* InterfaceSpyGenerator::translated(const char* label)
{
    const char* text = label;
    if (m_table) {
        PtrOf<IParameter> p;
        Parameter::create(p);
        // The replacement counts only if it is found and is a non-null string (type 3); in other
        // cases the label itself is used.
        if (p && m_table->GetParameter(label, p) == 1 && p->GetType() == 3 && p->GetString(0))
            text = p->GetString(0);
        // The text is copied while p is still alive, since it may belong to that parameter.
        std::snprintf(m_typeText, sizeof m_typeText, "[%s]", text);
        return m_typeText;
    }
    std::snprintf(m_typeText, sizeof m_typeText, "[%s]", text);
    return m_typeText;
}

// Writes the part of an argument line before the value. Without a name nothing is written and the
// answer is 2, which makes the LogArgument methods leave out the value too.
int InterfaceSpyGenerator::argumentHead(const char* label, const char* name, int direction)
{
    if (!name)
        return 2;
    // Direction 0 is in, 1 out and 2 both; any other number leaves the column blank instead of
    // reading past the table.
    static const char* const kDirections[] = { "[IN]", "[OUT]", "[INOUT]" };
    const char* dir = (direction >= 0 && direction <= 2) ? kDirections[direction] : "";
    // The widths line up the names: "[signed int]" has 12 characters and gets five blanks.
    // "[signed long long]" has 18, so it pushes the rest of its line one column to the right.
    return out("  %-17s %-7s %s = ", translated(label), dir, name);
}

int InterfaceSpyGenerator::returnHead(const char* label) { return out("=> Returned Value %s = ", translated(label)); }

// Starts an entry with a blank line, the operation's name and the local time, such as
// 09:05:03.007. It has to come before the argument lines, which do not say which call they belong
// to. A null operation writes nothing and answers 2.
int InterfaceSpyGenerator::BeginCall(const char* operation, const char* interfaceName)
{
    if (!operation)
        return 2;
    if (interfaceName)
        out("\n\n[%s::%s] ", interfaceName, operation);
    else
        out("\n\n[%s] ", operation);
    plat::SYSTEMTIME now;
    plat::GetLocalTime(&now);
    out("%02hu:%02hu:%02hu.%03hu", now.wHour, now.wMinute, now.wSecond, now.wMilliseconds);
    return out("\n");
}


// Defines a LogArgument and a LogReturn method that differ only in the head they print. Body must
// return a value itself, as nothing follows it, and it refers to the value as v. A comma outside
// parentheses in Body would be taken as the start of another macro argument.
#define QZ_SPY_DEFINE(Name, Type, Label, Body)                                                                         \
    int InterfaceSpyGenerator::LogArgument##Name(const char* name, Type v, int direction)                             \
    {                                                                                                                  \
        if (argumentHead(Label, name, direction) != 1)                                                                 \
            return 2;                                                                                                  \
        Body;                                                                                                          \
    }                                                                                                                  \
    int InterfaceSpyGenerator::LogReturn##Name(Type v)                                                                 \
    {                                                                                                                  \
        if (returnHead(Label) != 1)                                                                                    \
            return 2;                                                                                                  \
        Body;                                                                                                          \
    }

// Short and char values arrive as int and are cut to their width before printing: -1 logs as 65535
// for UnsignedShort and as -1 for SignedShort, and 65 logs as 'A' (65) for both char types. Null
// text prints as (null) and a null pointer as 0. The string made by utf8 is a temporary that lives
// until out has returned, so its c_str can be passed directly.
QZ_SPY_DEFINE(SignedLongLong, long long, "signed long long", return out("%lld\n", v))
QZ_SPY_DEFINE(VoidPointer, const void*, "void*", return out("%#llx\n", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(v))))
QZ_SPY_DEFINE(WideString, const char16_t*, "unsigned short*", return out("\"%s\"\n", v ? utf8(v).c_str() : "(null)"))
QZ_SPY_DEFINE(String, const char*, "char*", return out("\"%s\"\n", v ? v : "(null)"))
QZ_SPY_DEFINE(Double, double, "double", return out("%f\n", v))
QZ_SPY_DEFINE(Float, float, "float", return out("%f\n", double(v)))
QZ_SPY_DEFINE(UnsignedLong, uint32_t, "unsigned long", return out("%u\n", v))
QZ_SPY_DEFINE(SignedLong, int32_t, "signed long", return out("%d\n", v))
QZ_SPY_DEFINE(UnsignedInt, unsigned int, "unsigned int", return out("%u\n", v))
QZ_SPY_DEFINE(SignedInt, int, "signed int", return out("%d\n", v))
QZ_SPY_DEFINE(UnsignedShort, int, "unsigned short", return out("%d\n", int(static_cast<uint16_t>(v))))
QZ_SPY_DEFINE(SignedShort, int, "signed short", return out("%d\n", int(static_cast<int16_t>(v))))
QZ_SPY_DEFINE(UnsignedChar, int, "unsigned char",
    return out("'%c' (%d)\n", static_cast<char>(static_cast<uint8_t>(v)), int(static_cast<uint8_t>(v))))
QZ_SPY_DEFINE(SignedChar, int, "signed char",
    return out("'%c' (%d)\n", static_cast<char>(static_cast<int8_t>(v)), int(static_cast<int8_t>(v))))
QZ_SPY_DEFINE(Enum, int, "enum", return out("%d\n", v))

bool PdlPilSpy::begin(const char* operation)
{
    // The answer tells the caller whether m_spy may be used; without a spy nothing is logged.
    if (!m_spy)
        return false;
    m_spy->BeginCall(operation, "IPil");
    return true;
}

int PdlPilSpy::pilSeekSectionData(long long offset, int origin)
{
    // begin writes the heading as well as answering, so the answer is kept for the result line;
    // asking again would start a second entry.
    const bool spy = begin("pilSeekSectionData");
    if (spy) {
        m_spy->LogArgumentSignedLongLong("offset", offset, 0);
        m_spy->LogArgumentEnum("origin", origin, 0);
    }
    // The host is called with or without a spy, and its result goes back unchanged.
    const int r = m_host->pilSeekSectionData(offset, origin);
    if (spy)
        m_spy->LogReturnSignedInt(r);
    return r;
}

long long PdlPilSpy::pilTellSectionData()
{
    const bool spy = begin("pilTellSectionData");
    const long long r = m_host->pilTellSectionData();
    if (spy)
        m_spy->LogReturnSignedLongLong(r);
    return r;
}

int PdlPilSpy::pilReadData(void** buffer)
{
    const bool spy = begin("pilReadData");
    // Logs the pointer that *buffer holds on entry, not the one the host may store there; a null
    // buffer is logged as 0.
    if (spy)
        m_spy->LogArgumentVoidPointer("buf_ptr", buffer ? *buffer : nullptr, 0);
    const int r = m_host->pilReadData(buffer);
    if (spy)
        m_spy->LogReturnSignedInt(r);
    return r;
}

int PdlPilSpy::pilReadSectionData(void* buffer, int size)
{
    const bool spy = begin("pilReadSectionData");
    // Only the address and the size asked for are logged, not the bytes read.
    if (spy) {
        m_spy->LogArgumentVoidPointer("buf_ptr", buffer, 0);
        m_spy->LogArgumentSignedInt("buf_size", size, 0);
    }
    const int r = m_host->pilReadSectionData(buffer, size);
    if (spy)
        m_spy->LogReturnSignedInt(r);
    return r;
}

int PdlPilSpy::pilIsEndOfSectionReached()
{
    const bool spy = begin("pilIsEndOfSectionReached");
    const int r = m_host->pilIsEndOfSectionReached();
    if (spy)
        m_spy->LogReturnSignedInt(r);
    return r;
}

void PdlPilSpy::pilReportError(uint32_t error)
{
    // Logged before the host is told, so the entry is there even if the host does not return.
    if (begin("pilReportError"))
        m_spy->LogArgumentUnsignedLong("error", error, 0);
    m_host->pilReportError(error);
}

// Logs the tag's address, then its fields one per line, then the two remaining arguments. With a
// null tag the field lines are left out, and the host still gets the null.
void PdlPilSpy::pilScheduleFrame(const QZ_FRAME_TAG* t, int completionState, int surviveBitmap)
{
    if (begin("pilScheduleFrame")) {
        IFunctionCall& s = *m_spy;
        s.LogArgumentVoidPointer("frame_tag", t, 0);
        if (t) {
            // Holds the integer fields in the order they are logged, with the kind choosing the
            // log method. Unsigned values are stored as int32_t and cast back when logged, which
            // keeps their bits: 4000000000 is held as -294967296 and printed as 4000000000 again.
            const struct {
                const char* name;
                int kind; // 0 signed int, 1 enum, 2 unsigned int
                int32_t value;
            } fields[] = {
                { "frame_tag->is4DRasterizationAllowed", 0, t->is4DRasterizationAllowed },
                { "frame_tag->resolution_x", 0, t->resolution_x },
                { "frame_tag->resolution_y", 0, t->resolution_y },
                { "frame_tag->colormode", 1, t->colormode },
                { "frame_tag->printmode", 1, t->printmode },
                { "frame_tag->page_side", 1, t->page_side },
                { "frame_tag->collate_mode", 1, t->collate_mode },
                { "frame_tag->binding.edge", 1, t->binding.edge },
                { "frame_tag->binding.tumble", 1, t->binding.tumble },
                { "frame_tag->binding.offset", 0, t->binding.offset },
                { "frame_tag->bintype", 1, t->bintype },
                { "frame_tag->traytype", 1, t->traytype },
                { "frame_tag->intray", 0, t->intray },
                { "frame_tag->manualfeed_timeout", 0, t->manualfeed_timeout },
                { "frame_tag->output_bin", 0, t->output_bin },
                { "frame_tag->num_copies", 0, t->num_copies },
                { "frame_tag->content_type", 0, t->content_type },
                { "frame_tag->frame_min_x", 0, t->frame_min_x },
                { "frame_tag->frame_min_y", 0, t->frame_min_y },
                { "frame_tag->frame_max_x", 0, t->frame_max_x },
                { "frame_tag->frame_max_y", 0, t->frame_max_y },
                { "frame_tag->image_width", 2, int32_t(t->image_width) },
                { "frame_tag->image_height", 2, int32_t(t->image_height) },
                { "frame_tag->transformations_allowed.scaling", 1, t->transformations_allowed.scaling },
                { "frame_tag->transformations_allowed.area_mapping_scaling", 1, t->transformations_allowed.area_mapping_scaling },
                { "frame_tag->transformations_allowed.error_diffusion_halftoning", 1,
                    t->transformations_allowed.error_diffusion_halftoning },
                { "frame_tag->transformations_allowed.symmetry", 1, t->transformations_allowed.symmetry },
                { "frame_tag->transformations_allowed.rotation", 1, t->transformations_allowed.rotation },
                { "frame_tag->transformations_allowed.auto_shift", 1, t->transformations_allowed.auto_shift },
                { "frame_tag->scanQelParam.halftoneMethod", 1, t->scanQelParam.halftoneMethod },
                { "frame_tag->scanQelParam.printerProfile", 1, t->scanQelParam.printerProfile },
                { "frame_tag->scanQelParam.originalType", 1, t->scanQelParam.originalType },
                { "frame_tag->scanQelParam.qualityMode", 1, t->scanQelParam.qualityMode },
                { "frame_tag->scanQelParam.typeOfData", 1, t->scanQelParam.typeOfData },
            };
            for (const auto& f : fields) {
                if (f.kind == 0)
                    s.LogArgumentSignedInt(f.name, f.value, 0);
                else if (f.kind == 1)
                    s.LogArgumentEnum(f.name, f.value, 0);
                else
                    s.LogArgumentUnsignedInt(f.name, uint32_t(f.value), 0);
            }
            // Fields that are not integers do not fit the table, so they are logged one by one
            // after it.
            s.LogArgumentFloat("frame_tag->scanQelParam.maxScalingFactorApplied", t->scanQelParam.maxScalingFactorApplied, 0);
            s.LogArgumentVoidPointer("frame_tag->scanQelParam.scannerModel", t->scanQelParam.scannerModel, 0);
            // The fixed fields need not hold a terminator: log at most their 11 characters.
            const std::string media(t->scanQelParam.mediaMaterial, strnlen(t->scanQelParam.mediaMaterial, 11));
            const std::string target(t->scanQelParam.targetPrinter, strnlen(t->scanQelParam.targetPrinter, 11));
            const std::string version(t->scanQelParam.scannerVersion, strnlen(t->scanQelParam.scannerVersion, 11));
            s.LogArgumentString("frame_tag->scanQelParam.mediaMaterial", media.c_str(), 0);
            s.LogArgumentString("frame_tag->scanQelParam.targetPrinter", target.c_str(), 0);
            s.LogArgumentString("frame_tag->scanQelParam.scannerVersion", version.c_str(), 0);
            s.LogArgumentSignedInt("frame_tag->containsColorData", t->containsColorData, 0);
            s.LogArgumentEnum("frame_tag->swap_area_required", t->swap_area_required, 0);
            s.LogArgumentSignedInt("frame_tag->contains_1bit_data", t->contains_1bit_data, 0);
        }
        s.LogArgumentEnum("completion_state", completionState, 0);
        s.LogArgumentEnum("survive_bitmap", surviveBitmap, 0);
    }
    // The host gets the caller's own tag pointer; the copies made above serve the log alone.
    m_host->pilScheduleFrame(t, completionState, surviveBitmap);
}

void PdlPilSpy::pilFrameTransformed(double maxScalingFactorApplied, int frameId, int minX, int minY, int maxX, int maxY)
{
    if (begin("pilFrameTransformed")) {
        // Narrowed to float for the log line only; the host receives the full double.
        m_spy->LogArgumentFloat("maxScalingFactorApplied", float(maxScalingFactorApplied), 0);
        m_spy->LogArgumentSignedInt("frame_id", frameId, 0);
        m_spy->LogArgumentSignedInt("frame_min_x", minX, 0);
        m_spy->LogArgumentSignedInt("frame_min_y", minY, 0);
        m_spy->LogArgumentSignedInt("frame_max_x", maxX, 0);
        m_spy->LogArgumentSignedInt("frame_max_y", maxY, 0);
    }
    m_host->pilFrameTransformed(maxScalingFactorApplied, frameId, minX, minY, maxX, maxY);
}

void PdlPilSpy::pilFrameRendered(int frameId, int copies, int state, int timeout, int surviveBitmap)
{
    // Enum values are printed as plain numbers, like the signed ones; only the type label in the
    // line differs.
    if (begin("pilFrameRendered")) {
        m_spy->LogArgumentSignedInt("frame_id", frameId, 0);
        m_spy->LogArgumentSignedInt("copies", copies, 0);
        m_spy->LogArgumentEnum("render_state", state, 0);
        m_spy->LogArgumentSignedInt("timeout", timeout, 0);
        m_spy->LogArgumentEnum("survive_bitmap", surviveBitmap, 0);
    }
    m_host->pilFrameRendered(frameId, copies, state, timeout, surviveBitmap);
}

void PdlPilSpy::pilSecureFrame(int frameId)
{
    if (begin("pilSecureFrame"))
        m_spy->LogArgumentSignedInt("frame_id", frameId, 0);
    m_host->pilSecureFrame(frameId);
}

void PdlPilSpy::pilEndOfSection()
{
    // With no arguments and no result the heading is the whole entry, so the answer of begin is
    // not needed.
    begin("pilEndOfSection");
    m_host->pilEndOfSection();
}

void PdlPilSpy::pilSectionAborted()
{
    begin("pilSectionAborted");
    m_host->pilSectionAborted();
}

void PdlPilSpy::pilPoll(int block)
{
    // The heading and its time are written before the host call, so if the host waits here, the
    // log already shows the poll and when it began.
    if (begin("pilPoll"))
        m_spy->LogArgumentEnum("block", block, 0);
    m_host->pilPoll(block);
}
