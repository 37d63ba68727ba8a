#pragma once
// The exports of qelkpx2vrt used by the back-channel: lifecycle and property tables.
// Every function answers a signed 32-bit code; texts are wide, shorter than 128 units; text
// values are buffers of 128 units (1024 for ids of 30000 and above).
#include <cstdint>

#define VRT_EXPORT extern "C" __attribute__((visibility("default")))

VRT_EXPORT std::int32_t VrtInit();
VRT_EXPORT std::int32_t VrtExit();
VRT_EXPORT std::int32_t VrtConnect(std::uint32_t* connectionId, const wchar_t* host, const wchar_t* clientName,
                                   std::intptr_t reserved);
VRT_EXPORT std::int32_t VrtDisconnect(std::uint32_t connectionId);
VRT_EXPORT std::int32_t VrtLogin(std::uint32_t* sessionId, std::uint32_t connectionId, const wchar_t* userName,
                                 const wchar_t* password);
VRT_EXPORT std::int32_t VrtLogout(std::uint32_t sessionId);

VRT_EXPORT std::int32_t VrtFeedCount(std::uint32_t session, std::int32_t* count);
VRT_EXPORT std::int32_t VrtGetDeviceCount(std::uint32_t session, std::int32_t* count);
VRT_EXPORT std::int32_t VrtGetDeviceTypeInfo(std::uint32_t session, std::int32_t deviceType, std::int32_t* count,
                                             std::int32_t* deviceIndexes);
VRT_EXPORT std::int32_t VrtGetFeedInfo(std::uint32_t session, std::int32_t feed, std::int32_t count,
                                       const std::int32_t* ids, void** values, std::int32_t* statuses);
VRT_EXPORT std::int32_t VrtGetDeviceInfo(std::uint32_t session, std::int32_t device, std::int32_t count,
                                         const std::int32_t* ids, void** values, std::int32_t* statuses);
VRT_EXPORT std::int32_t VrtGetLangInfo(std::uint32_t session, std::int32_t language, std::int32_t count,
                                       const std::int32_t* ids, void** values, std::int32_t* statuses);
VRT_EXPORT std::int32_t VrtGetJobDefInfo(std::uint32_t session, std::int32_t jobDefinition, std::int32_t count,
                                         const std::int32_t* ids, void** values, std::int32_t* statuses);
VRT_EXPORT std::int32_t VrtGetSetting(std::uint32_t session, std::int32_t count, const std::int32_t* ids, void** values,
                                      std::int32_t* statuses);
VRT_EXPORT std::int32_t VrtGetDeviceErrors(std::uint32_t session, std::int32_t device, std::int32_t* count,
                                           std::int32_t* codes, std::int32_t* secondValues);
VRT_EXPORT std::int32_t VrtGetDeviceWarnings(std::uint32_t session, std::int32_t device, std::int32_t* count,
                                             std::int32_t* codes);
VRT_EXPORT std::int32_t VrtGetDeviceWaitings(std::uint32_t session, std::int32_t device, std::int32_t* count,
                                             std::int32_t* codes);

// Connection and session information; properties 10400 and 20404 of a connection and 441
// and 9100 of a session are answered by the library itself.
VRT_EXPORT std::int32_t VrtConnIdInfoInt(std::uint32_t connectionId, std::int32_t property, std::int32_t* value);
VRT_EXPORT std::int32_t VrtConnIdInfoStr(std::uint32_t connectionId, std::int32_t property, wchar_t* value);
VRT_EXPORT std::int32_t VrtSessIdInfoInt(std::uint32_t session, std::int32_t property, std::int32_t* value);
VRT_EXPORT std::int32_t VrtSessIdInfoStr(std::uint32_t session, std::int32_t property, wchar_t* value);
VRT_EXPORT std::int32_t Vrt_TestClientReady(std::uint32_t session);

// Further counts, code lists and reads of the property classes.
VRT_EXPORT std::int32_t VrtPenCount(std::uint32_t session, std::int32_t* count);
VRT_EXPORT std::int32_t VrtScannerTemplateCount(std::uint32_t session, std::int32_t* count);
VRT_EXPORT std::int32_t VrtNetworkCount(std::uint32_t session, std::int32_t networkKind, std::int32_t* count);
VRT_EXPORT std::int32_t VrtGetDeviceList(std::uint32_t session, std::int32_t* count, std::int32_t* codes);
VRT_EXPORT std::int32_t VrtGetFeedDefault(std::uint32_t session, std::int32_t feed, std::int32_t count,
                                          const std::int32_t* ids, void** values, std::int32_t* statuses);
