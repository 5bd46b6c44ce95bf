// The work-status report (DeviceObject_GetWorkStatus): the host's request
// selects the full or the short report; each is built as one XML document
// from the device's answers and copied into the host's buffer, or replaced
// by an error document that names the size it needs.
#include "status/work_status.h"

#include <tinyxml2.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "config/config_common.h"
#include "frame/device_object.h"
#include "frame/error.h"
#include "frame/log.h"
#include "trnetsdk.h"

using tinyxml2::XMLDocument;
using tinyxml2::XMLElement;

namespace vexio {
namespace status {

// The result is only compared with kShortReport by GetWorkStatus, so -1 for an unreadable request
// leads to the full report and not to an error. Text after the digits is ignored: " +1x" reads as
// 1.
int32_t ParseWorkStatusType(const char* text, size_t length) {
    if (text == nullptr) return -1;
    XMLDocument request;
    // strnlen bounds the parse, because the host's buffer need not hold a NUL within its length.
    if (request.Parse(text, strnlen(text, length)) != tinyxml2::XML_SUCCESS) return -1;
    const XMLElement* params = request.FirstChildElement("Params");
    const XMLElement* type = params != nullptr ? params->FirstChildElement("WorkStatusType") : nullptr;
    const char* value = type != nullptr ? type->GetText() : nullptr;
    if (value == nullptr) return -1;
    while (*value == ' ' || *value == '\t' || *value == '\r' || *value == '\n') ++value;
    // The sign is noted before it is skipped, since the digit loop below builds only the
    // magnitude.
    const bool negative = *value == '-';
    if (*value == '-' || *value == '+') ++value;
    if (*value < '0' || *value > '9') return -1;
    int64_t number = 0;
    for (; *value >= '0' && *value <= '9'; ++value) {
        number = number * 10 + (*value - '0');
        // Checked after each digit, so the 64-bit number cannot overflow however long the text is.
        // The limit is one above INT32_MAX to let the magnitude of -2147483648 through.
        if (number > int64_t{INT32_MAX} + 1) return -1;
    }
    if (negative) number = -number;
    // Stops the one positive value that the loop's limit let pass, 2147483648; with a minus sign
    // the same digits are a valid INT32_MIN.
    if (number > INT32_MAX) return -1;
    return static_cast<int32_t>(number);
}

// For example version 0x00020008 with build date 0x00180509 gives "V2.8 build 240509": 0x18 is 24,
// then 05 and 09. The two-digit fields are minimum widths, so a year word of 2024 prints all four
// digits. Zeroed words give "V0.0 build 000000".
std::string VersionText(uint32_t version, uint32_t buildDate) {
    char text[64];
    std::snprintf(text, sizeof(text), "V%d.%d build %02d%02d%02d", static_cast<int>(version >> 16),
                  static_cast<int>(version & 0xFFFF), static_cast<int>(buildDate >> 16),
                  static_cast<int>((buildDate >> 8) & 0xFF), static_cast<int>(buildDate & 0xFF));
    return text;
}

// Each pass of the loop either copies one whole character or replaces one byte, so the output is
// never longer than the input. For example the bytes 41 C3 28 become "A?(": C3 announces two
// bytes, 28 is no continuation byte, and 28 is then read again as a character of its own.
std::string XmlSafeText(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        size_t length = 0;
        uint32_t code = 0;
        if (lead < 0x80) {
            length = 1;
            code = lead;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            // Leads C0 and C1 could only begin overlong two-byte forms. Leaving them out here is
            // why the overlong test below needs no case for length 2.
            length = 2;
            code = lead & 0x1Fu;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            code = lead & 0x0Fu;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            code = lead & 0x07u;
        }
        // A lead byte that matched no branch still has length 0 and fails here, as does a
        // character cut off by the end of the text. This test must come before the loop, which
        // reads the bytes after the lead.
        bool valid = length != 0 && i + length <= text.size();
        for (size_t k = 1; valid && k < length; ++k) {
            const unsigned char next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0u) != 0x80u) valid = false;
            // Each continuation byte adds six bits: E2 82 AC starts as 0x2, becomes 0x82 and ends
            // as 0x20AC.
            code = code << 6 | (next & 0x3Fu);
        }
        // Overlong forms, surrogates, beyond U+10FFFF, and what XML forbids.
        if (valid && ((length == 3 && code < 0x800) || (length == 4 && (code < 0x10000 || code > 0x10FFFF)) ||
                      (code >= 0xD800 && code <= 0xDFFF) || code == 0xFFFE || code == 0xFFFF ||
                      (code < 0x20 && code != 0x09 && code != 0x0A && code != 0x0D))) {
            valid = false;
        }
        if (valid) {
            out.append(text, i, length);
            i += length;
        } else {
            out += '?';
            // Only the one bad byte is skipped, not the length its lead announced, so a valid
            // character right behind a broken one survives.
            ++i;
        }
    }
    return out;
}

