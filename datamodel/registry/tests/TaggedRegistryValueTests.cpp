/*
 * Checks the tagged text format, in which a record is a run of <Name>value</Name> elements, from
 * parsing and formatting up to its storage for a printer. The plain tests work on texts in memory,
 * mostly as tables of input and expected result, with nullopt standing for a raised
 * RegistryOperationFailure. The PrinterTest cases write and read through the tagged-value
 * functions and compare the outcome with what the fixture finds in the stores directly. They rely
 * on the per-user store being keyed by the printer's unique identifier and the shared store by the
 * printer itself.
 */
#include <cmath>
#include <cstdio>
#include <limits>

#include "RegistryTestSupport.h"
#include "plat/Text.h"
#include "registry/RegistryOperations.h"
#include "registry/TaggedRegistryValue.h"

using namespace plat;
using namespace regtest;

namespace {

// The value text of a field, or nullopt when the lookup raises.
std::optional<std::wstring> Field(const std::wstring& text, const wchar_t* field)
{
    try {
        return TaggedRegistryValue(L"V", text).GetText(field);
    } catch (const RegistryOperationFailure&) {
        return std::nullopt;
    }
}

// Wraps the text in an element A and calls the getter through a member pointer. T must be the type
// the getter fills: int32_t for GetInt, uint8_t for GetBool, float for GetFloat. A raised failure
// becomes nullopt, so whatever the getter left in the result is dropped.
template <typename T, typename Getter>
std::optional<T> Get(const std::wstring& valueText, Getter getter)
{
    TaggedRegistryValue value(L"V", L"<A>" + valueText + L"</A>");
    try {
        T result {};
        (value.*getter)(L"A", result);
        return result;
    } catch (const RegistryOperationFailure&) {
        return std::nullopt;
    }
}

} // namespace

TEST(TaggedRegistryValue, FieldLookup)
{
    struct Row {
        const wchar_t* text;
        const wchar_t* field;
        std::optional<std::wstring> value;
    };
    // The whole opening tag has to match, so looking for A passes over <AB>; of two elements with
    // the same name the first one counts. A field that is present but empty gives "", which the
    // optional keeps apart from a missing field.
    const Row rows[] = {
        { L"<Left>5</Left><Right>7</Right>", L"Left", L"5" },
        { L"<Left>5</Left><Right>7</Right>", L"Right", L"7" },
        { L"<Left>5</Left><Right>7</Right>", L"Top", std::nullopt },
        { L"<A>1</A><A>2</A>", L"A", L"1" },
        { L"<A></A>", L"A", L"" },
        { L"<A>5", L"A", L"" },           // no "<" after the opening tag
        { L"<A>x<y</A>", L"A", L"x" },    // cut at the first "<"
        { L"<AB>1</AB><A>2</A>", L"A", L"2" },
        { L"", L"A", std::nullopt },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(ToUtf8(row.text));
        EXPECT_EQ(Field(row.text, row.field), row.value);
    }
}

TEST(TaggedRegistryValue, IntegerParsing)
{
    struct Row {
        const wchar_t* text;
        std::optional<std::int32_t> value;
    };
    // One optional sign and decimal digits must make up the whole text: blanks, a fraction or a
    // hexadecimal prefix raise. Both ends of the 32-bit range are accepted and the next number
    // beyond either end raises instead of wrapping.
    const Row rows[] = {
        { L"0", 0 }, { L"-12", -12 }, { L"+3000", 3000 }, { L"007", 7 },
        { L"2147483647", 2147483647 }, { L"-2147483648", std::numeric_limits<std::int32_t>::min() },
        { L"2147483648", std::nullopt }, { L"-2147483649", std::nullopt }, { L"99999999999999999999", std::nullopt },
        { L"", std::nullopt }, { L"-", std::nullopt }, { L"+", std::nullopt }, { L"1.5", std::nullopt },
        { L" 1", std::nullopt }, { L"1 ", std::nullopt }, { L"0x10", std::nullopt },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(ToUtf8(row.text));
        EXPECT_EQ(Get<std::int32_t>(row.text, &TaggedRegistryValue::GetInt), row.value);
    }
}

