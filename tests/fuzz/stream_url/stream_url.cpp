// Texts that may hold a URL, as they are made fit for the log. The input is
// redacted as it is (it must not fail), and it also supplies the pieces of
// a text around a secret that the target places where credentials stand:
// the password of user information after a scheme or without one, and the
// value of a credential parameter in the query, the path or the fragment.
// The secret is marked by the letters Q and J, which neither the pieces nor
// the parameter names hold: no Q or J may survive the redaction.
//
// Input: a byte for the form, a byte for the parameter name, a byte for its
// letter case, a byte for the secret's length, that many bytes for the
// secret's characters, then the pieces (prefix, user, host, path, suffix)
// separated by NUL bytes.
#include <string>
#include <vector>

#include "frame/redact.h"
#include "fuzz_support.h"

namespace {

// Characters a secret may hold where it stands. User information: anything
// but the characters that end a word or start the query or fragment.
// Parameter values: nor the characters that end a value.
constexpr char kUserInfoChars[] = "abcdefghijklmnopqrstuvwxyz0123456789!$%*+-._~=,;&/@:";
constexpr char kValueChars[] = "abcdefghijklmnopqrstuvwxyz0123456789!$%*+-._~=,/@:";

constexpr const char* kNames[] = {"password", "pwd",   "passwd",   "pass",        "user",  "username",
                                  "token",    "auth",  "usr",      "PPPoEPassword", "login", "access_token",
                                  "secret",   "psw",   "apikey",   "authorization"};
constexpr size_t kNameCount = sizeof(kNames) / sizeof(kNames[0]);

// A piece of the input without the secret's marks.
std::string Unmarked(std::string piece) {
    for (char& c : piece) {
        if (c == 'Q') c = 'q';
        if (c == 'J') c = 'j';
    }
    return piece;
}

// Q and J between the characters, so that every part of the secret is marked.
std::string Secret(const uint8_t* bytes, size_t count, const char* alphabet, size_t alphabetSize) {
    std::string secret = "Q";
    for (size_t i = 0; i < count; ++i) {
        secret += alphabet[bytes[i] % alphabetSize];
        secret += i % 2 == 0 ? 'J' : 'Q';
    }
    return secret;
}

std::string Cased(const char* name, uint8_t bits) {
    std::string out(name);
    for (size_t i = 0; i < out.size(); ++i) {
        const char c = out[i];
        const bool upper = ((bits >> (i % 8)) & 1u) != 0;
        if (upper && c >= 'a' && c <= 'z') out[i] = static_cast<char>(c - 'a' + 'A');
        if (!upper && c >= 'A' && c <= 'Z') out[i] = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    (void)vexio::RedactUrl(std::string(reinterpret_cast<const char*>(data), size));

    fuzz::Reader reader(data, size);
    const uint8_t form = reader.Byte() % 5;
    const char* name = kNames[reader.Byte() % kNameCount];
    const uint8_t caseBits = reader.Byte();
    const size_t secretLength = 1 + reader.Byte() % 16;
    std::vector<uint8_t> secretBytes;
    for (size_t i = 0; i < secretLength; ++i) secretBytes.push_back(reader.Byte());
    std::vector<std::string> pieces(5);
    size_t piece = 0;
    for (size_t i = 0; i < reader.restSize(); ++i) {
        const char c = static_cast<char>(reader.rest()[i]);
        if (c == '\0') {
            if (++piece == pieces.size()) break;
            continue;
        }
        pieces[piece] += c;
    }
    const std::string prefix = Unmarked(pieces[0]);
    const std::string user = Unmarked(pieces[1]);
    const std::string host = Unmarked(pieces[2]);
    const std::string path = Unmarked(pieces[3]);
    const std::string suffix = Unmarked(pieces[4]);
    const std::string param = Cased(name, caseBits);
    const std::string userSecret = Secret(secretBytes.data(), secretLength, kUserInfoChars, sizeof(kUserInfoChars) - 1);
    const std::string valueSecret = Secret(secretBytes.data(), secretLength, kValueChars, sizeof(kValueChars) - 1);

    std::string text;
    switch (form) {
        case 0:  // scheme://user:secret@host/path
            text = prefix + " rtsp://" + user + ":" + userSecret + "@" + host + path + suffix;
            break;
        case 1:  // user:secret@host without a scheme
            text = prefix + " " + user + ":" + userSecret + "@" + host + path + suffix;
            break;
        case 2:  // a query parameter
            text = prefix + "http://" + host + path + "?" + user + "&" + param + "=" + valueSecret + suffix;
            break;
        case 3:  // a path parameter
            text = prefix + "rtsp://" + host + "/" + user + ";" + param + "=" + valueSecret + "&" + path + suffix;
            break;
        default:  // a fragment parameter
            text = prefix + "http://" + host + path + "#" + param + "=" + valueSecret + suffix;
            break;
    }
    const std::string logged = vexio::RedactUrl(text);
    fuzz::Require(logged.find_first_of("QJ") == std::string::npos, "a seeded secret survived the redaction");
    return 0;
}
