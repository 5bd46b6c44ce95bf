// Extended methods through the host door: the request frame, the answer
// protocol, the route editing methods, and the position, ability, location
// and calendar methods.
#include <gtest/gtest.h>

#include <json/json.h>

#include <memory>
#include <string>
#include <vector>

#include "host/ptz_support.h"

namespace hosttest {
namespace {

// Uses EXPECT because gtest's ASSERT macros need a function that returns void. After a parse
// failure the test goes on with whatever the value holds, so the text is printed to explain the
// checks that fail next.
Json::Value Parse(const std::string& text) {
    Json::Value value;
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string errors;
    EXPECT_TRUE(reader->parse(text.data(), text.data() + text.size(), &value, &errors)) << text;
    return value;
}

// The params and the channel are pasted in as raw JSON, without quoting or escaping. This lets a
// test send a wrong type on purpose: a channel text that carries its own quotes becomes a string,
// and [1] becomes an array. Channel numbers count from 1 here, so the default reaches the SDK as
// channel 0.
std::string Request(const std::string& method, const std::string& params, const std::string& channel = "1") {
    return R"({"method": ")" + method + R"(", "channel": )" + channel + R"(, "params": )" + params + "}";
}

// Returns the stored tour configuration as text, so that a test can compare it before and after a
// request. It asks the simulator directly and not the plugin, which keeps the check independent of
// the route methods under test.
std::string Tour(const SimDevice& d) {
    char text[32768];
    EXPECT_EQ(TRSIM_GetNewDevConfig(d.address, d.port, "PtzTour", 0, text, sizeof(text)), 0);
    return text;
}

class PtzMethods : public PtzLibrary {};

TEST_F(PtzMethods, RequestFrame) {
    VexioDevice dev = LoggedIn(kDome);
    struct Case {
        const char* what;
        std::string request;
        uint32_t result;
        uint32_t lastError;  // kUntouched: nothing recorded
        const char* description;
    };
    const Case cases[] = {
        {"not JSON", "{\"method\": ", 0x81900017u, 0x81900017u, "parse json failed"},
        {"deeply nested", std::string(5000, '[') + std::string(5000, ']'), 0x81900017u, 0x81900017u,
         "parse json failed"},
        {"not an object", "[1, 2]", 0x81900014u, kUntouched, nullptr},
        {"method a number", R"({"method": 5, "params": {}})", 0x81900014u, kUntouched, nullptr},
        {"no params", R"({"method": ")" VEXIO_METHOD_GET_PTZ_POS R"(", "channel": 1})", 0x81900014u, kUntouched, nullptr},
        {"letter case", Request("getptzpos", "{}"), 0x81900015u, kUntouched, nullptr},
        {"unknown", Request("Reboot", "{}"), 0x81900015u, kUntouched, nullptr},
        {"comments allowed", "/* note */" + Request(VEXIO_METHOD_GET_PTZ_POS, "{}"), 0u, kUntouched, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PrimeLastError();
        EXPECT_EQ(CallMethod(dev, c.request).result, c.result);
        const LastError last = ReadLastError();
        if (c.lastError == kUntouched) {
            EXPECT_EQ(last.code, kPrimedCode);
        } else {
            EXPECT_EQ(last.code, c.lastError);
            EXPECT_EQ(last.text, StoredText(static_cast<int32_t>(c.lastError), c.description));
        }
    }
    // An empty request, and no size word.
    char out[64];
    uint32_t size = sizeof(out);
    const std::string request = Request(VEXIO_METHOD_GET_PTZ_POS, "{}");
    EXPECT_EQ(api().TransMethod(dev, request.c_str(), 0, out, &size), 0x81900017u);
    EXPECT_EQ(ReadLastError().text, StoredText(static_cast<int32_t>(0x81900017u), "Param format error"));
    EXPECT_EQ(api().TransMethod(dev, request.c_str(), 1, out, nullptr), 0x81900017u);
    EXPECT_GE(Log().Find("[method=GetPtzPos]VexioPlugin: TransMethod output length is NULL"), 0);

    // Every method refuses a device object that is not logged in.
    VexioDevice idle = Create();
    for (const char* method :
         {VEXIO_METHOD_ADD_POINT_TO_CRUISE_ROUTE, VEXIO_METHOD_DEL_POINT_FROM_CRUISE_ROUTE,
          VEXIO_METHOD_GET_CRUISE_ROUTE, VEXIO_METHOD_SET_PTZ_POS, VEXIO_METHOD_GET_PTZ_POS,
          VEXIO_METHOD_PTZ_RESET_ZERO, VEXIO_METHOD_GET_GIS_INFO, VEXIO_METHOD_GET_PTZ_POS_ABILITY,
          VEXIO_METHOD_SEARCH_CAMERA_RECORD_BY_MONTH}) {
        SCOPED_TRACE(method);
        Log().Clear();
        EXPECT_EQ(CallMethod(idle, Request(method, "{}")).result, 0x8190003Eu);
        EXPECT_EQ(ReadLastError().text, StoredText(4021, "device not login!"));
        EXPECT_GE(Log().Find(std::string("VexioPlugin: ") + method + " Fail, device not login!"), 0);
    }
}

TEST_F(PtzMethods, AnswerProtocolTooSmallThenLengthPlusOne) {
    VexioDevice dev = LoggedIn(kDome);
    struct Case {
        std::string request;
        uint32_t tooSmall;
    };
    // The codes for a buffer that is too small differ in bit 31: it is set for the position method
    // and clear for the other three, so each row spells out the full code.
    const Case cases[] = {
        {Request(VEXIO_METHOD_GET_PTZ_POS, "{}"), 0x8190002Du},
        {Request(VEXIO_METHOD_GET_PTZ_POS_ABILITY, "{}"), 0x0190002Du},
        {Request(VEXIO_METHOD_GET_GIS_INFO, "{}"), 0x0190002Du},
        {Request(VEXIO_METHOD_SEARCH_CAMERA_RECORD_BY_MONTH, R"({"channel": 1, "year": 2026, "month": 11})"), 0x0190002Du},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.request);
        // A capacity of 0 works as a question for the size: the call fails but still reports the
        // length of the answer.
        const MethodAnswer empty = CallMethod(dev, c.request, 0);
        EXPECT_EQ(empty.result, c.tooSmall);
        ASSERT_GT(empty.length, 0u);
        EXPECT_EQ(CallMethod(dev, c.request, empty.length).result, c.tooSmall);  // no room for the NUL
        // The reported length leaves out the NUL, so a caller has to provide length + 1 bytes. It
        // does include the newline that ends the text, and it is the same for the failing and the
        // fitting call.
        const MethodAnswer fits = CallMethod(dev, c.request, empty.length + 1);
        EXPECT_EQ(fits.result, 0u);
        EXPECT_EQ(fits.length, empty.length);
        EXPECT_EQ(fits.text.size(), empty.length);
        EXPECT_EQ(fits.text.back(), '\n');
        EXPECT_EQ(fits.text.find(' '), std::string::npos);  // compact
    }
    // The route answer too.
    ASSERT_EQ(CallMethod(dev, Request(VEXIO_METHOD_ADD_POINT_TO_CRUISE_ROUTE,
                                      R"({"cruiseRoute": 1, "cruisePoints": [{"cruisePoint": 1, "presetIndex": 2,
                                          "dwellTime": 5, "speed": 3}]})")).result,
              0u);
    // A point had to be added first, because a route with nothing to list answers with success and
    // an empty text and has no length to fall short of.
    EXPECT_EQ(CallMethod(dev, Request(VEXIO_METHOD_GET_CRUISE_ROUTE, R"({"cruiseRoute": 1})"), 0).result, 0x8190002Du);
}