VRT_EXPORT std::int32_t VrtGetLangDefault(std::uint32_t session, std::int32_t language, std::int32_t count,
                                          const std::int32_t* ids, void** values, std::int32_t* statuses);
VRT_EXPORT std::int32_t VrtGetPenInfo(std::uint32_t session, std::int32_t firstPen, std::int32_t lastPen,
                                      std::int32_t count, const std::int32_t* ids, void** values, std::int32_t* statuses);
VRT_EXPORT std::int32_t VrtGetPenDefault(std::uint32_t session, std::int32_t firstPen, std::int32_t lastPen,
                                         std::int32_t count, const std::int32_t* ids, void** values, std::int32_t* statuses);
VRT_EXPORT std::int32_t VrtGetScannerTemplate(std::uint32_t session, std::int32_t templateNumber, std::int32_t count,
                                              const std::int32_t* ids, void** values, std::int32_t* statuses);
VRT_EXPORT std::int32_t VrtGetSettingDefault(std::uint32_t session, std::int32_t count, const std::int32_t* ids,
                                             void** values, std::int32_t* statuses);
VRT_EXPORT std::int32_t VrtGetDeviceDefault(std::uint32_t session, std::int32_t device, std::int32_t count,
                                            const std::int32_t* ids, void** values, std::int32_t* statuses);
VRT_EXPORT std::int32_t VrtGetJobDefDefault(std::uint32_t session, std::int32_t jobDefinition, std::int32_t count,
                                            const std::int32_t* ids, void** values, std::int32_t* statuses);
VRT_EXPORT std::int32_t VrtGetNetworkSetting(std::uint32_t session, std::int32_t networkKind, std::int32_t object,
                                             std::int32_t count, const std::int32_t* ids, void** values,
                                             std::int32_t* statuses);
VRT_EXPORT std::int32_t VrtGetNetworkDefault(std::uint32_t session, std::int32_t networkKind, std::int32_t object,
                                             std::int32_t count, const std::int32_t* ids, void** values,
                                             std::int32_t* statuses);
VRT_EXPORT std::int32_t VrtGetFeedInfoInt(std::uint32_t session, std::int32_t feed, std::int32_t property,
                                          std::int32_t* value);
VRT_EXPORT std::int32_t VrtGetFeedInfoStr(std::uint32_t session, std::int32_t feed, std::int32_t property,
                                          wchar_t* value);

// One value of a device unit by unit type and code (text codes: a buffer of 128 units).
VRT_EXPORT std::int32_t VrtGetDeviceInfoInt(std::uint32_t session, std::int32_t unitType, std::int32_t property,
                                            void* value);
VRT_EXPORT std::int32_t VrtGetDeviceInfoStr(std::uint32_t session, std::int32_t unitType, std::int32_t property,
                                            void* value);

// Writes of the property classes: values as for the reads; texts cut to 127 (1023) units with
// status 19.
VRT_EXPORT std::int32_t VrtSetFeedInfo(std::uint32_t session, std::int32_t feed, std::int32_t count,
                                       const std::int32_t* ids, void** values, std::int32_t* statuses);
VRT_EXPORT std::int32_t VrtSetLangInfo(std::uint32_t session, std::int32_t language, std::int32_t count,
                                       const std::int32_t* ids, void** values, std::int32_t* statuses);
VRT_EXPORT std::int32_t VrtSetPenInfo(std::uint32_t session, std::int32_t firstPen, std::int32_t lastPen,
                                      std::int32_t count, const std::int32_t* ids, void** values, std::int32_t* statuses);
VRT_EXPORT std::int32_t VrtSetScannerTemplate(std::uint32_t session, std::int32_t templateNumber, std::int32_t count,
                                              const std::int32_t* ids, void** values, std::int32_t* statuses);
VRT_EXPORT std::int32_t VrtSetSetting(std::uint32_t session, std::int32_t count, const std::int32_t* ids, void** values,
                                      std::int32_t* statuses);
VRT_EXPORT std::int32_t VrtSetDeviceInfo(std::uint32_t session, std::int32_t device, std::int32_t count,
                                         const std::int32_t* ids, void** values, std::int32_t* statuses);
