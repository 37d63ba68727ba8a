// Stand-in of the outside client library qelkpx2bczarn: a CZarnClient that speaks a small line
// protocol to the printer stand-in (see ../README.md). Every object it hands out lives until
// Destroy; Release only marks the end of the caller's use.
//
// Status codes: 0 success, 1 the printer has no such item, 2 no answer in time or the
// connection broke, 4 refused (by the printer, or because the key items do not pair),
// 7 no connection at all, or the printer marks the item "!7" (not available).
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include "bccom/ZarnClient.h"
#include "plat/Loader.h"
#include "plat/Text.h"
#include "plat/WinTypes.h"

namespace {

using namespace zarn;

// The longest wait for one step of the connection, in milliseconds. The environment is read again
// at each call; a variable that is unset, not a number, zero or negative gives 5000.
int TimeoutMs()
{
    const char* text = std::getenv("QEL_ZARN_TIMEOUT_MS");
    const int value = text ? std::atoi(text) : 0;
    return value > 0 ? value : 5000;
}

// The connection to the printer and the answers it gave.
class Link {
public:
    ~Link() { Close(); }

    // Takes a numeric IPv4 or IPv6 address only; a host name is not looked up and gives 7. An
    // earlier connection is closed first, together with its unread bytes. Returns 2 when the
    // printer does not accept in time and 7 for other failures, with the link closed in both
    // cases.
    std::int32_t Connect(const std::string& host, int port)
    {
        Close();
        sockaddr_storage address {};
        socklen_t size = 0;
        auto* v4 = reinterpret_cast<sockaddr_in*>(&address);
        auto* v6 = reinterpret_cast<sockaddr_in6*>(&address);
        if (::inet_pton(AF_INET, host.c_str(), &v4->sin_addr) == 1) {
            v4->sin_family = AF_INET;
            v4->sin_port = htons(static_cast<std::uint16_t>(port));
            size = sizeof(sockaddr_in);
        } else if (::inet_pton(AF_INET6, host.c_str(), &v6->sin6_addr) == 1) {
            v6->sin6_family = AF_INET6;
            v6->sin6_port = htons(static_cast<std::uint16_t>(port));
            size = sizeof(sockaddr_in6);
        } else {
            return 7;
        }
        // Non-blocking, so that connect returns at once and the poll below can limit the wait.
        m_fd = ::socket(address.ss_family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (m_fd < 0)
            return 7;
        if (::connect(m_fd, reinterpret_cast<sockaddr*>(&address), size) != 0) {
            if (errno != EINPROGRESS)
                return Fail(7);
            pollfd p { m_fd, POLLOUT, 0 };
            if (::poll(&p, 1, TimeoutMs()) != 1)
                return Fail(2);
            // A socket becomes writable when the attempt has failed as well, so the poll alone
            // does not prove a connection; SO_ERROR holds the outcome.
            int error = 0;
            socklen_t length = sizeof(error);
            if (::getsockopt(m_fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0)
                return Fail(7);
        }
        return 0;
    }

    // One request line, one answer line; nothing on a broken link or time-out.
    std::optional<std::string> Ask(const std::string& line)
    {
        if (m_fd < 0)
            return std::nullopt;
        // send may take only part of the line, so the loop goes on from the bytes already sent. A
        // full socket buffer is waited for, up to one time-out per wait.
        const std::string out = line + "\n";
        std::size_t sent = 0;
        while (sent < out.size()) {
            const ssize_t n = ::send(m_fd, out.data() + sent, out.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) {
                if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
                    pollfd p { m_fd, POLLOUT, 0 };
                    if (::poll(&p, 1, TimeoutMs()) == 1)
                        continue;
                }
                Close();
                return std::nullopt;
            }
            sent += static_cast<std::size_t>(n);
        }
        // One deadline covers the whole answer, however many pieces it arrives in; a printer that
        // sends single bytes cannot prolong the wait.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(TimeoutMs());
        for (;;) {
            const auto end = m_buffer.find('\n');
            if (end != std::string::npos) {
                // Bytes after the line end stay in m_buffer and are looked at first by the next
                // request.
                std::string answer = m_buffer.substr(0, end);
                m_buffer.erase(0, end + 1);
                return answer;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now()).count();
            pollfd p { m_fd, POLLIN, 0 };
            if (left <= 0 || ::poll(&p, 1, static_cast<int>(left)) != 1) {
                // The link is closed on a time-out because an answer that came late would
                // otherwise be taken for the answer to the next request. Later requests then fail
                // at once, since m_fd is -1.
                Close();
                return std::nullopt;
            }
            char chunk[512];
            const ssize_t n = ::recv(m_fd, chunk, sizeof(chunk), 0);
            if (n <= 0) {
                Close();
                return std::nullopt;
            }
            m_buffer.append(chunk, static_cast<std::size_t>(n));
        }
    }

    void Close()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
        m_buffer.clear();
    }
    bool Open() const { return m_fd >= 0; }

private:
    // Closes the half-made connection and passes the status through, so that Connect can leave in
    // one statement and Open() is false after a failure.
    std::int32_t Fail(std::int32_t status)
    {
        Close();
        return status;
    }
    int m_fd { -1 };
    std::string m_buffer;
};

// An item of the printer: its status and its text.
struct Item {
    std::int32_t status { 1 };
    std::string value;
};

// Keeps empty parts, as the position of a field carries its meaning: "a||b" gives three parts, and
// an empty text gives one empty part.
std::vector<std::string> Split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const auto end = text.find(separator, start);
        parts.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            return parts;
        start = end + 1;
    }
}