TEST(TaggedRegistryValue, FlagParsing)
{
    struct Row {
        const wchar_t* text;
        std::optional<std::uint8_t> value;
    };
    // A flag is read as a signed decimal number that must come out as 0 or 1, so "+001" gives 1
    // and "-00" gives 0, while "2", "-1" and the word "true" raise.
    const Row rows[] = {
        { L"1", 1 }, { L"0", 0 }, { L"01", 1 }, { L"+1", 1 }, { L"-0", 0 }, { L"+001", 1 }, { L"-00", 0 },
        { L"", std::nullopt }, { L"2", std::nullopt }, { L"10", std::nullopt }, { L"-1", std::nullopt },
        { L"true", std::nullopt }, { L"+", std::nullopt }, { L"0-0", std::nullopt },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(ToUtf8(row.text));
        EXPECT_EQ(Get<std::uint8_t>(row.text, &TaggedRegistryValue::GetBool), row.value);
    }
}

TEST(TaggedRegistryValue, FloatParsing)
{
    const float inf = std::numeric_limits<float>::infinity();
    struct Row {
        const wchar_t* text;
        std::optional<float> value; // NaN rows are checked apart
    };
    // The comparison is exact: nine significant digits are enough to identify a float, so
    // "0.100000001" must give the very bits of 0.1f. Infinity comes only from its full spellings
    // in either case; "1e50" lies beyond the largest float, about 3.4e38, and raises instead of
    // turning into infinity.
    const Row rows[] = {
        { L"1.5", 1.5f }, { L"-2", -2.0f }, { L"+0.25", 0.25f }, { L"1e+10", 1e10f }, { L"1E3", 1000.0f },
        { L".5", 0.5f }, { L"5.", 5.0f }, { L"0.100000001", 0.1f }, { L"INF", inf }, { L"-infinity", -inf },
        { L"inf", inf }, { L"+Inf", inf },
        { L"1e", std::nullopt }, { L"1e+", std::nullopt }, { L"-", std::nullopt }, { L"", std::nullopt },
        { L" 1", std::nullopt }, { L"1.5x", std::nullopt }, { L"0x1p3", std::nullopt }, { L"in", std::nullopt },
        { L"infin", std::nullopt }, { L".", std::nullopt }, { L"1e50", std::nullopt },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(ToUtf8(row.text));
        EXPECT_EQ(Get<float>(row.text, &TaggedRegistryValue::GetFloat), row.value);
    }
    // NaN compares unequal to itself, so these texts cannot sit in the table above. The sign of
    // the text must survive in the sign bit, and a parenthesised tail, even an empty one, is
    // accepted.
    for (const wchar_t* text : { L"nan", L"NaN", L"-nan", L"nan(0x1)", L"+NAN()" }) {
        SCOPED_TRACE(ToUtf8(text));
        auto value = Get<float>(text, &TaggedRegistryValue::GetFloat);
        // The value is dereferenced below, so a failed parse has to end the test here.
        ASSERT_TRUE(value);
        EXPECT_TRUE(std::isnan(*value));
        EXPECT_EQ(std::signbit(*value), text[0] == L'-');
    }
    // Letters directly after "nan" are not a valid tail.
    EXPECT_FALSE(Get<float>(L"nanx", &TaggedRegistryValue::GetFloat));
}

TEST(TaggedRegistryValue, IntegerListParsing)
{
    struct Row {
        const wchar_t* text;
        std::vector<std::int32_t> values; // appended before a failure
        bool fails;
    };
    // A semicolon ends an entry rather than separating two, so text after the last one is dropped
    // without an error. An entry that is ended but is empty or not a number raises, and the
    // numbers before it stay in the list.
    const Row rows[] = {
        { L"3;5;10;", { 3, 5, 10 }, false },
        { L"", {}, false },
        { L"7", {}, false },         // no ";": nothing
        { L"1;2;tail", { 1, 2 }, false },
        { L"1;;2;", { 1 }, true },
        { L"1;x;", { 1 }, true },
        { L"-4;", { -4 }, false },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(ToUtf8(row.text));
        TaggedRegistryValue value(L"V", std::wstring(L"<L>") + row.text + L"</L>");
        // The 99 shows that GetIntList appends without clearing: "1;;2;" raises and leaves 99 and
        // 1.
        std::vector<std::int32_t> list { 99 };
        bool failed = false;
        try {
            value.GetIntList(L"L", list);
        } catch (const RegistryOperationFailure&) {
            failed = true;
        }
        EXPECT_EQ(failed, row.fails);
        std::vector<std::int32_t> expected { 99 };
        expected.insert(expected.end(), row.values.begin(), row.values.end());
        EXPECT_EQ(list, expected);
    }
}