VRT_EXPORT std::int32_t VrtSetJobDefInfo(std::uint32_t session, std::int32_t jobDefinition, std::int32_t count,
                                         const std::int32_t* ids, void** values, std::int32_t* statuses);
VRT_EXPORT std::int32_t VrtSetNetworkSetting(std::uint32_t session, std::int32_t networkKind, std::int32_t object,
                                             std::int32_t count, const std::int32_t* ids, void** values,
                                             std::int32_t* statuses);

// Client core: connections (with keep-alive calls every time-out seconds when it is above 0),
// sessions and transactions. VrtConnection connects to "localhost". The reply buffer holds 1024
// units. Without an initialised library the calls other than connect answer -1009.
VRT_EXPORT std::int32_t VrtStartConnection(const wchar_t* host, const wchar_t* clientName, wchar_t* reply,
                                           std::uint32_t* connectionId, std::int32_t timeoutSeconds);
VRT_EXPORT std::int32_t VrtConnection(const wchar_t* clientName, wchar_t* reply, std::uint32_t* connectionId,
                                      std::int32_t timeoutSeconds);
VRT_EXPORT std::int32_t VrtEndConnection(std::uint32_t connectionId);
VRT_EXPORT std::int32_t VrtDisconnection(std::uint32_t connectionId);
VRT_EXPORT std::int32_t VrtStartSession(std::uint32_t connectionId, const wchar_t* userName, const wchar_t* password,
                                        std::int32_t value, std::uint32_t* sessionId);
VRT_EXPORT std::int32_t VrtEndSession(std::uint32_t connectionId, std::uint32_t sessionId);
VRT_EXPORT std::int32_t VrtStartTransaction(std::uint32_t connectionId, std::uint32_t sessionId);
VRT_EXPORT std::int32_t VrtEndTransaction(std::uint32_t connectionId, std::uint32_t sessionId);
VRT_EXPORT std::int32_t VrtCancelTransaction(std::uint32_t connectionId, std::uint32_t sessionId);
VRT_EXPORT std::int32_t VrtCheckTransaction(std::uint32_t connectionId, std::uint32_t sessionId);

// Multi-value reads, enumerations, jobs, data locations, notifications and settings
// transactions. An enumeration fetches all its rows at its start; its next-row function copies
// one row (answer 1 when none is left) and its end function frees it. Values and statuses as for
// the property reads; 238 counts as delivered.
using VrtIds = const std::int32_t*;
using VrtValues = void**;
using VrtStatuses = std::int32_t*;
VRT_EXPORT std::int32_t VrtSessIdInfo(std::uint32_t session, std::int32_t count, VrtIds ids, VrtValues values,
                                      VrtStatuses statuses);
VRT_EXPORT std::int32_t VrtJobEnumStart(std::uint32_t session, std::uint32_t* enumerationId, std::int32_t selector,
                                        std::int32_t count, VrtIds ids);
VRT_EXPORT std::int32_t VrtJobSegmentEnumStart(std::uint32_t session, std::uint32_t* enumerationId, std::int32_t job,
                                               std::int32_t count, VrtIds ids);
VRT_EXPORT std::int32_t VrtNetworkEnumStart(std::uint32_t session, std::uint32_t* enumerationId,
                                            std::int32_t networkKind, std::int32_t count, VrtIds ids);
VRT_EXPORT std::int32_t VrtDataEnumStart(std::uint32_t session, std::uint32_t* enumerationId, const wchar_t* location,
                                         std::int32_t count, VrtIds ids);
VRT_EXPORT std::int32_t VrtJobEnumNextElement(std::uint32_t session, const std::uint32_t* enumerationId,
                                              VrtValues values, VrtStatuses statuses);
VRT_EXPORT std::int32_t VrtJobSegmentEnumNext(std::uint32_t session, const std::uint32_t* enumerationId,
                                              VrtValues values, VrtStatuses statuses);
VRT_EXPORT std::int32_t VrtNetworkEnumNextElement(std::uint32_t session, const std::uint32_t* enumerationId,
                                                  VrtValues values, VrtStatuses statuses);
VRT_EXPORT std::int32_t VrtUserEnumNextElement(std::uint32_t session, const std::uint32_t* enumerationId,
                                               VrtValues values, VrtStatuses statuses);
