#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <type_traits>

#include "plat/test/TempRoot.h"
#include "quorb/serialization/Serializer.h"

namespace {

using namespace quorb;
using serialization::SerializerFactory;
namespace fs = std::filesystem;

struct Releaser {
    void operator()(ISerializer* serializer) const { serializer->release(); }
};
using SerializerPtr = std::unique_ptr<ISerializer, Releaser>;

std::string Write(const std::function<void(ISerializer&)>& body)
{
    std::ostringstream out;
    {
        SerializerPtr serializer(SerializerFactory::CreateXMLSerializer(out, factory_strategy_managed, 0));
        body(*serializer);
    }
    return out.str();
}

std::string Flat(std::string text)
{
    std::string result;
    for (char c : text)
        if (c != '\r' && c != '\n' && c != '\t')
            result += c;
    return result;
}

TEST(QuorbSerializer, ValueElements)
{
    struct Row {
        std::function<void(ISerializer&)> write;
        const char* expected;
    };
    const Row rows[] = {
        { [](ISerializer& s) { s.Serialize(5, "width").Serialize(6, nullptr); },
            R"(<width type="int">5</width><_2 type="int">6</_2>)" },
        { [](ISerializer& s) { s.Serialize(true, "b"); }, R"(<b type="bool">true</b>)" },
        { [](ISerializer& s) { s.Serialize('A', "c"); }, R"(<c type="char">65</c>)" },
        { [](ISerializer& s) { s.Serialize(static_cast<signed char>(-1), "c"); }, R"(<c type="int8">-1</c>)" },
        { [](ISerializer& s) { s.Serialize(static_cast<unsigned char>(255), "c"); }, R"(<c type="uint8">255</c>)" },
        { [](ISerializer& s) { s.Serialize(3.14159265, "d"); }, R"(<d type="float64">3.14159</d>)" },
        { [](ISerializer& s) { s.Serialize(0.5f, "f"); }, R"(<f type="float32">0.5</f>)" },
        { [](ISerializer& s) { s.Serialize(2.5L, "l"); }, R"(<l type="float64">2.5</l>)" },
        { [](ISerializer& s) { s.Serialize(long32 { -7 }, "i"); }, R"(<i type="int32">-7</i>)" },
        { [](ISerializer& s) { s.Serialize(ulong32 { 7 }, "u"); }, R"(<u type="uint32">7</u>)" },
        { [](ISerializer& s) { s.Serialize(std::uint64_t { 18446744073709551615ull }, "u"); },
            R"(<u type="uint64">18446744073709551615</u>)" },
        { [](ISerializer& s) { s.Serialize(jyq_string("a<b&\"c\""), "s"); },
            R"(<s type="jyq_string">a&lt;b&amp;&quot;c&quot;</s>)" },
        { [](ISerializer& s) { s.SerializeText("abc", 4, "t"); }, R"(<t type="char string">abc</t>)" },
        { [](ISerializer& s) { s.SerializeText(nullptr, 0, "t"); }, R"(<t type="char string">0</t>)" },
        { [](ISerializer& s) { s.SerializeNothing("x"); }, "" },
    };
    for (const Row& row : rows)
        EXPECT_EQ(Flat(Write(row.write)), row.expected);
}

TEST(QuorbSerializer, Arrays)
{
    const bool bools[] = { true, false };
    const int* none = nullptr;
    const char chars[] = { 'A', -1 };
    EXPECT_EQ(Flat(Write([&](ISerializer& s) { s.Serialize(bools, 2, "flags"); })),
        R"(<flags type="bool array"><item>1</item><item>0</item></flags>)");
    EXPECT_EQ(Flat(Write([&](ISerializer& s) { s.Serialize(none, 3, "n"); })), R"(<n type="int*">0</n>)");
    EXPECT_EQ(Flat(Write([&](ISerializer& s) { s.Serialize(bools, 0, nullptr); s.Serialize(none, 0, nullptr); })),
        R"(<_1 type="bool array"/><_2 type="int*">0</_2>)");
    EXPECT_EQ(Flat(Write([&](ISerializer& s) { s.Serialize(chars, 2, "c"); })),
        R"(<c type="char array"><item>65</item><item>-1</item></c>)");
}

class Page : public ISerializable {
public:
    int version { 0 };
    bool fail { false };
    void Serialize(ISerializer& s, int) override
    {
        s.Serialize(1, nullptr).Serialize(2, nullptr);
        if (fail)
            throw std::runtime_error("member failed");
    }
    const char* TypeName() override { return "Page"; }
    int Version() override { return version; }
};

// The object interface as a component compiled without this header declares it: three virtual
// operations, no destructor. An ISerializable must answer through those slots.
struct SlotOrderSerializable {
    virtual void Serialize(ISerializer& serializer, int version) = 0;
    virtual const char* TypeName() = 0;
    virtual int Version() = 0;
};

// Calls through a foreign declaration of the same slots; the vptr check would refuse the type.
__attribute__((no_sanitize("vptr"))) std::string CallBySlots(ISerializable& object, ISerializer& serializer)
{
    auto& foreign = reinterpret_cast<SlotOrderSerializable&>(object);
    foreign.Serialize(serializer, 7);
    return std::string(foreign.TypeName()) + "/" + std::to_string(foreign.Version());
}

TEST(QuorbSerializer, SerializableSlotsAreSerializeTypeNameVersion)
{
    static_assert(!std::has_virtual_destructor_v<ISerializable>);
    static_assert(!std::is_destructible_v<ISerializable>);
    Page page;
    page.version = 4;
    std::string called;
    const std::string text = Write([&](ISerializer& s) { called = CallBySlots(page, s); });
    EXPECT_EQ(called, "Page/4");
    EXPECT_EQ(Flat(text), R"(<_1 type="int">1</_1><_2 type="int">2</_2>)");
}

TEST(QuorbSerializer, ObjectsNestWithTheirOwnCounts)
{
    Page plain;
    Page versioned;
    versioned.version = 3;
    const std::string text = Write([&](ISerializer& s) {
        s.Serialize(0, "a").Serialize(0, "b").Serialize(plain, nullptr).Serialize(versioned, "v");
    });
    EXPECT_EQ(Flat(text), R"(<a type="int">0</a><b type="int">0</b>)"
                          R"(<_3 type="Page"><_1 type="int">1</_1><_2 type="int">2</_2></_3>)"
                          R"(<v type="Page" version="3"><_1 type="int">1</_1><_2 type="int">2</_2></v>)");
}

TEST(QuorbSerializer, OpenElementsAreClosedAtDestruction)
{
    Page failing;
    failing.fail = true;
    std::string text;
    EXPECT_NO_THROW(text = Write([&](ISerializer& s) {
        EXPECT_THROW(s.Serialize(failing, "named"), std::runtime_error);
        s.Serialize(9, "inside");
    }));
    EXPECT_EQ(Flat(text), R"(<named type="Page"><_1 type="int">1</_1><_2 type="int">2</_2>)"
                          R"(<inside type="int">9</inside></named>)");
}

TEST(QuorbSerializer, ControlCharactersAreRefusedByTheWriter)
{
    EXPECT_ANY_THROW(Write([](ISerializer& s) { s.SerializeText("a\x01", 3, "t"); }));
}

class QuorbSerializerFile : public testing::Test {
protected:
    plat::test::TempRoot root;
};

TEST_F(QuorbSerializerFile, FragmentWithCrLfPassesXmllint)
{
    const fs::path path = root.path() / "out.xml";
    std::vector<unsigned char> bytes(100);
    std::mt19937 random(11);
    for (auto& byte : bytes)
        byte = static_cast<unsigned char>(random());
    Page page;
    page.version = 2;
    {
        SerializerPtr serializer(SerializerFactory::CreateXMLSerializer(path.c_str(), true, factory_strategy_plain));
        ASSERT_TRUE(serializer);
        serializer->Serialize(page, "page");
        serializer->Serialize(static_cast<const void*>(bytes.data()), bytes.size(), "blob");
        serializer->SerializeText("x & y", 6, "note");
    }
    std::ifstream in(path, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text.rfind("<?xml", 0), std::string::npos);
    EXPECT_NE(text.find("</page>\r\n\r\n<blob"), std::string::npos) << text;
    // Every line break is CR LF, except the line feeds of the hex encoder inside the text.
    EXPECT_EQ(text.find("\r\n\t<_1"), text.find("\r\n"));

    const fs::path wrapped = root.path() / "wrapped.xml";
    std::ofstream(wrapped, std::ios::binary) << "<root>" << text << "</root>";
    EXPECT_EQ(plat::test::RunShell("xmllint --noout '" + wrapped.string() + "'"), 0);

    // The hex text equals xxd -p of the same bytes.
    const fs::path raw = root.path() / "blob.bin";
    std::ofstream(raw, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), 100);
    std::string xxd = plat::test::CaptureShell("xxd -p '" + raw.string() + "'");
    std::string hex = plat::test::CaptureShell(
        "xmllint --xpath 'string(/root/blob)' '" + wrapped.string() + "'");
    std::erase_if(xxd, [](char c) { return c == '\n'; });
    std::erase_if(hex, [](char c) { return c == '\n' || c == '\r'; });
    EXPECT_EQ(hex, xxd);
    EXPECT_NE(text.find("encoding=\"hexbinary\" type=\"void*\""), std::string::npos);
}

