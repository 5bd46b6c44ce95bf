// Texts that may hold secrets, made fit for a log line.
#pragma once

#include <string>

namespace vexio {
namespace config {

// The text with the value of every member whose name speaks of a secret
// ("Password", "PPPoEPassword", "psw", "Pwd", "Secret", "Token", ... in any
// case) replaced by "***": a quoted value up to its closing quote (or the
// end of the text), any other value up to the next ',', '}', ']' or line
// break. Works on texts that are not valid JSON too (a document the
// configuration SDK could not read is logged whole).
std::string MaskSecrets(const std::string& text);

// A document or request text as it may be logged: its secret members
// masked (MaskSecrets) and every URL in it redacted (frame/redact.h).
std::string LoggedDocument(const std::string& text);

}  // namespace config
}  // namespace vexio
