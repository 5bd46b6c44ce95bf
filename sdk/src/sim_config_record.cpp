// Record schedules: the binary TR_DEV_RECORDCFG of every channel and the
// "Record" document, one fact seen through both; and the week of time
// sections that record and alarm schedules share.
//
// Model (see sim_config.h):
//   channel.Record  the "Record" document: the channel's number, its week of
//                   sections (record masks), redundancy and stream type,
//                   also the fields of TR_DEV_RECORDCFG
#include <string>

#include "sim_config.h"
#include "sim_fleet.h"
#include "trnetsdk.h"

namespace trsdk {
namespace sim {
namespace {

BinaryCommand RecordCommand() {
    using T = TR_DEV_RECORD_CFG;
    std::vector<FieldMap> fields = WeekFields("channel.Record.", offsetof(T, stSect));
    fields.push_back(TRSIM_FIELD("channel.Record.Redundancy", T, byRedundancy, U8));
    fields.push_back(TRSIM_FIELD("channel.Record.StreamType", T, byRecordType, U8));
    return BinaryCommand{"DevConfig", TR_DEV_RECORDCFG, sizeof(T), Scope::Channel, true, {{0, sizeof(T)}},
                         std::move(fields)};
}

StructuredName RecordName() {
    using T = TR_CFG_RECORD;
    std::vector<FieldMap> fields = WeekFields("", offsetof(T, stuTimeSection));
    fields.push_back(TRSIM_FIELD("Channel", T, nChannelID, I32));
    fields.push_back(TRSIM_FIELD("Redundancy", T, bRedundancyEn, I32));
    fields.push_back(TRSIM_FIELD("StreamType", T, nStreamType, I32));
    return StructuredName{"Record", sizeof(T), Scope::Channel, {}, std::move(fields)};
}

Json::Value Section(int flag, int bh, int bm, int bs, int eh, int em, int es) {
    Json::Value section(Json::arrayValue);
    for (int v : {flag, bh, bm, bs, eh, em, es}) section.append(v);
    return section;
}

// Every channel records all day, every day (regular recording, mask 4).
void SeedRecord(const SimDevice& device, Json::Value* model) {
    (void)device;
    Json::Value& channels = (*model)["channels"];
    for (Json::ArrayIndex c = 0; c < channels.size(); ++c) {
        Json::Value& record = channels[c]["Record"];
        record["Channel"] = static_cast<int>(c);
        for (Json::ArrayIndex day = 0; day < TR_N_WEEKS; ++day) {
            record["TimeSection"][day][0] = Section(4, 0, 0, 0, 24, 0, 0);
        }
    }
}

}  // namespace

std::vector<FieldMap> WeekFields(const std::string& prefix, uint32_t offset) {
    std::vector<FieldMap> out;
    for (int day = 0; day < TR_N_WEEKS; ++day) {
        for (int section = 0; section < TR_N_REC_TSECT; ++section) {
            const int index = day * TR_N_REC_TSECT + section;
            out.push_back(FieldMap{prefix + "TimeSection[" + std::to_string(day) + "][" + std::to_string(section) + "]",
                                   offset + static_cast<uint32_t>(index * sizeof(TR_TSECT)), FieldType::I32Array,
                                   sizeof(TR_TSECT) / sizeof(int32_t)});
        }
    }
    return out;
}

void AddRecordConfig(ConfigTables* tables) {
    tables->commands.push_back(RecordCommand());
    tables->names.push_back(RecordName());
    tables->seeders.push_back(&SeedRecord);
}

}  // namespace sim
}  // namespace trsdk
