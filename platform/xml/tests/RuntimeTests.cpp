/*
 * Exercises the XML runtime from the outside: text formatting, whitespace and number conversion,
 * the writer, the parser and reference counting. Every test builds its own inputs, and none
 * depends on what another leaves behind, so they can run alone or in a different order. Expected
 * output is compared character by character, so a change of prefix numbering, indentation or
 * escaping shows up here. Failures are expected as particular exception types, and for parse
 * errors often by a fragment of the message as well.
 */
#include <gtest/gtest.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <unistd.h>

#include "LtXmlLib20/LtXmlLib20.h"
#include "plat/Text.h"

using namespace LtXmlLib20;

// Both %s and %ls take wide strings here, a null string prints as (null), and a lone % at the end
// of the format is kept instead of starting a conversion.
TEST(Runtime, FormatStringTakesWideTextForPercentS)
{
    EXPECT_EQ(FormatString(L"Index %d is out of range, use 0 - %d", -1, 5), L"Index -1 is out of range, use 0 - 5");
    EXPECT_EQ(FormatString(L"[%s] [%ls] %u%% %c", L"a b", L"\u00e9", 7u, L'x'), L"[a b] [\u00e9] 7% x");
    EXPECT_EQ(FormatString(L"[%s]", static_cast<const wchar_t*>(nullptr)), L"[(null)]");
    EXPECT_EQ(FormatString(L"end %"), L"end %");
}

TEST(Runtime, WhitespaceRules)
{
    const std::wstring text = L"\t a \r\n\n b  c ";
    EXPECT_EQ(CWhitespaceUtils::ApplyRule(text, WhitespaceRule_Preserve), text);
    // Replace swaps characters one for one and keeps the length: between a and b there are a
    // blank, CR, LF, LF and a blank, which become five blanks.
    EXPECT_EQ(CWhitespaceUtils::ApplyRule(text, WhitespaceRule_Replace), L"  a     b  c ");
    // Collapse goes further than Replace: runs shrink to one blank and both ends are trimmed, so
    // text made of blanks alone ends up empty.
    EXPECT_EQ(CWhitespaceUtils::ApplyRule(text, WhitespaceRule_Collapse), L"a b c");
    EXPECT_EQ(CWhitespaceUtils::Collapse(L"   "), L"");
}

TEST(Runtime, IntegerAndBooleanLexicalForms)
{
    // value is compared only when ok is true; in the failing rows the 0 is a filler.
    struct Case {
        const wchar_t* text;
        bool ok;
        int value;
    };
    // The smallest int is written as -2147483647 - 1 because 2147483648 alone does not fit an int
    // literal. The rows sit on both sides of each end of the range, and the 20-digit row goes past
    // 64 bits too, so a wider intermediate type without its own overflow check would be noticed.
    const Case cases[] = {
        { L"0", true, 0 }, { L"+7", true, 7 }, { L" -12 ", true, -12 }, { L"007", true, 7 },
        { L"2147483647", true, 2147483647 }, { L"-2147483648", true, -2147483647 - 1 },
        { L"2147483648", false, 0 }, { L"-2147483649", false, 0 }, { L"99999999999999999999", false, 0 },
        { L"", false, 0 }, { L"-", false, 0 }, { L"1.0", false, 0 }, { L"1 2", false, 0 }, { L"0x10", false, 0 },
    };
    for (const Case& c : cases) {
        if (c.ok) {
            EXPECT_EQ(CConversions::i4FromString(c.text, WhitespaceRule_Collapse), c.value) << c.text;
        } else {
            EXPECT_THROW(CConversions::i4FromString(c.text, WhitespaceRule_Collapse), CLtInvalidValueException) << c.text;
        }
    }
    EXPECT_TRUE(CConversions::booleanFromString(L" 1\n", WhitespaceRule_Collapse));
    EXPECT_FALSE(CConversions::booleanFromString(L"false", WhitespaceRule_Collapse));
    // Matching is case-sensitive, so True is refused although true is a legal form.
    EXPECT_THROW(CConversions::booleanFromString(L"True", WhitespaceRule_Collapse), CLtInvalidValueException);
    // Under Preserve the leading blank stays in the text and spoils the match; the same kind of
    // padding passed above because Collapse removed it first.
    EXPECT_THROW(CConversions::booleanFromString(L" true", WhitespaceRule_Preserve), CLtInvalidValueException);
}

