#include "device/TemplateConfig.h"

#include "dmtables/StoredValueMaps.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

#include <boost/archive/archive_exception.hpp>
#include <boost/archive/xml_iarchive.hpp>
#include <boost/archive/xml_oarchive.hpp>
#include <boost/property_tree/ptree_serialization.hpp>
#include <boost/serialization/nvp.hpp>

#include "LtXmlLib20/Base.h"
#include "LtXmlLib20/Xml.h"
#include "dm/CEnumerations.h"
#include "foundation/LogClient.h"
#include "plat/CarefulRead.h"
#include "plat/Text.h"
#include "registry/RegistryOperations.h"
#include "settings/XmlManager.h"
#include "settings/CustomPageSize.h"

namespace vexa {

namespace {

const std::wstring SetName = L"template";
constexpr unsigned ArchiveFlags = boost::archive::no_header;
// The archive library checks a closing tag against the name it expects by reading the expected
// name as long as the closing one, past its end when the file's name is longer; the XML parser
// has already matched every closing tag to its opening one.
constexpr unsigned ReadFlags = ArchiveFlags | boost::archive::no_xml_tag_checking;

void Log(const wchar_t* message, int level) { LogClient::Log(GetLogger(), L"DataModel", message, level); }

// Each UTF-8 byte of the text as one character (0-255); at most 299 bytes.
std::wstring WideToUtf8Chars(const std::wstring& text)
{
    std::string bytes = plat::ToUtf8(text);
    if (bytes.size() > 299)
        bytes.resize(299);
    std::wstring chars;
    for (unsigned char byte : bytes)
        chars.push_back(static_cast<wchar_t>(byte));
    return chars;
}

// The low byte of each character, decoded as UTF-8; at most 299 characters.
std::wstring Utf8CharsToWide(const std::wstring& chars)
{
    std::string bytes;
    for (wchar_t c : chars)
        bytes.push_back(static_cast<char>(c & 0xFF));
    std::wstring text = plat::FromUtf8(bytes);
    if (text.size() > 299)
        text.resize(299);
    return text;
}

bool IsBlankOnly(const std::wstring& name)
{
    return std::all_of(name.begin(), name.end(),
        [](wchar_t c) { return c == L' ' || c == L'\t' || c == L'\n' || c == L'\v' || c == L'\f' || c == L'\r'; });
}

// Well-formed XML by a real parser, before the archive library sees it: that library reads past
// its own text on a closing tag that does not match, and it cuts every character reference to
// one byte, so &#0; (which XML forbids) or &#x100; becomes a NUL on which it loops for ever. The
// parser refuses mismatched tags, forbidden characters, document types and more than the bound;
// character references are refused outright, as the archive writes none.
bool IsWellFormedXml(const std::string& text)
{
    if (text.find("&#") != std::string::npos)
        return false;
    try {
        LtXmlLib20::CSerializationContext context = LtXmlLib20::CSerializationContext::GetDefaultContext();
        context.SetMaxDocumentBytes(TemplateConfig::MaximumArchiveBytes);
        return LtXmlLib20::CXmlDocument::LoadBytes(text.data(), text.size(), context) != nullptr;
    } catch (const std::exception&) {
        return false;
    }
}

int VersionOf(const SettingsTree& tree)
{
    const auto version = tree.get_optional<int>(L"Version");
    return version ? *version : 0;
}

std::vector<plat::BYTE> Bytes(const std::string& text) { return std::vector<plat::BYTE>(text.begin(), text.end()); }

std::string TextOf(const RegistrySetService::Payload& payload) { return std::string(payload.begin(), payload.end()); }

} // namespace

std::string TemplateConfig::WriteArchive(const SettingsTree& tree)
{
    try {
        std::ostringstream out;
        {
            boost::archive::xml_oarchive archive(out, ArchiveFlags);
            archive << boost::serialization::make_nvp("config", tree);
        }
        return out.str();
    } catch (const std::exception&) {
        Log(L"Templates: serialization error", 2);
        return {};
    }
}

bool TemplateConfig::IsReadableArchive(const std::string& text)
{
    if (text.empty() || text.size() > MaximumArchiveBytes)
        return false;
    int depth = 0;
    std::size_t pos = 0;
    while ((pos = text.find('<', pos)) != std::string::npos) {
        const std::size_t end = text.find('>', pos);
        if (end == std::string::npos)
            return false;
        const bool closing = text.compare(pos, 2, "</") == 0;
        const bool special = text.compare(pos, 2, "<?") == 0 || text.compare(pos, 2, "<!") == 0;
        const bool empty = text[end - 1] == '/';
        if (special) {
            // No document type, no entity declarations: only the archive's own elements.
            if (text.compare(pos, 4, "<!--") != 0 && text.compare(pos, 5, "<?xml") != 0)
                return false;
        } else if (closing) {
            --depth;
        } else if (!empty) {
            if (++depth > MaximumDepth)
                return false;
            if (text.compare(pos, 7, "<count>") == 0 || text.compare(pos, 14, "<item_version>") == 0) {
                const std::size_t valueStart = end + 1;
                const std::size_t valueEnd = text.find('<', valueStart);
                const std::string value = text.substr(valueStart, valueEnd - valueStart);
                if (value.empty() || value.size() > 9
                    || !std::all_of(value.begin(), value.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); })
                    || std::stoull(value) > MaximumCount)
                    return false;
            }
        }
        pos = end + 1;
    }
    return depth == 0;
}