TEST_F(PtzMethods, RouteParameterRules) {
    VexioDevice dev = LoggedIn(kDome);
    // The fields of one valid point, without the braces. They go in front of a bad second point to
    // show that a single bad entry refuses the whole list, good points included.
    const std::string point = R"("cruisePoint": 1, "presetIndex": 2, "dwellTime": 5, "speed": 3)";
    struct Case {
        const char* method;
        std::string params;
        std::string text;
    };
    // Makes 65 entries, one over the limit. Each holds a valid cruisePoint and removal asks for no
    // other field, so the count is the one thing wrong. The comma goes in front of each entry
    // except the first, where i is 0.
    const std::string many = [] {
        std::string list = "[";
        for (int i = 0; i < 65; ++i) list += std::string(i ? "," : "") + R"({"cruisePoint": 1})";
        return list + "]";
    }();
    // Fields are checked in the order cruisePoint, presetIndex, dwellTime, speed, and each point
    // row is valid up to the field it breaks, so the text names that field. Limits are tried just
    // outside: route 0 and 65, position 65, preset 0, dwell time -1, speed 0. A dwell time of 0
    // passes, since that row gets as far as the missing speed. An entry that is no object, like
    // the 7, is reported as a missing cruisePoint.
    const Case cases[] = {
        {VEXIO_METHOD_GET_CRUISE_ROUTE, "{}", "PARAM FORMAT ERROR: cruiseRoute is null or format error."},
        {VEXIO_METHOD_GET_CRUISE_ROUTE, R"({"cruiseRoute": null})", "PARAM FORMAT ERROR: cruiseRoute is null or format error."},
        {VEXIO_METHOD_ADD_POINT_TO_CRUISE_ROUTE, R"({"cruiseRoute": "3"})", "PARAM FORMAT ERROR: cruiseRoute is null or format error."},
        {VEXIO_METHOD_DEL_POINT_FROM_CRUISE_ROUTE, R"({"cruiseRoute": 0})", "PARAM ERROR: [cruiseRoute=0]cruiseRoute should in [1-64]"},
        {VEXIO_METHOD_GET_CRUISE_ROUTE, R"({"cruiseRoute": 65})", "PARAM ERROR: [cruiseRoute=65]cruiseRoute should in [1-64]"},
        {VEXIO_METHOD_DEL_POINT_FROM_CRUISE_ROUTE, R"({"cruiseRoute": 1, "cruisePoints": )" + many + "}",
         "PARAM ERROR: Number of Toria cruisePoints should in [1-64], Number of cruisePoints is 65"},
        {VEXIO_METHOD_DEL_POINT_FROM_CRUISE_ROUTE, R"({"cruiseRoute": 1, "cruisePoints": [{"cruisePoint": 1.5}]})",
         "PARAM FORMAT ERROR: CruisePoints.cruisePoint is null or format error."},
        {VEXIO_METHOD_DEL_POINT_FROM_CRUISE_ROUTE, R"({"cruiseRoute": 1, "cruisePoints": [{"cruisePoint": 2}, 7]})",
         "PARAM FORMAT ERROR: CruisePoints.cruisePoint is null or format error."},
        {VEXIO_METHOD_ADD_POINT_TO_CRUISE_ROUTE, R"({"cruiseRoute": 1, "cruisePoints": [{"cruisePoint": 65}]})",
         "[cruisePoint=65]CruisePoints.cruisePoint should in [1~64]"},
        {VEXIO_METHOD_ADD_POINT_TO_CRUISE_ROUTE, R"({"cruiseRoute": 1, "cruisePoints": [{"cruisePoint": 1}]})",
         "PARAM FORMAT ERROR: CruisePoints.presetIndex is null or format error."},
        {VEXIO_METHOD_ADD_POINT_TO_CRUISE_ROUTE, R"({"cruiseRoute": 1, "cruisePoints": [{"cruisePoint": 1, "presetIndex": 0}]})",
         "[presetIndex=0]CruisePoints.presetIndex should greater than 0"},
        {VEXIO_METHOD_ADD_POINT_TO_CRUISE_ROUTE,
         R"({"cruiseRoute": 1, "cruisePoints": [{"cruisePoint": 1, "presetIndex": 1, "dwellTime": "5"}]})",
         "PARAM FORMAT ERROR: CruisePoints.dwellTime is null or format error."},
        {VEXIO_METHOD_ADD_POINT_TO_CRUISE_ROUTE,
         R"({"cruiseRoute": 1, "cruisePoints": [{"cruisePoint": 1, "presetIndex": 1, "dwellTime": -1}]})",
         "[dwellTime=-1]CruisePoints.dwellTime should >= 0"},
        {VEXIO_METHOD_ADD_POINT_TO_CRUISE_ROUTE,
         R"({"cruiseRoute": 1, "cruisePoints": [{"cruisePoint": 1, "presetIndex": 1, "dwellTime": 0}]})",
         "PARAM FORMAT ERROR: CruisePoints.speed is null or format error."},
        {VEXIO_METHOD_ADD_POINT_TO_CRUISE_ROUTE, R"({"cruiseRoute": 1, "cruisePoints": [{)" + point + R"(}, {"cruisePoint": 2,
            "presetIndex": 1, "dwellTime": 0, "speed": 0}]})",
         "[speed=0]CruisePoints.speed greater than 0"},
    };
    const std::string before = Tour(kDome);
    // Counts the configuration reads made through the SDK. Tour must not add to this number,
    // because the count is compared once more after the second Tour call below.
    const int reads = TRSIM_CallCount("TR_GetNewDevConfig");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.params);
        Log().Clear();
        EXPECT_EQ(CallMethod(dev, Request(c.method, c.params)).result, 0x81900017u);
        // The stored code is the result with bit 31 cleared: 0x81900017 is kept as 0x01900017.
        EXPECT_EQ(ReadLastError().text, StoredText(0x01900017, c.text));
        EXPECT_GE(Log().Find("[0x01900017] - " + c.text), 0);
    }
    // An unchanged read count shows that the params were refused before the device was asked, and
    // the unchanged tour text shows that nothing was written.
    EXPECT_EQ(TRSIM_CallCount("TR_GetNewDevConfig"), reads);
    EXPECT_EQ(Tour(kDome), before);
    // An empty list changes nothing and asks nothing.
    EXPECT_EQ(CallMethod(dev, Request(VEXIO_METHOD_ADD_POINT_TO_CRUISE_ROUTE, R"({"cruiseRoute": 1, "cruisePoints": []})")).result, 0u);
    // Leaving out cruisePoints counts as an empty list: the removal succeeds and the device is not
    // read.
    EXPECT_EQ(CallMethod(dev, Request(VEXIO_METHOD_DEL_POINT_FROM_CRUISE_ROUTE, R"({"cruiseRoute": 1})")).result, 0u);
    EXPECT_EQ(TRSIM_CallCount("TR_GetNewDevConfig"), reads);
    // A channel that is a string is refused although the params are valid, with a code that ends
    // in 14 and has bit 31 clear, unlike the parameter errors above.
    EXPECT_EQ(CallMethod(dev, Request(VEXIO_METHOD_GET_CRUISE_ROUTE, R"({"cruiseRoute": 1})", R"("one")")).result, 0x01900014u);
}

