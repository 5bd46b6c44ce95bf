// Media subcommands: live, records, playback and snapshot, and the media
// part of the demo.
#include <atomic>
#include <cmath>
#include <chrono>
#include <cinttypes>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "demo_video.h"
#include "probe.h"
#include "trsim.h"

namespace probe {
namespace {

// Runs live video, record searches, playback and snapshots through the plugin and judges what
// arrives. For streams, a StreamStats is passed as the callback's user pointer; it counts packets,
// follows their sequence numbers and may write them to files, while the command thread polls it
// with Get or waits in WaitEnd. Live and playback carry the login inside the stream request,
// whereas the record search and the snapshot open the device first. In each command the stream is
// stopped before its final figures are read, and Fini comes last. MediaTour checks the same
// functions for the demo. The constant is the result that keeps a record search going.
constexpr uint32_t kFileFound = 1000;

// What a stream delivered to the probe's stream data callback.
class StreamStats {
public:
    // out takes the video payloads of stream data (without our packet
    // header and without the description blocks); raw takes everything as
    // delivered. Either may be null.
    explicit StreamStats(SavedFile* out = nullptr, SavedFile* raw = nullptr) : m_out(out), m_raw(raw) {}

    static void Callback(void*, uint32_t type, void* descriptor, void* user) {
        auto* self = static_cast<StreamStats*>(user);
        const auto* d = static_cast<const VexioStreamData*>(descriptor);
        std::lock_guard<std::mutex> lock(self->m_mutex);
        if (type == VEXIO_DATA_END) {
            self->m_ended = true;
            self->m_cv.notify_all();
            return;
        }
        if (type == VEXIO_DATA_MEDIA_INFO || type == VEXIO_DATA_MEDIA_HEADER) ++self->m_blocks;
        if (self->m_raw != nullptr && d->pData != nullptr) self->m_raw->Write(d->pData, d->dwLength);
        if (type != VEXIO_DATA_STREAM) return;
        ++self->m_packets;
        self->m_bytes += d->dwLength;
        if (d->pData != nullptr && d->dwLength >= sizeof(TRSIM_PACKET_HEADER)) {
            TRSIM_PACKET_HEADER h;
            std::memcpy(&h, d->pData, sizeof(h));
            if (self->m_out != nullptr && h.dwMagic == TRSIM_PACKET_MAGIC) {
                // The payload as the header counts it, never past the packet.
                const size_t room = d->dwLength - sizeof(h);
                const size_t length = h.dwPayloadLength < room ? h.dwPayloadLength : room;
                self->m_out->Write(static_cast<const uint8_t*>(d->pData) + sizeof(h), length);
            }
            // A new sequence start (a seek) begins a new run.
            if (self->m_packets == 1 || h.qwSequence == 0) {
                self->m_next = h.qwSequence + 1;
            } else if (h.qwSequence >= self->m_next) {
                self->m_lost += h.qwSequence - self->m_next;
                self->m_next = h.qwSequence + 1;
            } else {
                ++self->m_disorder;
            }
        }
    }

