// Secrets of a text that goes to a log line.
#include <gtest/gtest.h>

#include <string>

#include "config/secret_text.h"

namespace {

TEST(MaskSecrets, ValuesOfSecretMembersAreMasked) {
    const struct {
        const char* text;
        const char* masked;
    } cases[] = {
        {R"({"Password":"abc"})", R"({"Password":"***"})"},
        {R"({"User":"u", "PPPoEPassword" : "p\"q", "Port":80})", R"({"User":"u", "PPPoEPassword" : "***", "Port":80})"},
        {R"({"Servers":[{"psw":"x"},{"Pwd":12345}]})", R"({"Servers":[{"psw":"***"},{"Pwd":***}]})"},
        {R"({"secretKey":"s1","token":"t"})", R"({"secretKey":"***","token":"***"})"},
        // Names that are only texts, and values that look like names.
        {R"(["Password", "x"])", R"(["Password", "x"])"},
        {R"({"Name":"Password"})", R"({"Name":"Password"})"},
        // Cut-off documents (the ones that get logged).
        {R"({"Password":"abc)", R"({"Password":"***)"},
        {R"({"Password":)", R"({"Password":)"},
        {R"({"Password)", R"({"Password)"},
        {"", ""},
        {"no json at all", "no json at all"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(vexio::config::MaskSecrets(c.text), c.masked);
    }
}

}  // namespace
