// Texts that may hold a URL, made fit for a log line. Every text the plugin
// logs that may carry one (stream URLs, the host's request texts, device
// documents) goes through here.
#pragma once

#include <string>

namespace vexio {

// The text with "***" in place of
//  - user information wherever it stands: what comes before an '@' back to
//    the scheme's "://", a '?' or '#', or the start of the word (so
//    "rtsp://user:pass@host", "user:pass@host" without a scheme and a
//    password with an unescaped '/' all lose it);
//  - the value of every parameter whose name is a credential (password,
//    pwd, passwd, pass, psw, user, username, usr, login, name, token, auth,
//    secret and the like, in any letter case), in the query, the path
//    ("/user=admin&password=...") or the fragment: up to the next '&', ';',
//    '#', '?' or the end of the word.
// Words end at white space, quotes and brackets. Overlapping parts are
// replaced as one. Nothing else changes.
std::string RedactUrl(const std::string& text);
// As above; a null text gives the empty text.
std::string RedactUrl(const char* text);

}  // namespace vexio