// The high four bits are ignored, so 0x12 counts as state 2 and gives 0.
int FullReportDiskStatus(uint8_t stateByte) { return (stateByte & 0x0F) == 2 ? 0 : 1; }

// The two reports number the same state differently: state 1 is 0 here but 1 in the full report,
// and state 2 is 2 here but 0 there. The mappings therefore cannot be merged.
int ShortReportDiskStatus(uint8_t stateByte) {
    switch (stateByte & 0x0F) {
        case 0:
            return 1;
        case 1:
            return 0;
        default:
            return 2;
    }
}

std::string DocumentText(const XMLDocument& document) {
    tinyxml2::XMLPrinter printer;
    document.Print(&printer);
    // CStrSize counts the terminating NUL, which must not become part of the string; the test
    // keeps a size of 0 from going negative.
    return std::string(printer.CStr(), static_cast<size_t>(printer.CStrSize() > 0 ? printer.CStrSize() - 1 : 0));
}

std::string BufferErrorText(size_t needed) {
    XMLDocument document;
    XMLElement* root = document.NewElement("ErrorStatus");
    root->SetAttribute("version", "1.0");
    // NewElement only creates the element in the document's memory; without this insertion it
    // would not be printed. The document owns its elements, so the raw pointers are valid only as
    // long as it lives.
    document.InsertEndChild(root);
    root->InsertNewChildElement("ErrorMsg")->SetText("buffer nOutBufferSize is small than retlen");
    root->InsertNewChildElement("NeedBuffSize")->SetText(static_cast<int64_t>(needed));
    return DocumentText(document);
}

}  // namespace status
}  // namespace vexio

