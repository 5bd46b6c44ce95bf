// Extended method dispatch: the request frame, the method table and the
// answer protocol that every answering method shares.
#include <cstring>
#include <exception>
#include <memory>

#include "config/secret_text.h"
#include "frame/device_object.h"
#include "frame/error.h"
#include "frame/log.h"
#include "frame/redact.h"
#include "ptz/ptz_common.h"

namespace vexio {
namespace ptz {

uint32_t AnswerText(const char* method, const std::string& text, char* output, uint32_t* outputLen,
                    uint32_t tooSmall) {
    // The size must be read before *outputLen is overwritten with the length.
    const uint32_t size = *outputLen;
    const uint32_t length = static_cast<uint32_t>(text.size());
    *outputLen = length;
    // The text and its terminating NUL must both fit.
    if (size <= length) {
        VX_LOGC_AS(method, 5, KOR_BUFFER_TOO_SMALL, "[size=%d]Json size is too small, Need Size = %d", size, length);
        // *outputLen already holds the length without the NUL, so a caller who tries again needs
        // one byte more: a text of 20 bytes needs a size of 21.
        return tooSmall;
    }
    // The extra byte is the NUL that c_str() guarantees.
    std::memcpy(output, text.c_str(), text.size() + 1);
    return 0;
}

uint32_t Answer(const char* method, const Json::Value& answer, char* output, uint32_t* outputLen, uint32_t tooSmall,
                std::string* written) {
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    const std::string text = Json::writeString(builder, answer) + "\n";
    // Set before the size check, so it holds the text even when the buffer is too small; callers
    // therefore look at the result before they log it as a response.
    if (written != nullptr) *written = text;
    return AnswerText(method, text, output, outputLen, tooSmall);
}

// jsoncpp throws for a string, an object or a number outside the int range, and *out then keeps
// its old value. A fraction within the range is truncated.
bool ReadInt(const Json::Value& value, int32_t* out) {
    try {
        *out = value.asInt();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// Follows the same rule: null reads as 0, a string such as "5" is refused, and *out is unchanged
// on failure.
bool ReadFloat(const Json::Value& value, float* out) {
    try {
        *out = value.asFloat();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace ptz
}  // namespace vexio

namespace {

using Plain = uint32_t (CToriaDeviceObjectImplement::*)(const Json::Value&);
using Answering = uint32_t (CToriaDeviceObjectImplement::*)(const Json::Value&, char*, uint32_t*);

// Exactly one of the two pointers is set. TransMethod tests `plain` and otherwise calls
// `answering` without a check, so an entry with neither would call through a null pointer.
struct Method {
    const char* name;
    Plain plain;          // methods without an answer
    Answering answering;  // methods with one
};

// Names are compared exactly, including case, and the first match is taken.
const Method kMethods[] = {
    {"AddPointToCruiseRoute", &CToriaDeviceObjectImplement::AddPointToCruiseRoute, nullptr},
    {"DelPointFromCruiseRoute", &CToriaDeviceObjectImplement::DelPointFromCruiseRoute, nullptr},
    {"GetCruiseRoute", nullptr, &CToriaDeviceObjectImplement::GetCruiseRoute},
    {"SetPtzPos", &CToriaDeviceObjectImplement::SetPtzPos, nullptr},
    {"GetPtzPos", nullptr, &CToriaDeviceObjectImplement::GetPtzPos},
    {"PTZResetZero", &CToriaDeviceObjectImplement::PTZResetZero, nullptr},
    {"GetGisInfo", nullptr, &CToriaDeviceObjectImplement::GetGisInfo},
    {"GetPtzPosAbility", nullptr, &CToriaDeviceObjectImplement::GetPtzPosAbility},
    {"SearchCameraRecordByMonth", nullptr, &CToriaDeviceObjectImplement::SearchCameraRecordByMonth},
};

bool ParseRequest(const char* text, Json::Value* root) {
    try {
        Json::CharReaderBuilder builder;
        builder["allowComments"] = true;
        const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
        std::string errors;
        // The parser's error text is dropped; the caller logs the request instead.
        return reader->parse(text, text + std::strlen(text), root, &errors);
    } catch (const std::exception&) {
        return false;  // e.g. nesting deeper than the reader allows
    }
}

}  // namespace

uint32_t CToriaDeviceObjectImplement::TransMethod(const char* method, uint32_t value, char* output,
                                                  uint32_t* outputLen) {
    // The request text is the host's: logged only as a redacted text.
    if (method == nullptr || value == 0) {
        VX_LOGC(5, vexio::KOR_INVALID_PARAM, "[params=%s] Param format error!",
                vexio::config::LoggedDocument(method != nullptr ? method : "").c_str());
        vexio::SetLastError(vexio::KOR_INVALID_PARAM, "Param format error");
        return vexio::KOR_INVALID_PARAM;
    }
    Json::Value root;
    if (!ParseRequest(method, &root)) {
        VX_LOGC(5, vexio::KOR_INVALID_PARAM, "[params=%s] parse json failed!",
                vexio::config::LoggedDocument(method).c_str());
        vexio::SetLastError(vexio::KOR_INVALID_PARAM, "parse json failed");
        return vexio::KOR_INVALID_PARAM;
    }
    const Json::Value& request = root;
    if (!request.isObject() || !request["method"].isString() || !request.isMember("params")) {
        VX_LOGC(5, vexio::KOR_JSON_PARSE, "[params=%s] parse message failed!",
                vexio::config::LoggedDocument(method).c_str());
        return vexio::KOR_JSON_PARSE;
    }
    const std::string name = request["method"].asString();
    VX_LOG(2, "[Recvmethod=%s]VexioPlugin:TransMethod", vexio::RedactUrl(name).c_str());
    for (const Method& m : kMethods) {
        if (name != m.name) continue;
        // Only a method that answers writes the length word: without one it
        // cannot say how long its answer is.
        if (m.answering != nullptr && outputLen == nullptr) {
            VX_LOGC(5, vexio::KOR_INVALID_PARAM, "[method=%s]VexioPlugin: TransMethod output length is NULL",
                    name.c_str());
            vexio::SetLastError(vexio::KOR_INVALID_PARAM, "Param format error");
            return vexio::KOR_INVALID_PARAM;
        }
        try {
            return m.plain != nullptr ? (this->*m.plain)(request)
                                   : (this->*m.answering)(request, output, outputLen);
        } catch (const std::exception& e) {
            // A value the handler did not expect; jsoncpp refuses it by throwing.
            VX_LOGC(5, vexio::KOR_JSON_PARSE, "[method=%s,what=%s]parse json failed", name.c_str(), e.what());
            return vexio::KOR_JSON_PARSE & 0x7FFFFFFFu;
        }
    }
    return vexio::KOR_NOT_SUPPORTED;
}
