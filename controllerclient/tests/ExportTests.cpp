// The deliverable exports every function of the C interface by name.
#include <gtest/gtest.h>
#include <dlfcn.h>
#include <cstring>
#include <set>
#include <string>

namespace {

const char* const kExports[] = {
    "VrtAddInstance", "VrtAddIntermediateGroup", "VrtCancelTransaction", "VrtCheckTransaction", "VrtConnIdInfoInt",
    "VrtConnIdInfoStr", "VrtConnect", "VrtConnection", "VrtDataCheckLocation", "VrtDataClose",
    "VrtDataCreateLocation", "VrtDataDelete", "VrtDataEnumEnd", "VrtDataEnumNext", "VrtDataEnumStart",
    "VrtDataGetLocationAttributes", "VrtDataOpen", "VrtDataRead", "VrtDataRemoveLocation", "VrtDataWrite",
    "VrtDisconnect", "VrtDisconnection", "VrtEndConnection", "VrtEndSession", "VrtEndTransaction", "VrtEnumAt",
    "VrtEnumEnd", "VrtEnumFilteringStartEx", "VrtEnumNext", "VrtEnumStart", "VrtEnumStartEx", "VrtEventAcknowledge",
    "VrtEventSubscribe", "VrtEventUnSubscribe", "VrtEventWait", "VrtExit", "VrtFeedCount", "VrtGetAttributes",
    "VrtGetDeviceCount", "VrtGetDeviceDefault", "VrtGetDeviceErrors", "VrtGetDeviceInfo", "VrtGetDeviceInfoInt",
    "VrtGetDeviceInfoStr", "VrtGetDeviceList", "VrtGetDeviceTypeInfo", "VrtGetDeviceWaitings",
    "VrtGetDeviceWarnings", "VrtGetEvent", "VrtGetFeedDefault", "VrtGetFeedInfo", "VrtGetFeedInfoInt",
    "VrtGetFeedInfoStr", "VrtGetInstanceCount", "VrtGetJobDefDefault", "VrtGetJobDefInfo", "VrtGetLangDefault",
    "VrtGetLangInfo", "VrtGetMediaRequestInfo", "VrtGetMultipleInstances", "VrtGetNetworkDefault",
    "VrtGetNetworkSetting", "VrtGetNetworkSettingInt", "VrtGetNetworkSettingStr", "VrtGetOneAttribute",
    "VrtGetPenDefault", "VrtGetPenInfo", "VrtGetScannerTemplate", "VrtGetSetting", "VrtGetSettingDefault",
    "VrtInit", "VrtJobDelete", "VrtJobDeleteAll", "VrtJobEnumEnd", "VrtJobEnumNextElement", "VrtJobEnumStart",
    "VrtJobFileInfoEnumEnd", "VrtJobFileInfoEnumNextElement", "VrtJobFileInfoEnumStart", "VrtJobGetInfo",
    "VrtJobGetInfoInt", "VrtJobGetInfoStr", "VrtJobMoveTo", "VrtJobSegmentEnumEnd", "VrtJobSegmentEnumNext",
    "VrtJobSegmentEnumStart", "VrtJobSegmentGetInfo", "VrtJobSetInfo", "VrtJobSetInfoInt", "VrtJobSetInfoStr",
    "VrtLogin", "VrtLogout", "VrtNetworkCount", "VrtNetworkEnumEnd", "VrtNetworkEnumNextElement",
    "VrtNetworkEnumStart", "VrtNotificationSubscribe", "VrtNotificationUnSubscribe", "VrtNotificationWait",
    "VrtPenCount", "VrtRemoveInstance", "VrtRemoveIntermediateGroup", "VrtScannerTemplateCount", "VrtSessIdInfo",
    "VrtSessIdInfoInt", "VrtSessIdInfoStr", "VrtSetAttributes", "VrtSetDeviceInfo", "VrtSetFeedInfo",
    "VrtSetJobDefInfo", "VrtSetLangInfo", "VrtSetNetworkSetting", "VrtSetNetworkSettingInt",
    "VrtSetNetworkSettingStr", "VrtSetOneAttribute", "VrtSetPenInfo", "VrtSetScannerTemplate", "VrtSetSetting",
    "VrtSettingsSession", "VrtSettingsTransaction", "VrtStartConnection", "VrtStartInternalJob", "VrtStartSession",
    "VrtStartTransaction", "VrtUserByName", "VrtUserChangePassword", "VrtUserCheckPassword", "VrtUserCreate",
    "VrtUserDelete", "VrtUserEnumEnd", "VrtUserEnumNextElement", "VrtUserEnumStart", "VrtUserGetInfo",
    "VrtUserGetInfoInt", "VrtUserGetInfoStr", "VrtUserGetSessIdList", "VrtUserSetInfoInt", "VrtUserSetInfoStr",
    "Vrt_TestClientReady",
};

TEST(Exports, EveryFunctionResolvesByNameInTheLibrary)
{
    EXPECT_EQ(std::set<std::string>(std::begin(kExports), std::end(kExports)).size(), std::size(kExports))
        << "a name twice in the table";
    void* library = dlopen((std::string(QEL_BIN_DIR) + "/qelkpx2vrt.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    for (const char* name : kExports) {
        void* symbol = dlsym(library, name);
        EXPECT_NE(symbol, nullptr) << name;
        Dl_info info {};
        if (symbol && dladdr(symbol, &info)) {
            EXPECT_NE(std::strstr(info.dli_fname, "qelkpx2vrt.so"), nullptr) << name << " from " << info.dli_fname;
        }
    }
    dlclose(library);
}

} // namespace