namespace {

using vexio::status::DocumentText;

// Handed to the log by NullBuffer and Deliver, which are free functions and not members
// themselves.
constexpr const char* kMember = "CToriaDeviceObjectImplement::GetWorkStatus";
// The queries run one after another, so their waits add up. For an online device the full report
// can spend 500 + 1000 + 1000 + 1000 + 5000 = 8500 ms on these fixed waits, besides five queries
// that use the configured wait.
constexpr int32_t kNetConfigWaitMs = 500;
constexpr int32_t kVideoLostWaitMs = 1000;
constexpr int32_t kRecordStateWaitMs = 1000;
constexpr int32_t kChannelNameWaitMs = 1000;
constexpr int32_t kCameraStateWaitMs = 5000;
// Must cover one name slot for each of kMaxCameras cameras: 32768 / 128 leaves at most 256 bytes
// for a slot.
constexpr uint32_t kChannelNameBufferSize = 32768;
// Sizes the camera state array and the signal table, is the count announced to the SDK, and bounds
// the camera loops of both reports. These have to change together.
constexpr int kMaxCameras = 128;

// A child element with a text; an empty text leaves the element empty.
XMLElement* AddText(XMLElement* parent, const char* name, const std::string& text) {
    XMLElement* element = parent->InsertNewChildElement(name);
    // tinyxml2 escapes markup characters but does not repair broken UTF-8 or drop control
    // characters, so a device's text is cleaned first; otherwise one bad name could make the whole
    // report unreadable to an XML parser.
    if (!text.empty()) element->SetText(vexio::status::XmlSafeText(text).c_str());
    return element;
}

XMLElement* AddNumber(XMLElement* parent, const char* name, int64_t value) {
    return AddText(parent, name, std::to_string(value));
}

// The attribute name is a parameter because its case differs between elements: Camera, IO,
// HardDisk and SdCard carry "index", Channel carries "Index", and XML names are case-sensitive.
XMLElement* AddIndexed(XMLElement* parent, const char* name, const char* attribute, int index) {
    XMLElement* element = parent->InsertNewChildElement(name);
    element->SetAttribute(attribute, index);
    return element;
}

// The root WorkStatus (version 1.0) with DeviceStatusInfo / Online and WorkStatus.
XMLElement* StartReport(XMLDocument* document, int32_t online) {
    // The document must still be empty here, because the section builders find this element again
    // through RootElement. The returned element is DeviceStatusInfo, to which the full report
    // appends its rows; the short report ignores it.
    XMLElement* root = document->NewElement("WorkStatus");
    root->SetAttribute("version", "1.0");
    document->InsertEndChild(root);
    XMLElement* info = root->InsertNewChildElement("DeviceStatusInfo");
    AddNumber(info, "Online", online);
    AddNumber(info, "WorkStatus", online);
    return info;
}

// One device-state query into its zeroed record, with the failed-call
// pattern: 0, or the converted SDK error (recorded and logged).
uint32_t QueryState(int64_t login, int type, void* record, int size, int32_t waitMs, const char* failText) {
    int returned = 0;
    // The SDK call returns nonzero on success, the reverse of this function's own result. The
    // returned byte count is not examined, so callers pass a zeroed record.
    if (TR_QueryDevState(login, type, static_cast<char*>(record), size, &returned, waitMs) != 0) return 0;
    uint32_t code = 0;
    VX_SDK_FAILURE(code, "[trnetsdk.errorcode=%d]VexioPlugin: %s", VX_SDKERR, failText);
    return code;
}

// The disks or SD cards of a state record, as HardDisk or SdCard elements.
void AddDisks(XMLElement* section, const char* name, const TR_DEV_DISK_STATE& state, int (*status)(uint8_t)) {
    // The count comes from the device, so it is cut to the size of the array before it is used as
    // a loop bound.
    const uint32_t count = std::min<uint32_t>(state.dwDiskNum, TR_MAX_DISK_STATES);
    for (uint32_t k = 0; k < count; ++k) {
        const TR_DISK_STATE& disk = state.stDisks[k];
        XMLElement* element = AddIndexed(section, name, "index", static_cast<int>(k + 1));
        AddNumber(element, "Capacity", static_cast<int32_t>(disk.dwVolume));
        AddNumber(element, "FreeCap", static_cast<int32_t>(disk.dwFreeSpace));
        AddNumber(element, "Status", status(disk.byStatus));
    }
}

// What the DeviceStatusInfo rows of the full report are read from.
struct DeviceFacts {
    // The references are not copies: the records and the login information must outlive this
    // struct. Only the converted name is owned here.
    const TR_DEV_NET_CFG& net;
    const TR_DEV_DEVICE_CFG& device;
    const VexioDvrInfo& login;
    const TR_DEV_DISK_STATE& disks;
    std::string name;  // UTF-8
};

using vexio::config::FieldText;

// The lambdas capture nothing and so convert to plain function pointers; all a row may use is the
// DeviceFacts it is given. The order of the table is the order of the elements in the report.
struct InfoRow {
    const char* element;
    std::string (*value)(const DeviceFacts& facts);
};

std::string Number(int64_t value) { return std::to_string(value); }

// DeviceStatusInfo after Online and WorkStatus, in this order.
const InfoRow kDeviceInfoRows[] = {
    {"Name", [](const DeviceFacts& f) { return f.name; }},
    {"DevType", [](const DeviceFacts& f) { return Number(f.login.byDVRType); }},
    {"IpAddr", [](const DeviceFacts& f) { return FieldText(f.net.sIPAddress, sizeof(f.net.sIPAddress)); }},
    {"Port", [](const DeviceFacts& f) { return Number(f.net.wTcpPort); }},
    {"Description", [](const DeviceFacts& f) { return f.name; }},
    {"MacAddr", [](const DeviceFacts& f) { return FieldText(f.net.sMacAddress, sizeof(f.net.sMacAddress)); }},
    {"SerialNum", [](const DeviceFacts& f) { return FieldText(f.login.sSerialNumber, sizeof(f.login.sSerialNumber)); }},
    {"MainVersion",
     [](const DeviceFacts& f) {
         return vexio::status::VersionText(f.device.dwSoftwareVersion, f.device.dwSoftwareBuildDate);
     }},
    {"DspVersion",
     [](const DeviceFacts& f) {
         return vexio::status::VersionText(f.device.dwDspSoftwareVersion, f.device.dwDspSoftwareBuildDate);
     }},
    {"LogError", [](const DeviceFacts&) { return std::string("no error"); }},
    {"ChanNum", [](const DeviceFacts& f) { return Number(f.login.byChanNum); }},
    {"IOinNum", [](const DeviceFacts& f) { return Number(f.login.byAlarmInPortNum); }},
    {"IOoutNum", [](const DeviceFacts& f) { return Number(f.login.byAlarmOutPortNum); }},
    {"TalkChanNum", [](const DeviceFacts&) { return std::string("0"); }},
    {"HDNum", [](const DeviceFacts& f) { return Number(static_cast<int32_t>(f.disks.dwDiskNum)); }},
};

// A report that did not fit, or the report itself: the buffer rule shared
// by both reports. lastFailure is the converted error of the report's last
// failed query (0 when none failed).
uint32_t Deliver(char* buffer, uint32_t size, const std::string& report, uint32_t lastFailure) {
    // The size must exceed the length because the NUL is copied too: a report of 100 characters
    // needs 101 bytes. A report that fits returns 0 even when queries failed; lastFailure matters
    // only when it does not fit.
    if (size > report.size()) {
        std::memcpy(buffer, report.c_str(), report.size() + 1);
        return 0;
    }
    vexio::SetLastError(vexio::LASTERR_BUFFER_TOO_SMALL);
    VX_LOGC_AS(kMember, 5, vexio::KOR_GENERAL,
               "[nOutBufferSize=%ld,retlen=%ld]VexioPlugin: GetWorkStatus failed, output buffer nOutBufferSize is "
               "small than retlen",
               static_cast<long>(size), static_cast<long>(report.size()));
    const std::string error = vexio::status::BufferErrorText(report.size());
    // With a size of 0, size - 1 would wrap around to a huge count and the NUL would have no
    // place. With a size of 1 only the NUL is written.
    if (size > 0) {
        const size_t copied = std::min<size_t>(error.size(), size - 1);
        std::memcpy(buffer, error.data(), copied);
        buffer[copied] = '\0';
    }
    // The error of a failed query takes precedence over the general code for the short buffer.
    return lastFailure != 0 ? lastFailure : vexio::KOR_GENERAL;
}

// Has to run before the buffer is cleared. A null buffer reaches it by way of the parser, which
// answers -1 and so selects the full report.
bool NullBuffer(const char* buffer) {
    if (buffer != nullptr) return false;
    VX_LOGC_AS(kMember, 5, vexio::KOR_GENERAL, "pOutBuffer == NULL");
    vexio::SetLastError(vexio::LASTERR_NULL_ARGUMENT);
    return true;
}

}  // namespace