// Copies a text into the caller's buffer, or reports the size it needs. With "QW7000" and a length
// of 0, length becomes 6, the text stays untouched and the status is still 0, so the caller must
// compare lengths to notice, enlarge the buffer and call again. Both length and the string's real
// size must suffice. An item with another status counts as an empty text, and its status is
// returned.
std::int32_t TextAnswer(const Item& item, std::wstring& text, std::uint32_t& length)
{
    const std::wstring value = item.status == 0 ? plat::FromUtf8(item.value) : std::wstring();
    if (length < value.size() || text.size() < value.size()) {
        length = static_cast<std::uint32_t>(value.size());
        return item.status;
    }
    // The string keeps its size; what lies behind the value is filled with zeros, so nothing of an
    // earlier, longer text remains.
    std::fill(text.begin(), text.end(), L'\0');
    text.replace(0, value.size(), value);
    length = static_cast<std::uint32_t>(value.size());
    return item.status;
}

// Leaves value as it was unless the item has status 0, so a caller's preset survives an absent
// item. A text that is no number reads as 0.
std::int32_t IntAnswer(const Item& item, std::int32_t& value)
{
    if (item.status == 0)
        value = std::atoi(item.value.c_str());
    return item.status;
}

class Client;

// Every object of the client: kept by the client until Destroy.
class Owned {
public:
    // Virtual because the client deletes its objects through this base, whatever their class.
    virtual ~Owned() = default;
};

// Base of the objects that consist of one text. The text was fetched when the object was made, so
// answering needs no request and always has status 0.
class TextObject : public Owned {
public:
    explicit TextObject(std::string text) : m_text(std::move(text)) { }
    std::int32_t Answer(std::wstring& text, std::uint32_t& length) const
    {
        return TextAnswer(Item { 0, m_text }, text, length);
    }

protected:
    std::string m_text;
};

class StatusEntry final : public ZarnStatusEntry, public TextObject {
public:
    using TextObject::TextObject;
    std::int32_t GetCode(std::wstring& text, std::uint32_t& length) override { return Answer(text, length); }
    void Release() override { }
};

class SubStatus final : public ZarnSubStatus, public Owned {
public:
    // Keeps the whole item rather than its text alone: an absent or unavailable substate still
    // yields an object, and GetStateName passes the item's status on.
    explicit SubStatus(Item item) : m_item(std::move(item)) { }
    std::int32_t GetStateName(std::wstring& text, std::uint32_t& length) override
    {
        return TextAnswer(m_item, text, length);
    }

private:
    Item m_item;
};

class MediaSize final : public ZarnMediaSize, public TextObject {
public:
    using TextObject::TextObject;
    std::int32_t GetName(std::wstring& text, std::uint32_t& length) override { return Answer(text, length); }
    void Release() override { }
};

