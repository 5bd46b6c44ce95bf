// The plugin interface of ZPLUGIN_GetPluginInterface and its named tables.
// Only this file calls the init slot, so the registry is empty until the
// first test below fills it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/host_support.h"

namespace hosttest {
namespace {

using Entry = void (*)();

// Exported body behind each slot of each table; "" is the slot that does
// nothing and returns 0.
struct TableLayout {
    const char* name;
    std::vector<const char*> slots;
};

const std::vector<TableLayout>& Layouts() {
    static const std::vector<TableLayout> layouts = {
        {"common",
         {"DeviceObject_SetLogCB", "", "DeviceObject_GetLastError", "DeviceObject_GetPluginAbility",
          "DeviceObject_OpenDevice", "DeviceObject_CloseDevice", "DeviceObject_GetDeviceAbility",
          "DeviceObject_RebootDevice", "DeviceObject_SetLocalIP", "DeviceObject_GetDeviceAbility"}},
        {"stream",
         {"DeviceObject_StartStream", "DeviceObject_StopStream", "DeviceObject_GetVideoParam",
          "DeviceObject_SetVideoParam", "DeviceObject_GetVideoParamEx", "DeviceObject_SetVideoParamEx"}},
        {"record",
         {"DeviceObject_GetRecordConfig", "DeviceObject_SetRecordConfig", "DeviceObject_FindRecordFiles",
          "DeviceObject_FindNextRecordFile", "DeviceObject_CloseFindRecord", "DeviceObject_StartPlayBack",
          "DeviceObject_StopPlayBack", "DeviceObject_PauseStream", "DeviceObject_ResumeStream",
          "DeviceObject_SetStreamScale", "DeviceObject_SeekStreamByRelTime", "DeviceObject_SeekStreamByAbsTime",
          "DeviceObject_StartPlayBackByReverse", "DeviceObject_StopPlayBackByReverse"}},
        {"talk", {"DeviceObject_StartVoiceEx", "DeviceObject_StopVoiceEx", "DeviceObject_SendVoiceDataEx"}},
        {"params", {"DeviceObject_GetConfigParam", "DeviceObject_SetConfigParam"}},
        {"ptz", {"DeviceObject_PTZControl", "DeviceObject_GetPTZConfig", "DeviceObject_SetPTZConfig"}},
        {"control",
         {"DeviceObject_SetEventCallBack", "DeviceObject_SetAlarmOut", "DeviceObject_GetAlarmOut",
          "DeviceObject_CapturePicture"}},
        {"status", {"DeviceObject_GetWorkStatus"}},
        {"devsearch", {"DeviceObject_StartSearchDev", "DeviceObject_StopSearchDev"}},
        {"transmethod", {"DeviceObject_TransMethod"}},
        {"ntp", {"DeviceObject_SetNtpCfg", "DeviceObject_GetNtpCfg"}},
    };
    return layouts;
}

class InterfaceRegistry : public ::testing::Test {
protected:
    void SetUp() override {
        Log();
        iface_ = api().GetPluginInterface();
        ASSERT_NE(iface_, nullptr);
        ASSERT_EQ(TRSIM_Reset(), 0);
    }

    uint32_t Query(const char* name, void** table) { return iface_->QueryInterface(nullptr, name, table); }

    // The init slot, once per process; later calls change nothing.
    void InitOnce() {
        if (!s_initCalled) {
            s_initCalled = true;
            EXPECT_EQ(iface_->Init(nullptr), 0u);
            EXPECT_EQ(iface_->Fini(), 0u);
        }
    }