TEST(Runtime, WriterEscapesAndDeclaresNamespaces)
{
    CSerializationContext context;
    // Without this the writer would add line breaks and indentation to the expected text.
    context.SetFormatted(false);
    CXmlWriter writer(context);
    writer.WriteStartElement(L"root", L"urn:a");
    // The newline has to come out as &#xA; because a parser turns a raw newline in an attribute
    // value into a blank.
    writer.WriteAttribute(L"note", L"", L"a\"<&>\n");
    // An element in no namespace inside a default of urn:a needs xmlns="" to undo that default;
    // otherwise it would be read back as part of urn:a.
    writer.WriteStartElement(L"plain", L"");
    // A raw carriage return would be read back as a line feed, so it is written as &#xD;.
    writer.WriteElementText(L"x < y & z\r", ItemType_string, false);
    writer.WriteEndElement();
    writer.WriteStartElement(L"typed", L"urn:a");
    // QualifyName runs before WriteAttribute, being its argument, so the ns1 declaration comes
    // ahead of the xsi one. The prefix has to be declared even though it appears just inside a
    // value, or ns1:T could not be resolved.
    writer.WriteAttribute(L"type", XSI_NAMESPACE, writer.QualifyName(L"T", L"urn:b"));
    writer.WriteEndElement();
    writer.WriteEndElement();
    EXPECT_EQ(writer.GetXml(false),
        L"<root xmlns=\"urn:a\" note=\"a&quot;&lt;&amp;&gt;&#xA;\"><plain xmlns=\"\">x &lt; y &amp; z&#xD;</plain>"
        L"<typed xmlns:ns1=\"urn:b\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xsi:type=\"ns1:T\"/></root>");
}

TEST(Runtime, FormattedWriterAddsNoBlanksToMixedContent)
{
    // The context is left as constructed, and the expected text shows that this means indented
    // output.
    CSerializationContext context;
    CXmlWriter writer(context);
    writer.WriteStartElement(L"doc", L"");
    writer.WriteStartElement(L"p", L""); // text, then children
    writer.WriteElementText(L"a", ItemType_string, false);
    writer.WriteStartElement(L"b", L"");
    writer.WriteEndElement();
    writer.WriteStartElement(L"b", L"");
    writer.WriteEndElement();
    writer.WriteEndElement();
    writer.WriteStartElement(L"p", L""); // marked mixed, no text yet: nothing inside is indented
    // Must come before the first child is started: by the time text arrived, a line break and
    // indentation would already have been written.
    writer.SetMixedContent();
    writer.WriteStartElement(L"list", L"");
    writer.WriteStartElement(L"i", L"");
    writer.WriteEndElement();
    writer.WriteEndElement();
    writer.WriteEndElement();
    writer.WriteStartElement(L"list", L""); // element-only content is indented
    writer.WriteStartElement(L"i", L"");
    writer.WriteEndElement();
    writer.WriteEndElement();
    writer.WriteEndElement();
    EXPECT_EQ(writer.GetXml(false),
        L"<doc>\n  <p>a<b/><b/></p>\n  <p><list><i/></list></p>\n  <list>\n    <i/>\n  </list>\n</doc>\n");
    // With no element open there is nothing to mark as mixed.
    EXPECT_THROW(CXmlWriter(context).SetMixedContent(), CLtInvalidStateException);
}