// "id|name|flagA|flagB"
class MediaType final : public ZarnMediaType, public Owned {
public:
    // Missing fields become empty strings, so the getters can index all four. A short line then
    // gives empty texts, and status 1 for its flags.
    explicit MediaType(const std::vector<std::string>& fields) : m_fields(fields) { m_fields.resize(4); }
    std::int32_t GetId(std::wstring& text, std::uint32_t& length) override
    {
        return TextAnswer(Item { 0, m_fields[0] }, text, length);
    }
    std::int32_t GetName(std::wstring& text, std::uint32_t& length) override
    {
        return TextAnswer(Item { 0, m_fields[1] }, text, length);
    }
    std::int32_t GetFlagA(bool& value) override { return Flag(m_fields[2], value); }
    std::int32_t GetFlagB(bool& value) override { return Flag(m_fields[3], value); }
    void Release() override { }

private:
    // Accepts exactly "0" and "1"; anything else, an empty field included, gives status 1 and
    // leaves value alone.
    static std::int32_t Flag(const std::string& field, bool& value)
    {
        if (field != "0" && field != "1")
            return 1;
        value = field == "1";
        return 0;
    }
    std::vector<std::string> m_fields;
};

// One object serves as the client and as all its information interfaces, so the pointers from
// GetPipe, GetPrinterInfo and the others end with Destroy. The order of calls is Initialize, Open,
// the getters, Destroy. Simple getters fetch their item from the printer at each call, nothing
// being cached.
class Client final : public CZarnClient, public ZarnPipe, public ZarnPrinterInfo, public ZarnFeederInfo,
                     public ZarnFinishingInfo {
public:
    // CZarnClient
    void SetModule(plat::HMODULE module) override { m_module = module; }
    plat::HMODULE GetModule() override { return m_module; }
    std::int32_t Initialize(const std::wstring& secondLibrary, const std::wstring& extension,
        KeyCallback callback) override;
    ZarnPipe* GetPipe() override { return this; }
    // Null before a successful Open and again after the link has closed, which a time-out in any
    // request also causes.
    ZarnFeederInfo* GetFeederInfo() override { return m_link.Open() ? this : nullptr; }
    ZarnPrinterInfo* GetPrinterInfo() override { return m_link.Open() ? this : nullptr; }
    ZarnFinishingInfo* GetFinishingInfo() override { return m_link.Open() ? this : nullptr; }
    // The private destructor leaves this as the way to end a client, which therefore must come
    // from new, as in GetClass. It also deletes every object passed to Keep, so their pointers end
    // here.
    void Destroy() override { delete this; }

    // ZarnPipe
    std::int32_t Open(const std::wstring& agent, const std::wstring& host, std::int32_t port, std::int32_t,
        std::int32_t) override;
    void Close() override
    {
        // Says goodbye only on an open link. The answer is read but not judged, as the link is
        // closed either way; a printer that keeps silent delays this by one time-out.
        if (m_link.Open())
            m_link.Ask("BYE");
        m_link.Close();
    }

    // ZarnPrinterInfo
    std::int32_t GetModelName(std::wstring& text, std::uint32_t& length) override
    {
        return TextAnswer(Get("model"), text, length);
    }
    ZarnStatus* GetStatus() override;
    ZarnSubStatus* GetSubStatus() override { return Keep(new SubStatus(Get("substate"))); }
    std::int32_t GetAccountingAvailability(std::int32_t& value) override { return IntAnswer(Get("accounting"), value); }
    std::int32_t GetPivtrayStatus(std::int32_t& value) override { return IntAnswer(Get("pivtray"), value); }
    std::int32_t GetControllerVersion(std::wstring& text, std::uint32_t& length) override
    {
        return TextAnswer(Get("controller"), text, length);
    }
    std::int32_t GetMargin(std::int32_t& value) override { return IntAnswer(Get("margin"), value); }
    ZarnInkLevels* GetInkLevels() override;
    std::int32_t GetFontFlag1(std::int32_t& value) override { return IntAnswer(Get("font.1"), value); }
    std::int32_t GetFontFlag2(std::int32_t& value) override { return IntAnswer(Get("font.2"), value); }
    std::int32_t GetFontFlag3(std::int32_t& value) override { return IntAnswer(Get("font.3"), value); }
    std::int32_t GetFontFlag4(std::int32_t& value) override { return IntAnswer(Get("font.4"), value); }
    std::int32_t GetStampStatus(std::int32_t& value) override { return IntAnswer(Get("stamp"), value); }

    // ZarnFeederInfo
    ZarnFeederList* GetFeeders() override;
    ZarnMediaList* GetMediaList() override;

    // ZarnFinishingInfo
    ZarnFinisherList* GetFinishers() override;
    ZarnFinisherStatus* GetFinisherStatus(ZarnFinisher* finisher) override;

    // The printer's item `key`: status 0 and its text, 1 absent, 2 no answer, "!N" status N.
    Item Get(const std::string& key)
    {
        const std::optional<std::string> answer = m_link.Ask("GET " + key);
        if (!answer)
            return Item { 2, {} };
        // Covers "-", the printer's word for an unknown key, and any other line without the value
        // mark.
        if (answer->rfind("= ", 0) != 0)
            return Item { 1, {} };
        const std::string value = answer->substr(2);
        // "= !7" gives status 7 with an empty text. A lone "!" has no number behind it and is an
        // ordinary value.
        if (value.size() > 1 && value[0] == '!')
            return Item { std::atoi(value.c_str() + 1), {} };
        return Item { 0, value };
    }
    // Any failure counts as 0, so callers cannot tell an empty list from a missing answer here.
    std::int32_t Count(const std::string& prefix)
    {
        const Item item = Get(prefix + ".count");
        return item.status == 0 ? std::atoi(item.value.c_str()) : 0;
    }
    // Takes ownership and returns the pointer in its own type, so a getter can make, store and
    // return an object in one expression. The vector holds pointers, so its growth does not move
    // objects already handed out. Each call of a getter adds a new object, even for the same item.
    template <class T>
    T* Keep(T* object)
    {
        m_objects.emplace_back(object);
        return object;
    }

private:
    ~Client() override
    {
        m_link.Close();
        // The key id is overwritten before the string frees its memory.
        OPENSSL_cleanse(m_keyId.data(), m_keyId.size());
    }

    plat::HMODULE m_module { nullptr };
    bool m_keysPaired { false };
    std::string m_keyId;
    Link m_link;
    std::vector<std::unique_ptr<Owned>> m_objects;
};

