// Dialog fields: creation by kind, choices, dependencies and password checks.
#include <gtest/gtest.h>
#include <memory>
#include <string>

#include "AccountingTestSupport.h"
#include "accounting/AccountingExceptions.h"
#include "accounting/EnumField.h"
#include "accounting/PasswordField.h"
#include "plat/Text.h"

using namespace acctest;
using namespace vexa;
using E = accountlogicLib::CEnumerations;

namespace {

// Parses the XML into a field element. The returned smart pointer keeps the element alive, so a
// test can still alter it before CreateField reads it, as CreatedByKind does with the type.
LtXmlLib20::CSmartPtr<accountlogicLib::CFieldType> Item(const std::string& xml)
{
    auto item = accountlogicLib::CFieldType::CreateInstance(L"field");
    item->FromXml(xml);
    return item;
}

// The element's smart pointer is a temporary that lasts until CreateField has returned, so the raw
// pointer stays valid for the whole call.
std::unique_ptr<Field> Make(const std::string& xml)
{
    return CreateField(Item(xml).Ptr());
}

// An empty encoding leaves the attribute out instead of writing an empty one, which is how the
// tests reach the default encoding. The codes go in unescaped, so they must be ready-made code
// elements.
std::string Hashtable(const std::string& encoding, const std::string& codes)
{
    return "<metadata type=\"hashtable\"><hashtable" + (encoding.empty() ? "" : " encoding=\"" + encoding + "\"") + ">"
        + codes + "</hashtable></metadata>";
}

// Files the child under the parent, as the managers do.
Field* Attach(Field& parent, std::unique_ptr<Field> child)
{
    // The pointer has to be taken before the move, because child is null afterwards. The parent
    // holds the field from then on, so the returned pointer is good only while the parent lives.
    Field* kept = child.get();
    child->SetParent(&parent);
    parent.AddDependentField(std::move(child));
    return kept;
}

// Choice p2 stands before p1, so document order and id order differ. Tests pick a choice by
// caption or by id: Bridge and p1 mean the same one.
const std::string kProject = FieldItem("project", "enum", "no",
    "<metadata type=\"enum\"><enumeration><enumvalue id=\"p2\"><caption>Tunnel</caption></enumvalue>"
    "<enumvalue id=\"p1\"><caption>Bridge</caption></enumvalue></enumeration></metadata>");

} // namespace

// The item's type picks the class, and in these rows the metadata type matters only for text: text
// with enum metadata becomes an EnumField, while textarea with the same metadata stays a
// TextAreaField.
TEST(Field, CreatedByKind)
{
    struct Row {
        const char* type;
        const char* metadata;
        const char* kind; // null: no field
    } rows[] = {
        { "text", "text", "TextField" },
        { "text", "enum", "EnumField" },
        { "text", "hashtable", "TextField" },
        { "textarea", "enum", "TextAreaField" },
        { "enum", "text", "EnumField" },
        { "password", "hashtable", "PasswordField" },
        { "password", "text", "PasswordField" },
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.type) + "/" + r.metadata);
        auto field = Make(FieldItem("f", r.type, "no", "<metadata type=\"" + std::string(r.metadata) + "\"/>"));
        // TextField is asked last, so a class derived from it would still be reported under its
        // own name.
        const std::string kind = dynamic_cast<EnumField*>(field.get()) ? "EnumField"
            : dynamic_cast<PasswordField*>(field.get())                ? "PasswordField"
            : dynamic_cast<TextAreaField*>(field.get())                ? "TextAreaField"
            : dynamic_cast<TextField*>(field.get())                    ? "TextField"
                                                                       : "?";
        EXPECT_EQ(kind, r.kind);
    }
    EXPECT_THROW(CreateField(nullptr), FieldCreationFailure);
    auto item = Item(FieldItem("f", "text", "no", "<metadata type=\"text\"/>"));
    // The type is set on the parsed item directly, so the raw number 7 reaches CreateField without
    // passing through the XML. It is refused with the same exception as a null item.
    item->SetType(static_cast<E::FieldType_Type>(7));
    EXPECT_THROW(CreateField(item.Ptr()), FieldCreationFailure);
}

