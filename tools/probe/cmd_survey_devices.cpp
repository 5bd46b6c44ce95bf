// The devices file of a survey and the passwords of its devices.
#include <json/json.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#if !defined(_WIN32)
#include <sys/stat.h>
#endif

#include "cmd_survey.h"

namespace probe {
namespace survey {
namespace {

// A devices file larger than this is no list of devices.
constexpr size_t kLargestFile = 16u << 20;

// Field widths of the login record, without the terminating NUL.
constexpr size_t kAddressBytes = 15;
constexpr size_t kIpv6Bytes = 127;
constexpr size_t kUserBytes = 63;
constexpr size_t kPasswordBytes = 63;

const char* const kKeys[] = {"address", "ipv6", "port", "user", "password", "passwordEnv"};

// The text with control characters (a NUL in a key, a line break) shown as '?'.
std::string Printable(const std::string& text) {
    std::string out;
    for (unsigned char c : text) out += c < 0x20 || c == 0x7F ? '?' : static_cast<char>(c);
    return out;
}

// "* Line 3, Column 5\n  Missing ',' or '}' in object declaration\n" -> "3:5: Missing ..."
std::string ReaderError(const std::string& errors) {
    unsigned line = 0;
    unsigned column = 0;
    if (std::sscanf(errors.c_str(), "* Line %u, Column %u", &line, &column) != 2) {
        return Printable(errors.substr(0, errors.find('\n')));
    }
    std::string message;
    const size_t first = errors.find('\n');
    if (first != std::string::npos) {
        message = errors.substr(first + 1);
        message = message.substr(0, message.find('\n'));
        while (!message.empty() && (message.front() == ' ')) message.erase(message.begin());
    }
    return std::to_string(line) + ":" + std::to_string(column) + ": " + Printable(message);
}

bool Fail(std::string* error, const std::string& text) {
    *error = text;
    return false;
}

// Printable, so that a message never carries control characters.
std::string Shown(const std::string& text) {
    const std::string out = Printable(text.substr(0, 60));
    return text.size() > 60 ? out + "..." : out;
}

bool TextMember(const Json::Value& entry, const char* key, const std::string& where, size_t most, std::string* out,
                std::string* error) {
    const Json::Value& v = entry[key];
    if (!v.isString()) return Fail(error, where + ": \"" + key + "\" must be a text");
    *out = v.asString();
    if (out->size() > most || out->find('\0') != std::string::npos) {
        return Fail(error, where + ": \"" + key + "\" must be a text of at most " + std::to_string(most) + " bytes");
    }
    return true;
}

bool Ipv6Text(const std::string& text) {
    if (text.find(':') == std::string::npos) return false;
    for (unsigned char c : text) {
        if (!std::isxdigit(c) && c != ':' && c != '.' && c != '%') return false;
    }
    return true;
}

bool ReadEntry(const Json::Value& entry, const std::string& where, Target* out, std::string* error) {
    if (!entry.isObject()) return Fail(error, where + " must be an object");
    for (const std::string& key : entry.getMemberNames()) {
        bool known = false;
        for (const char* k : kKeys) known = known || key == k;
        if (!known) {
            return Fail(error, where + ": unknown key \"" + Shown(key) +
                                   "\" (a device takes address or ipv6, port, user, and password or passwordEnv)");
        }
    }
    const bool v4 = entry.isMember("address");
    const bool v6 = entry.isMember("ipv6");
    if (v4 == v6) return Fail(error, where + " needs either \"address\" or \"ipv6\"");
    if (v4) {
        if (!TextMember(entry, "address", where, kAddressBytes, &out->address, error)) return false;
        bool printable = !out->address.empty();
        for (unsigned char c : out->address) printable = printable && c > 0x20 && c < 0x7F && c != ':';
        if (!printable) {
            return Fail(error, where + ": \"address\" takes an IPv4 address (an IPv6 one goes to \"ipv6\")");
        }
    } else {
        if (!TextMember(entry, "ipv6", where, kIpv6Bytes, &out->address, error)) return false;
        if (!Ipv6Text(out->address)) return Fail(error, where + ": \"ipv6\" takes an IPv6 address");
        out->ipv6 = true;
    }
    const Json::Value& port = entry["port"];
    if (!port.isIntegral() || port.asLargestInt() < 1 || port.asLargestInt() > 65535) {
        return Fail(error, where + ": \"port\" must be a number from 1 to 65535");
    }
    out->port = static_cast<uint16_t>(port.asLargestInt());
    if (!entry.isMember("user")) return Fail(error, where + " needs \"user\"");
    if (!TextMember(entry, "user", where, kUserBytes, &out->user, error)) return false;
    const bool given = entry.isMember("password");
    const bool env = entry.isMember("passwordEnv");
    if (given && env) return Fail(error, where + " gives both \"password\" and \"passwordEnv\"");
    if (given) {
        if (!TextMember(entry, "password", where, kPasswordBytes, &out->password, error)) return false;
        out->from = PasswordFrom::File;
    } else if (env) {
        if (!TextMember(entry, "passwordEnv", where, 255, &out->passwordEnv, error)) return false;
        bool name = !out->passwordEnv.empty() && !std::isdigit(static_cast<unsigned char>(out->passwordEnv[0]));
        for (unsigned char c : out->passwordEnv) name = name && (std::isalnum(c) || c == '_');
        if (!name) {
            return Fail(error, where + ": \"passwordEnv\" must name an environment variable (letters, digits and _)");
        }
        out->from = PasswordFrom::Env;
    } else {
        out->from = PasswordFrom::Terminal;
    }
    return true;
}

#if !defined(_WIN32)
// Why a file that others may read or change must not hold passwords; "" when
// only its owner may.
std::string OpenToOthers(FILE* file) {
    struct stat st;
    if (fstat(fileno(file), &st) != 0) return std::string("its permissions cannot be read: ") + std::strerror(errno);
    if ((st.st_mode & (S_IRGRP | S_IROTH | S_IWGRP | S_IWOTH)) != 0) {
        char mode[8];
        std::snprintf(mode, sizeof(mode), "%03o", static_cast<unsigned>(st.st_mode & 0777));
        return std::string("its mode ") + mode + " lets others read or change it (chmod 600 it)";
    }
    return "";
}
#else
std::string OpenToOthers(FILE*) {
    return "who may read a file cannot be told here";
}
#endif

}  // namespace

bool ParseDevicesDocument(const std::string& text, const std::string& name, std::vector<Target>* out,
                          std::string* error) {
    Json::CharReaderBuilder builder;
    Json::CharReaderBuilder::strictMode(&builder.settings_);
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value root;
    std::string errors;
    bool parsed = false;
    try {
        parsed = reader->parse(text.data(), text.data() + text.size(), &root, &errors);
    } catch (const std::exception& e) {  // nesting deeper than the reader allows
        errors = e.what();
    }
    if (!parsed) return Fail(error, name + ":" + ReaderError(errors));
    if (!root.isObject()) return Fail(error, name + ": the document must be an object {\"devices\": [...]}");
    for (const std::string& key : root.getMemberNames()) {
        if (key != "devices") return Fail(error, name + ": unknown key \"" + Shown(key) + "\" (it takes \"devices\")");
    }
    const Json::Value& list = root["devices"];
    if (!list.isArray() || list.empty()) return Fail(error, name + ": \"devices\" must be an array of devices");
    std::vector<Target> targets;
    std::set<std::pair<std::string, uint16_t>> seen;
    for (Json::ArrayIndex i = 0; i < list.size(); ++i) {
        Target t;
        const std::string where = name + ": device " + std::to_string(i + 1);
        if (!ReadEntry(list[i], where, &t, error)) return false;
        if (!seen.insert({t.address, t.port}).second) {
            return Fail(error, where + " (" + t.address + ":" + std::to_string(t.port) + ") is listed twice");
        }
        targets.push_back(std::move(t));
    }
    *out = std::move(targets);
    return true;
}

bool ReadDevicesFile(const std::string& path, std::vector<Target>* out, std::string* error) {
    errno = 0;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return Fail(error, "cannot read " + path + ": " + std::strerror(errno != 0 ? errno : EIO));
    std::string text;
    char buffer[65536];
    size_t n = 0;
    bool tooLarge = false;
    while ((n = std::fread(buffer, 1, sizeof(buffer), file)) > 0) {
        text.append(buffer, n);
        if (text.size() > kLargestFile) {
            tooLarge = true;
            break;
        }
    }
    const bool readError = std::ferror(file) != 0;
    const std::string openness = OpenToOthers(file);
    std::fclose(file);
    if (readError) return Fail(error, "cannot read " + path);
    if (tooLarge) return Fail(error, path + " is larger than " + std::to_string(kLargestFile >> 20) + " MiB");
    std::vector<Target> targets;
    if (!ParseDevicesDocument(text, path, &targets, error)) return false;
    for (size_t i = 0; i < targets.size(); ++i) {
        if (targets[i].from == PasswordFrom::File && !openness.empty()) {
            return Fail(error, path + ": device " + std::to_string(i + 1) +
                                   " gives a \"password\", which a devices file may hold only when its owner "
                                   "alone may read it: " + openness + "; or name an environment variable with "
                                   "\"passwordEnv\"");
        }
    }
    *out = std::move(targets);
    return true;
}

bool ResolvePasswords(std::vector<Target>* targets, std::string* error) {
    bool asked = false;
    std::string typed;
    for (size_t i = 0; i < targets->size(); ++i) {
        Target& t = (*targets)[i];
        const std::string where = "device " + std::to_string(i + 1) + " (" + t.address + ":" + std::to_string(t.port) + ")";
        if (t.from == PasswordFrom::Env) {
            const char* value = std::getenv(t.passwordEnv.c_str());
            if (value == nullptr) return Fail(error, where + ": the environment variable " + t.passwordEnv + " is not set");
            t.password = value;
            if (t.password.size() > kPasswordBytes) {
                return Fail(error, where + ": the password in " + t.passwordEnv + " is longer than " +
                                       std::to_string(kPasswordBytes) + " bytes");
            }
        } else if (t.from == PasswordFrom::Terminal) {
            if (!asked) {
                if (!ReadHiddenLine("Password for the devices that name none: ", &typed)) {
                    return Fail(error, where + " names no password, and there is no terminal to read one from "
                                           "(give \"passwordEnv\")");
                }
                if (typed.size() > kPasswordBytes) {
                    return Fail(error, "the password is longer than " + std::to_string(kPasswordBytes) + " bytes");
                }
                asked = true;
            }
            t.password = typed;
        }
    }
    return true;
}

bool FleetTargets(const std::vector<FleetDevice>& fleet, std::vector<Target>* out, std::string* error) {
    std::vector<Target> targets;
    for (size_t i = 0; i < fleet.size(); ++i) {
        const FleetDevice& d = fleet[i];
        if (d.users.empty()) {
            return Fail(error, "fleet device " + std::to_string(i + 1) + " (" + d.address + ":" + std::to_string(d.port) +
                                   ") has no user to log in as");
        }
        Target t;
        t.address = d.address;
        t.ipv6 = d.address.find(':') != std::string::npos;
        t.port = d.port;
        t.user = d.users.front().name;
        t.password = d.users.front().password;
        t.from = PasswordFrom::Fleet;
        targets.push_back(std::move(t));
    }
    if (targets.empty()) return Fail(error, "the fleet has no devices");
    *out = std::move(targets);
    return true;
}

}  // namespace survey
}  // namespace probe