TEST_F(PtzMethods, EditingAndListingARoute) {
    VexioDevice dev = LoggedIn(kDome);
    // A route that is not enabled lists nothing and has nothing to remove.
    MethodAnswer listed = CallMethod(dev, Request(VEXIO_METHOD_GET_CRUISE_ROUTE, R"({"cruiseRoute": 2})"));
    // Nothing to list is answered with success and an empty text, not with an empty JSON object,
    // so a caller has to look at the length before parsing.
    EXPECT_EQ(listed.result, 0u);
    EXPECT_EQ(listed.text, "");
    EXPECT_EQ(listed.length, 0u);
    const std::string before = Tour(kDome);
    EXPECT_EQ(CallMethod(dev, Request(VEXIO_METHOD_DEL_POINT_FROM_CRUISE_ROUTE, R"({"cruiseRoute": 2, "cruisePoints": [{"cruisePoint": 1}]})")).result,
              0u);
    EXPECT_EQ(Tour(kDome), before);
    // Comparing the text alone would miss a write that stored the same content, so the write count
    // is checked too. The 0 holds because this test has written nothing so far; keep the check
    // ahead of the first add.
    EXPECT_EQ(TRSIM_CallCount("TR_SetNewDevConfig"), 0);

    ASSERT_EQ(CallMethod(dev, Request(VEXIO_METHOD_ADD_POINT_TO_CRUISE_ROUTE, R"({"cruiseRoute": 2, "cruisePoints": [
                  {"cruisePoint": 3, "presetIndex": 7, "dwellTime": 20, "speed": 4},
                  {"cruisePoint": 1, "presetIndex": 2, "dwellTime": 0, "speed": 9}]})")).result,
              0u);
    // The points were added as 3, then 1. They come back ordered by position, and the unused
    // position 2 between them is left out.
    listed = CallMethod(dev, Request(VEXIO_METHOD_GET_CRUISE_ROUTE, R"({"cruiseRoute": 2})"));
    ASSERT_EQ(listed.result, 0u);
    // The text can be compared as a whole because jsoncpp keeps object members sorted by name. A
    // field added to the answer would have to appear here at its alphabetical place.
    EXPECT_EQ(listed.text,
              R"({"cruiseRoute":2,"presets":[{"cruisePoint":1,"dwellTime":0,"presetIndex":2,"speed":9},)"
              R"({"cruisePoint":3,"dwellTime":20,"presetIndex":7,"speed":4}]})"
              "\n");
    ASSERT_EQ(CallMethod(dev, Request(VEXIO_METHOD_DEL_POINT_FROM_CRUISE_ROUTE, R"({"cruiseRoute": 2, "cruisePoints": [{"cruisePoint": 1}]})")).result,
              0u);
    listed = CallMethod(dev, Request(VEXIO_METHOD_GET_CRUISE_ROUTE, R"({"cruiseRoute": 2})"));
    EXPECT_EQ(Parse(listed.text)["presets"].size(), 1u);
    // Removing position 1 does not renumber the rest: the remaining point is now the first in the
    // list but still carries position 3.
    EXPECT_EQ(Parse(listed.text)["presets"][0]["cruisePoint"].asInt(), 3);
    // Removing every point leaves an enabled route with only empty positions.
    ASSERT_EQ(CallMethod(dev, Request(VEXIO_METHOD_DEL_POINT_FROM_CRUISE_ROUTE, R"({"cruiseRoute": 2, "cruisePoints": [{"cruisePoint": 3}]})")).result,
              0u);
    listed = CallMethod(dev, Request(VEXIO_METHOD_GET_CRUISE_ROUTE, R"({"cruiseRoute": 2})"));
    // By its answer, a route emptied through removal cannot be told from one that is not enabled:
    // both succeed with an empty text.
    EXPECT_EQ(listed.result, 0u);
    EXPECT_EQ(listed.text, "");

    // Positions beyond what the device keeps: refused, nothing written.
    VexioDevice small = LoggedIn(kSmallDome);
    ASSERT_EQ(CallMethod(small, Request(VEXIO_METHOD_ADD_POINT_TO_CRUISE_ROUTE, R"({"cruiseRoute": 1, "cruisePoints": [
                  {"cruisePoint": 1, "presetIndex": 1, "dwellTime": 1, "speed": 1}]})")).result,
              0u);
    // Taken after the first add, which succeeds, so that the refused add has to leave the count as
    // it is.
    const int writes = TRSIM_CallCount("TR_SetNewDevConfig");
    Log().Clear();
    EXPECT_EQ(CallMethod(small, Request(VEXIO_METHOD_ADD_POINT_TO_CRUISE_ROUTE, R"({"cruiseRoute": 1, "cruisePoints": [
                  {"cruisePoint": 10, "presetIndex": 1, "dwellTime": 1, "speed": 1}]})")).result,
              0x81900017u);
    // Position 10 is within the general range of 1 to 64 and is refused because this device has 8
    // positions. The limit depends on the device, unlike the rules that are checked on the params
    // alone.
    EXPECT_GE(Log().Find("[cruisePoint=10]VexioPlugin:Number of device support cruise points is 8"), 0);
    EXPECT_EQ(TRSIM_CallCount("TR_SetNewDevConfig"), writes);
    // A device without structured configuration cannot read routes.
    VexioDevice binary = LoggedIn(kSpeedDome);
    // The result is the same code that an unknown method name gets in the request frame test.
    EXPECT_EQ(CallMethod(binary, Request(VEXIO_METHOD_GET_CRUISE_ROUTE, R"({"cruiseRoute": 1})")).result, 0x81900015u);
}