TEST(Field, TellsWhatTheItemSays)
{
    // Blanks around the id are trimmed and inner runs shrink to one, while the caption keeps its
    // blanks. The dependsfield name loses its outer blanks too, which lets it match the id of the
    // parent.
    auto field = Make(FieldItem("  account  no ", "textarea", "ondevice", "<metadata type=\"hashtable\"/>",
        " clear=\"keep\" dependsfield=\" project \""));
    EXPECT_STREQ(field->GetId(), L"account no");
    EXPECT_STREQ(field->GetCaption(), L"  account  no  caption");
    EXPECT_EQ(field->GetType(), IField::TypeTextArea);
    EXPECT_EQ(field->GetMetadataType(), IField::MetadataHashtable);
    EXPECT_EQ(field->GetRequired(), IField::RequiredOnDevice);
    EXPECT_TRUE(field->HasClear()); // "keep" counts as well
    EXPECT_TRUE(field->HasDependsField());
    EXPECT_STREQ(field->GetDependsField(), L"project");
    // A text area throws when asked for choices or a choice id, where an EnumField without choices
    // returns an empty list. Callers therefore need to know the kind of field before they ask.
    EXPECT_THROW(field->GetEnumValues(), InvalidEnumValues);
    EXPECT_THROW(field->GetCurrentValueId(), InvalidCurrentValueID);
    EXPECT_TRUE(field->IsEmpty());

    auto plain = Make(FieldItem("a", "text", "always", "<metadata type=\"text\"/>"));
    EXPECT_FALSE(plain->HasClear());
    EXPECT_FALSE(plain->HasDependsField());
    EXPECT_STREQ(plain->GetDependsField(), L"");
    plain->SetCurrentValue(L"4711");
    EXPECT_FALSE(plain->IsEmpty());
    EXPECT_STREQ(plain->GetCurrentValue(), L"4711");
    plain->SetCurrentValue(L"");
    EXPECT_TRUE(plain->IsEmpty());
    // Null is accepted as a value here and leaves the field just as empty as an empty string does.
    plain->SetCurrentValue(nullptr);
    EXPECT_TRUE(plain->IsEmpty());
}

