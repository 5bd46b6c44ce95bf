// Device information, encoding and picture facts of the simulated devices.
//
// Model (see sim_config.h):
//   device.Dst            the daylight-saving period (TR_DEV_DST_CFG); the
//                         switch is device.System.DaylightSaving
//   channel.Encode        the "Encode" document: the options of the main and
//                         the extra stream, also the stream encodings of
//                         TR_DEV_CHANNELCFG
//   channel.VideoColor    the "VideoColor" document: colour periods; the
//                         colours of period 0 are those of TR_DEV_CHANNELCFG
//   channel.Osd           the channel's text overlays (TR_DEV_VIDEO_OSD_CFG)
#include <algorithm>

#include "sim_config.h"
#include "sim_fleet.h"
#include "trnetsdk.h"

namespace trsdk {
namespace sim {
namespace {

// Builds the seven rows of one calendar point under the given model path. DstCommand calls it
// twice, so the begin and end of the period keep the same key names and field types.
std::vector<FieldMap> DstPoint(const char* prefix, uint32_t offset) {
    using P = TR_DST_POINT;
    const std::string p = prefix;
    std::vector<FieldMap> rows = {
        TRSIM_FIELD(p + ".Year", P, dwYear, U32),     TRSIM_FIELD(p + ".Month", P, dwMonth, U32),
        TRSIM_FIELD(p + ".Hour", P, dwHour, U32),     TRSIM_FIELD(p + ".Minute", P, dwMinute, U32),
        TRSIM_FIELD(p + ".Week", P, nWeek, I32),      TRSIM_FIELD(p + ".Weekday", P, dwWeekDay, U32),
        TRSIM_FIELD(p + ".Day", P, dwDay, U32),
    };
    // The rows are first laid out relative to the point itself. Adding the point's place in the
    // outer structure keeps the begin and end rows from landing on the same bytes.
    for (FieldMap& row : rows) row.offset += offset;
    return rows;
}

// Puts the type row first, then seven rows for the begin and seven for the end, fifteen in all.
// The paths start with "device." and the scope is Device, so the two must change together.
BinaryCommand DstCommand() {
    using T = TR_DEV_DST_CFG_INFO;
    std::vector<FieldMap> fields = {TRSIM_FIELD("device.Dst.Type", T, nDSTType, I32)};
    // offsetof supplies the place of each embedded point, so the rows follow the structure if its
    // layout changes.
    for (const FieldMap& f : DstPoint("device.Dst.Begin", offsetof(T, stBegin))) fields.push_back(f);
    for (const FieldMap& f : DstPoint("device.Dst.End", offsetof(T, stEnd))) fields.push_back(f);
    return BinaryCommand{"DevConfig", TR_DEV_DST_CFG, sizeof(T), Scope::Device, false, {{0, sizeof(T)}},
                         std::move(fields)};
}

// Describes one overlay item and lets Repeat multiply it. Repeat is given the number of items, the
// offset of the first one and the distance between two; "[#]" in a path stands for the item's
// index.
BinaryCommand OsdCommand() {
    using T = TR_DEV_VIDEO_OSD;
    using I = TR_OSD_ITEM;
    std::vector<FieldMap> fields = Repeat(
        {
            TRSIM_FIELD("channel.Osd.Items[#].Foreground", I, dwForeColor, U32),
            TRSIM_FIELD("channel.Osd.Items[#].Background", I, dwBackColor, U32),
            TRSIM_FIELD("channel.Osd.Items[#].X", I, nX, I32),
            TRSIM_FIELD("channel.Osd.Items[#].Y", I, nY, I32),
            TRSIM_FIELD("channel.Osd.Items[#].Aux1", I, dwAux1, U32),
            TRSIM_FIELD("channel.Osd.Items[#].Aux2", I, dwAux2, U32),
            TRSIM_FIELD("channel.Osd.Items[#].Show", I, dwShow, Bool32),
            TRSIM_TEXT("channel.Osd.Items[#].Text", I, szText),
        },
        TR_MAX_OSD_ITEMS, offsetof(T, stItems), sizeof(I));
    return BinaryCommand{"DevConfig", TR_DEV_VIDEO_OSD_CFG, sizeof(T), Scope::Channel, false, {{0, sizeof(T)}},
                         std::move(fields)};
}

// The stream encodings that the binary channel configuration carries: the
// same facts as the streams of "Encode".
std::vector<FieldMap> ChannelEncodeFields() {
    using E = TR_VIDEO_ENC_INFO;
    // Rows of both streams are collected in one list, nine for each stream. AddEncodeConfig
    // appends them to a command that already exists, so this function makes no command of its own.
    std::vector<FieldMap> fields;
    // Pairs the stream's key in the model with the place of its encoding block in the channel
    // structure. The keys must match those that EncodeName and SeedEncode use, or the binary view
    // would read another fact than the document.
    const struct {
        const char* stream;
        uint32_t offset;
    } streams[] = {{"MainFormat", offsetof(TR_DEV_CHANNEL_CFG, stMainEncode)},
                   {"ExtraFormat", offsetof(TR_DEV_CHANNEL_CFG, stExtraEncode)}};
    for (const auto& s : streams) {
        const std::string p = std::string("channel.Encode.") + s.stream;
        // The fields here are narrower than in the document's structure: the bit rate has 16 bits,
        // the frame rate and the I-frame interval 8. SeedEncode and SeedStream cut the bit rate
        // and the interval to fit.
        std::vector<FieldMap> rows = {
            TRSIM_FIELD(p + ".VideoEnable", E, byVideoEnable, Bool8),
            TRSIM_FIELD(p + ".Compression", E, byCompression, U8),
            TRSIM_FIELD(p + ".BitRateControl", E, byBitRateControl, U8),
            TRSIM_FIELD(p + ".EncodeMode", E, byEncodeMode, U8),
            TRSIM_FIELD(p + ".BitRate", E, wBitRate, U16),
            TRSIM_FIELD(p + ".FrameRate", E, byFrameRate, U8),
            TRSIM_FIELD(p + ".IFrameInterval", E, byIFrameInterval, U8),
            TRSIM_FIELD(p + ".Width", E, wWidth, U16),
            TRSIM_FIELD(p + ".Height", E, wHeight, U16),
        };
        for (FieldMap& row : rows) {
            // Moves the row from its place in the encoding block to its place in the whole channel
            // structure. Without it both streams would share the rows' first offsets.
            row.offset += s.offset;
            fields.push_back(row);
        }
    }
    return fields;
}

// Rows of one stream in the structured view. The paths begin at the stream's name, without
// "channel.Encode.", because they are relative to the named document; the key names after it equal
// those in ChannelEncodeFields.
std::vector<FieldMap> EncodeStream(const char* stream, uint32_t offset) {
    using O = TR_CFG_VIDEO_ENC_OPT;
    const std::string p = stream;
    std::vector<FieldMap> rows = {
        TRSIM_FIELD(p + ".VideoEnable", O, bVideoEnable, Bool32),
        TRSIM_FIELD(p + ".Compression", O, emCompression, U32),
        TRSIM_FIELD(p + ".FrameRate", O, nFrameRate, I32),
        TRSIM_FIELD(p + ".BitRateControl", O, emBitRateControl, U32),
        TRSIM_FIELD(p + ".BitRate", O, nBitRate, I32),
        TRSIM_FIELD(p + ".IFrameInterval", O, nIFrameInterval, I32),
        TRSIM_FIELD(p + ".EncodeMode", O, dwEncodeMode, U32),
        TRSIM_FIELD(p + ".Width", O, nWidth, I32),
        TRSIM_FIELD(p + ".Height", O, nHeight, I32),
    };
    for (FieldMap& row : rows) row.offset += offset;
    return rows;
}

// Joins the rows of the main and extra streams, each shifted to its own part of the structure. The
// one size word, at offset 0, covers the whole structure.
StructuredName EncodeName() {
    using T = TR_CFG_ENCODE;
    std::vector<FieldMap> fields = EncodeStream("MainFormat", offsetof(T, stMainFormat));
    for (const FieldMap& f : EncodeStream("ExtraFormat", offsetof(T, stExtraFormat))) fields.push_back(f);
    return StructuredName{"Encode", sizeof(T), Scope::Channel, {{0, sizeof(T)}}, std::move(fields)};
}

// Maps the period count and a fixed number of colour entries. The time period is a nested
// structure, yet its members sit directly under "Periods[#]" in the document, so the JSON has one
// level less than the C layout.
StructuredName VideoColorName() {
    using T = TR_CFG_VIDEO_COLOR;
    using E = TR_CFG_VIDEO_COLOR_ENTRY;
    std::vector<FieldMap> fields = {TRSIM_FIELD("Count", T, nCount, U32)};
    const std::vector<FieldMap> entry = Repeat(
        {
            TRSIM_FIELD("Periods[#].Enable", E, stPeriod.bEnable, Bool32),
            TRSIM_FIELD("Periods[#].BeginHour", E, stPeriod.nBeginHour, I32),
            TRSIM_FIELD("Periods[#].BeginMinute", E, stPeriod.nBeginMinute, I32),
            TRSIM_FIELD("Periods[#].BeginSecond", E, stPeriod.nBeginSecond, I32),
            TRSIM_FIELD("Periods[#].EndHour", E, stPeriod.nEndHour, I32),
            TRSIM_FIELD("Periods[#].EndMinute", E, stPeriod.nEndMinute, I32),
            TRSIM_FIELD("Periods[#].EndSecond", E, stPeriod.nEndSecond, I32),
            TRSIM_FIELD("Periods[#].Brightness", E, nBrightness, I32),
            TRSIM_FIELD("Periods[#].Contrast", E, nContrast, I32),
            TRSIM_FIELD("Periods[#].Saturation", E, nSaturation, I32),
            TRSIM_FIELD("Periods[#].Hue", E, nHue, I32),
            TRSIM_FIELD("Periods[#].Mode", E, dwMode, U32),
        },
        TR_MAX_COLOR_PERIODS, offsetof(T, stEntries), sizeof(E));
    // The count row stays first and the repeated rows follow it. The count is a plain field here
    // and does not limit how many entry rows are mapped.
    fields.insert(fields.end(), entry.begin(), entry.end());
    // Size words are pairs of an offset and the size belonging there. The whole structure has one,
    // and every entry adds two, so with two entries the list would hold five.
    std::vector<SizeWord> sizes = {{0, sizeof(T)}};
    for (uint32_t i = 0; i < TR_MAX_COLOR_PERIODS; ++i) {
        // Offsets count from the start of the outer structure, not of the entry. Entry i begins i
        // entry sizes after the first, the same spacing that Repeat is given above.
        const uint32_t at = static_cast<uint32_t>(offsetof(T, stEntries) + i * sizeof(E));
        sizes.push_back({at, sizeof(E)});
        // The nested time period carries a size word of its own, at its place inside the entry.
        sizes.push_back({at + static_cast<uint32_t>(offsetof(E, stPeriod)), sizeof(TR_CFG_TIME_PERIOD)});
    }
    return StructuredName{"VideoColor", sizeof(T), Scope::Channel, std::move(sizes), std::move(fields)};
}

// The keys written here are the last parts of the paths in DstPoint. A key renamed on one side
// only would leave the seeded value out of the binary view.
void SeedPoint(const SimDstPoint& from, Json::Value* to) {
    (*to)["Year"] = from.year;
    (*to)["Month"] = from.month;
    (*to)["Hour"] = from.hour;
    (*to)["Minute"] = from.minute;
    (*to)["Week"] = from.week;
    (*to)["Weekday"] = from.weekday;
    (*to)["Day"] = from.day;
}

// Fills all nine keys that the stream rows of both views read, so a seeded stream leaves none of
// them without a value.
void SeedStream(Json::Value* stream, int width, int height, int fps, int kbps, int control) {
    (*stream)["VideoEnable"] = true;
    (*stream)["Compression"] = 2;
    (*stream)["FrameRate"] = fps;
    (*stream)["BitRateControl"] = control;
    (*stream)["BitRate"] = kbps;
    (*stream)["IFrameInterval"] = std::min(fps * 2, 255);
    (*stream)["EncodeMode"] = 1;
    (*stream)["Width"] = width;
    (*stream)["Height"] = height;
}

// Writes the device's daylight-saving facts once and then the same encoding, colours and overlay
// for every channel; only the overlay text differs between channels.
void SeedEncode(const SimDevice& device, Json::Value* model) {
    // The switch goes under "System" and the period under "Dst", since they are separate facts in
    // the model.
    const SimDst& dst = device.info.dst;
    (*model)["device"]["System"]["DaylightSaving"] = dst.enable;
    Json::Value& period = (*model)["device"]["Dst"];
    period["Type"] = dst.type;
    SeedPoint(dst.begin, &period["Begin"]);
    SeedPoint(dst.end, &period["End"]);

    Json::Value& channels = (*model)["channels"];
    // Runs over the channels already in the model and creates none. The channel array must
    // therefore be filled before this seeder runs; with an empty array only the device part is
    // written.
    for (Json::ArrayIndex c = 0; c < channels.size(); ++c) {
        Json::Value& channel = channels[c];
        // The main stream takes its frame rate and bit rate from the device's media facts. The bit
        // rate is capped for the 16-bit field of the binary view, so 100000 becomes 65535.
        SeedStream(&channel["Encode"]["MainFormat"], 1920, 1080, device.media.fps,
                   std::min(device.media.bitrateKbps, 65535), 0);
        // The extra stream shares the device's frame rate but has a fixed size and bit rate, and
        // the other bit rate control value than the main stream.
        SeedStream(&channel["Encode"]["ExtraFormat"], 704, 576, device.media.fps, 512, 1);
        // Day and night colours; the day's are the channel's colours.
        Json::Value& color = channel["VideoColor"];
        // Must agree with the number of periods the loop below fills.
        color["Count"] = 2;
        for (Json::ArrayIndex p = 0; p < 2; ++p) {
            Json::Value& entry = color["Periods"][p];
            entry["Enable"] = true;
            // Period 0 runs from 6 to 18 and period 1 from 18 to 24, hour 24 being the end of the
            // day.
            entry["BeginHour"] = p == 0 ? 6 : 18;
            entry["EndHour"] = p == 0 ? 18 : 24;
            // All four colours of a period get one value, 50 by day and 40 by night, so a reader
            // can tell from any of them which period was used.
            for (const char* key : {"Brightness", "Contrast", "Saturation", "Hue"}) entry[key] = p == 0 ? 50 : 40;
            entry["Mode"] = 2;
        }
        // The first overlay shows the site, top right, white on black.
        Json::Value& first = channel["Osd"]["Items"][0];
        first["Foreground"] = 0xFFFFFF;
        first["Show"] = true;
        first["X"] = 4096;
        first["Y"] = 512;
        // Channels count from 0 in the model but from 1 in the text: channel 0 shows "Site 1".
        first["Text"] = "Site " + std::to_string(c + 1);
    }
}

}  // namespace

// Registers this file's part of the tables. The loop only extends a channel command that is
// already present, so that command must be registered before this function is called; otherwise
// the stream encodings are not added.
void AddEncodeConfig(ConfigTables* tables) {
    for (BinaryCommand& command : tables->commands) {
        // Number and family must both match. The family is wrapped in a string so that its
        // characters are compared and not the pointers.
        if (command.command != TR_DEV_CHANNELCFG || std::string(command.family) != "DevConfig") continue;
        for (const FieldMap& f : ChannelEncodeFields()) command.fields.push_back(f);
    }
    // New commands are appended after the loop has ended, because growing the vector inside it
    // would invalidate the loop's references.
    tables->commands.push_back(DstCommand());
    tables->commands.push_back(OsdCommand());
    tables->names.push_back(EncodeName());
    tables->names.push_back(VideoColorName());
    // Each link names two paths for one fact, for example channel.Video.Hue and the Hue of colour
    // period 0. The names must match the keys that SeedEncode writes.
    for (const char* colour : {"Brightness", "Contrast", "Saturation", "Hue"}) {
        tables->links.push_back(FactLink{std::string("channel.Video.") + colour,
                                         std::string("channel.VideoColor.Periods[0].") + colour});
    }
    tables->seeders.push_back(&SeedEncode);
    using C = TR_CHANNEL_COUNT_STATE;
    // The state holds two nested count structures, video and audio, each with its own size word
    // besides that of the whole.
    tables->states.push_back({TR_DEVSTATE_CHANNEL_COUNT, sizeof(C),
                              {{0, sizeof(C)},
                               {static_cast<uint32_t>(offsetof(C, stVideo)), sizeof(TR_CHANNEL_COUNT)},
                               {static_cast<uint32_t>(offsetof(C, stAudio)), sizeof(TR_CHANNEL_COUNT)}}});
}

}  // namespace sim
}  // namespace trsdk