VRT_EXPORT std::int32_t VrtDataEnumNext(std::uint32_t session, std::uint32_t enumerationId, VrtValues values,
                                        VrtStatuses statuses);
VRT_EXPORT std::int32_t VrtJobEnumEnd(std::uint32_t session, std::uint32_t enumerationId);
VRT_EXPORT std::int32_t VrtJobSegmentEnumEnd(std::uint32_t session, std::uint32_t enumerationId);
VRT_EXPORT std::int32_t VrtNetworkEnumEnd(std::uint32_t session, std::uint32_t enumerationId);
VRT_EXPORT std::int32_t VrtUserEnumEnd(std::uint32_t session, std::uint32_t enumerationId);
VRT_EXPORT std::int32_t VrtDataEnumEnd(std::uint32_t session, std::uint32_t enumerationId);

VRT_EXPORT std::int32_t VrtJobGetInfo(std::uint32_t session, std::int32_t job, std::int32_t count, VrtIds ids,
                                      VrtValues values, VrtStatuses statuses);
VRT_EXPORT std::int32_t VrtJobGetInfoInt(std::uint32_t session, std::int32_t job, std::int32_t property,
                                         std::int32_t* value);
VRT_EXPORT std::int32_t VrtJobGetInfoStr(std::uint32_t session, std::int32_t job, std::int32_t property, wchar_t* value);
VRT_EXPORT std::int32_t VrtJobSetInfo(std::uint32_t session, std::int32_t job, std::int32_t count, VrtIds ids,
                                      VrtValues values, VrtStatuses statuses);
VRT_EXPORT std::int32_t VrtJobSetInfoInt(std::uint32_t session, std::int32_t job, std::int32_t property,
                                         std::int32_t value);
VRT_EXPORT std::int32_t VrtJobSetInfoStr(std::uint32_t session, std::int32_t job, std::int32_t property,
                                         const wchar_t* value);
VRT_EXPORT std::int32_t VrtJobDelete(std::uint32_t session, std::int32_t job, std::int32_t reserved);
VRT_EXPORT std::int32_t VrtJobDeleteAll(std::uint32_t session, std::int32_t selector, std::int32_t reserved);
VRT_EXPORT std::int32_t VrtJobMoveTo(std::uint32_t session, std::int32_t option, std::int32_t count,
                                     const std::int32_t* jobs);
VRT_EXPORT std::int32_t VrtJobSegmentGetInfo(std::uint32_t session, std::int32_t job, std::int32_t segment,
                                             std::int32_t count, VrtIds ids, VrtValues values, VrtStatuses statuses);
VRT_EXPORT std::int32_t VrtStartInternalJob(std::uint32_t session, std::int32_t selector, std::int32_t reserved);

VRT_EXPORT std::int32_t VrtDataGetLocationAttributes(std::uint32_t session, const wchar_t* location, std::int32_t count,
                                                     VrtIds ids, VrtValues values, VrtStatuses statuses);
VRT_EXPORT std::int32_t VrtDataCheckLocation(std::uint32_t session, const wchar_t* location);
VRT_EXPORT std::int32_t VrtDataCreateLocation(std::uint32_t session, const wchar_t* location, std::int32_t value);
VRT_EXPORT std::int32_t VrtDataRemoveLocation(std::uint32_t session, const wchar_t* location);
VRT_EXPORT std::int32_t VrtDataDelete(std::uint32_t session, const wchar_t* location);
VRT_EXPORT std::int32_t VrtDataOpen(std::uint32_t session, const wchar_t* location, std::int32_t value,
                                    std::uint32_t* dataHandle);
VRT_EXPORT std::int32_t VrtDataRead(std::uint32_t session, std::uint32_t dataHandle, std::int32_t* size,
                                    std::uint8_t* bytes);
VRT_EXPORT std::int32_t VrtDataWrite(std::uint32_t session, std::uint32_t dataHandle, std::int32_t* size,
                                     const std::uint8_t* bytes);
VRT_EXPORT std::int32_t VrtDataClose(std::uint32_t session, std::uint32_t dataHandle);

VRT_EXPORT std::int32_t VrtNotificationSubscribe(std::uint32_t session, std::int32_t notification);
VRT_EXPORT std::int32_t VrtNotificationUnSubscribe(std::uint32_t session, std::int32_t notification);
// Waits in slices of 600 ms; -1 waits 10000 slices.
VRT_EXPORT std::int32_t VrtNotificationWait(std::uint32_t connectionId, std::int32_t timeout, std::int32_t* first,
                                            std::int32_t* second, std::int32_t* third, std::int32_t* fourth);