uint32_t CToriaDeviceObjectImplement::GetWorkStatus(char* buffer, uint32_t size) {
    // The buffer carries the request in and the report out, so the type must be read before either
    // report clears it.
    const int32_t type = vexio::status::ParseWorkStatusType(buffer, buffer != nullptr ? size : 0);
    VX_LOG(2, "[WorkStatusType=%d]", type);
    // Building the texts can throw. The handlers turn that into error codes, so an exception
    // raised while a report is built does not travel into the host.
    try {
        return type == vexio::status::kShortReport ? GetWorkStatus_Status(buffer, size)
                                                   : GetWorkStatusAll(buffer, size);
    } catch (const std::bad_alloc&) {
        return VX_OUT_OF_MEMORY(nullptr);
    } catch (...) {
        VX_LOGC(5, vexio::KOR_GENERAL, "VexioPlugin: GetWorkStatus failed");
        return vexio::KOR_GENERAL;
    }
}

// All device state is fetched before the document is started, because the online answer decides
// whether there will be more than the four basic elements. Failed queries do not end the report;
// their sections are built from whatever the zeroed records hold.
uint32_t CToriaDeviceObjectImplement::GetWorkStatusAll(char* buffer, uint32_t size) {
    if (NullBuffer(buffer)) return vexio::KOR_GENERAL;
    // The request text is gone from here on. The zeros also terminate the offline text below,
    // which is copied without a NUL.
    std::memset(buffer, 0, size);
    const int64_t login = m_hLoginHandle.load();
    const int32_t waitMs = VX_QUERY_WAIT_TIME();
    auto net = vexio::config::NewZeroed<TR_DEV_NET_CFG>();
    auto device = vexio::config::NewZeroed<TR_DEV_DEVICE_CFG>();
    auto disks = vexio::config::NewZeroed<TR_DEV_DISK_STATE>();
    auto cards = vexio::config::NewZeroed<TR_DEV_DISK_STATE>();
    auto alarms = vexio::config::NewZeroed<TR_ALARM_INPUT_STATE>();
    auto lost = vexio::config::NewZeroed<TR_VIDEO_LOST_STATE>();
    if (!net || !device || !disks || !cards || !alarms || !lost) return VX_OUT_OF_MEMORY(nullptr);
    // The size fields are set after zeroing, which would wipe them, and before the queries that
    // receive the records.
    net->dwSize = sizeof(TR_DEV_NET_CFG);
    device->dwSize = sizeof(TR_DEV_DEVICE_CFG);
    alarms->dwSize = sizeof(TR_ALARM_INPUT_STATE);
    lost->dwSize = sizeof(TR_VIDEO_LOST_STATE);

    uint32_t lastFailure = 0;
    auto remember = [&lastFailure](uint32_t code) {
        // The latest failure wins and a later success does not clear it: if the disk query fails
        // and the alarm query succeeds, the disk error is kept.
        if (code != 0) lastFailure = code;
    };
    remember(VX_GET_DEV_CONFIG(login, TR_DEV_NETCFG, -1, net.get(), kNetConfigWaitMs,
                               "TR_GetDevConfig TR_DEV_NETCFG fail!"));
    remember(VX_GET_DEV_CONFIG(login, TR_DEV_DEVICECFG, -1, device.get(), waitMs,
                               "TR_GetDevConfig TR_DEV_DEVICECFG fail!"));
    remember(QueryState(login, TR_DEVSTATE_DISK, disks.get(), sizeof(*disks), waitMs,
                        "TR_QueryDevState TR_DEVSTATE_DISK fail!"));
    remember(QueryState(login, TR_DEVSTATE_ALARM, alarms.get(), sizeof(*alarms), waitMs,
                        "TR_QueryDevState TR_DEVSTATE_ALARM fail!"));
    remember(QueryState(login, TR_DEVSTATE_SD_CARD, cards.get(), sizeof(*cards), waitMs,
                        "TR_QueryDevState TR_DEVSTATE_SD_CARD fail!"));
    remember(QueryState(login, TR_DEVSTATE_VIDEOLOST, lost.get(), sizeof(*lost), kVideoLostWaitMs,
                        "TR_QueryDevState TR_DEVSTATE_VIDEOLOST fail!"));
    int32_t online = 0;
    // This failure is not remembered as the others are: it counts as a device that is offline, and
    // the value is reset in case the call changed it.
    if (QueryState(login, TR_DEVSTATE_ONLINE, &online, sizeof(online), waitMs,
                   "TR_QueryDevState TR_DEVSTATE_ONLINE fail!") != 0) {
        online = 0;
        VX_LOG(5, "[ip=%s,port=%d]State:failed Query device online status fail", DevAddr().c_str(),
               static_cast<int>(DevPort()));
    }

    XMLDocument document;
    XMLElement* info = StartReport(&document, online);
    if (online == 0) {
        // An offline device: the four elements, cut to the buffer.
        const std::string text = DocumentText(document);
        if (size > 0) {
            // One byte is left for the NUL: with a size of 10, nine characters are copied and the
            // tenth byte keeps its zero.
            const size_t copied = std::min<size_t>(text.size(), size - 1);
            std::memcpy(buffer, text.data(), copied);
        }
        // Offline is a valid answer, so the result is 0 even if earlier queries failed or the text
        // was cut. Deliver and its error document are not used on this path.
        return 0;
    }

    // A named local, because DeviceFacts keeps a reference to it while the rows are read.
    const VexioDvrInfo dvrInfo = DvrInfo();
    const DeviceFacts facts{*net, *device, dvrInfo, *disks,
                            vexio::config::SystemToUtf8(FieldText(net->sDevName, sizeof(net->sDevName)))};
    for (const InfoRow& row : kDeviceInfoRows) AddText(info, row.element, row.value(facts));
    // A section that fails is only logged and does not touch lastFailure, so the host still
    // receives the rest of the report.
    if (GetCamereWorkStatus(&document) != 0) VX_LOG(5, "GetCamereWorkStatus failed");
    if (GetRecordStatus(&document) != 0) VX_LOG(5, "GetRecordStatus failed");

    XMLElement* root = document.RootElement();
    XMLElement* io = root->InsertNewChildElement("IOStatusInfo");
    const int inputs = DvrInfo().byAlarmInPortNum;
    for (int i = 1; i <= inputs; ++i) {
        XMLElement* element = AddIndexed(io, "IO", "index", i);
        AddNumber(element, "IOType", 0);
        // The record holds 64 input states; inputs beyond them read 0.
        AddNumber(element, "AlarmStatus", i <= TR_MAX_ALARM_STATES ? alarms->nState[i - 1] : 0);
    }
    for (int o = 0; o < DvrInfo().byAlarmOutPortNum; ++o) {
        // Outputs continue the numbering of the inputs: with 4 inputs and 2 outputs, the outputs
        // get index 5 and 6. IOType tells them apart, 0 for an input and 1 for an output.
        AddNumber(AddIndexed(io, "IO", "index", inputs + 1 + o), "IOType", 1);
    }

    XMLElement* video = root->InsertNewChildElement("VideoLostStatusInfo");
    // The mask holds 32 channels in each word, so a larger count from the device would read past
    // its end.
    const uint32_t channels = std::min<uint32_t>(lost->dwChannelCount, TR_VIDEO_LOST_WORDS * 32);
    for (uint32_t c = 0; c < channels; ++c) {
        // Channel 37 counted from zero is bit 5 of word 1 and is reported as Index 38.
        const int bit = static_cast<int>((lost->dwMask[c / 32] >> (c % 32)) & 1u);
        VX_LOG(2, "[chan=%u,VideoLost=%d]", c + 1, bit);
        AddNumber(AddIndexed(video, "Channel", "Index", static_cast<int>(c + 1)), "AlarmStatus", bit);
    }
    AddDisks(root->InsertNewChildElement("HDStatusInfo"), "HardDisk", *disks, &vexio::status::FullReportDiskStatus);
    AddDisks(root->InsertNewChildElement("SDStatusInfo"), "SdCard", *cards, &vexio::status::FullReportDiskStatus);
    return Deliver(buffer, size, DocumentText(document), lastFailure);
}

