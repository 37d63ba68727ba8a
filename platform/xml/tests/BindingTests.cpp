// The runtime driving a generated binding (tests/Sample.table): formatted writing of text with
// child elements, the class collections' errors and iterator, and lenient reading of item lists.
#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <string>
#include <type_traits>
#include <vector>

#include "LtXmlLib20/LtXmlLib20.h"
#include "xmlt/Binding.h"

using namespace LtXmlLib20;
using namespace xmlt;

namespace {

// The brackets make blanks and empty values visible: " spaced " becomes "[ spaced ]".
std::wstring Join(const CstringCol& values)
{
    std::wstring out;
    for (const std::wstring& value : values)
        out += L"[" + value + L"]";
    return out;
}

// A paragraph with text "Hello " and the children x and y gives "para(Hello [x][y])".
std::wstring DescribePara(const CPara& para)
{
    return L"para(" + para.GetPrimitiveValue() + Join(*para.GetEm()) + L")";
}

// The content of a book in one line: items, kinds and summary.
std::wstring Describe(const CBook& book)
{
    std::wstring out;
    for (const CSmartPtr<CPart> part : *book.GetPart()) {
        if (CSmartPtr<CPara> para = part->GetPara())
            out += DescribePara(*para) + L" ";
        else if (CSmartPtr<CNote> note = part->GetNote())
            out += L"note:" + DescribePara(*note->GetPara()) + L" ";
    }
    for (CEnumerations::KIND kind : *book.GetKind())
        out += std::wstring(L"kind:") + CEnumerations::KINDToString(kind) + L" ";
    // The label is added only for a summary that is set, so an absent one differs from an empty
    // one.
    if (book.IsValidSummary())
        out += L"summary:" + book.GetSummary();
    return out;
}

CSmartPtr<CPara> MakePara(const std::wstring& text, const std::vector<std::wstring>& ems)
{
    CSmartPtr<CPara> para = CPara::CreateInstance();
    para->SetPrimitiveValue(text);
    for (const std::wstring& em : ems)
        para->GetEm()->Add(em);
    return para;
}

// Catches only the expected type; an exception of another type goes through and fails the test.
// The fallback text shows up in the comparison when nothing was thrown.
template <class E, class F>
std::wstring MessageOf(F&& f)
{
    try {
        f();
    } catch (const E& e) {
        return e.GetMessageW();
    }
    return L"(nothing thrown)";
}

} // namespace