// Mixes two moments: the state is the one fetched by GetStatus, while the entry count and the
// entries are requested from the printer at each call. The reference to the client holds because
// the client owns this object.
class Status final : public ZarnStatus, public Owned {
public:
    Status(Client& client, Item state) : m_client(client), m_state(std::move(state)) { }
    std::int32_t GetStateName(std::wstring& text, std::uint32_t& length) override
    {
        return TextAnswer(m_state, text, length);
    }
    std::int32_t GetEntryCount() override { return m_client.Count("status"); }
    ZarnStatusEntry* GetEntry(std::int32_t index) override
    {
        // The index goes into the key unchanged, and the printer counts from 1: the first entry is
        // "status.1". An absent entry gives null.
        const Item item = m_client.Get("status." + std::to_string(index));
        return item.status == 0 ? m_client.Keep(new StatusEntry(item.value)) : nullptr;
    }
    void Release() override { }

private:
    Client& m_client;
    Item m_state;
};

class InkLevels final : public ZarnInkLevels, public Owned {
public:
    // Takes up to four numbers and ignores further ones; levels not given stay 0. "80,75" gives
    // 80, 75, 0 and 0.
    explicit InkLevels(const std::string& text)
    {
        const auto parts = Split(text, ',');
        for (std::size_t k = 0; k < 4 && k < parts.size(); ++k)
            m_levels[k] = std::atoi(parts[k].c_str());
    }
    std::int32_t GetLevel1() override { return m_levels[0]; }
    std::int32_t GetLevel2() override { return m_levels[1]; }
    std::int32_t GetLevel3() override { return m_levels[2]; }
    std::int32_t GetLevel4() override { return m_levels[3]; }

private:
    std::int32_t m_levels[4] {};
};