// A given text may match a caption or an id, and the caption of the matching choice becomes the
// value. For b1, choice a1 matches by caption and choice b1 by id; a1 sorts first, so the value is
// b1 and the id is a1. Case counts: "other" does not match "Other".
TEST(EnumField, AcceptsCaptionOrIdAndKeepsTheCaption)
{
    // Choice a1's caption is the id of choice b1: the choice whose id sorts first decides.
    auto field = Make(FieldItem("e", "enum", "no",
        "<metadata type=\"enum\"><enumeration><enumvalue id=\"b1\"><caption>Other</caption></enumvalue>"
        "<enumvalue id=\"a1\"><caption>b1</caption></enumvalue></enumeration><enumeration>"
        "<enumvalue id=\"c1\"><caption>First</caption></enumvalue><enumvalue id=\"c1\"><caption>Later</caption>"
        "</enumvalue></enumeration></metadata>"));
    // The list follows document order across both enumerations, not id order, and shows both
    // captions of the repeated id c1.
    EXPECT_EQ(field->GetEnumValues(), (std::vector<std::wstring> { L"Other", L"b1", L"First", L"Later" }));
    struct Row {
        const wchar_t* given;
        const wchar_t* value; // null: refused
        const wchar_t* id;
    } rows[] = {
        { L"b1", L"b1", L"a1" },
        { L"Other", L"Other", L"b1" },
        { L"a1", L"b1", L"a1" },
        { L"c1", L"Later", L"c1" }, // a repeated id takes the later caption
        { L"First", nullptr, nullptr },
        { L"other", nullptr, nullptr },
        { L"", nullptr, nullptr },
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(plat::ToUtf8(r.given));
        // Each row starts from an accepted value, so an empty field after a refusal can only be
        // the work of the refused call, and the text still there can only be the earlier one.
        field->SetCurrentValue(L"Other");
        if (r.value) {
            field->SetCurrentValue(r.given);
            EXPECT_STREQ(field->GetCurrentValue(), r.value);
            EXPECT_STREQ(field->GetCurrentValueId(), r.id);
            EXPECT_FALSE(field->IsEmpty());
        } else {
            EXPECT_THROW(field->SetCurrentValue(r.given), InvalidCurrentValue);
            EXPECT_TRUE(field->IsEmpty());
            EXPECT_STREQ(field->GetCurrentValue(), L"Other"); // the value text stays
        }
    }
    field->SetCurrentValue(L"a1");
    // Reset clears the text but not the id, so a caller has to ask IsEmpty before relying on the
    // id.
    field->Reset();
    EXPECT_TRUE(field->IsEmpty());
    EXPECT_STREQ(field->GetCurrentValue(), L"");
    EXPECT_STREQ(field->GetCurrentValueId(), L"a1"); // left as it was

    // The XML does hold a choice, but the metadata type is text, so the field lists nothing and
    // refuses even the id x.
    auto noChoices = Make(FieldItem("e", "enum", "no", "<metadata type=\"text\"><enumeration><enumvalue id=\"x\">"
                                                       "<caption>X</caption></enumvalue></enumeration></metadata>"));
    EXPECT_TRUE(noChoices->GetEnumValues().empty());
    EXPECT_THROW(noChoices->SetCurrentValue(L"x"), InvalidCurrentValue);
}

TEST(EnumField, DependentChoicesFollowTheParent)
{
    auto project = Make(kProject);
    Field* task = Attach(*project, Make(FieldItem("task", "enum", "no",
        "<metadata type=\"enum\"><enumeration dependsvalue=\"p1\"><enumvalue id=\"t1\"><caption>Design</caption>"
        "</enumvalue><enumvalue id=\"t2\"><caption>Survey</caption></enumvalue></enumeration>"
        "<enumeration dependsvalue=\"p2\"><enumvalue id=\"t3\"><caption>Boring</caption></enumvalue></enumeration>"
        "<enumeration><enumvalue id=\"t9\"><caption>Anywhere</caption></enumvalue></enumeration></metadata>",
        " dependsfield=\"project\"")));
    // While the parent has no choice, no list applies, not even the last one, which has no
    // dependsvalue.
    EXPECT_TRUE(task->GetEnumValues().empty());
    EXPECT_THROW(task->SetCurrentValue(L"Design"), InvalidCurrentValue);
    EXPECT_EQ(project->GetDependentFields(), (std::vector<std::wstring> { L"task" }));

    // The parent is set by caption, but its id selects the list: Bridge is p1, so the enumeration
    // with dependsvalue p1 supplies Design and Survey.
    project->SetCurrentValue(L"Bridge");
    EXPECT_EQ(task->GetEnumValues(), (std::vector<std::wstring> { L"Design", L"Survey" }));
    task->SetCurrentValue(L"t2");
    EXPECT_STREQ(task->GetCurrentValue(), L"Survey");

    // Changing the parent's choice empties the dependent field, since Survey belongs to p1 and the
    // list for p2 offers only Boring.
    project->SetCurrentValue(L"p2");
    EXPECT_TRUE(task->IsEmpty());
    EXPECT_STREQ(task->GetCurrentValue(), L"");
    EXPECT_EQ(task->GetEnumValues(), (std::vector<std::wstring> { L"Boring" }));
    EXPECT_THROW(task->SetCurrentValue(L"Survey"), InvalidCurrentValue);
    EXPECT_THROW(task->SetCurrentValue(L"Anywhere"), InvalidCurrentValue); // a list without dependsvalue

    // A refused parent value leaves the dependents as they are.
    task->SetCurrentValue(L"Boring");
    EXPECT_THROW(project->SetCurrentValue(L"Canal"), InvalidCurrentValue);
    EXPECT_FALSE(task->IsEmpty());
}