SettingsTree TemplateConfig::ReadArchive(const std::string& text)
{
    try {
        if (!IsReadableArchive(text) || !IsWellFormedXml(text))
            throw boost::archive::archive_exception(boost::archive::archive_exception::input_stream_error);
        std::istringstream in(text);
        SettingsTree tree;
        boost::archive::xml_iarchive archive(in, ReadFlags);
        archive >> boost::serialization::make_nvp("config", tree);
        return tree;
    } catch (const std::exception&) {
        Log(L"Templates: unSerialization error", 2);
        throw;
    }
}

std::wstring TemplateConfig::EncodeName(const std::wstring& name) { return WideToUtf8Chars(TemplateKeyFromName(name)); }

std::wstring TemplateConfig::DecodeName(const std::wstring& key) { return TemplateNameFromKey(Utf8CharsToWide(key)); }

TemplateConfig::TemplateConfig(const wchar_t* printerName, plat::HANDLE printerHandle)
    : m_printerName(printerName ? printerName : L""), m_printerHandle(printerHandle),
      m_registry(m_printerName.c_str(), printerHandle)
{
    LoadFromRegistry();
}

void TemplateConfig::AddTemplate(const std::wstring& name, const SettingsTree& tree, bool shared)
{
    if (tree.empty())
        return;
    if (m_templates.find(name) == m_templates.end()) {
        CheckName(name);
        CheckCount();
        (shared ? m_sharedNames : m_localNames).insert(name);
    }
    m_templates[name] = tree;
}

void TemplateConfig::CheckName(const std::wstring& name)
{
    if (IsBlankOnly(name))
        throw EmptyName();
}

void TemplateConfig::CheckCount() const
{
    if (m_templates.size() >= MaximumTemplates)
        throw MaximumNumberReached();
}

bool TemplateConfig::LoadLocalValue(const std::wstring& name, const RegistrySetService::Payload& payload)
{
    SettingsTree tree;
    try {
        tree = ReadArchive(TextOf(payload));
    } catch (const std::exception&) {
        return false;
    }
    AddTemplate(name, tree, false);
    return true;
}

bool TemplateConfig::LoadSharedValue(const std::wstring& name, const RegistrySetService::Payload& payload)
{
    SettingsTree tree;
    try {
        tree = ReadArchive(TextOf(payload));
    } catch (const std::exception&) {
        return false;
    }
    AddTemplate(name, tree, true);
    return true;
}

void TemplateConfig::PutTemplateKey(SettingsTree& root, const std::wstring& name, const SettingsTree& tree)
{
    root.put_child(SettingsTree::path_type(L"templates." + EncodeName(name), L'.'), tree);
}

void TemplateConfig::LoadFromRegistry()
{
    for (const bool shared : { false, true }) {
        bool added = false;
        try {
            const RegistrySetService::MemberMap& set
                = shared ? m_registry.GetSharedSet(SetName) : m_registry.GetLocalSet(SetName);
            for (const auto& [name, payload] : set)
                if (shared ? LoadSharedValue(name, payload) : LoadLocalValue(name, payload))
                    added = true;
        } catch (const RegistryOperationFailure&) {
            if (!added)
                Log(shared ? L"cannot load shared templates from registry" : L"cannot load local templates from registry",
                    1);
        }
    }
}

bool TemplateConfig::Exists(const wchar_t* name) const { return name && m_templates.count(name) != 0; }

bool TemplateConfig::IsShared(const wchar_t* name) const { return name && m_sharedNames.count(name) != 0; }

const SettingsTree* TemplateConfig::Find(const std::wstring& name) const
{
    const auto found = m_templates.find(name);
    return found == m_templates.end() ? nullptr : &found->second;
}