TEST(Runtime, ParsedElementsKeepNamespacesTextAndOrder)
{
    std::unique_ptr<CXmlDocument> doc = CXmlDocument::LoadXml(
        L"<a xmlns='urn:a' xmlns:p='urn:p' p:x='1'>t1<b/>t2<![CDATA[<c>]]><p:c/><!-- no --></a>",
        CSerializationContext::GetDefaultContext());
    const CXmlElement* a = doc->GetDocumentElement();
    EXPECT_EQ(a->GetNamespaceUri(), L"urn:a");
    // The text of an element joins its own pieces around the children, CDATA included, and leaves
    // out the comment.
    EXPECT_EQ(a->GetText(), L"t1t2<c>");
    // The two xmlns declarations are not counted as attributes; p:x is the one left.
    ASSERT_EQ(a->GetAttributes().size(), 1u);
    EXPECT_NE(a->FindAttribute(L"urn:p", L"x"), nullptr);
    const CXmlElement* b = a->GetFirstChildElement();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->GetPath(), L"/a/b");
    const CXmlElement* c = b->GetNextSiblingElement();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->GetNamespaceUri(), L"urn:p");
    EXPECT_EQ(c->GetNextSiblingElement(), nullptr);
    std::wstring uri;
    // The prefix is declared on the root, so the lookup has to climb from c to its ancestors.
    EXPECT_TRUE(c->LookupNamespaceUri(L"p", uri));
    EXPECT_EQ(uri, L"urn:p");
    EXPECT_FALSE(c->LookupNamespaceUri(L"q", uri));
}

TEST(Runtime, DeepNestingIsRefused)
{
    // Start and end tags balance, so the text is well-formed and depth is the reason for the
    // refusal. The exact limit is not fixed by this test.
    std::wstring xml;
    for (int i = 0; i < 10000; ++i)
        xml += L"<a>";
    for (int i = 0; i < 10000; ++i)
        xml += L"</a>";
    EXPECT_THROW(CXmlDocument::LoadXml(xml, CSerializationContext::GetDefaultContext()), CLtXmlParseException);
}

TEST(Runtime, HostileAndForeignDocuments)
{
    struct Row {
        const char* what;
        // A std::string and not a C string, because the UTF-16 row holds zero bytes. That row
        // passes its length explicitly: 2 bytes of BOM plus 8 characters of 2 bytes make 18.
        std::string bytes;
        const wchar_t* failure; // null: parses, and the root's text is "é"
    };
    // Failure texts are fragments; the mismatched tag row stops after the line number, so the rest
    // of the position may vary.
    const Row rows[] = {
        { "entity declared in a DOCTYPE", "<!DOCTYPE a [<!ENTITY e 'x'>]><a>&e;</a>",
            L"document type declarations are not accepted" },
        { "external entity", "<!DOCTYPE a [<!ENTITY e SYSTEM '/etc/hostname'>]><a>&e;</a>",
            L"document type declarations are not accepted" },
        { "undefined entity", "<a>&e;</a>", L"undefined entity" },
        { "not well-formed", "<a><b></a>", L"mismatched tag (line 1" },
        { "no document", "", L"no element found" },
        { "UTF-8", "<a>\xC3\xA9</a>", nullptr },
        { "ISO-8859-1", "<?xml version='1.0' encoding='ISO-8859-1'?><a>\xE9</a>", nullptr },
        { "UTF-16LE with BOM", std::string("\xFF\xFE<\0a\0>\0\xE9\0<\0/\0a\0>\0", 18), nullptr },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        try {
            auto doc = CXmlDocument::LoadBytes(row.bytes.data(), row.bytes.size(), CSerializationContext::GetDefaultContext());
            // Reports a document that parsed although its row expected a failure.
            EXPECT_EQ(row.failure, nullptr);
            EXPECT_EQ(doc->GetDocumentElement()->GetText(), L"\u00E9");
        } catch (const CLtXmlParseException& e) {
            // ASSERT leaves the test here, because the search below cannot take a null fragment.
            ASSERT_NE(row.failure, nullptr) << plat::ToUtf8(e.GetMessageW());
            EXPECT_NE(e.GetMessageW().find(row.failure), std::wstring::npos) << plat::ToUtf8(e.GetMessageW());
        }
    }
    auto doc = CXmlDocument::LoadXml(L"<p:a xmlns:p='urn:p' p:x='1'/>", CSerializationContext::GetDefaultContext());
    EXPECT_EQ(doc->GetDocumentElement()->GetQualifiedName(), L"p:a");
    ASSERT_EQ(doc->GetDocumentElement()->GetAttributes().size(), 1u);
    EXPECT_EQ(doc->GetDocumentElement()->GetAttributes()[0].qualifiedName, L"p:x");
}

