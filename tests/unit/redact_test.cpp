// The one redaction of logged texts that may hold a URL: user information
// wherever it stands and the values of credential parameters, in the
// query, the path and the fragment.
#include <gtest/gtest.h>

#include <string>

#include "frame/redact.h"

namespace {

TEST(Redaction, UserInformationAndCredentialParametersGo) {
    struct Case {
        const char* text;
        const char* logged;
    };
    const Case cases[] = {
        // Nothing to hide.
        {"rtsp://127.0.0.1:554/live", "rtsp://127.0.0.1:554/live"},
        {"http://host/cgi?channel=2&stream=0", "http://host/cgi?channel=2&stream=0"},
        {"", ""},
        // User information after a scheme, also several '@' and an
        // unescaped '/' in the password (an '@' in the path reads the same).
        {"rtsp://admin:Secret@127.0.0.1:554/live", "rtsp://***@127.0.0.1:554/live"},
        {"rtsp://admin@127.0.0.1/live", "rtsp://***@127.0.0.1/live"},
        {"rtsp://a:b@c@host/x?y=1", "rtsp://***@host/x?y=1"},
        {"rtsp://admin:pa/ss@10.0.0.1:554/live", "rtsp://***@10.0.0.1:554/live"},
        {"rtsp://host/path/user@x", "rtsp://***@x"},
        // Without a scheme, and inside a longer text.
        {"admin:Secret@10.0.0.1:554/live", "***@10.0.0.1:554/live"},
        {"url is admin:Secret@10.0.0.1 now", "url is ***@10.0.0.1 now"},
        {"{\"url\":\"rtsp://u:Secret@h/x\"}", "{\"url\":\"rtsp://***@h/x\"}"},
        // Query, path and fragment parameters, any letter case.
        {"http://host/cgi?user=admin&Password=Secret&channel=2", "http://host/cgi?user=***&Password=***&channel=2"},
        {"rtsp://u:p@host/live;pwd=Secret", "rtsp://***@host/live;pwd=***"},
        // An '@' in a value joins it to the user information before it.
        {"rtsp://10.0.0.1:554/user=admin&password=Se/cr@et&channel=1&stream=0.sdp?",
         "rtsp://***&channel=1&stream=0.sdp?"},
        {"rtsp://10.0.0.1:554/user=admin&password=Secret&channel=1&stream=0.sdp",
         "rtsp://10.0.0.1:554/user=***&password=***&channel=1&stream=0.sdp"},
        {"http://h/x#TOKEN=abc&view=1", "http://h/x#TOKEN=***&view=1"},
        {"http://h/x?PASSWD=a;Auth=b;USERNAME=c;access_token=d",
         "http://h/x?PASSWD=***;Auth=***;USERNAME=***;access_token=***"},
        // A parameter inside user information goes with it, to the end of its value.
        {"rtsp://u:x&pwd=y@host/", "rtsp://***"},
        // Names that only look alike stay.
        {"http://h/x?username2=a&channelname=b", "http://h/x?username2=a&channelname=b"},
        {"http://h/x?password=", "http://h/x?password="},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(vexio::RedactUrl(std::string(c.text)), c.logged) << c.text;
    }
    EXPECT_EQ(vexio::RedactUrl(static_cast<const char*>(nullptr)), "");
}

}  // namespace