// Writes a book, reads it back and compares the descriptions. A blank added by the indenting would
// end up in a paragraph's text and show as a difference.
TEST(XmlBinding, FormattedWritingKeepsTheTextOfMixedContent)
{
    struct Case {
        const char* name;
        std::wstring text;
        std::vector<std::wstring> ems;
    } cases[] = {
        {"text before children", L"Hello ", {L"x", L"y"}},
        {"children without text", L"", {L"a"}},
        {"blank text before a child", L"\n  ", {L"b"}},
        {"text with blanks at both ends", L"  lead\n trail  ", {}},
        {"child with blanks", L"t", {L" spaced "}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CSmartPtr<CBook> book = CBook::CreateInstance();
        // The same content is placed directly in the book and, below, inside a note, so the text
        // is tried at two depths of indentation. Each place gets a paragraph of its own.
        book->GetPart()->Add()->SetPara(MakePara(c.text, c.ems).Ptr());
        CSmartPtr<CNote> note = CNote::CreateInstance();
        note->SetPara(MakePara(c.text, c.ems).Ptr());
        book->GetPart()->Add()->SetNote(note.Ptr());
        const std::wstring expected = Describe(*book);

        const std::wstring xml = book->ToXml(); // the default context writes formatted
        CSmartPtr<CBook> back = CBook::CreateInstance();
        back->FromXml(xml);
        // The narrow copy only serves the failure message and loses nothing, as the texts are
        // plain ASCII.
        EXPECT_EQ(Describe(*back), expected) << std::string(xml.begin(), xml.end());
    }
}

// Pins the exact output. The book and the note hold only elements and are indented; both
// paragraphs stay on one line.
TEST(XmlBinding, FormattingIndentsElementOnlyContentAlone)
{
    CSmartPtr<CBook> book = CBook::CreateInstance();
    book->SetLang(L"en");
    CSmartPtr<CPara> para = MakePara(L"Hello ", {L"x", L"y"});
    para->SetId(L"a");
    book->GetPart()->Add()->SetPara(para.Ptr());
    CSmartPtr<CNote> note = CNote::CreateInstance();
    // This paragraph has no text, yet its child must not move to a new line, because a paragraph
    // may hold text and the blanks would count as such.
    note->SetPara(MakePara(L"", {L"z"}).Ptr());
    book->GetPart()->Add()->SetNote(note.Ptr());
    book->GetKind()->Add(CEnumerations::KIND_bold);
    book->SetSummary(L"s");

    EXPECT_EQ(book->ToXml(),
        L"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        L"<book lang=\"en\">\n"
        L"  <para id=\"a\">Hello <em>x</em><em>y</em></para>\n"
        L"  <note>\n"
        L"    <para><em>z</em></para>\n"
        L"  </note>\n"
        L"  <kind>bold</kind>\n"
        L"  <summary>s</summary>\n"
        L"</book>\n");
}

// Each refused call must also leave the list at two items and the foreign item's reference count
// unchanged, which shows that a failed insert keeps no reference.
TEST(XmlBinding, ItemListErrorsGiveTheirTexts)
{
    CSmartPtr<CBook> book = CBook::CreateInstance();
    CSmartPtr<CPartCol> parts = book->GetPart();
    // Held here as well, so the item is still alive and its count can be read after the list has
    // let it go.
    CSmartPtr<CPart> first = parts->Add();
    parts->Add();
    CSmartPtr<CPart> foreign = CPart::CreateInstance();
    const long foreignRefs = foreign->GetRefCount();

    struct Case {
        const char* name;
        std::function<void()> call;
        std::wstring message;
    } cases[] = {
        {"remove an item of no list", [&] { parts->Remove(foreign.Ptr()); }, L"The object was not found in the collection"},
        {"remove null", [&] { parts->Remove(static_cast<CPart*>(nullptr)); }, L"The object was not found in the collection"},
        {"item at the count", [&] { parts->Item(2); }, L"Index 2 is out of range, use 0 - 2"},
        {"item below 0", [&] { parts->Item(-1); }, L"Index -1 is out of range, use 0 - 2"},
        {"remove at the count", [&] { parts->Remove(2); }, L"Index 2 is out of range, use 0 - 2"},
        {"insert past the count", [&] { parts->AddAt(3, foreign.Ptr()); }, L"Index out of range"},
        {"insert below 0", [&] { parts->AddAt(-1, foreign.Ptr()); }, L"Index out of range"},
        {"add null", [&] { parts->Add(static_cast<CPart*>(nullptr)); }, L"The Property [part] is mandatory, it may node be NULL"},
    };
    // The cases share one list and run in turn, so a call that changed it would upset the later
    // ones too.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MessageOf<CLtInvalidParamException>(c.call), c.message);
        EXPECT_EQ(parts->GetCount(), 2);
        EXPECT_EQ(foreign->GetRefCount(), foreignRefs);
    }

    // Removing an item lets its reference go; a second removal finds nothing.
    const long held = first->GetRefCount();
    parts->Remove(first.Ptr());
    EXPECT_EQ(first->GetRefCount(), held - 1);
    EXPECT_EQ(parts->GetCount(), 1);
    EXPECT_EQ(MessageOf<CLtInvalidParamException>([&] { parts->Remove(first.Ptr()); }),
        L"The object was not found in the collection");
}