TEST_F(QuorbSerializerFile, HexLinesOf72Digits)
{
    std::vector<unsigned char> bytes(37, 0xAB);
    const void* block = bytes.data();
    const std::string text = Write([&](ISerializer& s) { s.Serialize(block, 36, "a"); s.Serialize(block, 37, "b"); });
    std::string line36;
    for (int i = 0; i < 36; ++i)
        line36 += "ab";
    EXPECT_NE(text.find(">" + line36 + "\n</a>"), std::string::npos) << text;
    EXPECT_NE(text.find(">" + line36 + "\nab</b>"), std::string::npos) << text;
    const unsigned char two[] = { 0x0A, 0xFF };
    EXPECT_EQ(Flat(Write([&](ISerializer& s) { s.Serialize(static_cast<const void*>(two), 2, "h"); })),
        R"(<h encoding="hexbinary" type="void*">0aff</h>)");
}

TEST_F(QuorbSerializerFile, FactoryRefusals)
{
    const fs::path path = root.path() / "never.xml";
    EXPECT_EQ(SerializerFactory::CreateXMLSerializer(path.c_str(), false, factory_strategy_plain), nullptr);
    EXPECT_FALSE(fs::exists(path));
    std::istringstream in;
    EXPECT_EQ(SerializerFactory::CreateXMLSerializer(in, factory_strategy_plain, 0), nullptr);
    std::ostringstream out;
    EXPECT_EQ(SerializerFactory::CreateXMLSerializer(out, factory_strategy_plain, 1600), nullptr);
    EXPECT_ANY_THROW(SerializerFactory::CreateXMLSerializer((root.path() / "no/dir/x.xml").c_str(), true,
        factory_strategy_plain));
}

TEST(QuorbTypeNames, PlainAndPointerNames)
{
    EXPECT_STREQ(type_name(0), "void");
    EXPECT_STREQ(type_name(21), "jyq_string");
    EXPECT_STREQ(type_name(20), "float64");
    EXPECT_STREQ(type_name(1 + 65536), "bool*");
    EXPECT_EQ(type_name(22), nullptr);
    EXPECT_EQ(type_name(-1), nullptr);
    EXPECT_EQ(type_name(22 + 65536), nullptr);
}

} // namespace