VRT_EXPORT std::int32_t VrtSettingsSession(std::uint32_t session, std::int32_t step);
VRT_EXPORT std::int32_t VrtSettingsTransaction(std::uint32_t session, std::int32_t step);

// Integer properties of a media request: kind 3100 (a device, which must be of type 802) or
// 3101 (index not negative, else 13).
VRT_EXPORT std::int32_t VrtGetMediaRequestInfo(std::uint32_t session, std::int32_t kind, std::int32_t index,
                                               std::int32_t count, VrtIds ids, VrtValues values, VrtStatuses statuses);

// Users: look-up, password check, reads and the enumeration of users.
VRT_EXPORT std::int32_t VrtUserByName(std::uint32_t session, const wchar_t* name, std::int32_t* userId);
VRT_EXPORT std::int32_t VrtUserCheckPassword(std::uint32_t session, const wchar_t* name, const wchar_t* password);
VRT_EXPORT std::int32_t VrtUserGetInfoInt(std::uint32_t session, std::int32_t user, std::int32_t property,
                                          std::int32_t* value);
VRT_EXPORT std::int32_t VrtUserGetInfoStr(std::uint32_t session, std::int32_t user, std::int32_t property,
                                          wchar_t* value);
VRT_EXPORT std::int32_t VrtUserGetInfo(std::uint32_t session, std::int32_t user, std::int32_t count, VrtIds ids,
                                       VrtValues values, VrtStatuses statuses);
VRT_EXPORT std::int32_t VrtUserEnumStart(std::uint32_t session, std::uint32_t* enumerationId, std::int32_t count,
                                         VrtIds ids);
VRT_EXPORT std::int32_t VrtUserGetSessIdList(std::uint32_t session, std::int32_t user, std::int32_t count,
                                             std::int32_t* sessionIds);

// One network setting by its code: answers the value's status, 22 for a code without a value
// here, 14 for an unknown code.
VRT_EXPORT std::int32_t VrtGetNetworkSettingInt(std::uint32_t session, std::int32_t code, void* value);
VRT_EXPORT std::int32_t VrtGetNetworkSettingStr(std::uint32_t session, std::int32_t code, void* value);
// Writing a network setting by its code is not supported: 22 for a known session, 4 for an
// unknown one; the text form first refuses a missing or too long text (10).
VRT_EXPORT std::int32_t VrtSetNetworkSettingInt(std::uint32_t session, std::int32_t code, std::int32_t value);
VRT_EXPORT std::int32_t VrtSetNetworkSettingStr(std::uint32_t session, std::int32_t code, const wchar_t* value);

// Instances, attributes, snapshots and events (client core; -1009 while the library is not
// initialised). An attribute id tells its class: below 20000 an integer (low slot), 20000 to
// 29999 a text of up to 127 units, 30000 to 39999 up to 1023, 40000 to 49999 a triple, 50000 to
// 59999 a pair, 60000 and above an integer (high slot).
struct AttributeValue {
    std::int32_t low;
    std::int32_t high;
    std::uint16_t text[1024]; // UTF-16 with its terminator
    std::int32_t triple[3];
    std::int32_t pair[2];
};
static_assert(sizeof(AttributeValue) == 2076);
struct InstanceKey {
    std::int32_t first, second, third;
};
// Filled by VrtGetEvent and VrtEventWait; the two arrays come from malloc and are the caller's.
struct EventRecord {
    std::int32_t eventId;
    std::int32_t value;
    std::int32_t subscriptionId;
    std::int32_t values[2];
    InstanceKey instance;
    std::int32_t attributeCount;
    std::uint32_t* attributeIds;
    AttributeValue* attributeValues;
};
static_assert(sizeof(EventRecord) == 56);

VRT_EXPORT std::int32_t VrtAddInstance(std::uint32_t session, std::int32_t first, std::int32_t second, InstanceKey* key);
VRT_EXPORT std::int32_t VrtRemoveInstance(std::uint32_t session, const InstanceKey* key);
VRT_EXPORT std::int32_t VrtGetInstanceCount(std::uint32_t session, std::int64_t classValue, std::int32_t* count);
VRT_EXPORT std::int32_t VrtGetAttributes(std::uint32_t session, const InstanceKey* key, std::int32_t count,
                                         const std::uint32_t* ids, AttributeValue* values, std::int32_t* statuses);
