// Stream logins of the device object (own and shared) and the playback's
// retries, on the test clock.
#include <cstring>

#include "frame/device_object.h"
#include "frame/plugin_config.h"
#include "login_fixture.h"
#include "vexio/vexio_records.h"

namespace login_test {
namespace {

// Drives the device object against the simulated SDK and checks which logins it makes for live
// view and playback, when it tries again and what it leaves behind. Request builds the records
// passed in, and StreamLogins holds the device and puts the shared settings back. A test that
// needs an SDK failure arms it with TRSIM_FailNext before the call that is to meet it. Call counts
// run on through a whole test, so later expectations include earlier calls.
void Ignore(void*, uint32_t, void*, void*) {}

// playBack points into the same object, so a copy would still point at the stream and times of its
// source. Use it where it was built.
struct Request {
    Request(const char* address, const char* password, int channel = 1) {
        std::memset(&stream, 0, sizeof(stream));
        stream.pszDevAddr = address;
        stream.wDevPort = kPort;
        stream.nChannel = channel;
        stream.pszUserName = "admin";
        stream.pszPassword = password;
        playBack.pStream = &stream;
        playBack.pStartTime = &start;
        playBack.pEndTime = &end;
    }
    VexioStreamRequest stream;
    VexioTime start{2026, 12, 1, 8, 0, 0};
    VexioTime end{2026, 12, 1, 8, 0, 1};
    VexioPlayBackRequest playBack{};
};

class StreamLogins : public LoginFixture {
protected:
    void TearDown() override {
        // The object carries one kind of stream at a time: each stop ends
        // whatever its handle names.
        if (live) {
            dev.StopStream();
        } else {
            dev.StopPlayBack();
        }
        // The settings are one object for the whole process; without the reset, values set by
        // Reuse would reach the next test.
        vexio::CTRPluginConfig::Instance()->ResetForTest();
        LoginFixture::TearDown();
    }
    // With 0 the device logs in for itself and the registry stays empty; with 1 the login is an
    // entry in the registry.
    static void Reuse(int32_t preview, int32_t playBack) {
        vexio::CTRPluginConfig::Instance()->PreviewHandleReuse.store(preview);
        vexio::CTRPluginConfig::Instance()->PlayBackHandleReuse.store(playBack);
    }
    CToriaDeviceObjectImplement dev;
    // Set it before StartStream, so that TearDown ends the right kind of stream even when an
    // ASSERT leaves the test early.
    bool live = false;
};

TEST_F(StreamLogins, OwnLoginTriesTheSecondMethodOnlyWhenTheDeviceAsksForIt) {
    Reuse(0, 0);
    live = true;
    Request camera(kCameraAddress, kCameraPassword);
    ASSERT_EQ(dev.StartStream(&camera.stream, &Ignore, nullptr), 0u);
    EXPECT_EQ(TRSIM_CallCount("TR_Login"), 1);
    EXPECT_EQ(TRSIM_CallCount("TR_LoginEx"), 1);
    EXPECT_EQ(dev.DvrInfo().byChanNum, 1);
    EXPECT_EQ(Registry()->EntryCount(), 0u);
    EXPECT_EQ(dev.StopStream(), 0u);
    EXPECT_EQ(TRSIM_CallCount("TR_Logout"), 1);
    EXPECT_EQ(dev.m_hLoginHandle.load(), 0);

    Request wrong(kRecorderAddress, kWrongPasswords[0]);
    EXPECT_EQ(dev.StartStream(&wrong.stream, &Ignore, nullptr), 0x8190003Fu);
    EXPECT_EQ(TRSIM_CallCount("TR_LoginEx"), 1);  // an error value was set: no second try
    // The top bit is dropped: 0x80000064 becomes 0x64, the 100 seen as errorcode in the log line
    // below.
    EXPECT_EQ(LastErrorCode(), 0x80000064u & 0x7FFFFFFFu);
    EXPECT_EQ(log.Count("[DevIP=127.0.0.1,port=39000,trnetsdk.errorcode=100]TR_Login Fail"), 1u);
    // Channels are counted from 0 towards the SDK, so channel 1 of the request is logged as
    // chan=0.
    EXPECT_EQ(log.Count("[DevIP=127.0.0.1,port=39000,chan=0]TR_Login fail"), 1u);
    EXPECT_EQ(dev.m_pfnStreamDataCB.load(), &Ignore);  // stored before the login
}

TEST_F(StreamLogins, PlaybackRetriesTwiceWithPausesThenSucceeds) {
    Request recorder(kRecorderAddress, kAdminPassword, 3);
    // Two armed failures let the third try through: three calls with two pauses of 100 ms, 200 ms
    // on the test clock and no real waiting.
    ASSERT_EQ(TRSIM_FailNext("TR_PlayBackByTimeEx", TR_ERR_BUSY, 2), 0);
    ASSERT_EQ(dev.StartPlayBack(&recorder.playBack, &Ignore, nullptr), 0u);
    EXPECT_EQ(TRSIM_CallCount("TR_PlayBackByTimeEx"), 3);
    EXPECT_EQ(clock.sleeps.load(), 2);
    EXPECT_EQ(clock.sleptMs.load(), 200u);
    EXPECT_EQ(log.Count("device=[127.0.0.1:39000] chan=2 time="), 1u);

    // The login is kept: a second StartPlayBack does not log in again.
    const int logins = TRSIM_CallCount("TR_Login");
    ASSERT_EQ(dev.StartPlayBack(&recorder.playBack, &Ignore, nullptr), 0u);
    EXPECT_EQ(TRSIM_CallCount("TR_Login"), logins);
    EXPECT_EQ(TRSIM_CallCount("TR_StopPlayBack"), 1);  // the earlier playback does not run on unseen
    EXPECT_EQ(Registry()->EntryCount(), 1u);
    // Shared login: StopPlayBack gives it back to the registry.
    EXPECT_EQ(dev.StopPlayBack(), 0u);
    EXPECT_EQ(Registry()->EntryCount(), 0u);
    EXPECT_EQ(TRSIM_CallCount("TR_Logout"), 1);
}

TEST_F(StreamLogins, PlaybackThatNeverOpensReleasesItsLoginWhateverTheSdkSaid) {
    for (int32_t reuse : {1, 0}) {
        SCOPED_TRACE(reuse);
        Reuse(1, reuse);
        // The clock and the call counts outlive a pass of the loop, so sleeps restart at 0 and
        // logouts are compared with their earlier count.
        clock.sleeps = 0;
        const int logouts = TRSIM_CallCount("TR_Logout");
        Request recorder(kRecorderAddress, kAdminPassword, 2);
        ASSERT_EQ(TRSIM_FailNext("TR_PlayBackByTimeEx", TR_ERR_CHANNEL, 3), 0);
        EXPECT_EQ(dev.StartPlayBack(&recorder.playBack, &Ignore, nullptr), 0x8190005Cu);
        // Each failed try is followed by a pause, the last one too, hence three here against two
        // in the test above.
        EXPECT_EQ(clock.sleeps.load(), 3);
        EXPECT_EQ(LastErrorCode(), TR_ERR_CHANNEL & 0x7FFFFFFFu);
        EXPECT_EQ(dev.m_hPlayBackLoginHandle.load(), 0);
        EXPECT_EQ(dev.m_hPlayHandle.load(), 0);
        EXPECT_EQ(Registry()->EntryCount(), 0u);
        EXPECT_EQ(TRSIM_CallCount("TR_Logout"), logouts + 1);
        EXPECT_GE(log.Count("[DevIP=127.0.0.1,port=39000,chan=1]TR_PlayBackByTimeEx fail"), 1u);
    }
}

TEST_F(StreamLogins, FailedSeekKeepsTheLoginForTheNextStart) {
    Request recorder(kRecorderAddress, kAdminPassword, 1);
    ASSERT_EQ(dev.StartPlayBack(&recorder.playBack, &Ignore, nullptr), 0u);
    // Three failures use up every try of the seek, so it ends with no playback but with its login
    // still held.
    ASSERT_EQ(TRSIM_FailNext("TR_PlayBackByTimeEx", TR_ERR_TIMEOUT, 3), 0);
    VexioTime from{2026, 12, 1, 8, 10, 0};
    VexioTime to{2026, 12, 1, 8, 10, 1};
    EXPECT_EQ(dev.SeekStreamByAbsTime(&from, &to), 0x81900044u);
    EXPECT_EQ(dev.m_hPlayHandle.load(), 0);
    EXPECT_NE(dev.m_hPlayBackLoginHandle.load(), 0);
    EXPECT_EQ(dev.SetStreamScale(2.0), 0x81900017u);
    recorder.stream.nChannel = 1;  // StartPlayBack left it one lower
    EXPECT_EQ(dev.StartPlayBack(&recorder.playBack, &Ignore, nullptr), 0u);
    // One login serves the first start, the failed seek and the second start.
    EXPECT_EQ(TRSIM_CallCount("TR_Login"), 1);
}

}  // namespace
}  // namespace login_test