// The names and the connection states come from two independent queries, and a failure of either
// is only logged: names are then left empty, or signals stay at -1. A nonzero result means that
// memory ran out, and then no CameraStatusInfo has been added.
uint32_t CToriaDeviceObjectImplement::GetCamereWorkStatus(XMLDocument* document) {
    // The trailing parentheses zero the array, and nothrow makes a failed allocation a null
    // pointer that is tested here instead of an exception.
    std::unique_ptr<TR_CAMERA_STATE_INFO[]> states(new (std::nothrow) TR_CAMERA_STATE_INFO[kMaxCameras]());
    if (!states) {
        VX_LOGC(5, vexio::KOR_GENERAL, "GetCamereWorkStatus failed, pCameraStateInfo new failed");
        return vexio::KOR_GENERAL;
    }
    const int64_t login = m_hLoginHandle.load();
    std::unique_ptr<char[]> names = vexio::config::NewText(kChannelNameBufferSize);
    int nameCount = 0;
    // The null test comes first, so the SDK is never given a missing buffer; both cases go on
    // without names.
    if (!names || TR_QueryChannelName(login, names.get(), static_cast<int>(kChannelNameBufferSize), &nameCount,
                                      kChannelNameWaitMs) == 0) {
        // Wipes whatever a failed call may have written, so that a partial answer is not reported
        // as names.
        if (names) std::memset(names.get(), 0, kChannelNameBufferSize);
        VX_LOG(5, "TR_QueryChannelName failed");
    }

    // Per channel: 1 connected, 0 reported otherwise, -1 not reported.
    std::array<int, kMaxCameras> signal;
    signal.fill(-1);
    auto in = vexio::config::NewZeroed<TR_IN_CAMERA_STATE>();
    TR_OUT_CAMERA_STATE out{};
    if (!in) return VX_OUT_OF_MEMORY(nullptr);
    in->dwSize = sizeof(TR_IN_CAMERA_STATE);
    in->bAllChannel = 1;
    out.dwSize = sizeof(out);
    out.nMaxCount = kMaxCameras;
    // The SDK fills the array owned by states, so nMaxCount must not exceed its length and the
    // array must live until the entries have been read.
    out.pCameraStates = states.get();
    if (TR_QueryDevInfo(login, NET_QUERY_GET_CAMERA_STATE, in.get(), &out, nullptr, kCameraStateWaitMs) != 0) {
        const int count = std::min(out.nRetCount, kMaxCameras);
        // An entry with channel -1 ends the list early, and a negative count runs no pass at all.
        for (int i = 0; i < count && states[i].nChannel != -1; ++i) {
            const int channel = states[i].nChannel;
            // The channel is the device's own number and becomes an index, so it is range-checked
            // first. The first entry for a channel wins: if channel 0 is reported connected and
            // then again as not connected, its signal stays 1.
            if (channel < 0 || channel >= kMaxCameras || signal[channel] != -1) continue;
            signal[channel] = states[i].emConnectionState == TR_CAMERA_STATE_CONNECTED ? 1 : 0;
        }
    } else {
        VX_LOG_SDK_FAILURE("[trnetsdk.errorcode=%d]TR_QueryDevInfo[NET_QUERY_GET_CAMERA_STATE] failed", VX_SDKERR);
    }

    XMLElement* section = document->RootElement()->InsertNewChildElement("CameraStatusInfo");
    for (int i = 0; i < DvrInfo().byChanNum && i < kMaxCameras; ++i) {
        XMLElement* camera = AddIndexed(section, "Camera", "index", i + 1);
        // Names sit in slots of fixed width, so the third camera's name starts at twice the slot
        // size whatever the length of those before it.
        const std::string name =
            names ? FieldText(names.get() + i * TR_CHANNEL_NAME_SLOT, TR_CHANNEL_NAME_SLOT) : std::string();
        AddText(camera, "Name", vexio::config::SystemToUtf8(name));
        AddNumber(camera, "Signal", signal[i]);
    }
    return 0;
}