// Expects exactly the five fields size, type id, type name and the two flags. They are indexed
// without a check, so whoever makes a Media must supply all five, as Feeder does.
class Media final : public ZarnMedia, public Owned {
public:
    Media(Client& client, std::vector<std::string> fields) : m_client(client), m_fields(std::move(fields)) { }
    ZarnMediaSize* GetSize() override { return m_client.Keep(new MediaSize(m_fields[0])); }
    ZarnMediaType* GetType() override
    {
        return m_client.Keep(new MediaType({ m_fields[1], m_fields[2], m_fields[3], m_fields[4] }));
    }
    void Release() override { }

private:
    Client& m_client;
    std::vector<std::string> m_fields;
};

// "type|state|size|typeId|typeName|flagA|flagB"; no size and no type id: no medium.
class Feeder final : public ZarnFeeder, public Owned {
public:
    Feeder(Client& client, std::vector<std::string> fields) : m_client(client), m_fields(std::move(fields))
    {
        // Fills up a short line, so that GetMedia can cut five fields from position 2 and the
        // getters can index freely.
        m_fields.resize(7);
    }
    void GetType(std::int32_t& value) override { value = std::atoi(m_fields[0].c_str()); }
    std::int32_t GetStateName(std::wstring& text, std::uint32_t& length) override
    {
        return TextAnswer(Item { 0, m_fields[1] }, text, length);
    }
    ZarnMedia* GetMedia() override
    {
        if (m_fields[2].empty() && m_fields[3].empty())
            return nullptr;
        // For "3|READY|A1|p|Plain|1|0" the medium gets A1, p, Plain, 1 and 0: the feeder's own
        // type and state are left out.
        return m_client.Keep(new Media(m_client, { m_fields.begin() + 2, m_fields.end() }));
    }
    void Release() override { }

private:
    Client& m_client;
    std::vector<std::string> m_fields;
};

// "type|model|c1,c2,c3,c4,c5|state"
class Finisher final : public ZarnFinisher, public Owned {
public:
    explicit Finisher(std::vector<std::string> fields) : m_fields(std::move(fields))
    {
        // The resize comes before the capabilities are read, since a short line may lack field 2.
        // "1,0,1" switches on the first and third capability; those not listed stay false, as does
        // any entry other than "1".
        m_fields.resize(4);
        const auto caps = Split(m_fields[2], ',');
        for (std::size_t k = 0; k < 5 && k < caps.size(); ++k)
            m_caps[k] = caps[k] == "1";
    }
    std::int32_t GetTypeName(std::wstring& text, std::uint32_t& length) override
    {
        return TextAnswer(Item { 0, m_fields[0] }, text, length);
    }
    std::int32_t GetModelName(std::wstring& text, std::uint32_t& length) override
    {
        return TextAnswer(Item { 0, m_fields[1] }, text, length);
    }
    void GetCapability1(bool& value) override { value = m_caps[0]; }
    void GetCapability2(bool& value) override { value = m_caps[1]; }
    void GetCapability3(bool& value) override { value = m_caps[2]; }
    void GetCapability4(bool& value) override { value = m_caps[3]; }
    void GetCapability5(bool& value) override { value = m_caps[4]; }
    void Release() override { }
    // Not part of the interface: Client::GetFinisherStatus reads the state here, after finding the
    // concrete class.
    const std::string& State() const { return m_fields[3]; }

private:
    std::vector<std::string> m_fields;
    bool m_caps[5] {};
};

// Holds the finisher's state as it was when the finisher was fetched from the list.
class FinisherStatus final : public ZarnFinisherStatus, public TextObject {
public:
    using TextObject::TextObject;
    std::int32_t GetStateName(std::wstring& text, std::uint32_t& length) override { return Answer(text, length); }
    void Release() override { }
};