TEST(Runtime, DocumentsOverTheContextsLimitAreRefusedUnread)
{
    CSerializationContext context = CSerializationContext::GetDefaultContext();
    EXPECT_EQ(context.GetMaxDocumentBytes(), CSerializationContext::DefaultMaxDocumentBytes);
    // The markup takes 9 characters, 6 before the value and 3 after it, so 991 fillers give
    // exactly 1000 bytes.
    const std::string atLimit = "<a v='" + std::string(1000 - 9, 'x') + "'/>";
    ASSERT_EQ(atLimit.size(), 1000u);
    // The process id keeps test processes running at the same time from sharing the file.
    const std::string path = (std::filesystem::temp_directory_path() / ("xmllimit-" + std::to_string(::getpid()))).string();
    struct Row {
        std::size_t limit;
        bool parses;
    };
    // The limit is inclusive: 1000 bytes pass at 1000 and fail at 999.
    for (const Row row : { Row { 1000, true }, Row { 999, false }, Row { 10, false } }) {
        SCOPED_TRACE(row.limit);
        context.SetMaxDocumentBytes(row.limit);
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before LoadFile opens it.
        std::ofstream(path, std::ios::binary) << atLimit;
        // The three ways in must agree on the limit. The wide text also passes at 1000, so its
        // size is not taken as characters times sizeof(wchar_t).
        const std::function<void()> loads[] = {
            [&] { CXmlDocument::LoadBytes(atLimit.data(), atLimit.size(), context); },
            [&] { CXmlDocument::LoadXml(plat::FromUtf8(atLimit), context); },
            [&] { CXmlDocument::LoadFile(plat::FromUtf8(path), context); },
        };
        for (const auto& load : loads) {
            if (row.parses) {
                EXPECT_NO_THROW(load());
                continue;
            }
            try {
                load();
                // Reached when load returns normally; without it an accepted document would go
                // unnoticed.
                ADD_FAILURE() << "parsed";
            } catch (const CLtXmlParseException& e) {
                EXPECT_NE(e.GetMessageW().find(L"larger than " + std::to_wstring(row.limit) + L" bytes"),
                    std::wstring::npos);
            }
        }
    }
    std::filesystem::remove(path);
}

TEST(Runtime, SmartPointerCountsReferences)
{
    // No reference is held yet; the count reaches 1 with the first smart pointer. The remaining
    // holders go away at the end of the inner block, so raw must not be used after it.
    CbooleanCol* raw = new CbooleanCol(L"v", L"", 0, -1, LtXmlLib20Data::CPrimitiveRestrictions(),
        WhitespaceRule_Collapse, nullptr);
    {
        CSmartPtr<CbooleanCol> one(raw);
        EXPECT_EQ(raw->GetRefCount(), 1);
        // A pointer to the base class shares the count kept in the object itself.
        CSmartPtr<CXmlCollectionBase> two = one;
        EXPECT_EQ(raw->GetRefCount(), 2);
        LtVariant v;
        v.SetXmlCollection(raw);
        EXPECT_EQ(raw->GetRefCount(), 3);
        LtVariant copy = v;
        EXPECT_EQ(raw->GetRefCount(), 4);
        // Storing another kind of value gives up the collection's reference, and the variant then
        // refuses to be read as a boolean.
        copy.SetI4(1);
        EXPECT_EQ(raw->GetRefCount(), 3);
        EXPECT_THROW(copy.GetBoolean(), CLtInvalidStateException);
    }
    CSmartPtr<CbooleanCol> empty;
    // Access through an empty pointer throws instead of dereferencing null.
    EXPECT_THROW(empty->GetCount(), CLtInvalidStateException);
}