    static bool s_initCalled;
    VexioPluginInterface* iface_ = nullptr;
};
bool InterfaceRegistry::s_initCalled = false;

TEST_F(InterfaceRegistry, LookupsFailBeforeInitEvenWhenTheSdkRefusesToStart) {
    void* table = reinterpret_cast<void*>(&table);
    if (!s_initCalled) {  // not when the tests are repeated in one process
        s_initCalled = true;
        EXPECT_EQ(Query("common", &table), 0xFFFFFFFFu);
        EXPECT_EQ(table, nullptr);
        Log().Clear();
        // The init slot goes on and succeeds although TR_Init fails.
        ASSERT_EQ(TRSIM_FailNext("TR_Init", 0x80000001u, 1), 0);
        EXPECT_EQ(iface_->Init(nullptr), 0u);
        EXPECT_GE(Log().Find("VexioPlugin DeviceObject_Init Fail: TR_Init Fail"), 0);
        EXPECT_EQ(iface_->Fini(), 0u);
    }
    // Fini keeps the registry.
    EXPECT_EQ(Query("common", &table), 0u);
    EXPECT_NE(table, nullptr);
}

TEST_F(InterfaceRegistry, SlotsVersionAndNames) {
    EXPECT_EQ(api().GetPluginInterface(), iface_);
    EXPECT_NE(iface_->Init, nullptr);
    EXPECT_NE(iface_->Fini, nullptr);
    EXPECT_NE(iface_->CreateInstance, nullptr);
    EXPECT_NE(iface_->DestroyInstance, nullptr);
    EXPECT_STREQ(iface_->GetVersion(), "2.3.6.0");

    std::vector<std::string> names;
    for (const char** n = iface_->GetInterfaceNames(); *n != nullptr; ++n) names.push_back(*n);
    const std::vector<std::string> expected = {"common", "stream", "record",  "talk",     "params",
                                               "ptz",    "control", "status", "devsearch"};
    EXPECT_EQ(names, expected);
}

TEST_F(InterfaceRegistry, EveryTableSlotIsTheExportedBody) {
    InitOnce();
    for (const TableLayout& layout : Layouts()) {
        SCOPED_TRACE(layout.name);
        void* raw = nullptr;
        ASSERT_EQ(Query(layout.name, &raw), 0u);
        ASSERT_NE(raw, nullptr);
        const Entry* table = static_cast<const Entry*>(raw);
        for (size_t i = 0; i < layout.slots.size(); ++i) {
            if (*layout.slots[i] == '\0') continue;
            EXPECT_EQ(reinterpret_cast<void*>(table[i]), Module::Get().Symbol(layout.slots[i]))
                << "slot " << i << " " << layout.slots[i];
        }
    }
    // Slot 1 of "common" takes nothing and answers 0.
    void* raw = nullptr;
    ASSERT_EQ(Query("common", &raw), 0u);
    auto noOp = reinterpret_cast<uint32_t (*)()>(static_cast<const Entry*>(raw)[1]);
    EXPECT_EQ(noOp(), 0u);
    // A second init keeps every table.
    EXPECT_EQ(iface_->Init(nullptr), 0u);
    EXPECT_EQ(iface_->Fini(), 0u);
    void* again = nullptr;
    ASSERT_EQ(Query("common", &again), 0u);
    EXPECT_EQ(again, raw);
}

TEST_F(InterfaceRegistry, BadLookupsAreRefusedAndLogged) {
    InitOnce();
    Log().Clear();
    struct Bad {
        const char* name;
        bool nullOutput;
        const char* line;
    };
    const Bad cases[] = {
        {"common", true, "param interface should not be NULL"},
        {nullptr, false, "param ikey should not be NULL"},
        {"Common", false, "zelkdevlayer_interface fail"},
        {"", false, "zelkdevlayer_interface fail"},
    };
    for (const Bad& c : cases) {
        SCOPED_TRACE(c.line);
        void* table = reinterpret_cast<void*>(&table);
        EXPECT_EQ(Query(c.name, c.nullOutput ? nullptr : &table), 0xFFFFFFFFu);
        if (!c.nullOutput) {
            EXPECT_EQ(table, nullptr);
        }
        const int i = Log().Find(std::string("[0x01900017] - ") + c.line);
        EXPECT_GE(i, 0);
        if (i >= 0) {
            EXPECT_EQ(Log().Lines()[static_cast<size_t>(i)].level, 5u);
        }
        Log().Clear();
    }
}

TEST_F(InterfaceRegistry, CreateAndDestroySlots) {
    Log().Clear();
    EXPECT_EQ(iface_->CreateInstance(nullptr), 0xFFFFFFFFu);
    EXPECT_GE(Log().Find("[0x01900016] - param instance should not be NULL"), 0);

    VexioDevice dev = reinterpret_cast<VexioDevice>(&dev);
    ASSERT_EQ(iface_->CreateInstance(&dev), 0u);
    ASSERT_NE(dev, nullptr);
    // A fresh object answers as an object that is not logged in.
    EXPECT_EQ(api().CloseDevice(dev), 0u);
    EXPECT_EQ(iface_->DestroyInstance(dev), 0u);
    EXPECT_EQ(iface_->DestroyInstance(nullptr), 0u);
}

}  // namespace
}  // namespace hosttest