// A list of the printer's items "<prefix>.1" … "<prefix>.<count>", each made into an object when
// asked for.
template <class Interface, class Element, class Made>
class ItemList : public Interface, public Owned {
public:
    // The count is taken once, when the list is made; the elements are requested later, one by
    // one. Should the printer's items change in between, GetCount keeps the old number.
    ItemList(Client& client, std::string prefix, std::int32_t count)
        : m_client(client), m_prefix(std::move(prefix)), m_count(count) { }
    std::int32_t GetCount() override { return m_count; }
    void Release() override { }

protected:
    // Index starts at 1 and is not compared with the count: the printer decides, and an absent
    // item or a broken link gives null. Each call sends a request and makes a new object. Made
    // turns the separated fields into the concrete class, which is returned as Element.
    Element* At(std::int32_t index)
    {
        const ::Item found = m_client.Get(m_prefix + "." + std::to_string(index));
        return found.status == 0 ? m_client.Keep(Made::Make(m_client, Split(found.value, '|'))) : nullptr;
    }

private:
    Client& m_client;
    std::string m_prefix;
    std::int32_t m_count;
};

// The makers give the element classes one common way to be built, so ItemList needs no knowledge
// of their constructors. Only a feeder needs the client, to keep the media it hands out later.
struct MakeFeeder {
    static Feeder* Make(Client& client, std::vector<std::string> fields) { return new Feeder(client, std::move(fields)); }
};
struct MakeMediaType {
    static MediaType* Make(Client&, const std::vector<std::string>& fields) { return new MediaType(fields); }
};
struct MakeFinisher {
    static Finisher* Make(Client&, std::vector<std::string> fields) { return new Finisher(std::move(fields)); }
};

// The three lists differ in the key prefix, the element class and the name of the interface's
// getter; the work is done in ItemList::At.
class FeederList final : public ItemList<ZarnFeederList, ZarnFeeder, MakeFeeder> {
public:
    FeederList(Client& client, std::int32_t count) : ItemList(client, "feeder", count) { }
    ZarnFeeder* GetFeeder(std::int32_t index) override { return At(index); }
};

class MediaList final : public ItemList<ZarnMediaList, ZarnMediaType, MakeMediaType> {
public:
    MediaList(Client& client, std::int32_t count) : ItemList(client, "media", count) { }
    ZarnMediaType* GetItem(std::int32_t index) override { return At(index); }
};

class FinisherList final : public ItemList<ZarnFinisherList, ZarnFinisher, MakeFinisher> {
public:
    FinisherList(Client& client, std::int32_t count) : ItemList(client, "finisher", count) { }
    ZarnFinisher* GetFinisher(std::int32_t index) override { return At(index); }
};

using CheckKeyItems = int (*)(const unsigned char* const* items, const std::uint32_t* lengths);

// Fetches the four key items through the callback, has the second library check that they pair and
// derives the key id for the login. Returns 0 only when they pair; otherwise 1, after which Open
// refuses with 4.
std::int32_t Client::Initialize(const std::wstring& secondLibrary, const std::wstring& extension, KeyCallback callback)
{
    m_keysPaired = false;
    if (!callback)
        return 1;
    std::uint32_t lengths[4] = {};
    // The first call passes no buffers and asks for the sizes alone. They must match the expected
    // ones before anything is allocated; the second call then fills buffers of just these sizes.
    if (callback(nullptr, &lengths[0], nullptr, &lengths[1], nullptr, &lengths[2], nullptr, &lengths[3]) != 0)
        return 1;
    for (std::size_t k = 0; k < 4; ++k)
        if (lengths[k] != kKeyItemSizes[k])
            return 1;
    std::vector<unsigned char> items[4];
    for (std::size_t k = 0; k < 4; ++k)
        items[k].assign(lengths[k], 0);
    std::int32_t status = callback(items[0].data(), &lengths[0], items[1].data(), &lengths[1], items[2].data(),
        &lengths[2], items[3].data(), &lengths[3]);
    // The file name is the library name and the extension joined. A library that does not load or
    // lacks the function leaves check null, and the keys then count as not paired.
    const plat::HMODULE oc = plat::LoadLibraryExW((secondLibrary + extension).c_str(), 0);
    auto check = oc ? reinterpret_cast<CheckKeyItems>(plat::GetProcAddress(oc, "OcCheckKeyItems")) : nullptr;
    if (status == 0 && check) {
        const unsigned char* pointers[4] = { items[0].data(), items[1].data(), items[2].data(), items[3].data() };
        m_keysPaired = check(pointers, lengths) == 0;
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned int size = 0;
        // The key id is the SHA-256 digest of the first item, the public key, in lower-case hex:
        // two characters per byte, so 64 in all. A byte 0x3f becomes "3f".
        if (m_keysPaired && EVP_Digest(items[0].data(), items[0].size(), digest, &size, EVP_sha256(), nullptr) == 1) {
            static const char hex[] = "0123456789abcdef";
            for (unsigned int i = 0; i < size; ++i) {
                m_keyId.push_back(hex[digest[i] >> 4]);
                m_keyId.push_back(hex[digest[i] & 15]);
            }
        }
    }
    // Only after the last use of check, which points into this library.
    if (oc)
        plat::FreeLibrary(oc);
    // Reached whether the check passed, failed or never ran, so the private key and its pass
    // phrase do not stay in freed memory. The returns further up happen before the items are
    // filled.
    for (auto& item : items)
        OPENSSL_cleanse(item.data(), item.size());
    return m_keysPaired ? 0 : 1;
}