    struct Figures {
        uint64_t packets, bytes, lost, disorder, blocks;
        bool ended;
    };
    // Copies all figures under one lock, so they belong to the same moment even while packets keep
    // arriving.
    Figures Get() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return Figures{m_packets, m_bytes, m_lost, m_disorder, m_blocks, m_ended};
    }
    // Returns true once the end mark has come, at once if it came before the call, and false when
    // the bound runs out. The flag is never reset, so one object serves one stream.
    bool WaitEnd(std::chrono::seconds bound) {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_cv.wait_for(lock, bound, [&] { return m_ended; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    SavedFile* m_out;
    SavedFile* m_raw;
    uint64_t m_packets = 0;
    uint64_t m_bytes = 0;
    uint64_t m_lost = 0;
    uint64_t m_disorder = 0;
    uint64_t m_blocks = 0;
    // One more than the highest sequence number seen in the current run.
    uint64_t m_next = 0;
    bool m_ended = false;
};

void PrintProgress(ProgressLine& line, const char* what, const StreamStats::Figures& f, double seconds, bool final) {
    // An average since the start, not the current rate: 500 packets after 2 seconds give 250.0.
    // The test avoids dividing by zero.
    const double rate = seconds > 0 ? f.packets / seconds : 0.0;
    char text[256];
    std::snprintf(text, sizeof(text),
                  "%s: %" PRIu64 " packets, %" PRIu64 " bytes, %.1f packets/s, %" PRIu64 " lost, %" PRIu64
                  " out of order",
                  what, f.packets, f.bytes, rate, f.lost, f.disorder);
    if (final) {
        line.Finish(text);
    } else {
        line.Update(text);
    }
}

// Writes the form that ParseTime reads, with a space as separator, so printed times can be used as
// arguments again once quoted.
std::string TimeText(const VexioTime& t) {
    char buf[32];
    std::snprintf(buf, sizeof(buf), "%04u-%02u-%02u %02u:%02u:%02u", t.dwYear, t.dwMonth, t.dwDay, t.dwHour,
                  t.dwMinute, t.dwSecond);
    return buf;
}

// Has to stay an aggregate without constructors, because MediaTour fills the base's members and
// the channel from one brace list.
struct Target : DeviceTarget {
    int channel = 1;
};

// Keeps pointers into the strings of the Target, which must therefore outlive it and keep those
// strings unchanged. The channel is copied, so changing it in the Target later does not affect a
// record already made.
struct StreamRecord {
    explicit StreamRecord(const Target& t) {
        // Fields not set below stay zero; nStreamType is one, which RunLive fills in and the
        // others leave at 0.
        std::memset(&record, 0, sizeof(record));
        record.pszDevAddr = t.address.c_str();
        record.wDevPort = t.port;
        record.nChannel = t.channel;
        record.pszUserName = t.user.c_str();
        record.pszPassword = t.password.c_str();
        record.pszUrl = "";
    }
    VexioStreamRequest record;
};


double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

VexioTime ToVexio(const DateTime& d) {
    return VexioTime{static_cast<uint32_t>(d.year), static_cast<uint32_t>(d.month), static_cast<uint32_t>(d.day),
                     static_cast<uint32_t>(d.hour), static_cast<uint32_t>(d.minute), static_cast<uint32_t>(d.second)};
}

std::string IsoOf(const VexioTime& t) {
    return IsoTime(static_cast<int>(t.dwYear), static_cast<int>(t.dwMonth), static_cast<int>(t.dwDay),
                   static_cast<int>(t.dwHour), static_cast<int>(t.dwMinute), static_cast<int>(t.dwSecond));
}

Target MediaTarget(const Arguments& args) {
    Target t;
    static_cast<DeviceTarget&>(t) = TargetOf(args);
    t.channel = static_cast<int>(args.Integer("CHANNEL"));
    return t;
}

// The files of out= and raw=, opened before the plugin starts; false with
// the reason said.
bool OpenFiles(const Arguments& args, SavedFile* out, SavedFile* raw) {
    if (args.Has("out") && !out->Open(args.Text("out"))) {
        Say("%s", out->error().c_str());
        return false;
    }
    if (args.Has("raw") && !raw->Open(args.Text("raw"))) {
        Say("%s", raw->error().c_str());
        return false;
    }
    return true;
}

// Close both files; false with the reason said when a write or a close failed.
bool CloseFiles(SavedFile* out, SavedFile* raw) {
    bool ok = true;
    for (SavedFile* f : {out, raw}) {
        if (f->open() && !f->Close()) {
            Say("%s", f->error().c_str());
            ok = false;
        }
    }
    return ok;
}

// The summary of a stream: on standard error, and as the record of --json.
Json::Value StreamSummary(const Target& t, const StreamStats::Figures& f, double seconds, const SavedFile& out,
                          const SavedFile& raw) {
    Json::Value r = DeviceRecord(t);
    r["channel"] = t.channel;
    r["seconds"] = std::round(seconds * 10) / 10;
    r["packets"] = static_cast<Json::UInt64>(f.packets);
    r["bytes"] = static_cast<Json::UInt64>(f.bytes);
    r["packetsPerSecond"] = seconds > 0 ? std::round(f.packets / seconds * 10) / 10 : 0.0;
    r["lost"] = static_cast<Json::UInt64>(f.lost);
    r["outOfOrder"] = static_cast<Json::UInt64>(f.disorder);
    for (const SavedFile* file : {&out, &raw}) {
        if (file->path().empty()) continue;
        Json::Value saved(Json::objectValue);
        saved["file"] = file->path();
        saved["bytes"] = static_cast<Json::UInt64>(file->bytes());
        r[file == &out ? "out" : "raw"] = saved;
    }
    return r;
}

bool FromBeforeTo(const Arguments& args, std::string* why) {
    if (CompareDateTime(args.Time("FROM"), args.Time("TO")) <= 0) return true;
    *why = "FROM must not be after TO";
    return false;
}

bool FilesApart(const Arguments& args, std::string* why) {
    if (!args.Has("out") || !args.Has("raw") || args.Text("out") != args.Text("raw")) return true;
    *why = "out= and raw= must name different files";
    return false;
}

bool CheckLive(const Arguments& args, std::string* why) { return FilesApart(args, why); }

bool CheckPlayback(const Arguments& args, std::string* why) {
    if (!FilesApart(args, why)) return false;
    if (CompareDateTime(args.Time("FROM"), args.Time("TO")) >= 0) {
        *why = "FROM must be before TO";
        return false;
    }
    if (args.Has("seek") && (CompareDateTime(args.Time("seek"), args.Time("FROM")) < 0 ||
                             CompareDateTime(args.Time("seek"), args.Time("TO")) >= 0)) {
        *why = "seek= must lie from FROM up to TO";
        return false;
    }
    return true;
}

}  // namespace

int RunLive(Probe& probe, const Arguments& args) {
    const Target t = MediaTarget(args);
    const double seconds = args.Decimal("seconds");
    const int streamType = static_cast<int>(args.Integer("stream"));
    SavedFile out;
    SavedFile raw;
    if (!OpenFiles(args, &out, &raw)) return kExitFailed;
    int status = kExitOk;
    if (!StartPlugin(probe)) {
        status = kExitFailed;
    } else {
        const PluginApi& api = probe.api();
        DeviceHandle dev(api);
        StreamStats stats(&out, &raw);
        StreamRecord request(t);
        request.record.nStreamType = streamType;
        const uint32_t rc = api.DeviceObject_StartStream(dev.get(), &request.record, &StreamStats::Callback, &stats);
        Say("StartStream %s:%u channel %d stream %d -> %s", t.address.c_str(), t.port, t.channel, streamType,
            DescribeCode(rc).c_str());
        if (rc != 0) {
            status = kExitFailed;
        } else {
            const auto begin = std::chrono::steady_clock::now();
            ProgressLine progress;
            // A file that cannot be written ends the stream at once.
            while (Seconds(begin) < seconds && !out.failed() && !raw.failed()) {
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                PrintProgress(progress, "live", stats.Get(), Seconds(begin), false);
            }
            api.DeviceObject_StopStream(dev.get());
            const StreamStats::Figures f = stats.Get();
            const double elapsed = Seconds(begin);
            PrintProgress(progress, "live", f, elapsed, true);
            if (f.lost != 0 || f.disorder != 0 || f.packets == 0) status = kExitFailed;
            if (!CloseFiles(&out, &raw)) status = kExitFailed;
            if (args.json) PrintRecord(StreamSummary(t, f, elapsed, out, raw), true);
        }
        dev.Destroy();
    }
    if (!CloseFiles(&out, &raw)) status = kExitFailed;
    probe.Fini();
    return status;
}

int RunRecords(Probe& probe, const Arguments& args) {
    const Target t = MediaTarget(args);
    const VexioTime from = ToVexio(args.Time("FROM"));
    const VexioTime to = ToVexio(args.Time("TO"));
    const std::string type = args.Text("type");
    return WithDevice(probe, args, [&](const PluginApi& api, VexioDevice dev) {
        VexioFindRecordPara find;
        std::memset(&find, 0, sizeof(find));
        find.dwChannel = static_cast<uint32_t>(t.channel);
        find.byRecordType = static_cast<uint8_t>(type[0]);
        find.stStartTime = from;
        find.stEndTime = to;
        const uint32_t rc = api.DeviceObject_FindRecordFiles(dev, &find);
        Say("FindRecordFiles channel %d %s - %s type %s -> %s", t.channel, IsoOf(from).c_str(), IsoOf(to).c_str(),
            type.c_str(), DescribeCode(rc).c_str());
        Json::Value files(Json::arrayValue);
        VexioRecordFileInfo file;
        std::memset(&file, 0, sizeof(file));
        uint32_t next = 0;
        while ((next = api.DeviceObject_FindNextRecordFile(dev, &file)) == kFileFound) {
            Json::Value f(Json::objectValue);
            f["start"] = IsoOf(file.stStartTime);
            f["end"] = IsoOf(file.stEndTime);
            f["type"] = std::string(1, static_cast<char>(file.byRecordType));
            f["bytes"] = file.dwFileSize;
            f["name"] = std::string(file.szFileName, strnlen(file.szFileName, sizeof(file.szFileName)));
            files.append(f);
        }
        api.DeviceObject_CloseFindRecord(dev);
        if (next == 1001 || rc != 0) {
            Say("the record search could not be opened (FindNextRecordFile -> %u)", next);
            return kExitFailed;
        }
        Say("%u file(s)", files.size());
        Json::Value record = DeviceRecord(t);
        record["channel"] = t.channel;
        record["start"] = IsoOf(from);
        record["end"] = IsoOf(to);
        record["type"] = type;
        record["files"] = files;
        PrintRecord(record, args.json);
        return kExitOk;
    });
}

int RunPlayback(Probe& probe, const Arguments& args) {
    const Target t = MediaTarget(args);
    VexioTime from = ToVexio(args.Time("FROM"));
    VexioTime to = ToVexio(args.Time("TO"));
    VexioTime seekTo = ToVexio(args.Time("seek"));
    const double speed = args.Decimal("speed");
    const double pause = args.Decimal("pause");
    SavedFile out;
    SavedFile raw;
    if (!OpenFiles(args, &out, &raw)) return kExitFailed;
    int status = kExitOk;
    if (!StartPlugin(probe)) {
        status = kExitFailed;
    } else {
        const PluginApi& api = probe.api();
        DeviceHandle dev(api);
        StreamStats stats(&out, &raw);
        StreamRecord stream(t);
        VexioPlayBackRequest request{&stream.record, &from, &to};
        const auto begin = std::chrono::steady_clock::now();
        uint32_t rc = api.DeviceObject_StartPlayBack(dev.get(), &request, &StreamStats::Callback, &stats);
        Say("StartPlayBack channel %d %s - %s -> %s", t.channel, IsoOf(from).c_str(), IsoOf(to).c_str(),
            DescribeCode(rc).c_str());
        if (rc != 0) {
            status = kExitFailed;
        } else {
            if (speed != 1.0) {
                rc = api.DeviceObject_SetStreamScale(dev.get(), speed);
                Say("SetStreamScale %s -> %s", DecimalText(speed).c_str(), DescribeCode(rc).c_str());
                if (rc != 0) status = kExitFailed;
            }
            if (pause > 0) {
                Say("PauseStream -> %s", DescribeCode(api.DeviceObject_PauseStream(dev.get())).c_str());
                std::this_thread::sleep_for(std::chrono::duration<double>(pause));
                Say("ResumeStream -> %s", DescribeCode(api.DeviceObject_ResumeStream(dev.get())).c_str());
            }
            if (args.Has("seek")) {
                rc = api.DeviceObject_SeekStreamByAbsTime(dev.get(), &seekTo, &to);
                Say("SeekStreamByAbsTime %s -> %s", IsoOf(seekTo).c_str(), DescribeCode(rc).c_str());
                if (rc != 0) status = kExitFailed;
                if (rc == 0 && speed != 1.0) api.DeviceObject_SetStreamScale(dev.get(), speed);
            }
            ProgressLine progress;
            bool ended = false;
            while (status == kExitOk && !out.failed() && !raw.failed() &&
                   !(ended = stats.WaitEnd(std::chrono::seconds(1)))) {
                PrintProgress(progress, "playback", stats.Get(), Seconds(begin), false);
            }
            api.DeviceObject_StopPlayBack(dev.get());
            const StreamStats::Figures f = stats.Get();
            const double elapsed = Seconds(begin);
            PrintProgress(progress, "playback", f, elapsed, true);
            if (ended) Say("end of playback reported");
            if (f.lost != 0 || f.disorder != 0) status = kExitFailed;
            if (!CloseFiles(&out, &raw)) status = kExitFailed;
            if (args.json) {
                Json::Value summary = StreamSummary(t, f, elapsed, out, raw);
                summary["start"] = IsoOf(from);
                summary["end"] = IsoOf(to);
                summary["speed"] = speed;
                summary["ended"] = ended;
                PrintRecord(summary, true);
            }
        }
        dev.Destroy();
    }
    if (!CloseFiles(&out, &raw)) status = kExitFailed;
    probe.Fini();
    return status;
}

int RunSnapshot(Probe& probe, const Arguments& args) {
    const Target t = MediaTarget(args);
    const std::string path = args.Text("FILE");
    const uint32_t quality = static_cast<uint32_t>(args.Integer("quality"));
    const uint32_t size = static_cast<uint32_t>(args.Integer("size"));
    return WithDevice(probe, args, [&](const PluginApi& api, VexioDevice dev) {
        std::vector<uint8_t> picture(2 * 1024 * 1024);
        uint32_t written = 0;
        const uint32_t rc = api.DeviceObject_CapturePicture(dev, static_cast<uint32_t>(t.channel), 0, size, quality,
                                                            picture.data(), static_cast<uint32_t>(picture.size()),
                                                            &written, nullptr);
        Say("CapturePicture channel %d -> %s, %u bytes", t.channel, DescribeCode(rc).c_str(), written);
        if (rc != 0) return kExitFailed;
        SavedFile file;
        if (file.Open(path)) file.Write(picture.data(), written);
        if (!file.Close()) {
            Say("%s", file.error().c_str());
            return kExitFailed;
        }
        Json::Value record = DeviceRecord(t);
        record["channel"] = t.channel;
        record["file"] = path;
        record["bytes"] = written;
        PrintRecord(record, args.json);
        return kExitOk;
    });
}

namespace {

ArgRow ChannelRow() { return IntegerArg("CHANNEL", 1, 256, "the channel, from 1"); }
ArgRow OutRow() {
    return TextArg("out", 1, 0, "keep the video payloads in FILE (without our packet header and the description "
                                "blocks); a write that fails ends the stream and the run (exit 1)")
        .As("FILE");
}
ArgRow RawRow() { return TextArg("raw", 1, 0, "keep every block in FILE as it was delivered").As("FILE"); }

}  // namespace

const Subcommand kLiveCommand{
    {"live",
     "stream a channel with a progress line on standard error (packets, bytes, rate, packets lost by sequence "
     "number), optionally keeping the stream in a file; --json prints the summary as a document",
     {Form{"",
           true,
           {ChannelRow()},
           {DecimalArg("seconds", 0.1, 86400, "how long to stream").As("SECONDS").Default("5"),
            IntegerArg("stream", 0, 1, "the stream: 0 the main stream, 1 the sub-stream").Default("0"), OutRow(),
            RawRow()},
           {},
           "",
           CheckLive}},
     ""},
    RunLive};

const Subcommand kRecordsCommand{
    {"records",
     "list a channel's recordings between two local times",
     {Form{"",
           true,
           {ChannelRow(), TimeArg("FROM", "the start of the span"), TimeArg("TO", "the end of the span")},
           {WordArg("type", {"1", "2", "E"}, "the kind of recording: 1 every file, 2 motion, E alarm").Default("1")},
           {},
           "",
           FromBeforeTo}},
     ""},
    RunRecords};

const Subcommand kPlaybackCommand{
    {"playback",
     "play a span of a channel's recordings back with progress on standard error, optionally paused, sought and "
     "at another speed (1/16, 1/8, 1/4, 1/2, 1, 2, 4, 8 or 16); --json prints the summary as a document",
     {Form{"",
           true,
           {ChannelRow(), TimeArg("FROM", "the start of the span"), TimeArg("TO", "the end of the span")},
           {DecimalOneOf("speed", {"1/16", "1/8", "1/4", "1/2", "1", "2", "4", "8", "16"},
                         "the playback speed, a multiple of the recorded pace (0.5 and 1/2 alike)")
                .Default("1"),
            DecimalArg("pause", 0, 3600, "pause the playback this many seconds after it started")
                .As("SECONDS")
                .Default("0"),
            TimeArg("seek", "jump to this time, from FROM up to TO"), OutRow(), RawRow()},
           {},
           "",
           CheckPlayback}},
     ""},
    RunPlayback};

const Subcommand kSnapshotCommand{
    {"snapshot",
     "save a channel's picture as a JPEG file",
     {Form{"",
           true,
           {ChannelRow(), TextArg("FILE", 1, 0, "the JPEG file to write")},
           {IntegerArg("quality", 0, 2, "the picture quality").Default("2"),
            IntegerArg("size", 0, 2, "the picture size").Default("0")},
           {},
           "",
           nullptr}},
     ""},
    RunSnapshot};

bool MediaTour(const PluginApi& api, const std::string& address, uint16_t port, const std::string& user,
               const std::string& password, const std::function<bool(bool, const std::string&)>& check,
               const std::string& videoDir, const std::function<void(const std::string&)>& note) {
    Target t{address, port, user, password, 1};
    bool ok = true;
    // A few seconds of live video of two channels, the first one saved.
    {
        DeviceHandle first(api);
        DeviceHandle second(api);
        StreamStats a;
        StreamStats b;
        SavedStream saved(videoDir, "live-channel1.h264", &StreamStats::Callback, &a);
        StreamRecord ra(t);
        t.channel = 2;
        StreamRecord rb(t);
        const uint32_t rcA = api.DeviceObject_StartStream(first.get(), &ra.record, &SavedStream::Callback, &saved);
        const uint32_t rcB = api.DeviceObject_StartStream(second.get(), &rb.record, &StreamStats::Callback, &b);
        ok &= check(rcA == 0 && rcB == 0, "StartStream of channels 1 and 2 -> " + DescribeCode(rcA) + ", " +
                                              DescribeCode(rcB));
        std::this_thread::sleep_for(std::chrono::seconds(3));
        api.DeviceObject_StopStream(first.get());
        api.DeviceObject_StopStream(second.get());
        for (StreamStats* s : {&a, &b}) {
            const StreamStats::Figures f = s->Get();
            ok &= check(f.packets > 0 && f.lost == 0 && f.disorder == 0 && f.blocks == 2,
                        "live: description blocks, then " + std::to_string(f.packets) + " packets, " +
                            std::to_string(f.bytes) + " bytes, " + std::to_string(f.lost) + " lost");
        }
        // The simulated devices' main stream: 640 x 360.
        ok &= saved.Check("live stream of channel 1", 640, 360, check, note);
    }
    // The record list of channel 1 over the last two hours, and a short
    // playback from the first file.
    {
        DeviceHandle dev(api);
        VexioDevLoginPara login;
        std::string error;
        const bool made = MakeLoginRecord(address, port, user, password, &login, &error);
        ok &= check(made && dev.Open(login) == 0, "OpenDevice for the record list");
        const std::time_t now = std::time(nullptr);
        auto local = [](std::time_t at) {
            const std::tm tm = LocalTime(at);
            return VexioTime{static_cast<uint32_t>(tm.tm_year + 1900), static_cast<uint32_t>(tm.tm_mon + 1),
                             static_cast<uint32_t>(tm.tm_mday), static_cast<uint32_t>(tm.tm_hour),
                             static_cast<uint32_t>(tm.tm_min), static_cast<uint32_t>(tm.tm_sec)};
        };
        VexioFindRecordPara find;
        std::memset(&find, 0, sizeof(find));
        find.dwChannel = 1;
        find.byRecordType = '1';
        find.stStartTime = local(now - 3 * 3600);
        find.stEndTime = local(now);
        const uint32_t rc = api.DeviceObject_FindRecordFiles(dev.get(), &find);
        int files = 0;
        VexioRecordFileInfo file;
        VexioTime firstStart{};
        while (api.DeviceObject_FindNextRecordFile(dev.get(), &file) == kFileFound) {
            if (files++ == 0) firstStart = file.stStartTime;
        }
        api.DeviceObject_CloseFindRecord(dev.get());
        ok &= check(rc == 0 && files >= 3, "FindRecordFiles of the last three hours: " + std::to_string(files) +
                                              " file(s), the first from " + TimeText(firstStart));

        DeviceHandle player(api);
        StreamStats stats;
        SavedStream saved(videoDir, "playback-channel1.h264", &StreamStats::Callback, &stats);
        t.channel = 1;
        StreamRecord stream(t);
        VexioTime to = firstStart;
        to.dwSecond += 4;
        VexioPlayBackRequest request{&stream.record, &firstStart, &to};
        const uint32_t started = api.DeviceObject_StartPlayBack(player.get(), &request, &SavedStream::Callback, &saved);
        const uint32_t scaled = started == 0 ? api.DeviceObject_SetStreamScale(player.get(), 4.0) : started;
        const bool ended = started == 0 && stats.WaitEnd(std::chrono::seconds(30));
        api.DeviceObject_StopPlayBack(player.get());
        const StreamStats::Figures f = stats.Get();
        ok &= check(started == 0 && scaled == 0 && ended && f.packets > 0 && f.lost == 0,
                    "four seconds of playback at speed 4: " + std::to_string(f.packets) + " packets, end reported");
        ok &= saved.Check("playback of channel 1", 640, 360, check, note);

        std::vector<uint8_t> picture(2 * 1024 * 1024);
        uint32_t written = 0;
        const uint32_t snap = api.DeviceObject_CapturePicture(dev.get(), 1, 0, 0, 2, picture.data(),
                                                              static_cast<uint32_t>(picture.size()), &written, nullptr);
        ok &= check(snap == 0 && written > 2 && picture[0] == 0xFF && picture[1] == 0xD8,
                    "CapturePicture of channel 1: a JPEG picture of " + std::to_string(written) + " bytes");
    }
    return ok;
}

}  // namespace probe