TEST(XmlBinding, ItemIteratorWalksInOrderAndStopsAtTheEnd)
{
    // Checked on a const collection, so that range loops over one keep compiling.
    static_assert(std::is_same_v<decltype(std::declval<const CPartCol&>().begin()), CLtIterator<CPart>>);
    // The book is a temporary that is released at the end of this statement, so from here on the
    // collection is used without it.
    CSmartPtr<CPartCol> parts = CBook::CreateInstance()->GetPart();

    EXPECT_TRUE(parts->begin() == parts->end());
    // Stepping past the end and reading there must both throw, and the failed step must leave the
    // iterator usable for the second check.
    CLtIterator<CPart> end = parts->end();
    EXPECT_EQ(MessageOf<CLtException>([&] { ++end; }), L"No More Elements in the Collection");
    EXPECT_EQ(MessageOf<CLtException>([&] { (void)*end; }), L"No More Elements in the Collection");

    // Plain pointers are enough, as the list holds the items. Comparing addresses shows that the
    // walk yields the very same objects in order, not equal ones.
    std::vector<CPart*> added;
    for (int i = 0; i < 3; ++i)
        added.push_back(parts->Add().Ptr());
    std::vector<CPart*> walked;
    for (const CSmartPtr<CPart> part : *parts)
        walked.push_back(part.Ptr());
    EXPECT_EQ(walked, added);
    EXPECT_EQ(std::distance(parts->begin(), parts->end()), 3);

    CLtIterator<CPart> it = parts->begin();
    // The postfix step returns the item it stood on, the first, and leaves the iterator on the
    // second.
    EXPECT_EQ((*it++).Ptr(), added[0]);
    // No choice was made for the added items, so the name of the selected element is empty.
    EXPECT_EQ(it->GetChoiceSelectedElement(), L"");
    EXPECT_EQ((*it).Ptr(), added[1]);
    // From the second of three items, two steps lead to the end.
    ++it;
    ++it;
    EXPECT_TRUE(it == parts->end());
    EXPECT_EQ(MessageOf<CLtException>([&] { it++; }), L"No More Elements in the Collection");

    // An iterator whose item was removed from under it stands on no item.
    CLtIterator<CPart> last = std::next(parts->begin(), 2);
    // The count drops from 3 to 2, so index 2 no longer names an item.
    parts->Remove(2);
    EXPECT_TRUE(last == parts->end());
}

// An unknown element is skipped with all it contains: the paragraph inside x or z does not become
// an item of the book. An element with a known name in another namespace counts as unknown too.
TEST(XmlBinding, LenientReadingSkipsUnknownElementsAroundItems)
{
    CSerializationContext lenient;
    lenient.SetIgnoreUnknownElements(true);
    struct Case {
        const char* name;
        std::wstring xml;
        std::wstring content;
    } cases[] = {
        {"unknown between items", L"<book><para>a</para><x/><note><para>b</para></note><para>c</para></book>",
            L"para(a) note:para(b) para(c) "},
        {"unknown before the first item", L"<book><x><para>in</para></x><para>a</para></book>", L"para(a) "},
        {"item in another namespace", L"<book><para xmlns=\"urn:x\">z</para><para>a</para></book>", L"para(a) "},
        {"unknown between values", L"<book><para>a</para><kind>bold</kind><y/><kind>plain</kind><summary>s</summary></book>",
            L"para(a) kind:bold kind:plain summary:s"},
        {"unknown between text values", L"<book><para>t<em>1</em><b/><em>2</em></para></book>", L"para(t[1][2]) "},
        {"unknown after the last position", L"<book><summary>s</summary><z/></book>", L"summary:s"},
        {"unknown element only", L"<book><z><para>a</para></z></book>", L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CSmartPtr<CBook> book = CBook::CreateInstance();
        book->FromXml(c.xml, lenient);
        EXPECT_EQ(Describe(*book), c.content);
        // The same text is read with the default context and must fail, so each case shows
        // something that only the lenient setting lets through.
        EXPECT_THROW(CBook::CreateInstance()->FromXml(c.xml), CLtValidationException);
    }

    // An item after a later position is out of place: strict reading refuses it, lenient reading drops it.
    const std::wstring late = L"<book><para>a</para><summary>s</summary><para>b</para></book>";
    // The summary comes after the parts, so the paragraph "b" behind it is dropped while "a" and
    // the summary are kept.
    CSmartPtr<CBook> book = CBook::CreateInstance();
    book->FromXml(late, lenient);
    EXPECT_EQ(Describe(*book), L"para(a) summary:s");
    EXPECT_THROW(CBook::CreateInstance()->FromXml(late), CLtValidationException);
}
