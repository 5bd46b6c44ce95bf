// A structured document that the configuration SDK cannot read is logged,
// with the secrets it holds masked.
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "frame/device_object.h"
#include "login_fixture.h"

namespace login_test {
namespace {

// Drives one failed read from end to end: it logs in to the simulated recorder, sets a truncated
// answer for the configuration query, asks for that configuration and then searches the captured
// log.
class StructuredLogTest : public LoginFixture {};

TEST_F(StructuredLogTest, AnUnreadableDocumentIsLoggedWithoutItsSecrets) {
    CToriaDeviceObjectImplement dev;
    VexioDevLoginPara record{};
    std::snprintf(record.szDevIp, sizeof(record.szDevIp), "%s", kRecorderAddress);
    std::snprintf(record.szUserName, sizeof(record.szUserName), "%s", "admin");
    std::snprintf(record.szPassword, sizeof(record.szPassword), "%s", kAdminPassword);
    record.nPort = kPort;
    ASSERT_EQ(dev.OpenDevice(&record), 0u);
    // A cut-off "DDNS" document with a password in it.
    const std::string text = R"({"Servers":[{"Domain":"cam.ddns.example","Password":"ddns-Secret-7","Port":)";
    // The answer ends right after "Port":, so it cannot be parsed, while the password before it is
    // complete.
    ASSERT_EQ(TRSIM_SetQueryAnswer(kRecorderAddress, kPort, "TR_GetNewDevConfig", 0, text.data(),
                                   static_cast<unsigned>(text.size())),
              0);
    auto structure = std::unique_ptr<TR_CFG_DDNS>(new TR_CFG_DDNS());
    std::vector<char> buffer(vexio::config::kConfigTextSize, 0);
    EXPECT_EQ(dev.GetNewDevConfig("DDNS", -1, structure.get(), buffer.data()), 0);
    const auto lines = log.Find("VexioPlugin:GetNewDevConfig fail");
    ASSERT_EQ(lines.size(), 1u);
    // The text around the password must survive, including the cut-off end, so the line still
    // shows what the device sent.
    EXPECT_NE(lines[0].text.find(R"("Domain":"cam.ddns.example","Password":"***","Port":)"), std::string::npos)
        << lines[0].text;
    // Checks all captured lines, as the password could also slip out through a line other than the
    // failure's.
    for (const LogLine& line : log.Lines()) EXPECT_EQ(line.text.find("ddns-Secret-7"), std::string::npos) << line.text;
    dev.CloseDevice();
}

}  // namespace
}  // namespace login_test