TEST_F(PtzMethods, AbsolutePositionsAndZero) {
    VexioDevice dev = LoggedIn(kDome);
    ASSERT_EQ(CallMethod(dev, Request(VEXIO_METHOD_SET_PTZ_POS, R"({"panPos": 360.0, "tiltPos": -45.5, "zoomPos": 0})")).result,
              0u);
    TRSIM_PTZ_CALL sent = PtzCalls(kDome).back();
    EXPECT_EQ(sent.command, 67u);
    EXPECT_EQ(sent.channel, 0);
    // Degrees are sent in tenths: 360.0 becomes 3600 and -45.5 becomes -455. Zoom is not scaled,
    // and the requested 0 is raised to 1.
    EXPECT_EQ(sent.p1, 3600);
    EXPECT_EQ(sent.p2, -455);
    EXPECT_EQ(sent.p3, 1);
    EXPECT_EQ(sent.extended, 1u);
    int pan = 0, tilt = 0, zoom = 0;
    Position(kDome, &pan, &tilt, &zoom);
    EXPECT_EQ(pan, 3600);
    EXPECT_EQ(tilt, -455);
    // Reading converts the other way, 3600 / 10 = 360.0. The zoom comes back as 1 and not as the 0
    // that was asked for.
    Json::Value position = Parse(CallMethod(dev, Request(VEXIO_METHOD_GET_PTZ_POS, "{}")).text);
    EXPECT_DOUBLE_EQ(position["panPos"].asDouble(), 360.0);
    EXPECT_DOUBLE_EQ(position["tiltPos"].asDouble(), -45.5);
    EXPECT_DOUBLE_EQ(position["zoomPos"].asDouble(), 1.0);

    const size_t calls = PtzCalls(kDome).size();
    // Each request has one value out of range and two acceptable ones, so the refusal can be put
    // down to that value. The call count taken before the loop shows that none of them reached the
    // SDK.
    for (const char* params : {R"({"panPos": 0, "tiltPos": 900.5, "zoomPos": 1})",
                               R"({"panPos": -0.5, "tiltPos": 0, "zoomPos": 1})",
                               R"({"panPos": 0, "tiltPos": 0, "zoomPos": 128.5})"}) {
        EXPECT_EQ(CallMethod(dev, Request(VEXIO_METHOD_SET_PTZ_POS, params)).result, 0x01900014u) << params;
    }
    EXPECT_EQ(CallMethod(dev, Request(VEXIO_METHOD_SET_PTZ_POS, R"({"panPos": "north"})")).result, 0x01900014u);
    EXPECT_EQ(PtzCalls(kDome).size(), calls);
    // The device refuses: the converted code with bit 31 cleared.
    EXPECT_EQ(CallMethod(dev, Request(VEXIO_METHOD_SET_PTZ_POS, R"({"panPos": 1, "tiltPos": 0, "zoomPos": 1})", "2")).result,
              0x0190005Cu);
    // The result is a general failure code; the device's own reason, 5, has to be read from the
    // last error.
    EXPECT_EQ(ReadLastError().code, 5u);
    // Without "channel" the SDK is given channel -1.
    EXPECT_NE(CallMethod(dev, R"({"method": ")" VEXIO_METHOD_SET_PTZ_POS R"(", "params": {"panPos": 1, "tiltPos": 0, "zoomPos": 1}})").result,
              0u);
    // A request's channel 1 becomes the SDK's 0, and a missing channel treated as 0 fits the -1
    // seen here. The call is still recorded, so it was passed on to the SDK and not refused
    // beforehand.
    EXPECT_EQ(PtzCalls(kDome).back().channel, -1);

    ASSERT_EQ(CallMethod(dev, Request(VEXIO_METHOD_PTZ_RESET_ZERO, "{}")).result, 0u);
    sent = PtzCalls(kDome).back();
    EXPECT_EQ(sent.command, 68u);
    // Resetting to zero goes through the plain control call, while the absolute move above uses
    // the extended one.
    EXPECT_EQ(sent.extended, 0u);
    Position(kDome, &pan, &tilt, &zoom);
    EXPECT_EQ(pan, 0);
    EXPECT_EQ(CallMethod(dev, Request(VEXIO_METHOD_PTZ_RESET_ZERO, "{}", "2")).result, 0x8190005Cu);  // bit 31 set

    // The location state as the device reports it.
    TR_PTZ_LOCATION_INFO info;
    // Clears the struct so that fields not set below are zero in the prepared answer.
    std::memset(&info, 0, sizeof(info));
    // Pan and tilt are in tenths here too: 1234 has to be read as 123.4 and -5 as -0.5. The zoom
    // of 0 has to be reported as 1, the same lower limit as when a position is set.
    info.nPTZPan = 1234;
    info.nPTZTilt = -5;
    info.nPTZZoom = 0;
    ASSERT_EQ(TRSIM_SetQueryAnswer(kDome.address, kDome.port, "TR_QueryDevState", TR_DEVSTATE_PTZ_LOCATION, &info,
                                   sizeof(info)),
              0);
    position = Parse(CallMethod(dev, Request(VEXIO_METHOD_GET_PTZ_POS, "{}")).text);
    EXPECT_DOUBLE_EQ(position["panPos"].asDouble(), 123.4);
    EXPECT_DOUBLE_EQ(position["tiltPos"].asDouble(), -0.5);
    EXPECT_DOUBLE_EQ(position["zoomPos"].asDouble(), 1.0);
    ASSERT_EQ(TRSIM_SetQueryAnswer(kDome.address, kDome.port, "TR_QueryDevState", TR_DEVSTATE_PTZ_LOCATION, nullptr, 0),
              0);
    // The null answer of size 0 has withdrawn the prepared one, so channel 2 gets the simulated
    // device's own refusal.
    EXPECT_EQ(CallMethod(dev, Request(VEXIO_METHOD_GET_PTZ_POS, "{}", "2")).result, 0x0190005Cu);
    EXPECT_GE(Log().Find("VexioPlugin: TR_QueryDevState TR_DEVSTATE_PTZ_LOCATION fail!"), 0);
}