std::int32_t Client::Open(const std::wstring& agent, const std::wstring& host, std::int32_t port, std::int32_t,
    std::int32_t)
{
    // Refused before any connection is made, so the printer sees nothing of a client whose keys do
    // not pair.
    if (!m_keysPaired)
        return 4;
    const std::int32_t connected = m_link.Connect(plat::ToUtf8(host), port);
    if (connected != 0)
        return connected;
    // The login line carries the agent and the key id. When no answer comes, Ask has already
    // closed the link, so only the status is left to return.
    const std::optional<std::string> answer = m_link.Ask("HELLO " + plat::ToUtf8(agent) + " " + m_keyId);
    if (!answer)
        return 2;
    if (answer->rfind("LOGIN ", 0) != 0) {
        m_link.Close();
        return 4;
    }
    // The number follows the six characters of "LOGIN ". "LOGIN 0" keeps the link open; "LOGIN 4"
    // closes it and returns 4, so the information getters give null afterwards.
    const std::int32_t status = std::atoi(answer->c_str() + 6);
    if (status != 0)
        m_link.Close();
    return status;
}

ZarnStatus* Client::GetStatus()
{
    Item state = Get("state");
    // Only a missing answer gives null. An absent or unavailable state still makes an object,
    // whose GetStateName reports that status while its entries can be read.
    if (state.status == 2)
        return nullptr;
    return Keep(new Status(*this, std::move(state)));
}

ZarnInkLevels* Client::GetInkLevels()
{
    const Item item = Get("ink");
    return item.status == 0 ? Keep(new InkLevels(item.value)) : nullptr;
}

ZarnFeederList* Client::GetFeeders()
{
    // Checked first because Count would report a closed link as 0 and so as an empty list. Null
    // thus means no connection, and a list of 0 that no count was obtained.
    if (!m_link.Open())
        return nullptr;
    const std::int32_t count = Count("feeder");
    return Keep(new FeederList(*this, count));
}

ZarnMediaList* Client::GetMediaList()
{
    if (!m_link.Open())
        return nullptr;
    const std::int32_t count = Count("media");
    return Keep(new MediaList(*this, count));
}

ZarnFinisherList* Client::GetFinishers()
{
    if (!m_link.Open())
        return nullptr;
    const std::int32_t count = Count("finisher");
    return Keep(new FinisherList(*this, count));
}

ZarnFinisherStatus* Client::GetFinisherStatus(ZarnFinisher* finisher)
{
    // Sends no request. Null, or an object that is not this library's Finisher, fails the cast and
    // gives null, as does a finisher whose line had no state.
    auto* known = dynamic_cast<Finisher*>(finisher);
    if (!known || known->State().empty())
        return nullptr;
    return Keep(new FinisherStatus(known->State()));
}

} // namespace

// The entry point, with C linkage so that it can be found by its plain name. An exception must not
// cross this border, so a failed construction gives null. The caller ends the client with Destroy,
// not delete.
extern "C" QEL_EXPORT zarn::CZarnClient* GetClass()
{
    try {
        return new Client();
    } catch (...) {
        return nullptr;
    }
}