// The float text is what the C library's "%.9g" prints.
TEST(TaggedRegistryValue, FloatTextMatchesPrintf)
{
    const float values[] = { 0.1f, 1.5f, 1e10f, -3.25f, 0.0f, 123456789.0f, 1.17549435e-38f, 3.40282347e+38f,
        2.5e-7f, 1.0f / 3.0f, -0.0f, std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
        std::numeric_limits<float>::quiet_NaN() };
    // printf reuses its format for each further argument, so a single command prints one line per
    // value. The doubled backslash leaves \n for printf itself to interpret.
    std::string command = "/usr/bin/printf '%.9g\\n'";
    std::wstring ours;
    for (float value : values) {
        char argument[64];
        // NaN and infinity have no hexadecimal digits and are passed by name; the other values go
        // as "%a" text, which loses no bits and keeps the sign of -0.0f.
        if (std::isnan(value))
            std::snprintf(argument, sizeof argument, "nan");
        else if (std::isinf(value))
            std::snprintf(argument, sizeof argument, "%sinf", value < 0 ? "-" : "");
        else
            std::snprintf(argument, sizeof argument, "%a", static_cast<double>(value)); // exact
        command += std::string(" '") + argument + "'";
        ours += FormatTaggedFloat(value) + L"\n";
    }
    std::string expected = test::CaptureShell(command);
    // Without this check, a command that produced no output would show up merely as a text
    // mismatch.
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(ToUtf8(ours), expected);
    EXPECT_EQ(FloatToText(L"F", 0.1f), L"<F>0.100000001</F>");
}

// Every kind of field comes back as written, through the store.
TEST_F(PrinterTest, TaggedRecordRoundTripsFieldByField)
{
    std::wstring printer = AddPrinter();
    const float floats[] = { 0.1f, -1e-20f, 16777216.0f, 3.40282347e+38f, std::numeric_limits<float>::infinity() };
    TaggedRegistryValue written(L"Record");
    // The last character lies outside the 16-bit range and takes a surrogate pair in the stored
    // UTF-16, so the round trip covers that case too.
    written.SetString(L"Text", L"Plotter \u00e9\u4e2d \U0001F5A8");
    written.SetString(L"Empty", L"");
    written.SetString(L"Plain", static_cast<const wchar_t*>(L"zero-terminated"));
    written.SetInt(L"Min", std::numeric_limits<std::int32_t>::min());
    written.SetInt(L"Max", std::numeric_limits<std::int32_t>::max());
    for (std::size_t i = 0; i < std::size(floats); ++i)
        written.SetFloat((L"F" + std::to_wstring(i)).c_str(), floats[i]);
    // Negating the NaN sets its sign bit, which the read side checks together with isnan.
    written.SetFloat(L"NaN", -std::numeric_limits<float>::quiet_NaN());
    written.SetBool(L"On", 1);
    written.SetBool(L"Off", 0);
    written.SetIntList(L"List", { 3, -5, 0, 2147483647 });
    written.SetIntList(L"None", {});
    // Three strings, two integers, five floats, one NaN, two flags and two lists make 15; the
    // empty string and the empty list count as elements as well.
    EXPECT_EQ(CountTaggedElements(written.GetPackedText()), 15);

    ASSERT_TRUE(WriteTaggedValue(printer.c_str(), nullptr, written));
    auto stored = User(L"{A}", L"Record");
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->type, REG_BINARY);
    EXPECT_EQ(stored->data, Utf16(written.GetPackedText(), false)) << "no terminator";
    // No override is set here, and the one call is expected to leave the same bytes in both
    // stores.
    EXPECT_EQ(Shared(printer, L"Record")->data, stored->data);

    // A fresh object that has just the name, so the fields checked below can come only from the
    // store.
    TaggedRegistryValue read(L"Record");
    ReadTaggedValue(printer.c_str(), nullptr, read);
    EXPECT_EQ(read.GetText(L"Text"), L"Plotter \u00e9\u4e2d \U0001F5A8");
    EXPECT_EQ(read.GetText(L"Empty"), L"");
    EXPECT_EQ(read.GetText(L"Plain"), L"zero-terminated");
    std::int32_t number = 0;
    read.GetInt(L"Min", number);
    EXPECT_EQ(number, std::numeric_limits<std::int32_t>::min());
    read.GetInt(L"Max", number);
    EXPECT_EQ(number, std::numeric_limits<std::int32_t>::max());
    for (std::size_t i = 0; i < std::size(floats); ++i) {
        float value = 0;
        read.GetFloat((L"F" + std::to_wstring(i)).c_str(), value);
        EXPECT_EQ(value, floats[i]) << i;
    }
    float nan = 0;
    read.GetFloat(L"NaN", nan);
    EXPECT_TRUE(std::isnan(nan) && std::signbit(nan));
    // 7 is not a valid flag, so a getter that left its output alone would be noticed.
    std::uint8_t flag = 7;
    read.GetBool(L"On", flag);
    EXPECT_EQ(flag, 1);
    read.GetBool(L"Off", flag);
    EXPECT_EQ(flag, 0);
    std::vector<std::int32_t> list;
    read.GetIntList(L"List", list);
    EXPECT_EQ(list, std::vector<std::int32_t>({ 3, -5, 0, 2147483647 }));
    // GetIntList appends, so without this the entries of the first list would still be there and
    // the empty list could not be checked.
    list.clear();
    read.GetIntList(L"None", list);
    EXPECT_TRUE(list.empty());
    std::int32_t ignored = 0;
    // The field exists, but its empty text is not an integer, so the typed getter raises where
    // GetText returned "".
    EXPECT_THROW(read.GetInt(L"Empty", ignored), RegistryOperationFailure);
}