TEST(PasswordField, ChecksTheDigestOfTheEncodedPassword)
{
    // Codes are md5sum's digests of the texts in the encoding of the table.
    const std::string latin = Md5sum("Gr\xc3\xbc\xc3\x9f" "e", "ISO-8859-1");
    // The literal is split because a hex escape swallows every hex digit after it: without the
    // break, the c of "cke" would become part of the escape.
    const std::string wide = Md5sum("br\xc3\xbc" "cke \xe2\x82\xac", "UTF-16LE");
    const std::string empty = Md5sum("", "ISO-8859-1");
    // In UTF-16, 127 characters take 254 bytes and 128 take 256. Both digests are correct for
    // their passwords, so only the length can make the longer one fail.
    const std::string longest = Md5sum(std::string(127, 'w'), "UTF-16LE");
    const std::string tooLong = Md5sum(std::string(128, 'w'), "UTF-16LE");
    // The rows below prove nothing if the digest could not be made, so the test stops here unless
    // it has the 32 hex digits of an MD5 sum.
    ASSERT_EQ(latin.size(), 32u);
    auto code = [](const std::string& digest) { return "<code>" + digest + "</code>"; };
    std::string upper = latin;
    // The cast to unsigned char is needed because std::toupper is undefined for negative values
    // other than EOF.
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));

    // An empty encoding stands for a table without the attribute, which is read as ISO-8859-1. The
    // second row lists a foreign code first, so a match with a later code is enough to accept.
    struct Row {
        const char* name;
        std::string encoding;
        std::string codes;
        std::wstring password;
        bool accepted;
    } rows[] = {
        { "latin-1 characters, one byte each", "", code(latin), L"Gr\u00fc\u00dfe", true },
        { "explicit iso-8859-1", "iso-8859-1", code(wide) + code(latin), L"Gr\u00fc\u00dfe", true },
        { "wrong password", "", code(latin), L"Gruesse", false },
        { "digest in capitals", "", code(upper), L"Gr\u00fc\u00dfe", false },
        { "a character without an ISO-8859-1 byte", "", code(wide), L"br\u00fccke \u20ac", false },
        { "utf-16, two bytes each", "utf-16", code(wide), L"br\u00fccke \u20ac", true },
        { "utf-16 of a latin-1 password", "utf-16", code(latin), L"Gr\u00fc\u00dfe", false },
        { "the empty password", "", code(empty), L"", true },
        { "no codes", "", "", L"", false },
        { "254 bytes", "utf-16", code(longest), std::wstring(127, L'w'), true },
        { "255 bytes and more are never hashed", "utf-16", code(tooLong), std::wstring(128, L'w'), false },
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        auto field = Make(FieldItem("pin", "password", "no", Hashtable(r.encoding, r.codes)));
        // An accepted password fills the field even when it is the empty one, so IsEmpty here
        // reflects acceptance and not the length of the text, unlike in a text field.
        if (r.accepted) {
            EXPECT_NO_THROW(field->SetCurrentValue(r.password.c_str()));
            EXPECT_FALSE(field->IsEmpty());
            EXPECT_EQ(field->GetCurrentValue(), r.password);
        } else {
            EXPECT_THROW(field->SetCurrentValue(r.password.c_str()), InvalidCurrentValue);
            EXPECT_TRUE(field->IsEmpty());
        }
    }
    // Without a table there is nothing to match, so even the empty password is refused, as with a
    // table that has no codes.
    auto noTable = Make(FieldItem("pin", "password", "no", "<metadata type=\"hashtable\"/>"));
    EXPECT_THROW(noTable->SetCurrentValue(L""), InvalidCurrentValue);
}