// Per instance i a values array and a statuses array of `count` entries.
VRT_EXPORT std::int32_t VrtGetMultipleInstances(std::uint32_t session, const InstanceKey* first, std::int32_t instances,
                                                std::int32_t count, const std::uint32_t* ids, AttributeValue** values,
                                                std::int32_t** statuses);
VRT_EXPORT std::int32_t VrtGetOneAttribute(std::uint32_t session, const InstanceKey* key, std::uint32_t id,
                                           AttributeValue* value);
VRT_EXPORT std::int32_t VrtSetAttributes(std::uint32_t session, const InstanceKey* key, std::int32_t count,
                                         const std::uint32_t* ids, const AttributeValue* values, std::int32_t* statuses);
VRT_EXPORT std::int32_t VrtSetOneAttribute(std::uint32_t session, const InstanceKey* key, std::uint32_t id,
                                           const AttributeValue* value);
// Instance enumerations: all rows are fetched at the start into a snapshot; mode 1338 and a
// pointed-to 0 are required (else 22).
VRT_EXPORT std::int32_t VrtEnumStart(std::uint32_t session, std::uint32_t* snapshotId, std::int32_t classFirst,
                                     std::int32_t classSecond, const std::int32_t* zero, std::int32_t mode,
                                     std::int32_t count, const std::uint32_t* ids);
VRT_EXPORT std::int32_t VrtEnumStartEx(std::uint32_t session, std::uint32_t* snapshotId, std::int32_t classFirst,
                                       std::int32_t classSecond, const std::int32_t* zero, std::int32_t mode,
                                       std::int32_t count, const std::uint32_t* ids, std::int64_t value);
// One filter code and one filter value per requested id.
VRT_EXPORT std::int32_t VrtEnumFilteringStartEx(std::uint32_t session, std::uint32_t* snapshotId, std::int32_t classFirst,
                                                std::int32_t classSecond, const std::int32_t* zero, std::int32_t mode,
                                                std::int32_t count, const std::uint32_t* ids, std::int64_t value,
                                                const std::int32_t* filterCodes, const AttributeValue* filterValues);
VRT_EXPORT std::int32_t VrtEnumNext(std::uint32_t session, std::uint32_t snapshotId, AttributeValue* values,
                                    std::int32_t* statuses);
VRT_EXPORT std::int32_t VrtEnumEnd(std::uint32_t session, std::uint32_t snapshotId);
VRT_EXPORT std::int32_t VrtEventSubscribe(std::uint32_t session, std::int32_t* subscriptionId, std::int32_t first,
                                          std::int32_t second, std::int64_t value, std::int32_t instanceThird,
                                          std::int32_t count, const std::uint32_t* ids);
VRT_EXPORT std::int32_t VrtEventUnSubscribe(std::uint32_t session, std::int32_t subscriptionId);
VRT_EXPORT std::int32_t VrtEventAcknowledge(std::uint32_t session, std::int32_t first, std::int32_t second);
VRT_EXPORT std::int32_t VrtEventWait(std::uint32_t session, std::int32_t subscriptionId, std::int32_t value,
                                     EventRecord* record);
VRT_EXPORT std::int32_t VrtGetEvent(std::uint32_t session, std::int32_t subscriptionId, std::int32_t eventId,
                                    EventRecord* record);

// The functions that are not supported answer 22 whatever they are given.
VRT_EXPORT std::int32_t VrtUserCreate();
VRT_EXPORT std::int32_t VrtUserDelete();
VRT_EXPORT std::int32_t VrtUserChangePassword();
VRT_EXPORT std::int32_t VrtUserSetInfoInt();
VRT_EXPORT std::int32_t VrtUserSetInfoStr();
VRT_EXPORT std::int32_t VrtJobFileInfoEnumStart();
VRT_EXPORT std::int32_t VrtJobFileInfoEnumNextElement();
VRT_EXPORT std::int32_t VrtJobFileInfoEnumEnd();
VRT_EXPORT std::int32_t VrtAddIntermediateGroup();
VRT_EXPORT std::int32_t VrtRemoveIntermediateGroup();
VRT_EXPORT std::int32_t VrtEnumAt();