// Only the answering methods read the length word: the others work without
// one, and the head moves.
TEST_F(PtzMethods, MethodsWithoutAnAnswerTakeNoLengthWord) {
    VexioDevice dev = LoggedIn(kDome);
    char out[8] = {};
    const std::string go = R"({"method": "SetPtzPos", "channel": 1, "params": {"panPos": 90.5, "tiltPos": -10,
                             "zoomPos": 4}})";
    ASSERT_EQ(api().TransMethod(dev, go.c_str(), static_cast<uint32_t>(go.size()), out, nullptr), 0u);
    int pan = 0;
    int tilt = 0;
    int zoom = 0;
    Position(kDome, &pan, &tilt, &zoom);
    EXPECT_EQ(pan, 905);
    EXPECT_EQ(tilt, -100);
    EXPECT_EQ(zoom, 4);
    const std::string zero = R"({"method": "PTZResetZero", "channel": 1, "params": {}})";
    ASSERT_EQ(api().TransMethod(dev, zero.c_str(), static_cast<uint32_t>(zero.size()), out, nullptr), 0u);
    Position(kDome, &pan, &tilt, &zoom);
    EXPECT_EQ(pan, 0);
    EXPECT_EQ(tilt, 0);

    // An answering method needs it, and asks the device nothing without it.
    const int queries = TRSIM_CallCount("TR_QueryDevState");
    const std::string where = R"({"method": "GetPtzPos", "channel": 1, "params": {}})";
    EXPECT_EQ(api().TransMethod(dev, where.c_str(), static_cast<uint32_t>(where.size()), out, nullptr),
              VEXIO_ERR_INVALID_PARAM);
    EXPECT_EQ(TRSIM_CallCount("TR_QueryDevState"), queries);
}