void TemplateConfig::StoreTemplate(const std::wstring& name, const SettingsTree& tree, bool shared)
{
    const std::string text = WriteArchive(tree);
    if (text.empty())
        return;
    AddTemplate(name, tree, shared);
    const std::vector<plat::BYTE> bytes = Bytes(text);
    if (shared)
        m_registry.AddSharedMember(SetName, name, bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    else
        m_registry.AddLocalMember(SetName, name, bytes.data(), static_cast<std::uint32_t>(bytes.size()));
}

void TemplateConfig::RequireSharedRight()
{
    bool allowed = false;
    try {
        RegistryOperations operations(m_printerName.c_str(), m_printerHandle);
        allowed = operations.CanWriteSharedData();
    } catch (const RegistryOperationFailure&) {
    }
    if (allowed)
        return;
    Log(L"Templates: the shared templates cannot be changed without the right to write the printer's shared data", 2);
    throw SharedTemplatesRefused();
}

void TemplateConfig::Save(const wchar_t* name, bool shared)
{
    if (!m_printSettings || !name)
        return;
    if (shared || IsShared(name))
        RequireSharedRight();
    SettingsTree tree;
    try {
        tree = m_printSettings->ToPtree();
    } catch (const ConstructionFailure&) {
        throw ConfigExceptions();
    }
    StoreTemplate(name, tree, shared);
}

void TemplateConfig::Apply(const wchar_t* name)
{
    if (!m_printSettings || !name)
        return;
    const auto found = m_templates.find(name);
    if (found == m_templates.end())
        return;
    try {
        const SettingsTree tree = found->second;
        m_printSettings->ApplyPtree(tree);
        if (VersionOf(tree) != 3)
            Save(name, false);
    } catch (const SharedTemplatesRefused&) {
        // Applied; the shared template keeps its older form.
    } catch (const ConstructionFailure&) {
    } catch (const std::exception&) {
        // A stored template is outside data: one the settings refuse is not applied.
        Log(L"Templates: the template cannot be applied", 2);
    }
}

void TemplateConfig::Remove(const wchar_t* name)
{
    if (!name || m_templates.count(name) == 0)
        return;
    if (IsShared(name))
        RequireSharedRight();
    m_templates.erase(name);
    if (m_sharedNames.erase(name) != 0)
        m_registry.RemoveSharedMember(SetName, name);
    else {
        m_localNames.erase(name);
        m_registry.RemoveLocalMember(SetName, name);
    }
}

void TemplateConfig::RemoveLocal(const Names& names)
{
    RegistrySetService::MemberMap members;
    for (const std::wstring& name : names) {
        m_localNames.erase(name);
        m_templates.erase(name);
        members[name];
    }
    m_registry.RemoveLocalMembers(SetName, members);
}

void TemplateConfig::RemoveShared(const Names& names)
{
    if (names.empty())
        return;
    RequireSharedRight();
    RegistrySetService::MemberMap members;
    for (const std::wstring& name : names) {
        m_sharedNames.erase(name);
        m_templates.erase(name);
        members[name];
    }
    m_registry.RemoveSharedMembers(SetName, members);
}

void TemplateConfig::StoreTemplates(const std::map<std::wstring, SettingsTree>& batch, bool shared)
{
    RegistrySetService::MemberMap members;
    for (const auto& [name, tree] : batch) {
        const std::string text = WriteArchive(tree);
        if (text.empty())
            break;
        try {
            AddTemplate(name, tree, shared);
        } catch (const ConfigExceptions&) {
            break;
        }
        members[name] = Bytes(text);
    }
    if (members.empty())
        return;
    if (shared)
        m_registry.MergeSharedMembers(SetName, members);
    else
        m_registry.MergeLocalMembers(SetName, members);
}

void TemplateConfig::Share(const Names& names)
{
    // Before the local copies go.
    RequireSharedRight();
    std::map<std::wstring, SettingsTree> batch;
    for (const std::wstring& name : names)
        if (const SettingsTree* tree = Find(name))
            batch.emplace(name, *tree);
    RemoveLocal(names);
    StoreTemplates(batch, true);
}

void TemplateConfig::Unshare(const Names& names)
{
    RequireSharedRight();
    std::map<std::wstring, SettingsTree> batch;
    for (const std::wstring& name : names)
        if (const SettingsTree* tree = Find(name))
            batch.emplace(name, *tree);
    RemoveShared(names);
    StoreTemplates(batch, false);
}

std::wstring TemplateConfig::PrinterModelText()
{
    XmlManager manager(m_printerName.c_str(), m_printerHandle);
    return dm::CEnumerations::PRINTER_MODEL_ENUMToString(
        static_cast<dm::CEnumerations::PRINTER_MODEL_ENUM>(manager.printerModel()));
}

void TemplateConfig::Export(const wchar_t* path)
{
    SettingsTree root;
    root.put(L"printerModel", PrinterModelText());
    for (const auto& [name, tree] : m_templates)
        PutTemplateKey(root, name, tree);
    const std::string text = WriteArchive(root);
    std::ofstream out;
    if (!text.empty() && path)
        out.open(plat::ToUtf8(path), std::ios::binary | std::ios::trunc);
    if (text.empty() || !out || !out.write(text.data(), static_cast<std::streamsize>(text.size())) || !out.flush()) {
        if (!text.empty())
            Log(L"Templates: serialization error", 2);
        Log(L"Template: the file cannot be exported", 2);
    }
}

SettingsTree TemplateConfig::ReadTemplateFile(const wchar_t* path)
{
    // The file the user picked: a link is followed, a FIFO or a file over the bound reads as
    // nothing (an archive error below).
    std::string text;
    std::vector<unsigned char> bytes;
    if (path
        && plat::ReadFileCarefully(plat::ToUtf8(path), { .maxBytes = MaximumArchiveBytes, .followLinks = true }, bytes)
            == plat::ReadOutcome::Read)
        text.assign(bytes.begin(), bytes.end());
    const std::wstring model = PrinterModelText();
    SettingsTree root;
    try {
        root = ReadArchive(text);
    } catch (const std::exception&) {
        Log(L"TemplateConfig: unSerialization error", 2);
        throw TemplateConfig::InvalidTemplate();
    }
    if (root.get<std::wstring>(L"printerModel") != model) {
        Log(L"TemplateConfig: incorrect printer model", 2);
        throw TemplateConfig::InvalidTemplate();
    }
    return root;
}

void TemplateConfig::Import(const wchar_t* path, bool mayReplaceShared)
{
    if (mayReplaceShared)
        RequireSharedRight();
    std::map<std::wstring, SettingsTree> batch;
    Names replaced;
    try {
        const SettingsTree root = ReadTemplateFile(path);
        for (const auto& [key, tree] : root.get_child(L"templates")) {
            const std::wstring name = DecodeName(key);
            if (HasControlCharacter(name)) {
                Log(L"Template: a name with a control character is not imported", 2);
                continue;
            }
            if (IsShared(name.c_str())) {
                if (!mayReplaceShared)
                    continue;
                replaced.insert(name);
            }
            batch[name] = tree;
        }
    } catch (const TemplateConfig::InvalidTemplate&) {
        Log(L"Template: the file cannot be imported", 2);
    } catch (const boost::property_tree::ptree_error&) {
        Log(L"Template: the file cannot be imported", 2);
    } catch (const std::exception& e) {
        std::wstring line = L"Template: the file ";
        line += path ? path : L"";
        line += L" cannot be imported: ";
        line += plat::FromUtf8(e.what());
        Log(line.c_str(), 2);
    }
    if (mayReplaceShared && !replaced.empty())
        RemoveShared(replaced);
    if (!batch.empty())
        StoreTemplates(batch, false);
}

void TemplateConfig::UpgradeTemplate(const std::wstring& name, const SettingsTree& tree)
{
    const SettingsTree current = m_printSettings->ToPtree();
    m_printSettings->ApplyPtree(tree);
    try {
        Save(name.c_str(), false);
    } catch (const SharedTemplatesRefused&) {
        // The shared template keeps its older form; the settings come back all the same.
    }
    m_printSettings->ApplyPtree(current);
}

// A stored template that the settings cannot compare (a missing family, a value they refuse)
// matches nothing; the templates after it are still compared.
bool TemplateConfig::MatchesStored(const SettingsTree& current, const SettingsTree& stored)
{
    try {
        return m_printSettings->Matches(current, stored);
    } catch (const std::exception&) {
        Log(L"Templates: the template cannot be compared", 2);
        return false;
    }
}

const wchar_t* TemplateConfig::GetMatchingTemplate()
{
    m_lastMatch.clear();
    if (!m_printSettings)
        return m_lastMatch.c_str();
    try {
        const SettingsTree current = m_printSettings->ToPtree();
        const std::vector<std::wstring> names = [&] {
            std::vector<std::wstring> all;
            for (const auto& entry : m_templates)
                all.push_back(entry.first);
            return all;
        }();
        for (const std::wstring& name : names) {
            const auto found = m_templates.find(name);
            if (found == m_templates.end())
                continue;
            if (VersionOf(found->second) != 3)
                UpgradeTemplate(name, SettingsTree(found->second));
            const auto again = m_templates.find(name);
            if (again != m_templates.end() && MatchesStored(current, again->second)) {
                m_lastMatch = name;
                break;
            }
        }
    } catch (const ConstructionFailure&) {
    }
    return m_lastMatch.c_str();
}

bool TemplateConfig::IsDefault()
{
    if (!m_printSettings)
        return false;
    try {
        return m_printSettings->ToPtree() == m_printSettings->ToDefaultPtree();
    } catch (const ConstructionFailure&) {
        return false;
    }
}

} // namespace vexa
