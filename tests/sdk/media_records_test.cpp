// Records, playback and snapshots of the stand-in SDK.
#include <ctime>
#include <future>
#include <string>

#include "media_fixture.h"

namespace sdk_test {
namespace {

// Drains a search handle from wherever it stands and leaves it open, so the caller still has to
// close it. The loop stops on 0 (no more files) as well as on -1 (bad call), so an empty result
// alone does not tell the two apart.
std::vector<TR_RECORDFILE_INFO> ReadAll(TR_HANDLE find) {
    std::vector<TR_RECORDFILE_INFO> files;
    TR_RECORDFILE_INFO info;
    while (TR_FindNextFile(find, &info) == 1) files.push_back(info);
    return files;
}

TEST_F(MediaTest, SearchListsTheChannelsOverlappingFilesOldestFirstBySearchType) {
    // The range opens in the middle of the first file, which runs from 8 to 9 o'clock, and closes
    // half an hour after midnight. A search that listed just the files lying wholly inside the
    // range would lose that first one.
    const TR_TIME from = Time(2026, 12, 1, 8, 30, 0);
    const TR_TIME to = Time(2026, 12, 2, 0, 30, 0);
    struct Case {
        int type;
        std::vector<std::string> names;
    };
    // The rows hold the names in the order the search must return them, as whole vectors are
    // compared. The any-alarm row is the union of the motion and alarm rows, and a plain number
    // such as 7 matches the files of that type.
    const Case cases[] = {
        {TR_RECORD_ALL, {"first.rec", "motion.rec", "alarm.rec", "late.rec"}},
        {TR_RECORD_MOTION, {"motion.rec"}},
        {TR_RECORD_ALARM, {"alarm.rec"}},
        {TR_RECORD_ANY_ALARM, {"motion.rec", "alarm.rec"}},
        {7, {"late.rec"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        const TR_HANDLE find = TR_FindFile(login, 1, c.type, nullptr, &from, &to, 0, 20000);
        ASSERT_NE(find, 0);
        std::vector<std::string> names;
        for (const TR_RECORDFILE_INFO& f : ReadAll(find)) names.push_back(f.filename);
        EXPECT_EQ(names, c.names);
        // The search is already drained here, yet a null record gives -1 and not 0, so the
        // argument counts before the end of the list does.
        EXPECT_EQ(TR_FindNextFile(find, nullptr), -1);
        EXPECT_EQ(TR_FindClose(find), 1);
    }

    const TR_HANDLE find = TR_FindFile(login, 1, TR_RECORD_ALL, nullptr, &from, &to, 0, 20000);
    TR_RECORDFILE_INFO f;
    ASSERT_EQ(TR_FindNextFile(find, &f), 1);
    // The entry shows the file's own times, not times clipped to the search: it starts at 8
    // although the search began at 8:30.
    EXPECT_EQ(f.ch, 1u);
    EXPECT_EQ(f.size, 2048u);
    EXPECT_EQ(f.nRecordFileType, 0);
    EXPECT_EQ(f.starttime.dwHour, 8u);
    EXPECT_EQ(f.endtime.dwHour, 9u);
    EXPECT_EQ(f.endtime.dwDay, 1u);
    // One of the four files was taken above, so three are left: the handle keeps its position
    // between calls.
    EXPECT_EQ(ReadAll(find).size(), 3u);
    EXPECT_EQ(TR_FindNextFile(find, &f), 0);  // and so on every further call
    EXPECT_EQ(TR_FindNextFile(find, &f), 0);
    EXPECT_EQ(TR_FindClose(find), 1);
    // The first close ends the handle, so the second fails. From then on a find gives -1, whereas
    // an open but exhausted search gives 0.
    EXPECT_EQ(TR_FindClose(find), 0);
    EXPECT_EQ(TR_GetLastError(), TR_ERR_INVALID_HANDLE);
    EXPECT_EQ(TR_FindNextFile(find, &f), -1);
}

TEST_F(MediaTest, DeviceWithoutARecordListRecordsContinuouslyInHourFiles) {
    const TR_HANDLE recorder = LoginRecorder();
    ASSERT_NE(recorder, 0);
    // A day before now back to three days before: whole files only.
    const std::time_t now = std::time(nullptr);
    // Cuts a moment down to the full hour in local time, so that a search bound falls on the edge
    // of an hour file.
    auto local = [](std::time_t t) {
        std::tm tm{};
#if defined(_WIN32)
        localtime_s(&tm, &t);
#else
        localtime_r(&t, &tm);
#endif
        return Time(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, 0, 0);
    };
    // The bounds are six hours apart and both more than a day back. With now at 14:20 the search
    // runs from 02:00 to 08:00 of the day before.
    const TR_TIME from = local(now - 36 * 3600);
    const TR_TIME to = local(now - 30 * 3600);
    const TR_HANDLE find = TR_FindFile(recorder, 7, TR_RECORD_ALL, nullptr, &from, &to, 0, 20000);
    ASSERT_NE(find, 0);
    const std::vector<TR_RECORDFILE_INFO> files = ReadAll(find);
    // A lower limit instead of exactly six: when clocks go back an hour between the bounds, their
    // local times are just five hours apart.
    ASSERT_GE(files.size(), 5u);
    for (const TR_RECORDFILE_INFO& f : files) {
        EXPECT_EQ(f.ch, 7u);
        EXPECT_EQ(f.starttime.dwMinute, 0u);
        // Adding 24 before the subtraction keeps the unsigned value from wrapping at midnight: a
        // file from 23 to 0 gives (0 + 24 - 23) % 24 = 1.
        EXPECT_EQ((f.endtime.dwHour + 24 - f.starttime.dwHour) % 24, 1u);
        // Channels count from 0 in the calls but from 1 in the file names, so channel 7 is ch08.
        // Searching backwards from position 0 makes rfind a test for a prefix.
        EXPECT_EQ(std::string(f.filename).rfind("ch08_", 0), 0u) << f.filename;
        EXPECT_EQ(f.size, 1024u * 3600u / 8u);
    }
    EXPECT_EQ(TR_FindClose(find), 1);
}

TEST_F(MediaTest, SearchRefusesBadArguments) {
    const TR_TIME from = Time(2026, 12, 1, 8, 0, 0);
    const TR_TIME to = Time(2026, 12, 1, 9, 0, 0);
    // 30 February has a month and a day that look fine on their own, so refusing it takes a check
    // of the day against the month.
    const TR_TIME bad = Time(2026, 2, 30, 8, 0, 0);
    EXPECT_EQ(TR_FindFile(4711, 0, 0, nullptr, &from, &to, 0, 100), 0);
    EXPECT_EQ(TR_GetLastError(), TR_ERR_INVALID_HANDLE);
    // Channel 4 is the first one past the end for this login, whose channels are 0 to 3.
    EXPECT_EQ(TR_FindFile(login, 4, 0, nullptr, &from, &to, 0, 100), 0);
    EXPECT_EQ(TR_GetLastError(), TR_ERR_CHANNEL);
    EXPECT_EQ(TR_FindFile(login, 0, 0, nullptr, &bad, &to, 0, 100), 0);
    EXPECT_EQ(TR_GetLastError(), TR_ERR_PARAM);
    // Both times are valid here and just their order is wrong.
    EXPECT_EQ(TR_FindFile(login, 0, 0, nullptr, &to, &from, 0, 100), 0);
    EXPECT_EQ(TR_GetLastError(), TR_ERR_PARAM);
}

TEST_F(MediaTest, PlaybackDeliversTheSpanThenReportsItsEnd) {
    PacketRecorder recorder;
    const TR_TIME from = Time(2026, 12, 1, 8, 0, 0);
    const TR_TIME to = Time(2026, 12, 1, 8, 0, 2);
    // Both callbacks get the same recorder as their user pointer, so it has to outlive the
    // playback and collects the data and the end report in one place.
    const TR_HANDLE play = TR_PlayBackByTimeEx(login, 1, &from, &to, nullptr, &PacketRecorder::Position, &recorder,
                                               &PacketRecorder::Data, &recorder);
    ASSERT_NE(play, 0);
    // A refused speed leaves the playback running as it was. The accepted factor 16 changes the
    // pace and not the number of frames, so the count below still follows from the span.
    EXPECT_EQ(TR_SetPlayBackSpeed(play, 3.0), 0);
    EXPECT_EQ(TR_GetLastError(), TR_ERR_PARAM);
    ASSERT_EQ(TR_SetPlayBackSpeed(play, 16.0), 1);
    // Pausing and resuming at once must lose no frame, which the unbroken sequence numbers below
    // confirm.
    EXPECT_EQ(TR_PausePlayBack(play, 1), 1);
    EXPECT_EQ(TR_PausePlayBack(play, 0), 1);
    ASSERT_TRUE(recorder.WaitForEnd());
    const std::vector<Packet> data = recorder.DataPackets();
    ASSERT_EQ(data.size(), 100u);  // two seconds at 50 frames per second
    for (size_t i = 0; i < data.size(); ++i) {
        // EXPECT_EQ takes its operands by reference. The unary plus turns the header field into a
        // temporary value, so nothing is bound to the field itself.
        EXPECT_EQ(+data[i].header.qwSequence, i);
        EXPECT_EQ(+data[i].header.dwChannel, 1u);
    }
    EXPECT_EQ(recorder.Ends(), 1);
    ASSERT_EQ(TR_StopPlayBack(play), 1);
    // Has to come after the stop has returned: it marks the moment from which any further callback
    // counts as late for LateCalls.
    recorder.StopReturned();
    EXPECT_EQ(TR_StopPlayBack(play), 0);
    EXPECT_EQ(TR_PausePlayBack(play, 1), 0);
    EXPECT_EQ(TR_GetLastError(), TR_ERR_INVALID_HANDLE);
    EXPECT_FALSE(recorder.LateCalls());

    // The two times are swapped here, and the next call names a channel the device lacks. Both
    // must return 0 and start nothing.
    EXPECT_EQ(TR_PlayBackByTimeEx(login, 1, &to, &from, nullptr, nullptr, nullptr, &PacketRecorder::Data, nullptr), 0);
    EXPECT_EQ(TR_GetLastError(), TR_ERR_PARAM);
    EXPECT_EQ(TR_PlayBackByTimeEx(login, 9, &from, &to, nullptr, nullptr, nullptr, &PacketRecorder::Data, nullptr), 0);
    EXPECT_EQ(TR_GetLastError(), TR_ERR_CHANNEL);
}

TEST_F(MediaTest, PausedPlaybackSendsNothingUntilResumed) {
    PacketRecorder recorder;
    const TR_TIME from = Time(2026, 12, 1, 8, 0, 0);
    const TR_TIME to = Time(2026, 12, 1, 8, 0, 10);
    const TR_HANDLE play = TR_PlayBackByTimeEx(login, 0, &from, &to, nullptr, &PacketRecorder::Position, &recorder,
                                               &PacketRecorder::Data, &recorder);
    ASSERT_NE(play, 0);
    std::promise<void> paused;
    // Installed after the start call has returned, so play already holds its handle when the
    // lambda uses it. Sequence number 4 comes once, which matters because setting a promise twice
    // throws.
    recorder.OnPacket([&](const Packet& p) {
        if (p.type == TR_DATA_STREAM && p.header.qwSequence == 4) {
            EXPECT_EQ(TR_PausePlayBack(play, 1), 1);  // the stream's own thread: no packet can slip in
            // Called after a pause here, not a stop, so that a packet sent while paused is counted
            // as late.
            recorder.StopReturned();
            paused.set_value();
        }
    });
    ASSERT_EQ(paused.get_future().wait_for(kHangGuard), std::future_status::ready);
    // The handler refers to local variables of this test, so it is removed once it has done its
    // work.
    recorder.OnPacket(nullptr);
    // A second playback runs through on the same stream threads meanwhile.
    PacketRecorder other;
    const TR_TIME shortEnd = Time(2026, 12, 1, 8, 0, 1);
    const TR_HANDLE second = TR_PlayBackByTimeEx(login, 1, &from, &shortEnd, nullptr, &PacketRecorder::Position,
                                                 &other, &PacketRecorder::Data, &other);
    ASSERT_EQ(TR_SetPlayBackSpeed(second, 16.0), 1);
    ASSERT_TRUE(other.WaitForEnd());
    // The second playback's run is the time in which a leaking pause would show. Five packets are
    // the sequence numbers 0 to 4, the last being the one that paused.
    EXPECT_FALSE(recorder.LateCalls());
    EXPECT_EQ(recorder.DataPackets().size(), 5u);
    // Both playbacks are stopped before the recorders go out of scope, as the callbacks hold plain
    // pointers to them. A paused playback can be stopped without resuming it.
    EXPECT_EQ(TR_StopPlayBack(second), 1);
    EXPECT_EQ(TR_StopPlayBack(play), 1);
}

TEST_F(MediaTest, SnapshotReturnsAJpegPictureInTheReceiveBuffer) {
    std::vector<uint8_t> buffer(2 * 1024 * 1024);
    TR_SNAP_IN in;
    // Zeroing leaves the file path empty, and a filled path is refused below. The size field must
    // then be set by hand, since a wrong size is refused too.
    std::memset(&in, 0, sizeof(in));
    in.dwSize = sizeof(in);
    in.stuParam.Channel = 3;
    in.stuParam.Quality = 3;
    in.stuParam.ImageSize = 1;
    TR_SNAP_OUT out;
    std::memset(&out, 0, sizeof(out));
    out.dwSize = sizeof(out);
    out.szPicBuf = buffer.data();
    out.dwPicBufLen = static_cast<uint32_t>(buffer.size());
    ASSERT_EQ(TR_SnapPictureToFile(login, &in, &out, 8000), 1);
    // Kept because the first case below offers a buffer exactly one byte shorter than this
    // picture.
    const uint32_t length = out.dwPicBufRetLen;
    ASSERT_GT(length, 1000u);
    EXPECT_EQ(buffer[0], 0xFF);
    EXPECT_EQ(buffer[1], 0xD8);  // start of image
    EXPECT_EQ(buffer[length - 2], 0xFF);
    EXPECT_EQ(buffer[length - 1], 0xD9);  // end of image

    struct Case {
        const char* what;
        // A std::function and not a plain function pointer, because the first case captures the
        // picture's length.
        std::function<void(TR_SNAP_IN*, TR_SNAP_OUT*)> change;
        unsigned int error;
    };
    const Case cases[] = {
        {"buffer one byte too small", [&](TR_SNAP_IN*, TR_SNAP_OUT* o) { o->dwPicBufLen = length - 1; },
         TR_ERR_BUFFER_SMALL},
        {"channel past the last", [](TR_SNAP_IN* i, TR_SNAP_OUT*) { i->stuParam.Channel = 4; }, TR_ERR_CHANNEL},
        {"quality 0", [](TR_SNAP_IN* i, TR_SNAP_OUT*) { i->stuParam.Quality = 0; }, TR_ERR_PARAM},
        {"image size 3", [](TR_SNAP_IN* i, TR_SNAP_OUT*) { i->stuParam.ImageSize = 3; }, TR_ERR_PARAM},
        {"a file path", [](TR_SNAP_IN* i, TR_SNAP_OUT*) { std::strcpy(i->szFilePath, "x.jpg"); },
         TR_ERR_NOT_SUPPORTED},
        {"wrong record size", [](TR_SNAP_IN* i, TR_SNAP_OUT*) { i->dwSize = 300; }, TR_ERR_PARAM},
        {"no receive buffer", [](TR_SNAP_IN*, TR_SNAP_OUT* o) { o->szPicBuf = nullptr; }, TR_ERR_PARAM},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from copies of the request that worked, so its single change is the
        // sole reason for the refusal. The copies still point to the same picture buffer.
        TR_SNAP_IN i = in;
        TR_SNAP_OUT o = out;
        // The copy carries the length of the good picture. Clearing it lets the last check show
        // that a refused call reports no length.
        o.dwPicBufRetLen = 0;
        c.change(&i, &o);
        EXPECT_EQ(TR_SnapPictureToFile(login, &i, &o, 8000), 0);
        EXPECT_EQ(TR_GetLastError(), c.error);
        EXPECT_EQ(o.dwPicBufRetLen, 0u);
    }
}

TEST_F(MediaTest, TalkAndPlayerCallsKnowNoTalkAndNoPort) {
    // The data and its size are valid, which leaves the handle -1 as the reason for the refusal.
    const char data[4] = {1, 2, 3, 4};
    EXPECT_EQ(TR_TalkSendData(-1, data, sizeof(data)), 0);
    EXPECT_EQ(TR_GetLastError(), TR_ERR_INVALID_HANDLE);
    EXPECT_EQ(TR_StopTalkEx(-1), 0);
    EXPECT_EQ(TR_GetLastError(), TR_ERR_INVALID_HANDLE);
}

}  // namespace
}  // namespace sdk_test
