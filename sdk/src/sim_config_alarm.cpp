// Alarm detection: motion detection and its grid, video loss, video
// blocking, privacy cover, alarm inputs and their handling, the alarm
// configuration of the whole device, the "LossDetect", "BlindDetect" and
// "MotionDetect" documents, and the PTZ protocol attributes.
//
// Model (see sim_config.h):
//   channel.MotionDetect  the "MotionDetect" document: enable and week;
//                         also TR_DEV_MOTIONALARM_CFG and the channel's
//                         motion entry of TR_DEV_ALARMCFG
//   channel.Motion        sensitivity, grid size, grid, handling mask
//   channel.LossDetect    the "LossDetect" document (TR_DEV_VIDEOLOSTALARM_CFG)
//   channel.VideoLoss     its handling mask
//   channel.BlindDetect   the "BlindDetect" document (TR_DEV_BLINDALARM_CFG)
//   channel.Blind         its handling mask
//   channel.Cover         privacy cover blocks (TR_DEV_VIDEO_COVER)
//   device.AlarmIn[i]     alarm input i: contact type, enable, week,
//                         handling mask, PTZ links (TR_DEV_ALARMCFG)
//   device.Ptz            PTZ protocol attributes (TR_GetPtzOptAttr)
#include <string>

#include "sim_config.h"
#include "sim_fleet.h"
#include "sim_ops.h"
#include "trnetsdk.h"