// The section is added only after the query has succeeded, so after a failure the report has no
// RecordStatusInfo at all instead of an empty one.
uint32_t CToriaDeviceObjectImplement::GetRecordStatus(XMLDocument* document) {
    const int channels = DvrInfo().byChanNum;
    // The extra byte keeps the request above zero for a device without channels.
    std::unique_ptr<char[]> states = vexio::config::NewText(static_cast<size_t>(channels) + 1);
    if (!states) {
        VX_LOG(5, "TR_QueryRecordState  new fail,");
        return vexio::KOR_FAIL;
    }
    int returned = 0;
    if (TR_QueryRecordState(m_hLoginHandle.load(), states.get(), channels, &returned, kRecordStateWaitMs) == 0 ||
        returned == 0) {
        const vexio::SdkFailure failure = vexio::CaptureSdkFailure();
        VX_LOGC(5, vexio::KOR_GENERAL, "TR_QueryRecordState  fail, errCode<%x>!", static_cast<unsigned>(failure.sdkErr));
        return vexio::KOR_GENERAL;
    }
    XMLElement* section = document->RootElement()->InsertNewChildElement("RecordStatusInfo");
    for (int c = 0; c < channels; ++c) {
        // Whether plain char is signed depends on the platform; the cast makes a byte of 0xFF read
        // as -1 everywhere.
        const int state = static_cast<int8_t>(states[c]);
        VX_LOG(2, "[chan=%d,RecordStatus=%d]", c + 1, state);
        AddNumber(AddIndexed(section, "Channel", "Index", c + 1), "RecordStatus", state);
    }
    return 0;
}