TEST(TaggedRegistryValue, StringCopiesStayInsideTheirBuffers)
{
    TaggedRegistryValue value(L"V");
    value.SetString(L"Short", L"abc");
    value.SetString(L"Long", std::wstring(300, L'x'));

    wchar_t small[4];
    std::fill(std::begin(small), std::end(small), L'#');
    // The capacity counts the terminator: 3 leaves room for two characters of the 300. The fourth
    // element lies outside the stated capacity and must keep its "#".
    value.GetString(L"Long", small, 3);
    EXPECT_EQ(std::wstring(small), L"xx");
    EXPECT_EQ(small[3], L'#');

    wchar_t all[TaggedRegistryValue::StringAllCapacity];
    value.GetStringAll(L"Short", all);
    EXPECT_EQ(std::wstring(all), L"abc");
    // GetStringAll raises when the text does not fit, where GetString cuts it, and it must do so
    // before it touches the buffer.
    EXPECT_THROW(value.GetStringAll(L"Long", all), RegistryOperationFailure);
    EXPECT_EQ(std::wstring(all), L"abc") << "unchanged after the failure";
    EXPECT_THROW(value.GetString(L"Missing", small, 4), RegistryOperationFailure);
}

TEST(TaggedRegistryValue, CountTaggedElements)
{
    struct Row {
        const wchar_t* text;
        std::int32_t count;
    };
    // An element counts once its own closing tag is found; text between elements is skipped, and a
    // closing tag of another name does not help.
    const Row rows[] = {
        { L"", 0 },
        { L"<Left>5</Left><Right>7</Right>", 2 },
        { L"<A></A>", 1 },
        { L"<A>1</A><B>2", 1 },     // the second has no closing tag
        { L"<A>1</B>", 0 },
        { L"<A", 0 },
        { L"text only", 0 },
        { L"<A>1</A>junk<B>2</B>", 2 },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(ToUtf8(row.text));
        EXPECT_EQ(CountTaggedElements(row.text), row.count);
    }
}

