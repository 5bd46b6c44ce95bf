// Descriptions of the device base record, device information, encoding,
// picture and image records.
#include <deque>
#include <string>
#include <vector>

#include "records.h"
#include "vexio/vexio_records.h"

namespace probe {
namespace {

using Kind = RecordField::Kind;

// The fields of `count` entries of an array of records at `offset`, named
// "<array>[i].<field>".
std::vector<RecordField> Entries(const char* array, uint32_t offset, uint32_t stride, uint32_t count,
                                 const std::vector<RecordField>& fields) {
    // The names must outlive the description: kept for the program's life
    // (a deque keeps its elements in place as it grows).
    static std::deque<std::string>* names = new std::deque<std::string>();
    // The result runs entry by entry, with each entry's fields in the order given; a count of 0
    // gives an empty list.
    std::vector<RecordField> out;
    for (uint32_t i = 0; i < count; ++i) {
        for (const RecordField& f : fields) {
            // RecordField holds only a const char*, so the built text, such as
            // "stChannels[0].szName", needs an owner that outlives this call.
            names->push_back(std::string(array) + "[" + std::to_string(i) + "]." + f.name);
            // The pointer is taken after the push, from the string in its final place. A vector of
            // strings would not do: growing it moves the strings, and a short text is often stored
            // inside the string object itself. The offsets in `fields` count from the start of one
            // entry, so with offset 100, stride 40 and a field at 8, entry 2 gives 100 + 80 + 8 =
            // 188.
            out.push_back(RecordField{names->back().c_str(), offset + i * stride + f.offset, f.kind, f.width, f.count});
        }
    }
    return out;
}

// Takes `a` by value and appends to that copy, so a shared list such as kInfoHeader stays
// unchanged when it is passed in.
std::vector<RecordField> Join(std::vector<RecordField> a, const std::vector<RecordField>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// These lists are built at run time, in the order they stand in the file. The joined lists and
// registrations further down read them during the same start-up, so each list must stay above its
// first use; moved below it, it would not yet be constructed when read. The offsets here count
// from the start of one VexioChannelEntry, and Entries adds the position in the whole record.
const std::vector<RecordField> kChannelEntry = {
    VEXIO_PROBE_FIELD(VexioChannelEntry, szName, Text),     VEXIO_PROBE_FIELD(VexioChannelEntry, szSecondText, Text),
    VEXIO_PROBE_FIELD(VexioChannelEntry, wChannelNo, U16),  VEXIO_PROBE_FIELD(VexioChannelEntry, wOne, U16),
    VEXIO_PROBE_FIELD(VexioChannelEntry, wAudioFlag, U16),
};

// Offsets from the start of VexioDevInfo itself, so this list is joined in as it is, without going
// through Entries.
const std::vector<RecordField> kInfoHeader = {
    VEXIO_PROBE_FIELD(VexioDevInfo, szSerialNumber, Text), VEXIO_PROBE_FIELD(VexioDevInfo, szDevName, Text),
    VEXIO_PROBE_FIELD(VexioDevInfo, dwDevType, U32),       VEXIO_PROBE_FIELD(VexioDevInfo, nVoiceType, I16),
    VEXIO_PROBE_FIELD(VexioDevInfo, wAlarmInNum, U16),     VEXIO_PROBE_FIELD(VexioDevInfo, wAlarmOutNum, U16),
    VEXIO_PROBE_FIELD(VexioDevInfo, wAudioChanNum, U16),   VEXIO_PROBE_FIELD(VexioDevInfo, wDiskNum, U16),
    VEXIO_PROBE_FIELD(VexioDevInfo, wVideoChanNum, U16),   VEXIO_PROBE_FIELD(VexioDevInfo, wZero, U16),
    VEXIO_PROBE_FIELD(VexioDevInfo, wOne, U16),
};

// A nested member works in the field macro: the dotted path becomes the field's name, such as
// "stDst.byBeginMonth", and the offset still counts from the start of VexioDevInfo.
const std::vector<RecordField> kDst = {
    VEXIO_PROBE_FIELD(VexioDevInfo, stDst.byRead, U8),        VEXIO_PROBE_FIELD(VexioDevInfo, stDst.byByWeek, U8),
    VEXIO_PROBE_FIELD(VexioDevInfo, stDst.byBeginMonth, U8),  VEXIO_PROBE_FIELD(VexioDevInfo, stDst.byBeginWeek, U8),
    VEXIO_PROBE_FIELD(VexioDevInfo, stDst.byBeginWeekday, U8), VEXIO_PROBE_FIELD(VexioDevInfo, stDst.byBeginHour, U8),
    VEXIO_PROBE_FIELD(VexioDevInfo, stDst.byBeginMinute, U8), VEXIO_PROBE_FIELD(VexioDevInfo, stDst.byEndMonth, U8),
    VEXIO_PROBE_FIELD(VexioDevInfo, stDst.byEndWeek, U8),     VEXIO_PROBE_FIELD(VexioDevInfo, stDst.byEndWeekday, U8),
    VEXIO_PROBE_FIELD(VexioDevInfo, stDst.byEndHour, U8),     VEXIO_PROBE_FIELD(VexioDevInfo, stDst.byEndMinute, U8),
};

const std::vector<RecordField> kShowStringEntry = {
    VEXIO_PROBE_FIELD(VexioShowStringEntry, szText, Text), VEXIO_PROBE_FIELD(VexioShowStringEntry, wShow, U16),
    VEXIO_PROBE_RANGED(VexioShowStringEntry, wX, I16, 0, 704), VEXIO_PROBE_RANGED(VexioShowStringEntry, wY, I16, 0, 576),
};

const std::vector<RecordField> kResolutionEntry = {
    VEXIO_PROBE_FIELD(VexioResolutionEntry, szName, Text), VEXIO_PROBE_FIELD(VexioResolutionEntry, szSize, Text),
    VEXIO_PROBE_FIELD(VexioResolutionEntry, szIndex, Text),
};

// Shared by read 10 and write 5. The read is registered without a channel argument, while wChannel
// and wStream are fields of the record in both directions.
const std::vector<RecordField> kCompression = {
    VEXIO_PROBE_FIELD(VexioCompressionParam, wBitRateType, U16),
    VEXIO_PROBE_FIELD(VexioCompressionParam, dwEncodeValue, U32),
    VEXIO_PROBE_FIELD(VexioCompressionParam, wChannel, I16),
    VEXIO_PROBE_FIELD(VexioCompressionParam, wStream, I16),
};

const std::vector<RecordField> kPicture = {
    VEXIO_PROBE_FIELD(VexioPicParam, szChannelName, Text), VEXIO_PROBE_FIELD(VexioPicParam, wNameShow, U16),
    VEXIO_PROBE_RANGED(VexioPicParam, wNameX, I16, 0, 352), VEXIO_PROBE_RANGED(VexioPicParam, wNameY, I16, 0, 288),
    VEXIO_PROBE_FIELD(VexioPicParam, wTimeShow, U16),       VEXIO_PROBE_FIELD(VexioPicParam, wTimeX, I16),
    VEXIO_PROBE_FIELD(VexioPicParam, wTimeY, I16),          VEXIO_PROBE_FIELD(VexioPicParam, wDateFormat, U16),
    VEXIO_PROBE_FIELD(VexioPicParam, wConst4, U16),         VEXIO_PROBE_FIELD(VexioPicParam, wTimeOption, U16),
    VEXIO_PROBE_FIELD(VexioPicParam, wTimeFormat, U16),     VEXIO_PROBE_FIELD(VexioPicParam, wConst2, U16),
    VEXIO_PROBE_FIELD(VexioPicParam, wWidth, U16),          VEXIO_PROBE_FIELD(VexioPicParam, wHeight, U16),
    VEXIO_PROBE_FIELD(VexioPicParam, wChannel, I16),
};

// The inner Join puts wChannel after the entries and the outer one puts wCount before them, which
// gives 1 + 4 * VEXIO_SHOW_STRINGS + 1 fields. All entries are listed whatever wCount holds. This
// runs at start-up and reads kShowStringEntry, so it must stay below that list.
const std::vector<RecordField> kShowStrings = Join(
    {VEXIO_PROBE_FIELD(VexioShowStringParam, wCount, I16)},
    Join(Entries("stEntries", offsetof(VexioShowStringParam, stEntries), sizeof(VexioShowStringEntry),
                 VEXIO_SHOW_STRINGS, kShowStringEntry),
         {VEXIO_PROBE_FIELD(VexioShowStringParam, wChannel, I16)}));

// One list for read 20 and write 15: a change here alters both.
const std::vector<RecordField> kRS485 = {
    VEXIO_PROBE_FIELD(VexioRS485Param, dwBaudRate, U32),   VEXIO_PROBE_FIELD(VexioRS485Param, wDataBits, U16),
    VEXIO_PROBE_FIELD(VexioRS485Param, wStopBits, U16),    VEXIO_PROBE_FIELD(VexioRS485Param, wParity, U16),
    VEXIO_PROBE_FIELD(VexioRS485Param, wFlowControl, U16), VEXIO_PROBE_FIELD(VexioRS485Param, wReserved, U16),
    VEXIO_PROBE_FIELD(VexioRS485Param, wDecoderAddress, U16), VEXIO_PROBE_FIELD(VexioRS485Param, wChannel, I16),
};

const std::vector<RecordField> kImage = {
    VEXIO_PROBE_RANGED(VexioImageParam, wHue, I16, 0, 250),
    VEXIO_PROBE_RANGED(VexioImageParam, wContrast, I16, 0, 250),
    VEXIO_PROBE_RANGED(VexioImageParam, wBrightness, I16, 0, 250),
    VEXIO_PROBE_RANGED(VexioImageParam, wSaturation, I16, 0, 250),
    VEXIO_PROBE_FIELD(VexioImageParam, wChannel, I16),
};

// Commands are given as plain numbers in this file and must match the device interface. The commas
// inside the braces split the macro's arguments, since the preprocessor groups only by
// parentheses; the macro is variadic and puts them back together.
VEXIO_PROBE_RECORD(RecordDescription{
    false, 1, "VexioDevBaseParam", sizeof(VexioDevBaseParam), false,
    {VEXIO_PROBE_FIELD(VexioDevBaseParam, szSerialNumber, Text), VEXIO_PROBE_FIELD(VexioDevBaseParam, wChannelNum, U16),
     VEXIO_PROBE_FIELD(VexioDevBaseParam, wChannelNum2, U16), VEXIO_PROBE_FIELD(VexioDevBaseParam, wDevType, U16),
     VEXIO_PROBE_FIELD(VexioDevBaseParam, wDiskNum, U16), VEXIO_PROBE_FIELD(VexioDevBaseParam, wAlarmInNum, U16),
     VEXIO_PROBE_FIELD(VexioDevBaseParam, wAlarmInNum2, U16), VEXIO_PROBE_FIELD(VexioDevBaseParam, wAlarmOutNum, U16),
     VEXIO_PROBE_FIELD(VexioDevBaseParam, wAlarmOutNum2, U16)}});

// Header, then channels, then the stDst fields: 11 + 5 * VEXIO_DEVINFO_CHANNELS + 12 entries.
VEXIO_PROBE_RECORD(RecordDescription{
    false, 4, "VexioDevInfo", sizeof(VexioDevInfo), false,
    Join(Join(kInfoHeader, Entries("stChannels", offsetof(VexioDevInfo, stChannels), sizeof(VexioChannelEntry),
                                   VEXIO_DEVINFO_CHANNELS, kChannelEntry)),
         kDst)});

// A plain number has no member for the field macro to take, so the entry is written by hand:
// offset 0, 4 bytes, one value.
VEXIO_PROBE_RECORD(RecordDescription{false, 32, "uint32_t", sizeof(uint32_t), false,
                                     {RecordField{"iChanNumTotal", 0, Kind::U32, 4, 1}}});

// Read 33's header; the probe supplies the channel array (read 32's count).
VEXIO_PROBE_RECORD(RecordDescription{
    false, 33, "VexioDevInfoEx", sizeof(VexioDevInfoEx), false,
    {VEXIO_PROBE_FIELD(VexioDevInfoEx, szSerialNumber, Text), VEXIO_PROBE_FIELD(VexioDevInfoEx, szDevName, Text),
     VEXIO_PROBE_FIELD(VexioDevInfoEx, dwDevType, U32), VEXIO_PROBE_FIELD(VexioDevInfoEx, nVoiceType, I16),
     VEXIO_PROBE_FIELD(VexioDevInfoEx, wAlarmInNum, U16), VEXIO_PROBE_FIELD(VexioDevInfoEx, wAlarmOutNum, U16),
     VEXIO_PROBE_FIELD(VexioDevInfoEx, wAudioChanNum, U16), VEXIO_PROBE_FIELD(VexioDevInfoEx, wDiskNum, U16),
     VEXIO_PROBE_FIELD(VexioDevInfoEx, wAnalogChanNum, U16), VEXIO_PROBE_ARRAY(VexioDevInfoEx, wZero, U16, 3),
     VEXIO_PROBE_FIELD(VexioDevInfoEx, wOne, U16), VEXIO_PROBE_FIELD(VexioDevInfoEx, iChanNumTotal, I16)}});

// The description gets its own copy of the list, so the read and the write can share one constant.
VEXIO_PROBE_RECORD(RecordDescription{false, 10, "VexioCompressionParam", sizeof(VexioCompressionParam), false,
                                     kCompression});
VEXIO_PROBE_RECORD(RecordDescription{true, 5, "VexioCompressionParam", sizeof(VexioCompressionParam), false,
                                     kCompression});
// The read and write of one record have unrelated numbers, here 18 and 13, and a lookup needs the
// direction as well as the number.
VEXIO_PROBE_RECORD(RecordDescription{false, 18, "VexioPicParam", sizeof(VexioPicParam), true, kPicture});
VEXIO_PROBE_RECORD(RecordDescription{true, 13, "VexioPicParam", sizeof(VexioPicParam), false, kPicture});
VEXIO_PROBE_RECORD(RecordDescription{false, 19, "VexioShowStringParam", sizeof(VexioShowStringParam), true,
                                     kShowStrings});
VEXIO_PROBE_RECORD(RecordDescription{true, 14, "VexioShowStringParam", sizeof(VexioShowStringParam), false,
                                     kShowStrings});
VEXIO_PROBE_RECORD(RecordDescription{false, 20, "VexioRS485Param", sizeof(VexioRS485Param), true, kRS485});
VEXIO_PROBE_RECORD(RecordDescription{true, 15, "VexioRS485Param", sizeof(VexioRS485Param), false, kRS485});
VEXIO_PROBE_RECORD(RecordDescription{false, 22, "VexioImageParam", sizeof(VexioImageParam), true, kImage});
VEXIO_PROBE_RECORD(RecordDescription{true, 17, "VexioImageParam", sizeof(VexioImageParam), false, kImage});
// The 30 is written out and must not exceed the length of stEntries, or the last fields would
// point past the array. With three texts per entry this makes 1 + 30 * 3 = 91 fields, listed
// whatever wCount holds.
VEXIO_PROBE_RECORD(RecordDescription{
    false, 27, "VexioResolutionList", sizeof(VexioResolutionList), false,
    Join({VEXIO_PROBE_FIELD(VexioResolutionList, wCount, U16)},
         Entries("stEntries", offsetof(VexioResolutionList, stEntries), sizeof(VexioResolutionEntry), 30,
                 kResolutionEntry))});

}  // namespace
}  // namespace probe
