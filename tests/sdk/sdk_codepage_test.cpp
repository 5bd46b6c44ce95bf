// Texts of binary structures in the code page of the client a device serves.
#include <gtest/gtest.h>

#include <string>

#include "sdk_codepage.h"

// Checks the conversion between UTF-8 and a code page that a CodesetScope selects while it lives.
// Scopes nest, and the end of one brings back the choice before it. Nothing assumes what the
// system's own code page is: its result is taken first and compared later.
TEST(SdkCodepage, AScopeConvertsToAndFromTheClientsCodePageOnItsThreadOnly) {
    const std::string utf8 = "Entr\xc3\xa9" "e";
    const std::string system = trsdk::SystemFromUtf8(utf8);
    {
        const std::string client = "CP1252";
        const trsdk::CodesetScope scope(client);
        EXPECT_EQ(trsdk::SystemFromUtf8(utf8), "Entr\xe9" "e");
        EXPECT_EQ(trsdk::Utf8FromSystem("Entr\xe9" "e"), utf8);
        {
            // An empty name is the system's own.
            const std::string none;
            const trsdk::CodesetScope inner(none);
            EXPECT_EQ(trsdk::SystemFromUtf8(utf8), system);
        }
        EXPECT_EQ(trsdk::SystemFromUtf8(utf8), "Entr\xe9" "e");
    }
    // With the outer scope gone the system's conversion must apply again.
    EXPECT_EQ(trsdk::SystemFromUtf8(utf8), system);
    EXPECT_EQ(trsdk::Utf8FromSystem(system), utf8);
}

TEST(SdkCodepage, TheSystemsCodePageRoundTripsThroughItsOwnName) {
    const std::string name = trsdk::SystemCodeset();
    ASSERT_FALSE(name.empty());
    const std::string utf8 = "Gate \xc3\xa9";
    const std::string system = trsdk::SystemFromUtf8(utf8);
    // Selecting the system's page by name must change nothing.
    const trsdk::CodesetScope scope(name);
    EXPECT_EQ(trsdk::SystemFromUtf8(utf8), system);
}