TEST(TaggedRegistryValue, ElementBuilders)
{
    EXPECT_EQ(StringToText(L"Program", L"Z-fold"), L"<Program>Z-fold</Program>");
    EXPECT_EQ(IntToText(L"Left", -12), L"<Left>-12</Left>");
    EXPECT_EQ(FlagToText(L"On", 1), L"<On>1</On>");
    EXPECT_EQ(FlagToText(L"On", 0), L"<On>0</On>");
    // The last entry gets its semicolon too, because the list parser drops whatever follows the
    // final one.
    EXPECT_EQ(IntListToText(L"L", { 3, 5, 10 }), L"<L>3;5;10;</L>");
    EXPECT_EQ(IntListToText(L"L", {}), L"<L></L>");
    EXPECT_EQ(FormatTaggedFloat(1e10f), L"1e+10");
    EXPECT_EQ(FormatTaggedFloat(-std::numeric_limits<float>::infinity()), L"-inf");
}

// Per-user over shared; shared alone; neither raises.
TEST_F(PrinterTest, TaggedValueIsReadPerUserFirst)
{
    struct Row {
        const char* what;
        const wchar_t* user;
        const wchar_t* shared;
        const wchar_t* expected; // null: raises
    };
    // An empty per-user value counts as absent and does not hide the shared one.
    const Row rows[] = {
        { "both", L"<A>user</A>", L"<A>shared</A>", L"user" },
        { "shared only", nullptr, L"<A>shared</A>", L"shared" },
        { "user only", L"<A>user</A>", nullptr, L"user" },
        { "empty per-user value", L"", L"<A>shared</A>", L"shared" },
        { "neither", nullptr, nullptr, nullptr },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // Each row gets a new printer and so new shared data, but the identifier {B} and with it
        // the per-user key stay the same from row to row.
        std::wstring printer = AddPrinter(L"{B}");
        if (row.user)
            SetUser(L"{B}", L"Filter", Utf16(row.user, false));
        if (row.shared)
            SetShared(printer, L"Filter", Utf16(row.shared, false));
        TaggedRegistryValue value(L"Filter");
        if (!row.expected) {
            EXPECT_THROW(ReadTaggedValue(printer.c_str(), nullptr, value), RegistryOperationFailure);
        } else {
            ReadTaggedValue(printer.c_str(), nullptr, value);
            EXPECT_EQ(value.GetText(L"A"), row.expected);
        }
        // Only one printer is set up per row: clear the per-user value for the next.
        RegistryOperations(printer.c_str()).DeleteLocal(L"Filter");
    }
}

TEST_F(PrinterTest, TaggedValueWithSuffixAndSubkey)
{
    std::wstring printer = AddPrinter();
    TaggedRegistryValue value(L"UserNameValue");
    value.SetString(L"Name", L"Ann");
    // The suffix is used in two ways: the per-user copy keeps its name and goes into a subkey
    // called UserName, while the shared copy stays in the printer's own key with the suffix joined
    // on, as UserNameValueUserName.
    EXPECT_TRUE(WriteTaggedValue(printer.c_str(), nullptr, value, L"UserName"));
    EXPECT_TRUE(User(L"{A}", L"UserNameValue", L"UserName"));
    EXPECT_TRUE(Shared(printer, L"UserNameValueUserName"));

    TaggedRegistryValue read(L"UserNameValue");
    ReadTaggedValueFrom(printer.c_str(), nullptr, read, L"UserName");
    EXPECT_EQ(read.GetText(L"Name"), L"Ann");

    // A missing subkey falls back to the shared value of the name with the suffix.
    SetShared(printer, L"UserNameValueOther", Utf16(L"<Name>Bob</Name>", false));
    TaggedRegistryValue other(L"UserNameValue");
    ReadTaggedValueFrom(printer.c_str(), nullptr, other, L"Other");
    EXPECT_EQ(other.GetText(L"Name"), L"Bob");

    // In an existing subkey a missing value leaves the text as it was.
    TaggedRegistryValue untouched(L"Absent", L"<Name>kept</Name>");
    ReadTaggedSubkeyValue(printer.c_str(), nullptr, untouched, L"UserName");
    EXPECT_EQ(untouched.GetText(L"Name"), L"kept");
    // A missing subkey raises, unlike the missing value just before.
    EXPECT_THROW(ReadTaggedSubkeyValue(printer.c_str(), nullptr, untouched, L"NoSuchKey"), RegistryOperationFailure);

    // The delete takes the complete stored name, suffix included.
    DeleteTaggedSharedValue(printer.c_str(), nullptr, L"UserNameValueUserName");
    EXPECT_FALSE(Shared(printer, L"UserNameValueUserName"));
}

