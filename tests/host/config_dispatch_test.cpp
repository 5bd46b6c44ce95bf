// Configuration read and write by command number: the login check, the
// command ranges, unsupported and refused commands, and read commands 1 and 3.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "host/host_support.h"

namespace hosttest {
namespace {

// Sends configuration reads and writes by command number to the plugin's two entry points and pins
// how each kind of number is answered. Tables of cases give the direction and the number; for each
// row the log is cleared, a fresh patterned buffer is passed, and the return code, last error, log
// and buffer are compared. One test runs on an object without a login, the others log in first
// because the login check comes before the command is looked up. Two read commands that succeed
// are then checked for what they do to the caller's buffer.
enum class Op { Read, Write };

// The default size equals the length of the Canary buffer, so a handler that fills all the bytes
// it was told of stays inside it. The last argument is null for both directions.
uint32_t Dispatch(Op op, VexioDevice dev, uint32_t command, void* buffer, uint32_t size = 1024) {
    return op == Op::Read ? api().GetConfigParam(dev, command, buffer, size, nullptr)
                          : api().SetConfigParam(dev, command, buffer, size, nullptr);
}

const char* OpName(Op op) {
    return op == Op::Read ? "read" : "write";
}

// A buffer whose bytes must stay as they are.
struct Canary {
    // 0x5A is not zero, so a handler that merely clears the buffer before refusing is caught as
    // well.
    std::vector<unsigned char> bytes = std::vector<unsigned char>(1024, 0x5A);
    bool Untouched() const {
        for (unsigned char b : bytes) {
            if (b != 0x5A) return false;
        }
        return true;
    }
};

class ConfigDispatch : public StartedLibrary {};

// Read command 35 alone answers without a login (the connection state, see
// the connection event tests).
TEST_F(ConfigDispatch, WithoutLoginEveryOtherCommandIsRefusedBeforeDispatch) {
    VexioDevice dev = Create();
    struct Cmd {
        Op op;
        uint32_t command;
    };
    // The rows mix numbers that are served, refused with a text and unsupported (read 0, read 38,
    // write 26). All must give the same answer, which shows the login check runs first. Write 35
    // is listed because the exception for 35 holds for reads alone.
    const Cmd cases[] = {{Op::Read, VEXIO_GET_DEV_BASE},   {Op::Read, VEXIO_GET_NOTHING},
                         {Op::Read, VEXIO_GET_DEV_IPC},    {Op::Read, VEXIO_GET_REFUSED_14},
                         {Op::Read, 0},                    {Op::Read, VEXIO_GET_DEV_MODEL},
                         {Op::Read, 38},                   {Op::Write, VEXIO_SET_SERVER},
                         {Op::Write, VEXIO_SET_REFUSED_9}, {Op::Write, 26},
                         {Op::Write, 35}};
    for (const Cmd& c : cases) {
        SCOPED_TRACE(std::string(OpName(c.op)) + " " + std::to_string(c.command));
        Log().Clear();
        Canary canary;
        // Unsupported commands return this same code when logged in; the last error tells the two
        // apart, 4021 here and 4020 there.
        EXPECT_EQ(Dispatch(c.op, dev, c.command, canary.bytes.data()), 0x8190005Cu);
        EXPECT_EQ(ReadLastError().code, 4021u);
        EXPECT_TRUE(canary.Untouched());
        const std::string line = std::string("[0x0190003e] - VexioPlugin: ") +
                                 (c.op == Op::Read ? "GetConfigParam" : "SetConfigParam") +
                                 " Fail, device not login!";
        EXPECT_GE(Log().Find(line), 0);
    }
}

TEST_F(ConfigDispatch, CommandsOutsideTheTablesAndUnsupportedRows) {
    VexioDevice dev = LoggedIn(kDevices[1]);
    struct Cmd {
        Op op;
        uint32_t command;
    };
    // Reads 28 to 31 and 34 are gaps below the answered read 35, not numbers past the end. The two
    // huge values turn negative as signed numbers, so a signed range check needs its lower bound
    // too.
    const Cmd cases[] = {
        {Op::Read, 0},         {Op::Read, 28},  {Op::Read, 29},  {Op::Read, 30},      {Op::Read, 31},
        {Op::Read, 34},        {Op::Read, 38},  {Op::Read, 0xFFFFFFFFu}, {Op::Read, 0x80000001u},
        {Op::Write, 0},        {Op::Write, 26}, {Op::Write, 0xFFFFFFFFu},
    };
    for (const Cmd& c : cases) {
        // The log prints the number as signed: 0xFFFFFFFF appears as -1 and 0x80000001 as
        // -2147483647.
        const int32_t number = static_cast<int32_t>(c.command);
        SCOPED_TRACE(std::string(OpName(c.op)) + " " + std::to_string(number));
        Log().Clear();
        Canary canary;
        EXPECT_EQ(Dispatch(c.op, dev, c.command, canary.bytes.data()), 0x8190005Cu);
        const LastError last = ReadLastError();
        EXPECT_EQ(last.code, 4020u);
        EXPECT_EQ(last.text, StoredText(4020, ""));
        EXPECT_TRUE(canary.Untouched());
        const int i = Log().Find("[0x01900015] - [command=" + std::to_string(number) + "]VexioPlugin: unsupport config");
        // Must stop the test on failure, since a negative index cast to size_t on the next line
        // would read far outside the list.
        ASSERT_GE(i, 0);
        EXPECT_EQ(Log().Lines()[static_cast<size_t>(i)].level, 4u);
        EXPECT_GE(Log().Find("[command=" + std::to_string(number) + "]"), 0);  // the command line itself
    }
}

TEST_F(ConfigDispatch, RefusedRowsRecordTheirText) {
    VexioDevice dev = LoggedIn(kDevices[1]);
    struct Cmd {
        Op op;
        uint32_t command;
        const char* text;
    };
    // The stored text is compared exactly and two spellings are in use, so making the rows uniform
    // in the plugin would break this test.
    const Cmd cases[] = {
        {Op::Read, VEXIO_GET_DEV_IPC, "toriaSDK not support"},
        {Op::Read, VEXIO_GET_REFUSED_14, "toriaSDK not support"},
        {Op::Read, VEXIO_GET_REFUSED_21, "toria not support"},
        {Op::Read, VEXIO_GET_REFUSED_25, "toria not support"},
        {Op::Write, VEXIO_SET_REFUSED_9, "toriaSDK not support"},
        {Op::Write, VEXIO_SET_REFUSED_11, "toriaSDK not support"},
        {Op::Write, VEXIO_SET_REFUSED_16, "toria not support"},
        {Op::Write, VEXIO_SET_REFUSED_19, "toriaSDK not support"},
        {Op::Write, VEXIO_SET_REFUSED_21, "toriaSDK not support"},
        {Op::Write, VEXIO_SET_REFUSED_22, "toriaSDK not support"},
    };
    for (const Cmd& c : cases) {
        SCOPED_TRACE(std::string(OpName(c.op)) + " " + std::to_string(c.command));
        Log().Clear();
        Canary canary;
        EXPECT_EQ(Dispatch(c.op, dev, c.command, canary.bytes.data()), 0x81900015u);
        const LastError last = ReadLastError();
        // This is -1 seen as an unsigned word; StoredText below takes the same value in signed
        // form.
        EXPECT_EQ(last.code, 0xFFFFFFFFu);
        EXPECT_EQ(last.text, StoredText(-1, c.text));
        EXPECT_TRUE(canary.Untouched());
        // Only read command 8 adds an error line.
        int errors = 0;
        // The conditional binds weaker than &&, so a line counts when both its level is 5 and it
        // carries the prefix.
        for (const LogLine& l : Log().Lines()) {
            errors += l.level == 5 && l.text.find("[0x01900015]") != std::string::npos ? 1 : 0;
        }
        EXPECT_EQ(errors, c.op == Op::Read && c.command == VEXIO_GET_DEV_IPC ? 1 : 0);
    }
}

TEST_F(ConfigDispatch, ReadOneFillsTheBaseRecordFromTheLoginWithoutDeviceTraffic) {
    for (const SimDevice& d : {kDevices[0], kDevices[1]}) {
        SCOPED_TRACE(d.address);
        VexioDevice dev = LoggedIn(d);
        const std::map<std::string, int> before = SdkCallCounts();
        // Two empty maps would compare equal, so the check for no traffic needs counts from the
        // login to mean anything.
        ASSERT_FALSE(before.empty());

        // Sixteen spare bytes follow the record to reveal a write past its end; the pattern shows
        // which bytes the call really set.
        unsigned char raw[sizeof(VexioDevBaseParam) + 16];
        std::memset(raw, 0x5A, sizeof(raw));
        EXPECT_EQ(api().GetConfigParam(dev, VEXIO_GET_DEV_BASE, raw, 0, nullptr), 0u);  // size 0 is accepted
        EXPECT_EQ(SdkCallCounts(), before);

        VexioDevBaseParam rec;
        // Copied out rather than cast, because a char array need not be aligned for the record
        // type.
        std::memcpy(&rec, raw, sizeof(rec));
        const size_t serialLen = std::strlen(d.serial);
        // Built by length, so a missing terminator does not spoil the comparison; the loop below
        // then requires zeros up to the end of the field.
        EXPECT_EQ(std::string(rec.szSerialNumber, serialLen), d.serial);
        for (size_t i = serialLen; i < sizeof(rec.szSerialNumber); ++i) EXPECT_EQ(rec.szSerialNumber[i], 0);
        EXPECT_EQ(rec.wChannelNum, d.channels);
        EXPECT_EQ(rec.wChannelNum2, d.channels);
        EXPECT_EQ(rec.wDevType, d.deviceType);
        EXPECT_EQ(rec.wDiskNum, d.disks);
        EXPECT_EQ(rec.wAlarmInNum, d.alarmInputs);
        EXPECT_EQ(rec.wAlarmInNum2, d.alarmInputs);
        EXPECT_EQ(rec.wAlarmOutNum, d.alarmOutputs);
        EXPECT_EQ(rec.wAlarmOutNum2, d.alarmOutputs);
        // Offsets the read must clear. Bytes 192 to 207 are left out, so they may hold values.
        const unsigned char* zeroRanges[][2] = {
            {raw + 48, raw + 192},
            {raw + 208, raw + sizeof(VexioDevBaseParam)},
        };
        for (const auto& range : zeroRanges) {
            for (const unsigned char* p = range[0]; p < range[1]; ++p) EXPECT_EQ(*p, 0) << "offset " << (p - raw);
        }
        for (size_t i = sizeof(VexioDevBaseParam); i < sizeof(raw); ++i) EXPECT_EQ(raw[i], 0x5A) << "offset " << i;
    }
}

TEST_F(ConfigDispatch, ReadThreeAnswersZeroAndLeavesTheBuffer) {
    VexioDevice dev = LoggedIn(kDevices[1]);
    Canary canary;
    // Success does not mean that data arrived: a caller has to know that this command writes
    // nothing.
    EXPECT_EQ(api().GetConfigParam(dev, VEXIO_GET_NOTHING, canary.bytes.data(), 1024, nullptr), 0u);
    EXPECT_TRUE(canary.Untouched());
}

TEST_F(ConfigDispatch, ReadOneWithoutBufferIsRefused) {
    VexioDevice dev = LoggedIn(kDevices[1]);
    // The size is not zero here, so the refusal comes from the missing buffer; size 0 with a
    // buffer is accepted by the same command.
    EXPECT_EQ(api().GetConfigParam(dev, VEXIO_GET_DEV_BASE, nullptr, 286, nullptr), 0x81900017u);
    EXPECT_EQ(ReadLastError().code, 4012u);
}

}  // namespace
}  // namespace hosttest