// Asks the device for only its disks and alarm inputs. Unlike the full report it goes on when the
// device counts as offline, and then lists zeroed or missing values through the same Deliver rule.
uint32_t CToriaDeviceObjectImplement::GetWorkStatus_Status(char* buffer, uint32_t size) {
    if (NullBuffer(buffer)) return vexio::KOR_GENERAL;
    std::memset(buffer, 0, size);
    const int64_t login = m_hLoginHandle.load();
    const int32_t waitMs = VX_QUERY_WAIT_TIME();
    auto disks = vexio::config::NewZeroed<TR_DEV_DISK_STATE>();
    auto alarms = vexio::config::NewZeroed<TR_ALARM_INPUT_STATE>();
    if (!disks || !alarms) return VX_OUT_OF_MEMORY(nullptr);

    uint32_t lastFailure = QueryState(login, TR_DEVSTATE_DISK, disks.get(), sizeof(*disks), waitMs,
                                      "TR_QueryDevState TR_DEVSTATE_DISK fail!");
    // There is no online query here: a device that answers the disk query counts as online. This
    // must be read before the alarm failure is merged in below, which would otherwise turn a
    // device with only an alarm error offline.
    const int32_t online = lastFailure == 0 ? 1 : 0;
    const uint32_t alarmFailure = QueryState(login, TR_DEVSTATE_ALARM, alarms.get(), sizeof(*alarms), waitMs,
                                             "TR_QueryDevState TR_DEVSTATE_ALARM fail!");
    if (alarmFailure != 0) lastFailure = alarmFailure;

    XMLDocument document;
    StartReport(&document, online);
    GetCamereWorkStatus_Status(&document);
    XMLElement* root = document.RootElement();
    XMLElement* io = root->InsertNewChildElement("IOStatusInfo");
    for (int i = 1; i <= DvrInfo().byAlarmInPortNum; ++i) {
        XMLElement* element = AddIndexed(io, "IO", "index", i);
        AddNumber(element, "IOType", 0);
        AddNumber(element, "TriggerStatus", i <= TR_MAX_ALARM_STATES ? alarms->nState[i - 1] : 0);
    }
    AddDisks(root->InsertNewChildElement("HDStatusInfo"), "HardDisk", *disks,
             &vexio::status::ShortReportDiskStatus);
    return Deliver(buffer, size, DocumentText(document), lastFailure);
}

// Needs no device query: the number of cameras comes from the login information and the type is a
// fixed text. It cannot report a failure, which is why its caller ignores the result.
uint32_t CToriaDeviceObjectImplement::GetCamereWorkStatus_Status(XMLDocument* document) {
    XMLElement* section = document->RootElement()->InsertNewChildElement("CameraStatusInfo");
    for (int i = 0; i < DvrInfo().byChanNum && i < kMaxCameras; ++i) {
        AddText(AddIndexed(section, "Camera", "index", i + 1), "ChanType", "Analog");
    }
    return 0;
}