TEST(PasswordField, DependentCodesFollowTheParentsChoice)
{
    auto project = Make(kProject);
    const std::string bridge = Md5sum("bridge", "ISO-8859-1");
    Field* pin = Attach(*project, Make(FieldItem("pin", "password", "no",
        Hashtable("", "<code>" + Md5sum("general", "ISO-8859-1") + "</code><code id=\"p1\">" + bridge
            + "</code><code id=\"p1\">" + Md5sum("second", "ISO-8859-1") + "</code>"),
        " dependsfield=\"project\"")));
    // The codes are selected by the parent's choice id: Bridge is p1, so only the first code with
    // id p1 is compared, and "bridge" passes.
    project->SetCurrentValue(L"Bridge");
    EXPECT_NO_THROW(pin->SetCurrentValue(L"bridge"));
    EXPECT_THROW(pin->SetCurrentValue(L"general"), InvalidCurrentValue); // codes without id do not count
    EXPECT_THROW(pin->SetCurrentValue(L"second"), InvalidCurrentValue);  // the first code of the id decides
    project->SetCurrentValue(L"Tunnel");
    // A dependent field whose parent's choice has no code accepts any password, whereas a field
    // without a parent refuses when its table is empty.
    EXPECT_NO_THROW(pin->SetCurrentValue(L"anything")); // no code for p2

    auto text = Make(FieldItem("account", "text", "no", "<metadata type=\"text\"/>"));
    // The parent is a text field and has no choice id to select a code by. The exception is
    // therefore InvalidCurrentValueID and not the InvalidCurrentValue of a wrong password.
    Field* orphan = Attach(*text, Make(FieldItem("pin", "password", "no", Hashtable("", "<code id=\"x\">0</code>"),
        " dependsfield=\"account\"")));
    EXPECT_THROW(orphan->SetCurrentValue(L"x"), InvalidCurrentValueID);
}

TEST(Field, RememberedValues)
{
    auto project = Make(kProject);
    Field* notes = Attach(*project, Make(FieldItem("notes", "text", "no", "<metadata type=\"text\"/>",
        " dependsfield=\"project\"")));
    // A stored value may be an id as well: p1 is turned into its caption, as SetCurrentValue would
    // do.
    project->SetStoredValue(L"p1");
    EXPECT_STREQ(project->GetCurrentValue(), L"Bridge");
    notes->SetCurrentValue(L"before");
    // Committing the parent also remembers the values of its dependents: notes is never committed
    // itself, yet the restore below brings back "before" along with Bridge.
    project->CommitValue();
    project->SetCurrentValue(L"Tunnel");
    notes->SetCurrentValue(L"after");
    project->RestoreValue();
    EXPECT_STREQ(project->GetCurrentValue(), L"Bridge");
    EXPECT_STREQ(notes->GetCurrentValue(), L"before");

    EXPECT_THROW(project->SetStoredValue(L"Canal"), InvalidCurrentValue);
    // Restoring does not check the text against the choices, so the field then counts as filled
    // with a text that is none of them.
    project->RestoreValue();
    EXPECT_STREQ(project->GetCurrentValue(), L"Canal"); // remembered although refused
    EXPECT_FALSE(project->IsEmpty());

    // An empty value is remembered like any other, so the restore leaves notes empty and does not
    // bring back "before".
    notes->SetCurrentValue(L"");
    project->CommitValue();
    project->RestoreValue();
    EXPECT_TRUE(notes->IsEmpty());
    // The search covers the field itself and its dependents, and it is case-sensitive.
    // FindFieldOrNull reports a miss with null, FindField with an exception, which it also throws
    // for a null id.
    EXPECT_EQ(project->FindFieldOrNull(L"notes"), notes);
    EXPECT_EQ(project->FindFieldOrNull(L"Notes"), nullptr);
    EXPECT_EQ(&project->FindField(L"notes"), notes);
    EXPECT_EQ(&project->FindField(L"project"), &*project);
    EXPECT_THROW(project->FindField(L"Notes"), FieldNotFound);
    EXPECT_THROW(project->FindField(nullptr), FieldNotFound);
}
