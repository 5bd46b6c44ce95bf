// Record search, playback, snapshots and talk through the host's door.
#include <cstring>

#include "host/media_support.h"

namespace hosttest {
namespace {

// Drives the plugin's exports against one simulated recording device and checks three things side
// by side: the return value, the last-error entry and how often the simulator's TR_ functions ran.
// Search and snapshot tests log in through this helper, which also hands the new instance to the
// fixture's list. Playback and talk tests take their device from Create() and do not call
// OpenDevice themselves; a playback request carries its own address and credentials. Where a
// refusal must come before the SDK, SdkCallCounts() is compared across the calls.
VexioDevice LoggedInMedia(MediaLibrary*, std::vector<VexioDevice>* devices) {
    VexioDevice dev = api().CreateInstance();
    devices->push_back(dev);
    VexioDevLoginPara login;
    std::memset(&login, 0, sizeof(login));
    std::snprintf(login.szDevIp, sizeof(login.szDevIp), "%s", kMediaAddress);
    login.nPort = kMediaPort;
    std::snprintf(login.szUserName, sizeof(login.szUserName), "%s", kUser);
    std::snprintf(login.szPassword, sizeof(login.szPassword), "%s", kPassword);
    EXPECT_EQ(api().OpenDevice(dev, &login), 0u);
    return dev;
}

TEST_F(MediaLibrary, SearchMapsTypesAndFileFields) {
    VexioDevice dev = LoggedInMedia(this, &devices_);
    struct Case {
        uint8_t type;
        std::vector<std::string> names;
        std::string characters;
    };
    // The fleet stores types 0, 1, 7 and 2 in that order, and they come back as '1', 'E', '1' and
    // '2', hence "1E12". Searching '1' or 0xFF finds all four; 'E' finds the alarm and the motion
    // record, so its characters are "E2".
    const Case cases[] = {
        {'1', {"first.rec", "alarm.rec", "other.rec", "motion.rec"}, "1E12"},
        {0xFF, {"first.rec", "alarm.rec", "other.rec", "motion.rec"}, "1E12"},
        {'2', {"motion.rec"}, "2"},
        {'E', {"alarm.rec", "motion.rec"}, "E2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        VexioFindRecordPara find = Search(3, c.type);
        ASSERT_EQ(api().FindRecordFiles(dev, &find), 0u);
        std::vector<std::string> names;
        std::string characters;
        VexioRecordFileInfo file;
        std::memset(&file, 0xAB, sizeof(file));
        while (api().FindNextRecordFile(dev, &file) == VEXIO_FIND_FILE) {
            names.push_back(file.szFileName);
            characters += static_cast<char>(file.byRecordType);
            EXPECT_EQ(file.dwReserved4, 0u);
            EXPECT_EQ(file.byReserved3[0], 0xAB);  // fields not listed stay as they were
        }
        EXPECT_EQ(names, c.names);
        EXPECT_EQ(characters, c.characters);
        // The loop stops on any answer other than VEXIO_FIND_FILE, so this extra call proves that
        // the search ran out and still says so when asked again.
        EXPECT_EQ(api().FindNextRecordFile(dev, &file), VEXIO_FIND_NO_MORE);
        EXPECT_EQ(api().CloseFindRecord(dev), 0u);
    }
    // Sizes in bytes, kept to 32 bits; the file's times.
    VexioFindRecordPara find = Search(3, '1');
    ASSERT_EQ(api().FindRecordFiles(dev, &find), 0u);
    VexioRecordFileInfo file;
    ASSERT_EQ(api().FindNextRecordFile(dev, &file), VEXIO_FIND_FILE);
    EXPECT_EQ(file.dwFileSize, 4096u);
    EXPECT_EQ(file.stStartTime.dwHour, 8u);
    EXPECT_EQ(file.stEndTime.dwHour, 9u);
    ASSERT_EQ(api().FindNextRecordFile(dev, &file), VEXIO_FIND_FILE);
    // 5000000 KB are 5120000000 bytes, more than 32 bits hold; the host sees the remainder after
    // 4294967296, which is 825032704.
    EXPECT_EQ(file.dwFileSize, static_cast<uint32_t>(5000000ull * 1024ull));
    EXPECT_EQ(api().CloseFindRecord(dev), 0u);
    EXPECT_EQ(api().CloseFindRecord(dev), 0x8190003Eu);
    EXPECT_EQ(ReadLastError().code, 4021u);
}

TEST_F(MediaLibrary, SearchRefusalsAndTheSdksRefusal) {
    VexioDevice dev = LoggedInMedia(this, &devices_);
    const auto before = SdkCallCounts();
    VexioFindRecordPara find = Search(3, 'A');
    EXPECT_EQ(api().FindRecordFiles(dev, &find), 0x81900015u);
    EXPECT_EQ(ReadLastError().text, StoredText(-1, "toria not support"));
    EXPECT_EQ(api().FindRecordFiles(dev, nullptr), 0x81900017u);
    EXPECT_EQ(ReadLastError().code, 4012u);
    EXPECT_EQ(api().FindNextRecordFile(dev, nullptr), VEXIO_FIND_NO_FILE);
    EXPECT_EQ(SdkCallCounts(), before);

    // The SDK refuses the search (channel 9 of a 4-channel device).
    find = Search(9, '1');
    EXPECT_EQ(api().FindRecordFiles(dev, &find), 0u);
    // The return value is 0 even here, so the refusal shows in the last error instead. Its code is
    // the SDK's with the top bit cleared: 0x80000069 becomes 0x69.
    EXPECT_EQ(ReadLastError().code, 0x80000069u & 0x7FFFFFFFu);
    VexioRecordFileInfo file;
    EXPECT_EQ(api().FindNextRecordFile(dev, &file), VEXIO_FIND_NO_FILE);
    EXPECT_EQ(ReadLastError().code, 4021u);
}

TEST_F(MediaLibrary, PlaybackDeliversDataThenItsEndAndTakesControls) {
    VexioDevice dev = Create();
    StreamRecorder recorder;
    PlayBack play(3, At(8), At(8, 0, 1));
    const auto before = SdkCallCounts();
    // Without a running playback the controls are refused before the SDK, but not alike: resume
    // answers 0x8190005C, the other two 0x81900017.
    EXPECT_EQ(api().PauseStream(dev), 0x81900017u);
    EXPECT_EQ(api().ResumeStream(dev), 0x8190005Cu);
    EXPECT_EQ(api().SetStreamScale(dev, 4.0), 0x81900017u);
    EXPECT_EQ(SdkCallCounts(), before);

    ASSERT_EQ(api().StartPlayBack(dev, &play.request, &StreamRecorder::Callback, &recorder), 0u);
    // StartPlayBack rewrites the caller's own record: channel 3 becomes 2, the number the log line
    // below also shows.
    EXPECT_EQ(play.stream.record.nChannel, 2);
    EXPECT_GE(Log().Find("device=[127.0.0.21:39000] chan=2 time=[2026-12-1 8:0:0]-[2026-12-1 8:0:1]StartPlayBack"), 0);
    EXPECT_EQ(api().SetStreamScale(dev, 16.0), 0u);
    EXPECT_EQ(TRSIM_CallCount("TR_SetPlayBackSpeed"), 1);
    EXPECT_EQ(api().SetStreamScale(dev, 3.0), 0x81900017u);  // a speed the device cannot play
    EXPECT_EQ(api().PauseStream(dev), 0u);
    EXPECT_EQ(api().ResumeStream(dev), 0u);
    ASSERT_TRUE(recorder.WaitFor(VEXIO_DATA_END, 1));

    const std::vector<Delivery> all = recorder.All();
    EXPECT_EQ(all.front().type, VEXIO_DATA_MEDIA_INFO);
    const std::vector<Delivery> data = recorder.OfType(VEXIO_DATA_STREAM);
    // One second of recording at the fleet's 50 frames per second gives 50 stream deliveries;
    // playing faster does not drop any.
    EXPECT_EQ(data.size(), 50u);
    for (const Delivery& d : data) EXPECT_EQ(d.payloadType, 96u);
    const Delivery end = all.back();
    EXPECT_EQ(end.type, VEXIO_DATA_END);
    EXPECT_TRUE(end.data.empty());
    EXPECT_EQ(end.payloadType + end.valid + end.reserved, 0u);

    // A seek reopens the playback; its data follows without the blocks.
    VexioTime from = At(8, 0, 10);
    VexioTime to = At(8, 0, 11);
    // The recorder only appends, so this count is the index of the first delivery after the seek.
    // It has to come from before the seek call.
    const size_t delivered = all.size();
    EXPECT_EQ(api().SeekStreamByAbsTimeEx(dev, &from, &to), 0u);
    EXPECT_EQ(api().SetStreamScale(dev, 16.0), 0u);
    ASSERT_TRUE(recorder.WaitFor(VEXIO_DATA_END, 2));
    EXPECT_EQ(recorder.All()[delivered].type, VEXIO_DATA_STREAM);
    // The seek stopped the old playback once. StopPlayBack adds the second stop; calling it again
    // succeeds without reaching the SDK, so the count stays at 2.
    EXPECT_EQ(TRSIM_CallCount("TR_StopPlayBack"), 1);

    EXPECT_EQ(api().StopPlayBack(dev), 0u);
    // Marked only after StopPlayBack has returned, so that a callback from here on counts as late.
    recorder.Stopped();
    EXPECT_EQ(TRSIM_CallCount("TR_StopPlayBack"), 2);
    EXPECT_EQ(api().StopPlayBack(dev), 0u);
    EXPECT_EQ(TRSIM_CallCount("TR_StopPlayBack"), 2);
    EXPECT_FALSE(recorder.Late());
}

TEST_F(MediaLibrary, PlaybackExLeavesTheCallersRecordAsItWas) {
    VexioDevice dev = Create();
    StreamRecorder recorder;
    PlayBack play(2, At(8), At(8, 0, 1));
    // Both requests share the same pointers, so a change the plugin made to the channel would show
    // in play.stream.record. It must stay 2, unlike with StartPlayBack.
    VexioPlayBackRequestEx ex{play.request.pStream, play.request.pStartTime, play.request.pEndTime, 7};
    ASSERT_EQ(api().StartPlayBackEx(dev, &ex, &StreamRecorder::Callback, &recorder), 0u);
    EXPECT_EQ(play.stream.record.nChannel, 2);
    EXPECT_EQ(api().StopPlayBack(dev), 0u);
}

TEST_F(MediaLibrary, SnapshotCopiesTheJpegIntoTheHostsBuffer) {
    VexioDevice dev = LoggedInMedia(this, &devices_);
    // The fill value 0xEE shows where the copy ended: buffer[written] must still hold it. FF D8 at
    // the front is the JPEG start marker, and D9 is the last byte of its end marker.
    std::vector<uint8_t> buffer(512 * 1024, 0xEE);
    uint32_t written = 0;
    ASSERT_EQ(api().CapturePicture(dev, 2, 0, 1, 1, buffer.data(), static_cast<uint32_t>(buffer.size()), &written,
                                   nullptr),
              0u);
    ASSERT_GT(written, 100u);
    EXPECT_EQ(buffer[0], 0xFF);
    EXPECT_EQ(buffer[1], 0xD8);
    EXPECT_EQ(buffer[written - 1], 0xD9);
    EXPECT_EQ(buffer[written], 0xEE);

    // Exactly as long as the buffer: copied (a few tries, for a device whose
    // picture changes).
    bool exactCopied = false;
    // Each try measures the picture first and then captures into a vector of that length. If the
    // second picture is longer, the call is refused; if it is shorter, written differs from
    // length; both lead to another try.
    for (int attempt = 0; attempt < 5 && !exactCopied; ++attempt) {
        uint32_t length = 0;
        ASSERT_EQ(api().CapturePicture(dev, 2, 0, 1, 1, buffer.data(), static_cast<uint32_t>(buffer.size()), &length,
                                       nullptr),
                  0u);
        std::vector<uint8_t> exact(length);
        written = 0;
        exactCopied = api().CapturePicture(dev, 2, 0, 1, 1, exact.data(), length, &written, nullptr) == 0u &&
                      written == length;
    }
    EXPECT_TRUE(exactCopied);
    // Longer than the buffer: refused, the buffer and the length untouched.
    std::vector<uint8_t> small(64, 0x11);
    written = 77;
    EXPECT_EQ(api().CapturePicture(dev, 2, 0, 1, 1, small.data(), 64, &written, nullptr), 0x8190005Cu);
    EXPECT_EQ(written, 77u);
    EXPECT_EQ(small, std::vector<uint8_t>(64, 0x11));

    const auto before = SdkCallCounts();
    struct Case {
        uint32_t channel, type, size, quality;
        uint8_t* buffer;
        uint32_t* out;
    };
    uint32_t out = 0;
    // Each row spoils one argument of the plain call {1, 0, 0, 0}: channel 0, type 1, quality 3,
    // no buffer, no length output.
    const Case refused[] = {
        {0, 0, 0, 0, buffer.data(), &out}, {1, 1, 0, 0, buffer.data(), &out}, {1, 0, 0, 3, buffer.data(), &out},
        {1, 0, 0, 0, nullptr, &out},       {1, 0, 0, 0, buffer.data(), nullptr},
    };
    for (const Case& c : refused) {
        EXPECT_EQ(api().CapturePicture(dev, c.channel, c.type, c.size, c.quality, c.buffer, 1024, c.out, nullptr),
                  0x81900017u);
    }
    EXPECT_EQ(SdkCallCounts(), before);
    // Channel 5 of a 4-channel device: the SDK's refusal, recorded.
    EXPECT_EQ(api().CapturePicture(dev, 5, 0, 0, 0, buffer.data(), 1024, &out, nullptr), 0x819000AEu);
    EXPECT_EQ(ReadLastError().code, 0x80000069u & 0x7FFFFFFFu);
}

TEST_F(MediaLibrary, TalkWithoutAnOpenTalkReportsTheSdksAnswers) {
    VexioDevice dev = Create();
    PrimeLastError();
    EXPECT_EQ(api().StopVoiceEx(dev), 0xFFFFFFFFu);  // the SDK knows no talk -1
    EXPECT_EQ(ReadLastError().code, kPrimedCode);   // and nothing is recorded
    EXPECT_EQ(TRSIM_CallCount("TR_StopTalkEx"), 1);
    const uint8_t voice[320] = {};
    const VexioVoiceData data{voice, sizeof(voice)};
    EXPECT_EQ(api().SendVoiceDataEx(dev, nullptr, &data), 0x8190005Cu);
    // Unlike the stop above, sending without an open talk does record the SDK's code: 0x80000004
    // is kept as 4.
    EXPECT_EQ(ReadLastError().code, 0x80000004u & 0x7FFFFFFFu);
    EXPECT_EQ(api().StartVoiceEx(dev, nullptr, nullptr, nullptr), 0x81900015u);
    EXPECT_EQ(ReadLastError().text, StoredText(-1, "toria not support"));
}

// A playback on an object logged in to another device refills the object's
// login key; the object's own login still goes back on close.
TEST_F(MediaLibrary, PlaybackOnALoggedInObjectLeavesItsOwnLoginToClose) {
    TRSIM_LOGIN_STATS before;
    ASSERT_EQ(TRSIM_LoginStats(&before), 0);
    VexioDevice dev = LoggedIn(kDevices[1]);
    PlayBack play(3, At(8), At(9));
    StreamRecorder data;
    ASSERT_EQ(api().StartPlayBack(dev, &play.request, &StreamRecorder::Callback, &data), 0u);
    EXPECT_EQ(api().StopPlayBack(dev), 0u);
    EXPECT_EQ(api().CloseDevice(dev), 0u);
    TRSIM_LOGIN_STATS after;
    ASSERT_EQ(TRSIM_LoginStats(&after), 0);
    EXPECT_EQ(after.dwHeld, before.dwHeld);
    EXPECT_EQ(Log().Find("logout error"), -1);
}

// A seek on an object with a live stream ends the live stream with its own
// stop: its login goes back, and the next stream start logs in afresh.
TEST_F(MediaLibrary, SeekOnALiveStreamEndsItWithItsLogin) {
    TRSIM_LOGIN_STATS before;
    ASSERT_EQ(TRSIM_LoginStats(&before), 0);
    VexioDevice dev = Create();
    StreamRequest live(1);
    StreamRecorder data;
    ASSERT_EQ(api().StartStream(dev, &live.record, &StreamRecorder::Callback, &data), 0u);
    VexioTime from = At(8);
    VexioTime to = At(9);
    EXPECT_NE(api().SeekStreamByAbsTime(dev, &from, &to), 0u);  // no playback to replace
    StreamRequest again(2);
    ASSERT_EQ(api().StartStream(dev, &again.record, &StreamRecorder::Callback, &data), 0u);
    EXPECT_EQ(api().StopStream(dev), 0u);
    TRSIM_LOGIN_STATS after;
    ASSERT_EQ(TRSIM_LoginStats(&after), 0);
    EXPECT_EQ(after.dwHeld, before.dwHeld);
}

// A login of the object goes back under the key it was taken with, whatever
// the object's key became since: a stream start or an OpenDevice refills it.
TEST_F(MediaLibrary, LoginsGoBackUnderTheKeysTheyWereTakenWith) {
    struct Case {
        const char* name;
        void (*run)(VexioDevice dev);
    };
    static const Case cases[] = {
        // The device login would be overwritten by the stream's and held for ever.
        {"live stream on a logged-in object",
         [](VexioDevice dev) {
             const VexioDevLoginPara login = LoginRecord(kDevices[1]);
             ASSERT_EQ(api().OpenDevice(dev, &login), 0u);
             StreamRequest live(1);
             StreamRecorder data;
             ASSERT_EQ(api().StartStream(dev, &live.record, &StreamRecorder::Callback, &data), 0u);
             EXPECT_EQ(api().StopStream(dev), 0u);
         }},
        // The playback's login would go back under the key of the device opened since.
        {"object opened while its playback runs",
         [](VexioDevice dev) {
             PlayBack play(3, At(8), At(9));
             StreamRecorder data;
             ASSERT_EQ(api().StartPlayBack(dev, &play.request, &StreamRecorder::Callback, &data), 0u);
             const VexioDevLoginPara login = LoginRecord(kDevices[1]);
             ASSERT_EQ(api().OpenDevice(dev, &login), 0u);
             EXPECT_EQ(api().StopPlayBack(dev), 0u);
         }},
        // The replaced device login would go back under the playback's key.
        {"object opened again after a playback",
         [](VexioDevice dev) {
             const VexioDevLoginPara first = LoginRecord(kDevices[1]);
             ASSERT_EQ(api().OpenDevice(dev, &first), 0u);
             PlayBack play(3, At(8), At(9));
             StreamRecorder data;
             ASSERT_EQ(api().StartPlayBack(dev, &play.request, &StreamRecorder::Callback, &data), 0u);
             EXPECT_EQ(api().StopPlayBack(dev), 0u);
             const VexioDevLoginPara second = LoginRecord(kDevices[2]);
             ASSERT_EQ(api().OpenDevice(dev, &second), 0u);
         }},
        // The rebooted device's login would stay in the registry, its reference lost.
        {"object rebooted after a playback",
         [](VexioDevice dev) {
             const VexioDevLoginPara login = LoginRecord(kDevices[1]);
             ASSERT_EQ(api().OpenDevice(dev, &login), 0u);
             PlayBack play(3, At(8), At(9));
             StreamRecorder data;
             ASSERT_EQ(api().StartPlayBack(dev, &play.request, &StreamRecorder::Callback, &data), 0u);
             EXPECT_EQ(api().StopPlayBack(dev), 0u);
             EXPECT_EQ(api().RebootDevice(dev), 0u);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TRSIM_LOGIN_STATS before;
        ASSERT_EQ(TRSIM_LoginStats(&before), 0);
        Log().Clear();
        VexioDevice dev = Create();
        c.run(dev);
        EXPECT_EQ(api().CloseDevice(dev), 0u);
        TRSIM_LOGIN_STATS after;
        ASSERT_EQ(TRSIM_LoginStats(&after), 0);
        EXPECT_EQ(after.dwHeld, before.dwHeld);
        EXPECT_EQ(Log().Find("logout error"), -1);
        EXPECT_EQ(Log().Find("ForceLogoutDevice error"), -1);
    }
}

// A playback's stop called on a live stream ends it with its own stop, its
// login included: nothing else would give that login back.
TEST_F(MediaLibrary, StopPlayBackOnALiveStreamEndsItWithItsLogin) {
    TRSIM_LOGIN_STATS before;
    ASSERT_EQ(TRSIM_LoginStats(&before), 0);
    VexioDevice dev = Create();
    StreamRequest request(1);
    StreamRecorder live;
    ASSERT_EQ(api().StartStream(dev, &request.record, &StreamRecorder::Callback, &live), 0u);
    EXPECT_EQ(api().StopPlayBack(dev), 0u);
    live.Stopped();
    ASSERT_EQ(TRSIM_WaitIdle(10000), 0);
    EXPECT_FALSE(live.Late());
    TRSIM_LOGIN_STATS after;
    ASSERT_EQ(TRSIM_LoginStats(&after), 0);
    EXPECT_EQ(after.dwHeld, before.dwHeld);
}

// A failed seek leaves the playback's login in place; a live stream started
// on the object ends it, so that a later seek cannot open a playback that
// calls the live stream's callback after its stop.
TEST_F(MediaLibrary, LiveStreamEndsThePlaybackLoginAFailedSeekLeft) {
    TRSIM_LOGIN_STATS before;
    ASSERT_EQ(TRSIM_LoginStats(&before), 0);
    VexioDevice dev = Create();
    PlayBack play(3, At(8), At(9));
    StreamRecorder recorded;
    ASSERT_EQ(api().StartPlayBack(dev, &play.request, &StreamRecorder::Callback, &recorded), 0u);
    ASSERT_EQ(TRSIM_FailNext("TR_PlayBackByTimeEx", TR_ERR_TIMEOUT, 3), 0);
    VexioTime from = At(8, 30);
    VexioTime to = At(9);
    ASSERT_NE(api().SeekStreamByAbsTime(dev, &from, &to), 0u);

    StreamRequest request(1);
    StreamRecorder live;
    ASSERT_EQ(api().StartStream(dev, &request.record, &StreamRecorder::Callback, &live), 0u);
    EXPECT_EQ(api().StopStream(dev), 0u);
    live.Stopped();
    EXPECT_NE(api().SeekStreamByAbsTime(dev, &from, &to), 0u);  // no playback login left to open on
    ASSERT_EQ(TRSIM_WaitIdle(10000), 0);
    EXPECT_FALSE(live.Late());
    TRSIM_LOGIN_STATS after;
    ASSERT_EQ(TRSIM_LoginStats(&after), 0);
    EXPECT_EQ(after.dwHeld, before.dwHeld);
}

}  // namespace
}  // namespace hosttest