namespace trsdk {
namespace sim {
namespace {

// Takes `a` by value so callers can move a table in and get it back extended; the rows of `b`
// follow in their own order.
std::vector<FieldMap> Join(std::vector<FieldMap> a, const std::vector<FieldMap>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The enable flag and week use the paths of the "MotionDetect" document, so a write through either
// view shows in the other without a FactLink. Sensitivity, grid size, grid and mask sit under
// "channel.Motion", outside that document.
BinaryCommand MotionCommand() {
    using T = TR_DEV_MOTION_CFG;
    std::vector<FieldMap> fields = {
        TRSIM_FIELD("channel.MotionDetect.Enable", T, byMotionEn, U8),
        TRSIM_FIELD("channel.Motion.Sensitivity", T, wSenseLevel, U16),
        TRSIM_FIELD("channel.Motion.Rows", T, wMotionRow, U16),
        TRSIM_FIELD("channel.Motion.Columns", T, wMotionCol, U16),
        TRSIM_FIELD("channel.Motion.ActionMask", T, dwActionMask, U32),
    };
    // Each grid row is one array field. The row's offset already includes byDetected, so Repeat
    // gets offset 0 and only adds the stride: row 2 starts 2 * TR_MOTION_GRID bytes after
    // byDetected[0].
    fields = Join(std::move(fields), Repeat({TRSIM_ARRAY("channel.Motion.Grid[#]", T, byDetected[0], U8Array,
                                                         TR_MOTION_GRID)},
                                            TR_MOTION_GRID, 0, TR_MOTION_GRID));
    fields = Join(std::move(fields), WeekFields("channel.MotionDetect.", offsetof(T, stSect)));
    return BinaryCommand{"DevConfig", TR_DEV_MOTIONALARM_CFG, sizeof(T), Scope::Channel, false, {}, std::move(fields)};
}

// Video loss and blocking share one structure.
BinaryCommand DetectorCommand(uint32_t command, const std::string& document, const std::string& facts,
                              bool level) {
    using T = TR_DEV_DETECTOR_CFG;
    // `document` holds what the structured name also exposes, `facts` what only binary commands
    // carry. Enable is a plain number in the model, because it is one byte here and a 32-bit
    // integer in the document's structure.
    std::vector<FieldMap> fields = {
        TRSIM_FIELD("channel." + document + ".Enable", T, byEnable, U8),
        TRSIM_FIELD("channel." + facts + ".ActionMask", T, dwActionMask, U32),
    };
    // Only the blocking document has a Level field; for video loss the byte is left unmapped, so
    // no Level fact appears in its document.
    if (level) fields.push_back(TRSIM_FIELD("channel." + document + ".Level", T, byLevel, U8));
    fields = Join(std::move(fields), WeekFields("channel." + document + ".", offsetof(T, stSect)));
    return BinaryCommand{"DevConfig", command, sizeof(T), Scope::Channel, false, {}, std::move(fields)};
}

BinaryCommand CoverCommand() {
    using T = TR_DEV_VIDEO_COVER_CFG;
    using B = TR_COVER_BLOCK;
    // Offsets in these rows are relative to one block, and Repeat adds the block's place in the
    // structure: block 2's Left lands at offsetof(T, stCoverBlock) + 2 * sizeof(B) + offsetof(B,
    // rcBlock.left).
    std::vector<FieldMap> fields = Repeat(
        {
            TRSIM_FIELD("channel.Cover.Blocks[#].Left", B, rcBlock.left, I32),
            TRSIM_FIELD("channel.Cover.Blocks[#].Top", B, rcBlock.top, I32),
            TRSIM_FIELD("channel.Cover.Blocks[#].Right", B, rcBlock.right, I32),
            TRSIM_FIELD("channel.Cover.Blocks[#].Bottom", B, rcBlock.bottom, I32),
            TRSIM_FIELD("channel.Cover.Blocks[#].Color", B, dwColor, U32),
            TRSIM_FIELD("channel.Cover.Blocks[#].Type", B, byBlockType, U8),
            TRSIM_FIELD("channel.Cover.Blocks[#].Encode", B, byEncode, U8),
            TRSIM_FIELD("channel.Cover.Blocks[#].Preview", B, byPreview, U8),
        },
        TR_MAX_COVER_BLOCKS, offsetof(T, stCoverBlock), sizeof(B));
    // Added after Repeat because its offset counts from the whole structure, not from a block. The
    // count is a fact of its own: all TR_MAX_COVER_BLOCKS blocks are mapped whatever it says.
    fields.push_back(TRSIM_FIELD("channel.Cover.Count", T, byCoverBlockNum, U8));
    return BinaryCommand{"DevConfig", TR_DEV_VIDEO_COVER, sizeof(T), Scope::Channel, false, {}, std::move(fields)};
}

// The alarm configuration of the whole device: alarm inputs, and the
// schedules and handling of each channel's detectors.
BinaryCommand AlarmCommand() {
    using T = TR_DEV_ALARM_SCHEDULE;
    using E = TR_ALARM_ENTRY;
    using M = TR_MOTION_ENTRY;
    using L = TR_PTZ_LINK;
    // Rows for one alarm input, with offsets relative to its entry; the "#" stays in the paths
    // until the Repeat below fills in the input number.
    std::vector<FieldMap> input = {
        TRSIM_FIELD("device.AlarmIn[#].Type", E, byAlarmType, U8),
        TRSIM_FIELD("device.AlarmIn[#].Enable", E, byAlarmEn, U8),
        TRSIM_FIELD("device.AlarmIn[#].ActionMask", E, dwActionMask, U32),
    };
    input = Join(std::move(input), WeekFields("device.AlarmIn[#].", offsetof(E, stSect)));
    // The link number is written into the path here, since Repeat replaces every "#" with the same
    // number and would give the link the input's index.
    for (int k = 0; k < TR_MAX_VIDEO_IN_NUM; ++k) {
        const std::string link = "device.AlarmIn[#].PtzLink[" + std::to_string(k) + "].";
        const uint32_t at = static_cast<uint32_t>(offsetof(E, stPtzLink) + k * sizeof(L));
        FieldMap type = TRSIM_FIELD(link + "Type", L, iType, I32);
        FieldMap value = TRSIM_FIELD(link + "Value", L, iValue, I32);
        // TRSIM_FIELD gave an offset inside one link, so the link's place in the entry is added.
        // For input 2, link 3, Type ends up at offsetof(T, stAlarmIn) + 2 * sizeof(E) +
        // offsetof(E, stPtzLink) + 3 * sizeof(L) + offsetof(L, iType).
        type.offset += at;
        value.offset += at;
        input.push_back(type);
        input.push_back(value);
    }
    std::vector<FieldMap> fields = Repeat(input, TR_MAX_ALARM_IN_NUM, offsetof(T, stAlarmIn), sizeof(E));

    // The command is device-wide and has no current channel for "channel." to resolve against, so
    // the paths name each channel by index. They reach the same facts as the per-channel motion
    // command; the enable flag is not mapped here.
    std::vector<FieldMap> motion = WeekFields("channels[#].MotionDetect.", offsetof(M, stSect));
    motion.push_back(TRSIM_FIELD("channels[#].Motion.ActionMask", M, dwActionMask, U32));
    fields = Join(std::move(fields), Repeat(motion, TR_MAX_VIDEO_IN_NUM, offsetof(T, stMotion), sizeof(M)));

    // Video loss reuses the alarm input's entry type, but only its week and mask are mapped.
    std::vector<FieldMap> loss = WeekFields("channels[#].LossDetect.", offsetof(E, stSect));
    loss.push_back(TRSIM_FIELD("channels[#].VideoLoss.ActionMask", E, dwActionMask, U32));
    fields = Join(std::move(fields), Repeat(loss, TR_MAX_VIDEO_IN_NUM, offsetof(T, stVideoLost), sizeof(E)));

    std::vector<FieldMap> blind = WeekFields("channels[#].BlindDetect.", offsetof(E, stSect));
    blind.push_back(TRSIM_FIELD("channels[#].Blind.ActionMask", E, dwActionMask, U32));
    fields = Join(std::move(fields), Repeat(blind, TR_MAX_VIDEO_IN_NUM, offsetof(T, stBlind), sizeof(E)));

    // The structure carries its own size in the word at offset 0. Reads fill it in, and a caller's
    // structure with another value there is refused with TR_ERR_PARAM.
    return BinaryCommand{"DevConfig", TR_DEV_ALARMCFG, sizeof(T), Scope::Device, false, {{0, sizeof(T)}},
                         std::move(fields)};
}

// Protocol 1 is the only protocol the devices offer.
BinaryCommand PtzAttributes() {
    using T = TR_PTZ_OPT_ATTR;
    // The separate family name keeps this entry out of the DevConfig and Config lookups;
    // GetPtzOptAttr finds it with the protocol number as the command.
    return BinaryCommand{"PtzOptAttr", 1, sizeof(T), Scope::Device, false, {},
                         {TRSIM_FIELD("device.Ptz.ProtocolAttr", T, chProtocolAttr, I8)}};
}

// Field paths here are relative to the document, so "Enable" is the same fact as
// "channel.LossDetect.Enable" in DetectorCommand. The name and that prefix have to stay equal.
StructuredName LossDetectName() {
    using T = TR_CFG_LOSS_DETECT;
    return StructuredName{"LossDetect", sizeof(T), Scope::Channel, {},
                          Join({TRSIM_FIELD("Enable", T, bEnable, I32)},
                               WeekFields("", offsetof(T, stuTimeSection)))};
}

StructuredName BlindDetectName() {
    using T = TR_CFG_BLIND_DETECT;
    // Level is a 32-bit integer in this structure but a single byte in the binary command; both
    // read the same model number.
    return StructuredName{"BlindDetect", sizeof(T), Scope::Channel, {},
                          Join({TRSIM_FIELD("Enable", T, bEnable, I32), TRSIM_FIELD("Level", T, nLevel, I32)},
                               WeekFields("", offsetof(T, stuTimeSection)))};
}

// Carries only the enable flag and the week; the handling mask, sensitivity and grid are reached
// through MotionCommand.
StructuredName MotionDetectName() {
    using T = TR_CFG_MOTION_DETECT;
    return StructuredName{"MotionDetect", sizeof(T), Scope::Channel, {},
                          Join({TRSIM_FIELD("Enable", T, bEnable, I32)},
                               WeekFields("", offsetof(T, stuTimeSection)))};
}

// Section 0 of every day in use all day.
void AllDay(Json::Value* owner) {
    // Only the flag and the end hour are set, giving [1, 0, 0, 0, 24, 0, 0], or 00:00:00 to
    // 24:00:00, once the table defaults have supplied the zeros. In a model from SeededModel,
    // which has no table defaults, the other values are missing or null.
    for (Json::ArrayIndex day = 0; day < TR_N_WEEKS; ++day) {
        Json::Value& section = (*owner)["TimeSection"][day][0];
        section[0] = 1;
        section[4] = 24;
    }
}

// Motion detection and video-loss detection on, all day, over an 18 x 22
// grid; blocking detection off; no cover blocks; the alarm inputs armed all
// day with handling bit 0.
void SeedAlarm(const SimDevice& device, Json::Value* model) {
    Json::Value& channels = (*model)["channels"];
    // The loop covers the channels already in the model, so the channel objects must exist before
    // this seeder runs; with none it sets nothing.
    for (Json::ArrayIndex c = 0; c < channels.size(); ++c) {
        Json::Value& channel = channels[c];
        channel["MotionDetect"]["Enable"] = 1;
        AllDay(&channel["MotionDetect"]);
        Json::Value& motion = channel["Motion"];
        motion["Sensitivity"] = 3;
        motion["Rows"] = 18;
        motion["Columns"] = 22;
        motion["ActionMask"] = 1;
        // The bounds repeat Rows and Columns above and must change with them. This switches on 18
        // * 22 = 396 cells; the rest of the grid keeps its zero default.
        for (Json::ArrayIndex r = 0; r < 18; ++r) {
            for (Json::ArrayIndex col = 0; col < 22; ++col) motion["Grid"][r][col] = 1;  // a row of 32 cells
        }
        channel["LossDetect"]["Enable"] = 1;
        AllDay(&channel["LossDetect"]);
        channel["VideoLoss"]["ActionMask"] = 1;
        // Only the level is seeded. Enable, week and mask stay at their zero defaults, so
        // switching blocking detection on by itself leaves a week with no section in use.
        channel["BlindDetect"]["Level"] = 3;
    }
    Json::Value& inputs = (*model)["device"]["AlarmIn"];
    // Bounded by the device's own inputs and by the entries the alarm structure can hold. A device
    // with 4 inputs gets entries 0 to 3 armed, and later entries keep their zero defaults.
    for (Json::ArrayIndex i = 0; i < device.facts.alarmInputs && i < TR_MAX_ALARM_IN_NUM; ++i) {
        inputs[i]["Enable"] = 1;
        inputs[i]["ActionMask"] = 1;
        AllDay(&inputs[i]);
    }
    (*model)["device"]["Ptz"]["ProtocolAttr"] = 1;
}

// The request's type is the protocol number: 1 finds the PtzAttributes entry, any other number
// gives TR_ERR_PARAM. DeviceModel may build the model on first use, so the fleet's lock must be
// held here.
uint32_t GetPtzOptAttr(OpContext& context) {
    const BinaryCommand* command = FindCommand("PtzOptAttr", static_cast<uint32_t>(context.request.type));
    if (command == nullptr) return TR_ERR_PARAM;
    return ReadBinary(DeviceModel(context.device), *command, -1, command->size, &context.reply.payload);
}

const OpRow kRows[] = {
    {"TR_GetPtzOptAttr", kAnyType, &GetPtzOptAttr},
};

}  // namespace

// The binary commands and documents registered here share model paths, so no FactLink is added.
// The strings given to DetectorCommand must match the paths SeedAlarm fills, or the defaults would
// land on facts no command reads.
void AddAlarmConfig(ConfigTables* tables) {
    tables->commands.push_back(MotionCommand());
    tables->commands.push_back(DetectorCommand(TR_DEV_VIDEOLOSTALARM_CFG, "LossDetect", "VideoLoss", false));
    tables->commands.push_back(DetectorCommand(TR_DEV_BLINDALARM_CFG, "BlindDetect", "Blind", true));
    tables->commands.push_back(CoverCommand());
    tables->commands.push_back(AlarmCommand());
    tables->commands.push_back(PtzAttributes());
    tables->names.push_back(LossDetectName());
    tables->names.push_back(BlindDetectName());
    tables->names.push_back(MotionDetectName());
    tables->seeders.push_back(&SeedAlarm);
}

OpTable AlarmOperations() { return MakeOpTable(kRows); }

}  // namespace sim
}  // namespace trsdk
