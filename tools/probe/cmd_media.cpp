// Media subcommands: live, records, playback and snapshot, and the media
// part of the demo.
#include <atomic>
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

constexpr uint32_t kFileFound = 1000;

// What a stream delivered to the probe's stream data callback.
class StreamStats {
public:
    // out takes the video payloads of stream data (without our packet
    // header and without the description blocks); raw takes everything as
    // delivered. Either may be null.
    explicit StreamStats(FILE* out = nullptr, FILE* raw = nullptr) : m_out(out), m_raw(raw) {}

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
        if (self->m_raw != nullptr && d->pData != nullptr) std::fwrite(d->pData, 1, d->dwLength, self->m_raw);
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
                std::fwrite(static_cast<const uint8_t*>(d->pData) + sizeof(h), 1, length, self->m_out);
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
    Figures Get() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return Figures{m_packets, m_bytes, m_lost, m_disorder, m_blocks, m_ended};
    }
    bool WaitEnd(std::chrono::seconds bound) {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_cv.wait_for(lock, bound, [&] { return m_ended; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    FILE* m_out;
    FILE* m_raw;
    uint64_t m_packets = 0;
    uint64_t m_bytes = 0;
    uint64_t m_lost = 0;
    uint64_t m_disorder = 0;
    uint64_t m_blocks = 0;
    uint64_t m_next = 0;
    bool m_ended = false;
};

void PrintProgress(ProgressLine& line, const char* what, const StreamStats::Figures& f, double seconds, bool final) {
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

// key=value arguments after the positional ones.
bool Extras(const std::vector<std::string>& args, size_t from, std::map<std::string, std::string>* out) {
    for (size_t i = from; i < args.size(); ++i) {
        const size_t eq = args[i].find('=');
        if (eq == std::string::npos || eq == 0) {
            std::fprintf(stderr, "vexio-probe: '%s' is not a NAME=VALUE argument\n", args[i].c_str());
            return false;
        }
        (*out)[args[i].substr(0, eq)] = args[i].substr(eq + 1);
    }
    return true;
}

// "YYYY-MM-DD HH:MM:SS" or with a 'T' between date and time.
bool ParseTime(const std::string& text, VexioTime* t) {
    unsigned y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    char sep = 0;
    if (std::sscanf(text.c_str(), "%4u-%2u-%2u%c%2u:%2u:%2u", &y, &mo, &d, &sep, &h, &mi, &s) != 7 ||
        (sep != ' ' && sep != 'T')) {
        return false;
    }
    *t = VexioTime{y, mo, d, h, mi, s};
    return true;
}

std::string TimeText(const VexioTime& t) {
    char buf[32];
    std::snprintf(buf, sizeof(buf), "%04u-%02u-%02u %02u:%02u:%02u", t.dwYear, t.dwMonth, t.dwDay, t.dwHour,
                  t.dwMinute, t.dwSecond);
    return buf;
}

struct Target : DeviceTarget {
    int channel = 1;
};

// ADDRESS PORT USER PASSWORD CHANNEL
bool ParseTarget(const char* command, const std::vector<std::string>& args, size_t needed, Target* t) {
    if (args.size() < needed) {
        std::fprintf(stderr, "vexio-probe: %s needs at least %u arguments (see --help)\n", command,
                     static_cast<unsigned>(needed));
        return false;
    }
    if (!ParseDeviceTarget(args, t)) return false;
    char* end = nullptr;
    const long channel = std::strtol(args[4].c_str(), &end, 10);
    if (end == args[4].c_str() || *end != '\0' || channel < 1 || channel > 256) {
        std::fprintf(stderr, "vexio-probe: the channel must be a number from 1 to 256, not '%s'\n", args[4].c_str());
        return false;
    }
    t->channel = static_cast<int>(channel);
    return true;
}

struct StreamRecord {
    explicit StreamRecord(const Target& t) {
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


FILE* OpenOut(const std::map<std::string, std::string>& extras, const char* mode, const char* key = "out") {
    const auto it = extras.find(key);
    if (it == extras.end()) return nullptr;
    FILE* f = std::fopen(it->second.c_str(), mode);
    if (f == nullptr) std::fprintf(stderr, "vexio-probe: cannot write %s\n", it->second.c_str());
    return f;
}

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

}  // namespace

int RunLive(Probe& probe, const std::vector<std::string>& args) {
    Target t;
    std::map<std::string, std::string> extras;
    if (!ParseTarget("live", args, 5, &t) || !Extras(args, 5, &extras)) return kExitUsage;
    const double seconds = extras.count("seconds") ? std::atof(extras["seconds"].c_str()) : 5.0;
    const int streamType = extras.count("stream") ? std::atoi(extras["stream"].c_str()) : 0;
    if (seconds <= 0 || seconds > 86400) {
        std::fprintf(stderr, "vexio-probe: seconds=N takes 0 < N <= 86400\n");
        return kExitUsage;
    }
    FILE* out = OpenOut(extras, "wb");
    if (extras.count("out") && out == nullptr) return kExitFailed;
    FILE* raw = OpenOut(extras, "wb", "raw");
    if (extras.count("raw") && raw == nullptr) {
        if (out != nullptr) std::fclose(out);
        return kExitFailed;
    }
    if (!StartPlugin(probe)) return kExitFailed;
    int status = kExitOk;
    {
        const PluginApi& api = probe.api();
        DeviceHandle dev(api);
        StreamStats stats(out, raw);
        StreamRecord request(t);
        request.record.nStreamType = streamType;
        const uint32_t rc = api.DeviceObject_StartStream(dev.get(), &request.record, &StreamStats::Callback, &stats);
        std::printf("StartStream %s:%u channel %d stream %d -> %s\n", t.address.c_str(), t.port, t.channel,
                    streamType, DescribeCode(rc).c_str());
        if (rc != 0) {
            status = kExitFailed;
        } else {
            const auto begin = std::chrono::steady_clock::now();
            ProgressLine progress;
            while (Seconds(begin) < seconds) {
                std::this_thread::sleep_for(std::chrono::milliseconds(250));
                PrintProgress(progress, "live", stats.Get(), Seconds(begin), false);
            }
            api.DeviceObject_StopStream(dev.get());
            const StreamStats::Figures f = stats.Get();
            PrintProgress(progress, "live", f, Seconds(begin), true);
            if (f.lost != 0 || f.disorder != 0 || f.packets == 0) status = kExitFailed;
        }
    }
    if (out != nullptr) std::fclose(out);
    if (raw != nullptr) std::fclose(raw);
    probe.Fini();
    return status;
}

int RunRecords(Probe& probe, const std::vector<std::string>& args) {
    Target t;
    VexioTime from{};
    VexioTime to{};
    std::map<std::string, std::string> extras;
    if (!ParseTarget("records", args, 7, &t) || !Extras(args, 7, &extras)) return kExitUsage;
    if (!ParseTime(args[5], &from) || !ParseTime(args[6], &to)) {
        std::fprintf(stderr, "vexio-probe: times are \"YYYY-MM-DD HH:MM:SS\" (or YYYY-MM-DDTHH:MM:SS)\n");
        return kExitUsage;
    }
    const std::string type = extras.count("type") ? extras["type"] : "1";
    if (type.size() != 1) {
        std::fprintf(stderr, "vexio-probe: type=C takes one character (1 all, 2 motion, E alarm)\n");
        return kExitUsage;
    }
    if (!StartPlugin(probe)) return kExitFailed;
    int status = kExitOk;
    {
        const PluginApi& api = probe.api();
        DeviceHandle dev(api);
        std::string error;
        uint32_t rc = OpenDeviceTarget(dev, t, &error);
        if (rc != 0) {
            std::printf("OpenDevice %s\n", error.empty() ? DescribeCode(rc).c_str() : error.c_str());
            status = kExitFailed;
        } else {
            VexioFindRecordPara find;
            std::memset(&find, 0, sizeof(find));
            find.dwChannel = static_cast<uint32_t>(t.channel);
            find.byRecordType = static_cast<uint8_t>(type[0]);
            find.stStartTime = from;
            find.stEndTime = to;
            rc = api.DeviceObject_FindRecordFiles(dev.get(), &find);
            std::printf("FindRecordFiles channel %d %s - %s -> %s\n", t.channel, TimeText(from).c_str(),
                        TimeText(to).c_str(), DescribeCode(rc).c_str());
            int count = 0;
            VexioRecordFileInfo file;
            std::memset(&file, 0, sizeof(file));
            uint32_t next = 0;
            while ((next = api.DeviceObject_FindNextRecordFile(dev.get(), &file)) == kFileFound) {
                std::printf("  %c  %s - %s  %10u bytes  %s\n", static_cast<char>(file.byRecordType),
                            TimeText(file.stStartTime).c_str(), TimeText(file.stEndTime).c_str(), file.dwFileSize,
                            file.szFileName);
                ++count;
            }
            std::printf("%d file(s)%s\n", count, next == 1001 ? " (the search could not be opened)" : "");
            if (next == 1001 || rc != 0) status = kExitFailed;
            api.DeviceObject_CloseFindRecord(dev.get());
        }
    }
    probe.Fini();
    return status;
}

int RunPlayback(Probe& probe, const std::vector<std::string>& args) {
    Target t;
    VexioTime from{};
    VexioTime to{};
    std::map<std::string, std::string> extras;
    if (!ParseTarget("playback", args, 7, &t) || !Extras(args, 7, &extras)) return kExitUsage;
    VexioTime seekTo{};
    if (!ParseTime(args[5], &from) || !ParseTime(args[6], &to) ||
        (extras.count("seek") && !ParseTime(extras["seek"], &seekTo))) {
        std::fprintf(stderr, "vexio-probe: times are \"YYYY-MM-DD HH:MM:SS\" (or YYYY-MM-DDTHH:MM:SS)\n");
        return kExitUsage;
    }
    const double speed = extras.count("speed") ? std::atof(extras["speed"].c_str()) : 1.0;
    const double pause = extras.count("pause") ? std::atof(extras["pause"].c_str()) : 0.0;
    FILE* out = OpenOut(extras, "wb");
    if (extras.count("out") && out == nullptr) return kExitFailed;
    FILE* raw = OpenOut(extras, "wb", "raw");
    if (extras.count("raw") && raw == nullptr) {
        if (out != nullptr) std::fclose(out);
        return kExitFailed;
    }
    if (!StartPlugin(probe)) return kExitFailed;
    int status = kExitOk;
    {
        const PluginApi& api = probe.api();
        DeviceHandle dev(api);
        StreamStats stats(out, raw);
        StreamRecord stream(t);
        VexioPlayBackRequest request{&stream.record, &from, &to};
        const auto begin = std::chrono::steady_clock::now();
        uint32_t rc = api.DeviceObject_StartPlayBack(dev.get(), &request, &StreamStats::Callback, &stats);
        std::printf("StartPlayBack channel %d %s - %s -> %s\n", t.channel, TimeText(from).c_str(),
                    TimeText(to).c_str(), DescribeCode(rc).c_str());
        if (rc != 0) {
            status = kExitFailed;
        } else {
            if (speed != 1.0) {
                rc = api.DeviceObject_SetStreamScale(dev.get(), speed);
                std::printf("SetStreamScale %g -> %s\n", speed, DescribeCode(rc).c_str());
                if (rc != 0) status = kExitFailed;
            }
            if (pause > 0) {
                std::printf("PauseStream -> %s\n", DescribeCode(api.DeviceObject_PauseStream(dev.get())).c_str());
                std::this_thread::sleep_for(std::chrono::duration<double>(pause));
                std::printf("ResumeStream -> %s\n", DescribeCode(api.DeviceObject_ResumeStream(dev.get())).c_str());
            }
            if (extras.count("seek")) {
                rc = api.DeviceObject_SeekStreamByAbsTime(dev.get(), &seekTo, &to);
                std::printf("SeekStreamByAbsTime %s -> %s\n", TimeText(seekTo).c_str(), DescribeCode(rc).c_str());
                if (rc != 0) status = kExitFailed;
                if (rc == 0 && speed != 1.0) api.DeviceObject_SetStreamScale(dev.get(), speed);
            }
            ProgressLine progress;
            while (!stats.WaitEnd(std::chrono::seconds(1))) {
                PrintProgress(progress, "playback", stats.Get(), Seconds(begin), false);
            }
            api.DeviceObject_StopPlayBack(dev.get());
            const StreamStats::Figures f = stats.Get();
            PrintProgress(progress, "playback", f, Seconds(begin), true);
            std::printf("end of playback reported\n");
            if (f.lost != 0 || f.disorder != 0) status = kExitFailed;
        }
    }
    if (out != nullptr) std::fclose(out);
    if (raw != nullptr) std::fclose(raw);
    probe.Fini();
    return status;
}

int RunSnapshot(Probe& probe, const std::vector<std::string>& args) {
    Target t;
    std::map<std::string, std::string> extras;
    if (!ParseTarget("snapshot", args, 6, &t) || !Extras(args, 6, &extras)) return kExitUsage;
    const std::string path = args[5];
    const uint32_t quality = extras.count("quality") ? static_cast<uint32_t>(std::atoi(extras["quality"].c_str())) : 2;
    const uint32_t size = extras.count("size") ? static_cast<uint32_t>(std::atoi(extras["size"].c_str())) : 0;
    if (!StartPlugin(probe)) return kExitFailed;
    int status = kExitOk;
    {
        const PluginApi& api = probe.api();
        DeviceHandle dev(api);
        std::string error;
        uint32_t rc = OpenDeviceTarget(dev, t, &error);
        if (rc != 0) {
            std::printf("OpenDevice %s\n", error.empty() ? DescribeCode(rc).c_str() : error.c_str());
            status = kExitFailed;
        } else {
            std::vector<uint8_t> picture(2 * 1024 * 1024);
            uint32_t written = 0;
            rc = api.DeviceObject_CapturePicture(dev.get(), static_cast<uint32_t>(t.channel), 0, size, quality,
                                                 picture.data(), static_cast<uint32_t>(picture.size()), &written,
                                                 nullptr);
            std::printf("CapturePicture channel %d -> %s, %u bytes\n", t.channel, DescribeCode(rc).c_str(), written);
            bool saved = false;
            if (rc == 0) {
                if (FILE* f = std::fopen(path.c_str(), "wb")) {
                    const bool whole = std::fwrite(picture.data(), 1, written, f) == written;
                    saved = std::fclose(f) == 0 && whole;
                }
                if (!saved) std::fprintf(stderr, "vexio-probe: cannot write %s\n", path.c_str());
            }
            if (saved) {
                std::printf("written to %s\n", path.c_str());
            } else {
                status = kExitFailed;
            }
        }
    }
    probe.Fini();
    return status;
}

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
            std::tm tm{};
#if defined(_WIN32)
            localtime_s(&tm, &at);
#else
            localtime_r(&at, &tm);
#endif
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
