// Answers of the entry points to null and malformed arguments, the shared
// bodies, the plugin ability record and the last-error read-out.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "host/host_support.h"

namespace hosttest {
namespace {

// Pins down, export by export, what the host gets back for a bad argument: the return value and
// what the call leaves in the last-error entry. Rows of a Case table run through ExpectCase, which
// plants a known code, makes the call and reads the entry back on the same thread. One table
// passes a null device object, the other a real one that was not logged in. The remaining tests
// cover calls without a device, the order in which a channel id and the device object are checked,
// and the bounds of the last-error copy.
enum class Recorded { Nothing, NullArgument, NotSupported };

// One call with its two expected outcomes. They are independent: result is what the export
// returns, last is what it left in the last-error entry, and a failing call may well leave nothing
// there.
struct Case {
    const char* what;
    std::function<uint32_t(VexioDevice dev)> call;
    uint32_t result;
    Recorded last;
};

void ExpectCase(const Case& c, VexioDevice dev) {
    SCOPED_TRACE(c.what);
    // Planting kPrimedCode first makes silence visible: without it, an entry left by the previous
    // case could pass for one this call recorded.
    PrimeLastError();
    EXPECT_EQ(c.call(dev), c.result);
    const LastError last = ReadLastError();
    switch (c.last) {
        case Recorded::Nothing:
            EXPECT_EQ(last.code, kPrimedCode);
            break;
        case Recorded::NullArgument:
            EXPECT_EQ(last.code, 4012u);
            EXPECT_EQ(last.text, StoredText(4012, ""));
            break;
        case Recorded::NotSupported:
            // The code is stored as -1 and read back unsigned, so it equals kFail, although kFail
            // elsewhere is a return value.
            EXPECT_EQ(last.code, 0xFFFFFFFFu);
            EXPECT_EQ(last.text, StoredText(-1, "toria not support"));
            break;
    }
}

constexpr uint32_t kFail = 0xFFFFFFFFu;

// Any non-null buffer: the checks under test never look into it.
unsigned char g_scratch[4096];
// Filling the required pointer slots with it leaves the null device as the only thing wrong in a
// NullDeviceCases row, so the answer can be laid to that.
void* const P = g_scratch;

// Every per-device entry point called with a null device object.
const std::vector<Case>& NullDeviceCases() {
    // Static so that the lambdas can use it without a capture; they live on in the static table
    // after this function returns.
    static const Api& a = api();
    // Neighbouring exports differ, so no row can be derived from another: StopStream returns kFail
    // and records 4012, CloseDevice returns kFail and records nothing, ForceIFrame returns 4012
    // itself, and CloseFindRecord returns 0 while the failure shows only in the last error.
    // StartPlayBackEx answers 0x81900053 and records nothing, unlike StartPlayBack.
    static const std::vector<Case> cases = {
        {"OpenDevice", [](VexioDevice d) { return a.OpenDevice(d, static_cast<VexioDevLoginPara*>(P)); }, kFail,
         Recorded::Nothing},
        {"CloseDevice", [](VexioDevice d) { return a.CloseDevice(d); }, kFail, Recorded::Nothing},
        {"RebootDevice", [](VexioDevice d) { return a.RebootDevice(d); }, kFail, Recorded::Nothing},
        {"GetDeviceAbility", [](VexioDevice d) { return a.GetDeviceAbility(d, P); }, kFail, Recorded::Nothing},
        {"SendData", [](VexioDevice d) { return a.SendData(d, P, 4); }, kFail, Recorded::Nothing},
        {"StartStream", [](VexioDevice d) { return a.StartStream(d, P, nullptr, nullptr); }, kFail,
         Recorded::NullArgument},
        {"StopStream", [](VexioDevice d) { return a.StopStream(d); }, kFail, Recorded::NullArgument},
        {"ForceIFrame", [](VexioDevice d) { return a.ForceIFrame(d); }, 4012u, Recorded::NullArgument},
        {"GetVideoParam",
         [](VexioDevice d) {
             uint32_t v[4];
             return a.GetVideoParam(d, &v[0], &v[1], &v[2], &v[3]);
         },
         kFail, Recorded::NullArgument},
        {"SetVideoParam", [](VexioDevice d) { return a.SetVideoParam(d, 1, 2, 3, 4); }, kFail,
         Recorded::NullArgument},
        {"GetVideoParamEx", [](VexioDevice d) { return a.GetVideoParamEx(d, P); }, kFail, Recorded::NullArgument},
        {"SetVideoParamEx", [](VexioDevice d) { return a.SetVideoParamEx(d, P); }, kFail, Recorded::NullArgument},
        {"SeekStreamByRelTime", [](VexioDevice d) { return a.SeekStreamByRelTime(d, P); }, kFail,
         Recorded::NullArgument},
        {"GetRecordConfig", [](VexioDevice d) { return a.GetRecordConfig(d, P, P); }, 0u, Recorded::NullArgument},
        {"SetRecordConfig", [](VexioDevice d) { return a.SetRecordConfig(d, P, P); }, 0u, Recorded::NullArgument},
        {"GetRecordConfigEx", [](VexioDevice d) { return a.GetRecordConfigEx(d, P, P, P); }, kFail,
         Recorded::Nothing},
        {"SetRecordConfigEx", [](VexioDevice d) { return a.SetRecordConfigEx(d, P, P, VEXIO_RECORD_WRITE); }, kFail,
         Recorded::Nothing},
        {"FindRecordFiles", [](VexioDevice d) { return a.FindRecordFiles(d, P); }, 0u, Recorded::NullArgument},
        {"FindNextRecordFile", [](VexioDevice d) { return a.FindNextRecordFile(d, P); }, 0u,
         Recorded::NullArgument},
        {"CloseFindRecord", [](VexioDevice d) { return a.CloseFindRecord(d); }, 0u, Recorded::NullArgument},
        {"StartPlayBack", [](VexioDevice d) { return a.StartPlayBack(d, P, nullptr, nullptr); }, kFail,
         Recorded::NullArgument},
        {"StartPlayBackEx", [](VexioDevice d) { return a.StartPlayBackEx(d, P, nullptr, nullptr); }, 0x81900053u,
         Recorded::Nothing},
        {"StopPlayBack", [](VexioDevice d) { return a.StopPlayBack(d); }, kFail, Recorded::NullArgument},
        {"PauseStream", [](VexioDevice d) { return a.PauseStream(d); }, kFail, Recorded::NullArgument},
        {"ResumeStream", [](VexioDevice d) { return a.ResumeStream(d); }, kFail, Recorded::NullArgument},
        {"SetStreamScale", [](VexioDevice d) { return a.SetStreamScale(d, 2.0); }, kFail, Recorded::NullArgument},
        {"SeekStreamByAbsTime", [](VexioDevice d) { return a.SeekStreamByAbsTime(d, P, P); }, kFail,
         Recorded::NullArgument},
        {"SeekStreamByAbsTimeEx", [](VexioDevice d) { return a.SeekStreamByAbsTimeEx(d, P, P); }, 0x81900053u,
         Recorded::Nothing},
        {"SetLocalIP", [](VexioDevice d) { return a.SetLocalIP(d, "127.0.0.1"); }, 0x81900015u,
         Recorded::NotSupported},
        {"StartPlayBackByReverse", [](VexioDevice d) { return a.StartPlayBackByReverse(d, P, nullptr, nullptr); },
         0x81900015u, Recorded::NotSupported},
        {"StopPlayBackByReverse", [](VexioDevice d) { return a.StopPlayBackByReverse(d); }, 0x81900015u,
         Recorded::NotSupported},
        {"StartVoiceEx", [](VexioDevice d) { return a.StartVoiceEx(d, P, nullptr, nullptr); }, 0x81900015u,
         Recorded::NotSupported},
        {"StopVoiceEx", [](VexioDevice d) { return a.StopVoiceEx(d); }, kFail, Recorded::NullArgument},
        {"SendVoiceDataEx",
         [](VexioDevice d) {
             // A filled descriptor, because a null one is refused the same way and would hide
             // which check answered.
             const VexioVoiceData data{g_scratch, 16};
             return a.SendVoiceDataEx(d, nullptr, &data);
         },
         kFail, Recorded::NullArgument},
        {"GetConfigParam", [](VexioDevice d) { return a.GetConfigParam(d, VEXIO_GET_DEV_BASE, P, 286, nullptr); }, kFail,
         Recorded::NullArgument},
        {"SetConfigParam", [](VexioDevice d) { return a.SetConfigParam(d, VEXIO_SET_SERVER, P, 286, nullptr); }, kFail,
         Recorded::NullArgument},
        {"SetNtpCfg",
         [](VexioDevice d) {
             VexioNtpConfig ntp;
             // The record goes by value, so it must be set here; P cannot stand in for it.
             std::memset(&ntp, 0, sizeof(ntp));
             return a.SetNtpCfg(d, ntp);
         },
         kFail, Recorded::Nothing},
        {"GetNtpCfg", [](VexioDevice d) { return a.GetNtpCfg(d, static_cast<VexioNtpConfig*>(P)); }, kFail,
         Recorded::Nothing},
        {"SetDevName", [](VexioDevice d) { return a.SetDevName(d, "name"); }, kFail, Recorded::Nothing},
        {"SetChannelName", [](VexioDevice d) { return a.SetChannelName(d, "cam_1", "name"); }, kFail,
         Recorded::Nothing},
        {"GetArmingSchedule",
         [](VexioDevice d) {
             // 64 stays well within the 4096 bytes behind P.
             uint32_t len = 64;
             return a.GetArmingSchedule(d, "cam_1", static_cast<char*>(P), &len);
         },
         kFail, Recorded::Nothing},
        {"SetArmingSchedule", [](VexioDevice d) { return a.SetArmingSchedule(d, "cam_1", "{}", 2); }, kFail,
         Recorded::Nothing},
        {"PTZControl", [](VexioDevice d) { return a.PTZControl(d, VEXIO_PTZ_NORMAL, P, 16, nullptr); }, kFail,
         Recorded::NullArgument},
        {"GetPTZConfig", [](VexioDevice d) { return a.GetPTZConfig(d, VEXIO_PTZ_GET_CRUISE, P, 16, nullptr); }, kFail,
         Recorded::NullArgument},
        {"SetPTZConfig", [](VexioDevice d) { return a.SetPTZConfig(d, VEXIO_PTZ_SET_CRUISE, P, 16, nullptr); }, kFail,
         Recorded::NullArgument},
        {"GetPreset",
         [](VexioDevice d) {
             int32_t count = 0;
             return a.GetPreset(d, 1, P, &count);
         },
         kFail, Recorded::NullArgument},
        {"TransMethod",
         [](VexioDevice d) {
             uint32_t len = 64;
             return a.TransMethod(d, "GetPosition", 0, static_cast<char*>(P), &len);
         },
         kFail, Recorded::Nothing},
        {"SetEventCallBack", [](VexioDevice d) { return a.SetEventCallBack(d, nullptr, nullptr); }, kFail,
         Recorded::NullArgument},
        {"SetAlarmOut", [](VexioDevice d) { return a.SetAlarmOut(d, 1, 1); }, kFail, Recorded::NullArgument},
        {"GetAlarmOut",
         [](VexioDevice d) {
             uint32_t v = 0;
             return a.GetAlarmOut(d, 1, &v);
         },
         kFail, Recorded::NullArgument},
        {"CapturePicture",
         [](VexioDevice d) {
             uint32_t written = 0;
             return a.CapturePicture(d, 1, 0, 0, 0, g_scratch, sizeof(g_scratch), &written, nullptr);
         },
         kFail, Recorded::NullArgument},
        {"GetWorkStatus", [](VexioDevice d) { return a.GetWorkStatus(d, static_cast<char*>(P), 64); }, kFail,
         Recorded::NullArgument},
        {"DestroyInstance", [](VexioDevice d) { return a.DestroyInstance(d); }, 0u, Recorded::Nothing},
    };
    return cases;
}

TEST(NullArguments, NullDeviceObjectGetsTheAnswerOfItsEntryPoint) {
    // DestroyInstance is the one row where a null object counts as success: it returns 0 and
    // records nothing.
    for (const Case& c : NullDeviceCases()) ExpectCase(c, nullptr);
}

// A real, never logged-in device object: the other arguments are null, or
// the body is shared and reads nothing beyond the object.
TEST(NullArguments, RealDeviceObjectWithMissingArgumentsAndSharedBodies) {
    const Api& a = api();
    // Set beside the null-device table, these rows show which check comes first. GetVideoParamEx
    // needs the object: null gives kFail with 4012, a real one 0x81900015. SetLocalIP and
    // StartVoiceEx answer 0x81900015 either way. GetDeviceAbility and SendData return 0 for a real
    // object even with null buffers.
    const std::vector<Case> cases = {
        {"OpenDevice null record", [&](VexioDevice d) { return a.OpenDevice(d, nullptr); }, kFail, Recorded::Nothing},
        {"StartStream null request", [&](VexioDevice d) { return a.StartStream(d, nullptr, nullptr, nullptr); },
         kFail, Recorded::NullArgument},
        {"StartPlayBack null request", [&](VexioDevice d) { return a.StartPlayBack(d, nullptr, nullptr, nullptr); },
         kFail, Recorded::NullArgument},
        {"StartPlayBackEx null request",
         [&](VexioDevice d) { return a.StartPlayBackEx(d, nullptr, nullptr, nullptr); }, 0x81900053u,
         Recorded::Nothing},
        {"SetRecordConfigEx null record", [&](VexioDevice d) { return a.SetRecordConfigEx(d, nullptr, P, VEXIO_RECORD_WRITE); },
         kFail, Recorded::Nothing},
        {"TransMethod null method",
         [&](VexioDevice d) {
             // Output and length are filled in, so the null method name is the one fault; the next
             // row turns this round and drops the output.
             uint32_t len = 64;
             return a.TransMethod(d, nullptr, 0, static_cast<char*>(P), &len);
         },
         kFail, Recorded::Nothing},
        {"TransMethod null output",
         [&](VexioDevice d) {
             uint32_t len = 64;
             return a.TransMethod(d, "GetPosition", 0, nullptr, &len);
         },
         kFail, Recorded::Nothing},
        {"SendVoiceDataEx null descriptor", [&](VexioDevice d) { return a.SendVoiceDataEx(d, nullptr, nullptr); },
         kFail, Recorded::NullArgument},
        {"GetDeviceAbility", [&](VexioDevice d) { return a.GetDeviceAbility(d, nullptr); }, 0u, Recorded::Nothing},
        {"SendData", [&](VexioDevice d) { return a.SendData(d, nullptr, 0); }, 0u, Recorded::Nothing},
        {"GetVideoParamEx", [&](VexioDevice d) { return a.GetVideoParamEx(d, nullptr); }, 0x81900015u,
         Recorded::NotSupported},
        {"SetVideoParamEx", [&](VexioDevice d) { return a.SetVideoParamEx(d, nullptr); }, 0x81900015u,
         Recorded::NotSupported},
        {"SeekStreamByRelTime", [&](VexioDevice d) { return a.SeekStreamByRelTime(d, nullptr); }, 0x81900015u,
         Recorded::NotSupported},
        {"SetLocalIP", [&](VexioDevice d) { return a.SetLocalIP(d, nullptr); }, 0x81900015u, Recorded::NotSupported},
        {"StartVoiceEx", [&](VexioDevice d) { return a.StartVoiceEx(d, nullptr, nullptr, nullptr); }, 0x81900015u,
         Recorded::NotSupported},
    };
    // One instance serves all rows. OpenDevice is called on it only with a null record, so it
    // stays logged out throughout.
    VexioDevice dev = a.CreateInstance();
    ASSERT_NE(dev, nullptr);
    for (const Case& c : cases) ExpectCase(c, dev);
    EXPECT_EQ(a.DestroyInstance(dev), 0u);
}

TEST(NullArguments, CallsThatNeedNoDeviceObject) {
    const Api& a = api();
    PrimeLastError();
    // The answer is fixed and does not reflect the entry: kPrimedCode was planted just before and
    // is still there afterwards.
    EXPECT_EQ(a.GetLastError(), 0x81900015u);  // whatever was recorded before
    EXPECT_EQ(ReadLastError().code, kPrimedCode);

    EXPECT_EQ(a.GetPluginAbility(nullptr), kFail);
    EXPECT_EQ(ReadLastError().code, 4012u);
    EXPECT_NE(a.PluginSetConfig(nullptr, nullptr), 0u);
    EXPECT_EQ(a.StopSearchDev(), 0u);
}

TEST(NullArguments, PluginAbilityFillsExactly169Words) {
    // Eight extra words behind the record catch a write past its end. The fill 0xA5A5A5A5 differs
    // from 1, so a word that was skipped shows up as well.
    uint32_t words[VEXIO_PLUGIN_ABILITY_WORDS + 8];
    for (uint32_t& w : words) w = 0xA5A5A5A5u;
    EXPECT_EQ(api().GetPluginAbility(reinterpret_cast<VexioPluginAbility*>(words)), 0u);
    for (size_t i = 0; i < VEXIO_PLUGIN_ABILITY_WORDS; ++i) EXPECT_EQ(words[i], 1u) << "word " << i;
    for (size_t i = VEXIO_PLUGIN_ABILITY_WORDS; i < sizeof(words) / sizeof(words[0]); ++i) {
        EXPECT_EQ(words[i], 0xA5A5A5A5u) << "word " << i;
    }
}

// The physical id is checked before the device object: with a null object a
// valid id answers 0xFFFFFFFF and an invalid one 0x81900017.
TEST(NullArguments, PhysicalIdIsCheckedBeforeTheDeviceObject) {
    struct IdCase {
        const char* id;
        bool valid;
    };
    // The accepted ids have a number from 1 to 2147483647 after the first underscore; a plus sign
    // or a space before it and text behind it are allowed. So "cam_12abc" passes with 12 and
    // "a_1_x" with 1, while "cam_x_3" fails because an x follows the first underscore and
    // "cam_2147483648" is one too large. The text before the underscore may be empty.
    const IdCase cases[] = {
        {"cam_3", true},          {"cam_+3", true},        {"cam_ 3", true},      {"cam_12abc", true},
        {"a_1_x", true},          {"_2147483647", true},   {"cam3", false},       {"cam_", false},
        {"cam_x_3", false},       {"cam_0", false},        {"cam_-2", false},     {"cam_2147483648", false},
        {"cam_99999999999", false}, {"", false},           {nullptr, false},
    };
    const Api& a = api();
    const std::string illegal = StoredText(static_cast<int32_t>(0x81900017u),
                                           "name:vexioplugin,code:%-1,,dsc:channel index illegal");
    for (const IdCase& c : cases) {
        SCOPED_TRACE(c.id != nullptr ? c.id : "(null)");
        // A valid id gets past the id check and then meets the null device, which gives kFail.
        const uint32_t expected = c.valid ? kFail : 0x81900017u;
        uint32_t len = 16;
        char out[16];
        api().StopStream(nullptr);  // last error 4012 before each call
        EXPECT_EQ(a.SetChannelName(nullptr, c.id, "name"), expected);
        const LastError last = ReadLastError();
        // SetChannelName records nothing for a null device, so 4012 is what StopStream left, not a
        // new entry.
        if (c.valid) {
            EXPECT_EQ(last.code, 4012u);
        } else {
            EXPECT_EQ(last.code, 0x81900017u);
            EXPECT_EQ(last.text, illegal);
        }
        // The schedule entry points refuse the same ids but record nothing.
        api().StopStream(nullptr);
        EXPECT_EQ(a.GetArmingSchedule(nullptr, c.id, out, &len), expected);
        EXPECT_EQ(a.SetArmingSchedule(nullptr, c.id, "{}", 2), expected);
        // Holds for valid and refused ids alike: the entry is still the one StopStream planted.
        EXPECT_EQ(ReadLastError().code, 4012u);
    }
}

TEST(NullArguments, RefusedPhysicalIdIsLogged) {
    // Find looks through the collected log, so lines from earlier tests have to go first.
    Log().Clear();
    EXPECT_EQ(api().GetArmingSchedule(nullptr, "cam_0", nullptr, nullptr), 0x81900017u);
    const int i = Log().Find("parse physicalid failed");
    // A negative index means nothing matched, so this must stop the test before the index is used.
    ASSERT_GE(i, 0);
    const LogLine line = Log().Lines()[static_cast<size_t>(i)];
    EXPECT_EQ(line.level, 5u);
    // The log shows the code with the top bit cleared: 0x81900017 appears as 0x01900017.
    EXPECT_NE(line.text.find("[0x01900017] - parse physicalid failed"), std::string::npos) << line.text;
}

TEST(LastErrorEx, ReadsTheCallingThreadsEntryWithBoundedCopy) {
    const Api& a = api();
    // Leaves a known entry, 4012 with an empty detail, whose stored text sets the lengths used
    // below.
    a.StopStream(nullptr);
    const std::string text = StoredText(4012, "");
    EXPECT_EQ(ReadLastError().text, text);

    // A buffer of exactly the text's length gets the text without a NUL.
    std::vector<char> buf(text.size() + 4, '#');
    uint32_t code = 0;
    EXPECT_EQ(a.GetLastErrorEx(&code, buf.data(), static_cast<int32_t>(text.size())), 0u);
    EXPECT_EQ(code, 4012u);
    EXPECT_EQ(std::string(buf.data(), text.size()), text);
    EXPECT_EQ(buf[text.size()], '#');

    // Missing outputs: nothing is touched.
    std::vector<char> untouched(8, '#');
    EXPECT_EQ(a.GetLastErrorEx(nullptr, untouched.data(), 8), 0u);
    // The calls return 0 although they copy nothing, so a host cannot tell from the result. The
    // code keeps kUntouched because a zero size or a null text buffer holds back the code along
    // with the text.
    code = kUntouched;
    EXPECT_EQ(a.GetLastErrorEx(&code, untouched.data(), 0), 0u);
    EXPECT_EQ(a.GetLastErrorEx(&code, nullptr, 8), 0u);
    EXPECT_EQ(code, kUntouched);
    EXPECT_EQ(std::string(untouched.data(), 8), "########");

    // Another thread sees only its own entry.
    std::thread other([] {
        // This thread has recorded nothing, so the call leaves the output as it was, although the
        // main thread's entry still holds 4012.
        uint32_t otherCode = kUntouched;
        char otherText[64] = "";
        api().GetLastErrorEx(&otherCode, otherText, sizeof(otherText));
        EXPECT_EQ(otherCode, kUntouched);
    });
    // Joined before the test ends, so that a failed check in the thread counts for this test.
    other.join();
}

}  // namespace
}  // namespace hosttest
