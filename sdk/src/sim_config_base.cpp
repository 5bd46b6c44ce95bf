// The configuration every device has: system attributes, network, video
// channels, serial lines, and the "ChannelTitle" and "Network" documents.
//
// Model (see sim_config.h):
//   device.System   system attributes (TR_DEV_DEVICECFG)
//   device.Net      network settings (TR_DEV_NETCFG)
//   device.Network  the "Network" document: device name and domain, also
//                   the device name of TR_DEV_NETCFG
//   device.Serial   the serial-port facts (TR_DEV_COMMCFG)
//   channel.ChannelTitle  the "ChannelTitle" document: the channel's name,
//                   also the name of TR_DEV_CHANNELCFG
//   channel.Video   colours and overlays (TR_DEV_CHANNELCFG)
//   channel.Decoder the channel's PTZ serial line (TR_DEV_COMMCFG)
#include <cstdio>

#include "sim_config.h"
#include "sim_fleet.h"
#include "trnetsdk.h"

namespace trsdk {
namespace sim {
namespace {

// Builds the tables that tie the fields of the SDK's C structs to paths in a JSON model, and fills
// that model with a device's starting values. Each Command or Name function returns one table, and
// AddBaseConfig collects them in ConfigTables together with SeedBase. Tables and seeder meet only
// through path strings, so a key renamed in one must be renamed in the other. Where two tables
// name the same path, they expose one shared value through two interfaces. Binary commands spell
// out the full path, while structured names give paths relative to their own document.
BinaryCommand DeviceCommand() {
    using T = TR_DEV_DEVICE_CFG;
    // The pair {0, sizeof(T)} declares a size word: at offset 0 the struct carries its own size.
    // The field rows need no entry for it.
    return BinaryCommand{
        "DevConfig", TR_DEV_DEVICECFG, sizeof(T), Scope::Device, false, {{0, sizeof(T)}},
        {
            TRSIM_FIELD("device.System.SoftwareVersion", T, dwSoftwareVersion, U32),
            TRSIM_FIELD("device.System.SoftwareBuildDate", T, dwSoftwareBuildDate, U32),
            TRSIM_FIELD("device.System.DspSoftwareVersion", T, dwDspSoftwareVersion, U32),
            TRSIM_FIELD("device.System.DspSoftwareBuildDate", T, dwDspSoftwareBuildDate, U32),
            TRSIM_FIELD("device.System.PanelVersion", T, dwPanelVersion, U32),
            TRSIM_FIELD("device.System.PanelSoftwareBuildDate", T, dwPanelSoftwareBuildDate, U32),
            TRSIM_FIELD("device.System.HardwareVersion", T, dwHardwareVersion, U32),
            TRSIM_TEXT("device.System.SerialNumber", T, sSerialNumber),
            TRSIM_FIELD("device.System.DeviceType", T, byDevType, U8),
            TRSIM_FIELD("device.System.VideoInputs", T, byVideoInNum, U8),
            TRSIM_FIELD("device.System.AudioInputs", T, byAudioInNum, U8),
            TRSIM_FIELD("device.System.AudioChannels", T, byAudioChanNum, U8),
            TRSIM_FIELD("device.System.AlarmInputs", T, byAlarmInNum, U8),
            TRSIM_FIELD("device.System.AlarmOutputs", T, byAlarmOutNum, U8),
            TRSIM_FIELD("device.System.NetworkInterfaces", T, byNetIONum, U8),
            TRSIM_FIELD("device.System.OverwriteWhenFull", T, byOverWrite, U8),
            TRSIM_FIELD("device.System.DaylightSaving", T, byDSTEnable, Bool8),
            TRSIM_FIELD("device.System.DeviceNumber", T, wDevNo, U16),
            TRSIM_FIELD("device.System.DateFormat", T, byDateFormat, U8),
            TRSIM_FIELD("device.System.TimeFormat", T, byTimeFormat, U8),
        }};
}

// Draws on two branches of the model: the device name lives in device.Network, where the "Network"
// document also finds it, and the rest in device.Net. SeedBase gives no starting value to the
// alarm host, multicast and PPPoE rows.
BinaryCommand NetworkCommand() {
    using T = TR_DEV_NET_CFG;
    return BinaryCommand{
        "DevConfig", TR_DEV_NETCFG, sizeof(T), Scope::Device, false, {{0, sizeof(T)}},
        {
            TRSIM_TEXT("device.Network.DeviceName", T, sDevName),
            TRSIM_FIELD("device.Net.TcpPort", T, wTcpPort, U16),
            TRSIM_FIELD("device.Net.UdpPort", T, wUdpPort, U16),
            TRSIM_FIELD("device.Net.HttpPort", T, wHttpPort, U16),
            TRSIM_TEXT("device.Net.Ethernet.Address", T, sIPAddress),
            TRSIM_TEXT("device.Net.Ethernet.SubnetMask", T, sSubnetMask),
            TRSIM_TEXT("device.Net.Ethernet.Gateway", T, sGateway),
            TRSIM_FIELD("device.Net.Ethernet.InterfaceType", T, byInterfaceType, U8),
            TRSIM_TEXT("device.Net.Ethernet.MacAddress", T, sMacAddress),
            TRSIM_FIELD("device.Net.AlarmHost.Port", T, wAlarmHostPort, U16),
            TRSIM_TEXT("device.Net.AlarmHost.Address", T, sAlarmHostIP),
            TRSIM_TEXT("device.Net.Multicast.Address", T, sMultiCastIP),
            TRSIM_FIELD("device.Net.PPPoE.Enable", T, byPPPoEEnable, Bool8),
            TRSIM_TEXT("device.Net.PPPoE.Address", T, sPPPoEIP),
            TRSIM_TEXT("device.Net.PPPoE.User", T, sPPPoEUser),
            TRSIM_TEXT("device.Net.PPPoE.Password", T, sPPPoEPassword),
        }};
}

// These rows are not the whole command. AddEncodeConfig later looks it up by number and family and
// appends the rows of the main and extra stream, so it must already be registered by then. The
// four colour rows are also linked there to period 0 of the "VideoColor" document.
BinaryCommand ChannelCommand() {
    using T = TR_DEV_CHANNEL_CFG;
    return BinaryCommand{
        "DevConfig", TR_DEV_CHANNELCFG, sizeof(T), Scope::Channel, false, {{0, sizeof(T)}},
        {
            TRSIM_TEXT("channel.ChannelTitle.Name", T, szChannelName),
            TRSIM_FIELD("channel.Video.Brightness", T, byBrightness, U8),
            TRSIM_FIELD("channel.Video.Contrast", T, byContrast, U8),
            TRSIM_FIELD("channel.Video.Saturation", T, bySaturation, U8),
            TRSIM_FIELD("channel.Video.Hue", T, byHue, U8),
            TRSIM_FIELD("channel.Video.TimeOverlay.Left", T, stTimeRect.left, I32),
            TRSIM_FIELD("channel.Video.TimeOverlay.Top", T, stTimeRect.top, I32),
            TRSIM_FIELD("channel.Video.TimeOverlay.Right", T, stTimeRect.right, I32),
            TRSIM_FIELD("channel.Video.TimeOverlay.Bottom", T, stTimeRect.bottom, I32),
            TRSIM_FIELD("channel.Video.TimeOverlay.Show", T, byTimeShow, Bool8),
            TRSIM_FIELD("channel.Video.TimeOverlay.Option", T, byTimeOption, U8),
            TRSIM_FIELD("channel.Video.TitleOverlay.Left", T, stChannelNameRect.left, I32),
            TRSIM_FIELD("channel.Video.TitleOverlay.Top", T, stChannelNameRect.top, I32),
            TRSIM_FIELD("channel.Video.TitleOverlay.Right", T, stChannelNameRect.right, I32),
            TRSIM_FIELD("channel.Video.TitleOverlay.Bottom", T, stChannelNameRect.bottom, I32),
            TRSIM_FIELD("channel.Video.TitleOverlay.Show", T, byChannelNameShow, Bool8),
        }};
}

// One device-wide struct holds the serial lines of many channels, so the scope is Device and the
// paths go through channels[#] instead of the single channel that channel-scoped commands use.
BinaryCommand SerialCommand() {
    using T = TR_DEV_COMM_CFG;
    using L = TR_DECODER_LINE;
    // The rows are written once, with offsets inside one TR_DECODER_LINE, and repeated for each
    // line with # as the index. The row for channels[2].Decoder.Parity thus lies at the start of
    // stDecoder plus 2 * sizeof(L) plus the offset of byParity.
    std::vector<FieldMap> fields = Repeat(
        {
            TRSIM_FIELD("channels[#].Decoder.DataBits", L, byDataBits, U8),
            TRSIM_FIELD("channels[#].Decoder.StopBits", L, byStopBits, U8),
            TRSIM_FIELD("channels[#].Decoder.Parity", L, byParity, U8),
            TRSIM_FIELD("channels[#].Decoder.BaudIndex", L, byBaudIndex, U8),
            TRSIM_FIELD("channels[#].Decoder.Address", L, byDecoderAddress, U8),
        },
        TR_MAX_DECODER_LINES, offsetof(T, stDecoder), sizeof(L));
    // The count sits in the outer struct, outside the repeated array, so it is added as a single
    // row with an offset in T.
    fields.push_back(TRSIM_FIELD("device.Serial.RS232FunctionCount", T, dwRS232FuncNameNum, U32));
    return BinaryCommand{"DevConfig", TR_DEV_COMMCFG, sizeof(T), Scope::Device, false, {{0, sizeof(T)}},
                         std::move(fields)};
}

// "Name" is relative to the document, so it means channel.ChannelTitle.Name, the very value that
// ChannelCommand maps to szChannelName. A title set through one interface is therefore the title
// seen through the other.
StructuredName ChannelTitleName() {
    using T = TR_CFG_CHANNEL_TITLE;
    return StructuredName{"ChannelTitle", sizeof(T), Scope::Channel, {{0, sizeof(T)}},
                          {TRSIM_TEXT("Name", T, szName)}};
}

// The size list is empty because no size word is declared for this struct. DeviceName is the same
// fact as sDevName in NetworkCommand; Domain has a row only here and gets no starting value from
// SeedBase.
StructuredName NetworkName() {
    using T = TR_CFG_NETWORK;
    return StructuredName{"Network", sizeof(T), Scope::Device, {},
                          {TRSIM_TEXT("DeviceName", T, szDeviceName), TRSIM_TEXT("Domain", T, szDomain)}};
}

// Version words: major << 16 | minor; build dates: yy << 16 | mm << 8 | dd.
constexpr uint32_t Version(uint32_t major, uint32_t minor) { return major << 16 | minor; }
// Month and day must each fit in 8 bits, or they would spill into the part above. BuildDate(26,
// 11, 20) gives 0x1A0B14: 26 is 0x1A, 11 is 0x0B and 20 is 0x14.
constexpr uint32_t BuildDate(uint32_t yy, uint32_t mm, uint32_t dd) { return yy << 16 | mm << 8 | dd; }

// Indexing a Json::Value creates missing members, so the device branches need not exist
// beforehand. The channels array does: its size decides how many channels are seeded, and no entry
// is added here.
void SeedBase(const SimDevice& device, Json::Value* model) {
    const DeviceFacts& facts = device.facts;
    Json::Value& system = (*model)["device"]["System"];
    // A version of zero or less falls back to 1, which also keeps a negative number from turning
    // into a huge unsigned one. Version 2 becomes 0x00020002, and 0 becomes 0x00010002.
    const uint32_t major = facts.softwareVersion > 0 ? static_cast<uint32_t>(facts.softwareVersion) : 1;
    system["SoftwareVersion"] = Version(major, 2);
    system["SoftwareBuildDate"] = BuildDate(26, 11, 20);
    system["DspSoftwareVersion"] = Version(1, 4);
    system["DspSoftwareBuildDate"] = BuildDate(26, 10, 2);
    system["PanelVersion"] = 1;
    system["PanelSoftwareBuildDate"] = BuildDate(26, 10, 2);
    system["HardwareVersion"] = 3;
    system["SerialNumber"] = facts.serial;
    system["DeviceType"] = facts.deviceType;
    system["VideoInputs"] = facts.channels;
    system["AudioChannels"] = device.audioChannels;
    system["AudioInputs"] = device.audioChannels;
    system["AlarmInputs"] = facts.alarmInputs;
    system["AlarmOutputs"] = facts.alarmOutputs;
    system["NetworkInterfaces"] = 1;
    system["OverwriteWhenFull"] = 1;

    Json::Value& net = (*model)["device"]["Net"];
    net["TcpPort"] = device.port;
    // The UDP port is the one after the TCP port, so 5000 gives 5001. At 65535 it stays the same,
    // because 65536 does not fit the 16-bit wUdpPort.
    net["UdpPort"] = device.port + 1 <= 65535 ? device.port + 1 : device.port;
    net["HttpPort"] = 80;
    net["Ethernet"]["Address"] = device.address;
    net["Ethernet"]["SubnetMask"] = "255.255.255.0";
    // The gateway is the device's address with the part after the last dot replaced by 1. An
    // address without a dot gives an empty gateway. SeedNet repeats this rule for the DNS and NTP
    // servers, so the two must change together.
    const size_t lastDot = device.address.rfind('.');
    net["Ethernet"]["Gateway"] =
        lastDot == std::string::npos ? std::string() : device.address.substr(0, lastDot) + ".1";
    net["Ethernet"]["InterfaceType"] = TR_NET_IF_AUTO;
    // A locally administered MAC address of our own, from address and port.
    uint32_t hash = 2166136261u;
    // This is the FNV-1a step: xor one byte in, then multiply, wrapping at 32 bits. Reading the
    // characters as unsigned keeps bytes above 127 from being sign-extended. The result depends on
    // the input alone, so a device keeps its MAC address from run to run.
    for (unsigned char c : device.address) hash = (hash ^ c) * 16777619u;
    // The port goes in as one number. Since the multiplier is odd, two ports on the same address
    // always differ in the low 24 bits, which are the ones used below. Devices with different
    // addresses can still collide.
    hash = (hash ^ device.port) * 16777619u;
    // Six groups of two digits, five colons and the terminator take 18 bytes, so the text always
    // fits.
    char mac[24];
    // The first byte 02 has the local bit set and the multicast bit clear. The last three groups
    // are the low 24 bits of the hash: 0x12ABCDEF ends in ab:cd:ef.
    std::snprintf(mac, sizeof(mac), "02:54:52:%02x:%02x:%02x", (hash >> 16) & 0xFF, (hash >> 8) & 0xFF, hash & 0xFF);
    net["Ethernet"]["MacAddress"] = mac;
    (*model)["device"]["Network"]["DeviceName"] = device.name;

    Json::Value& channels = (*model)["channels"];
    for (Json::ArrayIndex c = 0; c < channels.size(); ++c) {
        Json::Value& channel = channels[c];
        // The list of names may be shorter than the list of channels. With two names, the channel
        // at index 2 is called "Channel 3"; surplus names are ignored.
        channel["ChannelTitle"]["Name"] =
            c < facts.channelNames.size() ? facts.channelNames[c] : "Channel " + std::to_string(c + 1);
        Json::Value& video = channel["Video"];
        // The four colours must equal those SeedEncode writes to period 0 of VideoColor, since
        // AddEncodeConfig links the two sets as the same facts.
        video["Brightness"] = 50;
        video["Contrast"] = 50;
        video["Saturation"] = 50;
        video["Hue"] = 50;
        // Time top left, channel name bottom right, in the 0..8191 space.
        video["TimeOverlay"]["Show"] = true;
        // On a picture 1920 wide, 256 to 3072 covers pixels 60 to 720.
        video["TimeOverlay"]["Left"] = 256;
        video["TimeOverlay"]["Top"] = 256;
        video["TimeOverlay"]["Right"] = 3072;
        video["TimeOverlay"]["Bottom"] = 768;
        video["TitleOverlay"]["Show"] = true;
        // The same box size as the time overlay, 2816 by 512, moved to the opposite corner.
        video["TitleOverlay"]["Left"] = 5120;
        video["TitleOverlay"]["Top"] = 7168;
        video["TitleOverlay"]["Right"] = 7936;
        video["TitleOverlay"]["Bottom"] = 7680;
        Json::Value& decoder = channel["Decoder"];
        decoder["DataBits"] = 8;
        decoder["StopBits"] = 0;
        decoder["Parity"] = 0;
        decoder["BaudIndex"] = 3;  // 2400 baud
        // Decoder addresses count from 1 while channels count from 0, so the first channel gets
        // address 1. The field has 8 bits.
        decoder["Address"] = c + 1;
    }
    (*model)["device"]["Serial"]["RS232FunctionCount"] = 4;
}

}  // namespace

// Must run before AddEncodeConfig, which extends the channel command added here. SeedBase is only
// registered, not called, so no model is needed yet.
void AddBaseConfig(ConfigTables* tables) {
    tables->commands.push_back(DeviceCommand());
    tables->commands.push_back(NetworkCommand());
    tables->commands.push_back(ChannelCommand());
    tables->commands.push_back(SerialCommand());
    tables->names.push_back(ChannelTitleName());
    tables->names.push_back(NetworkName());
    tables->seeders.push_back(&SeedBase);
}

}  // namespace sim
}  // namespace trsdk