TEST_F(PtzMethods, PositionAbilities) {
    VexioDevice dev = LoggedIn(kDome);
    const MethodAnswer answer = CallMethod(dev, Request(VEXIO_METHOD_GET_PTZ_POS_ABILITY, "{}"));
    ASSERT_EQ(answer.result, 0u);
    // The ranges are given in the SDK's units: a pan maximum of 3600 means tenths of a degree,
    // whereas the position methods take and return 360.0 for the same angle. The zoom range of 1
    // to 128 has no such factor.
    EXPECT_EQ(answer.text,
              R"({"PTZAbsoluteEx":1,"horizontalSpeedRange":{"max":255,"min":1},"panRange":{"max":3600,"min":0},)"
              R"("tiltRange":{"max":900,"min":-900},"verticalSpeedRange":{"max":255,"min":1},)"
              R"("zoomRange":{"max":128,"min":1}})"
              "\n");
    EXPECT_EQ(CallMethod(dev, Request(VEXIO_METHOD_GET_PTZ_POS_ABILITY, "{}", "2")).result, 0x0190005Cu);  // no head
    EXPECT_GE(Log().Find("VexioPlugin: TR_QueryNewSystemInfo CFG_CAP_CMD_PTZ fail!"), 0);
    // This time the query is left alone and the parsing of its answer is made to fail. That step
    // has its own result, 0x0190004D, where a failed query gives 0x0190005C.
    ASSERT_EQ(TRSIM_FailNext("TR_ParseData", TR_ERR_PARAM, 1), 0);
    EXPECT_EQ(CallMethod(dev, Request(VEXIO_METHOD_GET_PTZ_POS_ABILITY, "{}")).result, 0x0190004Du);
    EXPECT_EQ(CallMethod(dev, Request(VEXIO_METHOD_GET_PTZ_POS_ABILITY, "{}", "[1]")).result, 0x01900014u);
}