// The per-user halves: written without touching the shared store, read without falling back to
// it, deleted on their own; a subkey write lands in the subkey, where the raw subkey read finds it.
TEST_F(PrinterTest, TaggedValuePerUserHalves)
{
    std::wstring printer = AddPrinter();
    // The shared store holds 9 and the per-user value will be 5, so the number read back tells
    // which store it came from.
    SetShared(printer, L"Margins", Utf16(L"<Left>9</Left>", false));
    TaggedRegistryValue value(L"Margins");
    value.SetInt(L"Left", 5);
    // A null subkey writes into the identifier's own key; the second call puts the same value into
    // the subkey Margins.
    EXPECT_TRUE(WriteTaggedLocalValue(printer.c_str(), nullptr, value, nullptr));
    EXPECT_TRUE(WriteTaggedLocalValue(printer.c_str(), nullptr, value, L"Margins"));
    EXPECT_EQ(Shared(printer, L"Margins")->data, Utf16(L"<Left>9</Left>", false));

    TaggedRegistryValue read(L"Margins");
    ReadTaggedLocalValue(printer.c_str(), nullptr, read);
    EXPECT_EQ(read.GetPackedText(), L"<Left>5</Left>");

    const Bytes packed = Utf16(L"<Left>5</Left>", false);
    std::vector<plat::BYTE> buffer(64, 0xEE);
    // The size goes in as the buffer's capacity in bytes and comes back as the length of the
    // value: 14 characters of UTF-16, so 28.
    plat::DWORD size = static_cast<plat::DWORD>(buffer.size());
    RegistryOperations operations(printer.c_str());
    EXPECT_EQ(operations.ReadLocalSubkeyValue(L"Margins", L"Margins", buffer.data(), &size), plat::ERROR_SUCCESS);
    EXPECT_EQ(size, packed.size());
    EXPECT_EQ(Bytes(buffer.begin(), buffer.begin() + size), packed);
    // Two bytes are too few for 28; the call reports ERROR_MORE_DATA and still sets the size to
    // the length needed.
    size = 2;
    EXPECT_EQ(operations.ReadLocalSubkeyValue(L"Margins", L"Margins", buffer.data(), &size), plat::ERROR_MORE_DATA);
    EXPECT_EQ(size, packed.size());
    // A missing value is reported by status, whereas a missing subkey raises.
    EXPECT_NE(operations.ReadLocalSubkeyValue(L"Margins", L"Absent", buffer.data(), &size), plat::ERROR_SUCCESS);
    EXPECT_THROW(
        operations.ReadLocalSubkeyValue(L"NoSuchKey", L"Margins", buffer.data(), &size), RegistryOperationFailure);

    DeleteTaggedLocalValue(printer.c_str(), nullptr, value);
    EXPECT_FALSE(User(L"{A}", L"Margins"));
    // The shared 9 is still stored, so a fallback to it would make this read succeed.
    EXPECT_THROW(ReadTaggedLocalValue(printer.c_str(), nullptr, read), RegistryOperationFailure);
    EXPECT_TRUE(Shared(printer, L"Margins")); // the shared half stays
}

TEST_F(PrinterTest, TaggedValueWithoutAdministratorIsWrittenPerUserOnly)
{
    std::wstring printer = AddPrinter();
    // Set after AddPrinter, which clears the override when it is done.
    SetAdministratorOverride(false);
    TaggedRegistryValue value(L"StampSettings");
    value.SetInt(L"StampAvailable", 1);
    // Success here means the per-user write; leaving out the shared copy is not reported as a
    // failure.
    EXPECT_TRUE(WriteTaggedValue(printer.c_str(), nullptr, value));
    // With the suffix this would be stored as StampSettingsX; without administrator rights it must
    // neither write that value nor raise.
    WriteTaggedSharedValue(printer.c_str(), nullptr, value, L"X");
    SetAdministratorOverride(std::nullopt);
    EXPECT_TRUE(User(L"{A}", L"StampSettings"));
    EXPECT_FALSE(Shared(printer, L"StampSettings"));
    EXPECT_FALSE(Shared(printer, L"StampSettingsX"));
}