TEST_F(PtzMethods, MonthCalendar) {
    VexioDevice dev = LoggedIn(kDome);
    struct Case {
        int year, month;
        std::string result;
    };
    // The answer has one digit per day with commas between: 30 digits and 29 commas make 59
    // characters. Day d stands at index 2 * (d - 1), so the 3rd is at 4, and the odd indexes hold
    // the commas.
    std::string november(59, '0');
    for (size_t i = 1; i < november.size(); i += 2) november[i] = ',';
    november[2 * 2] = '1';   // 3rd
    november[2 * 28] = '1';  // 29th
    november[2 * 29] = '1';  // 30th, the same recording after midnight
    std::string december;
    // December has no recordings and is expected as 31 zeros, one for each day.
    for (int i = 0; i < 31; ++i) december += std::string(i ? "," : "") + "0";
    // Month 13 is answered with success and an empty string. The two Februaries test the century
    // rule: 1900 divides by 100 but not by 400 and has 28 days, while 2000 divides by 400 and has
    // 29.
    const Case cases[] = {
        {2026, 11, november}, {2026, 12, december}, {2026, 13, ""}, {1900, 2, "0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0"},
        {2000, 2, "0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.year) + "-" + std::to_string(c.month));
        const std::string params =
            R"({"channel": 1, "year": )" + std::to_string(c.year) + R"(, "month": )" + std::to_string(c.month) + "}";
        // Built by hand and not with Request, which would add a channel outside the params. The
        // request has to work without it.
        const MethodAnswer answer = CallMethod(dev, R"({"method": ")" VEXIO_METHOD_SEARCH_CAMERA_RECORD_BY_MONTH R"(", "params": )" + params + "}");
        ASSERT_EQ(answer.result, 0u);
        EXPECT_EQ(Parse(answer.text)["result"].asString(), c.result);
    }
    // The channel comes from "params": channel 3 does not exist.
    EXPECT_EQ(CallMethod(dev, Request(VEXIO_METHOD_SEARCH_CAMERA_RECORD_BY_MONTH, R"({"channel": 3, "year": 2026, "month": 11})"))
                  .result,
              0x819000AEu);
    // A year given as a string is refused and not converted. The code differs from the one for a
    // channel that does not exist.
    EXPECT_EQ(CallMethod(dev, Request(VEXIO_METHOD_SEARCH_CAMERA_RECORD_BY_MONTH, R"({"channel": 1, "year": "2026"})")).result,
              0x01900014u);
}

TEST_F(PtzMethods, LocationFromGpsOrDevLocation) {
    VexioDevice dev = LoggedIn(kDome);
    // Puts the head at a known place, because the location answer also contains the position. Pan
    // 12.3 is sent as 123 tenths.
    ASSERT_EQ(CallMethod(dev, Request(VEXIO_METHOD_SET_PTZ_POS, R"({"panPos": 12.3, "tiltPos": -4.5, "zoomPos": 2})")).result, 0u);
    MethodAnswer answer = CallMethod(dev, Request(VEXIO_METHOD_GET_GIS_INFO, "{}"));
    ASSERT_EQ(answer.result, 0u);
    Json::Value gis = Parse(answer.text);
    // 296.5 degrees: 1067400 s, less half a turn: 116 degrees 30 minutes.
    EXPECT_EQ(gis["Longitude"]["degree"].asInt(), 116);
    EXPECT_EQ(gis["Longitude"]["minute"].asInt(), 30);
    EXPECT_EQ(gis["Longitude"]["sec"].asInt(), 0);
    EXPECT_EQ(gis["Latitude"]["degree"].asInt(), 39);
    EXPECT_EQ(gis["Latitude"]["minute"].asInt(), 15);
    // Pan loses its fraction here: 123 / 10 in whole numbers is 12. Tilt keeps its half degree,
    // and the position method returns pan with its tenths, so this rounding belongs to the
    // location answer alone.
    EXPECT_DOUBLE_EQ(gis["PtzPos"]["panPos"].asDouble(), 12.0);  // integer division
    EXPECT_NEAR(gis["PtzPos"]["tiltPos"].asDouble(), -4.5, 1e-6);
    EXPECT_DOUBLE_EQ(gis["PtzPos"]["zoomPos"].asDouble(), 2.0);
    EXPECT_EQ(gis["PtzPos"]["focus"].asInt(), 0);
    EXPECT_DOUBLE_EQ(gis["visibleRadius"].asDouble(), 100.0);
    EXPECT_DOUBLE_EQ(gis["horizontalValue"].asDouble(), 30.0);
    EXPECT_DOUBLE_EQ(gis["verticalValue"].asDouble(), 17.0);

    // Without GPS the device's "DevLocation": exactly 180 degrees stays,
    // one second more comes back by half a turn.
    ASSERT_EQ(TRSIM_FailNext("TR_QueryDevInfo", TR_ERR_NOT_SUPPORTED, 2), 0);
    // The failure is queued twice, once for each of the two requests below that have to fall back
    // on this entry. The later request for channel 2 is then no longer affected.
    ASSERT_EQ(TRSIM_SetNewDevConfig(kDome.address, kDome.port, "DevLocation", -1,
                                    R"({"Longitude": 180000000.0, "Latitude": 90000277.78})"),
              0);
    // The entry holds millionths of a degree. Longitude 180.0 is 648000 s, which is not above half
    // a turn and stays. Latitude is stored with 90 degrees added: 90.00027778 * 3600 is 324001 s,
    // and taking off 324000 leaves 1 s.
    gis = Parse(CallMethod(dev, Request(VEXIO_METHOD_GET_GIS_INFO, "{}")).text);
    EXPECT_EQ(gis["Longitude"]["degree"].asInt(), 180);
    EXPECT_EQ(gis["Longitude"]["minute"].asInt(), 0);
    EXPECT_EQ(gis["Latitude"]["degree"].asInt(), 0);
    EXPECT_EQ(gis["Latitude"]["sec"].asInt(), 1);
    ASSERT_EQ(TRSIM_SetNewDevConfig(kDome.address, kDome.port, "DevLocation", -1, R"({"Longitude": 180000277.78})"), 0);
    // 180.00027778 * 3600 is 648001 s. That is above 648000, so half a turn is taken off and 1 s
    // remains.
    gis = Parse(CallMethod(dev, Request(VEXIO_METHOD_GET_GIS_INFO, "{}")).text);
    EXPECT_EQ(gis["Longitude"]["degree"].asInt(), 0);
    EXPECT_EQ(gis["Longitude"]["minute"].asInt(), 0);
    EXPECT_EQ(gis["Longitude"]["sec"].asInt(), 1);

    // A channel without a head: view range and position cleared, answered.
    answer = CallMethod(dev, Request(VEXIO_METHOD_GET_GIS_INFO, "{}", "2"));
    // The position method fails for channel 2, but here the head is optional and the location is
    // still answered. The zoom of 1 is the cleared 0 raised to its lower limit, while the visible
    // radius stays 0.
    ASSERT_EQ(answer.result, 0u);
    gis = Parse(answer.text);
    EXPECT_DOUBLE_EQ(gis["PtzPos"]["zoomPos"].asDouble(), 1.0);
    EXPECT_DOUBLE_EQ(gis["visibleRadius"].asDouble(), 0.0);

    // Neither source: an older device without a location.
    VexioDevice binary = LoggedIn(kSpeedDome);
    Log().Clear();
    // The method gives up after both sources have failed; one of them is enough for an answer, as
    // the requests above show. The log line tells this case from other failures with the same
    // result.
    EXPECT_EQ(CallMethod(binary, Request(VEXIO_METHOD_GET_GIS_INFO, "{}")).result, 0x0190005Cu);
    EXPECT_GE(Log().Find("Can not Get Both Two intetrface"), 0);
    // The same device now gives 0x81900014 instead of the failure above, so a channel of the wrong
    // type is refused before the sources matter. Bit 31 is set here, unlike in the ability
    // method's code for a bad channel.
    EXPECT_EQ(CallMethod(binary, Request(VEXIO_METHOD_GET_GIS_INFO, "{}", R"("x")")).result, 0x81900014u);
}

}  // namespace
}  // namespace hosttest
