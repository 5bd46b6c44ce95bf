// The PTZ documents of the configuration model:
//   channel.PtzTour   cruise routes of the channel's head ("PtzTour"); also
//                     what the route commands of TR_PTZControl edit
//   channel.ptz.getCurrentProtocolCaps  the head's positioning abilities
//                     (TR_QueryNewSystemInfo)
//   device.DevLocation  where the device stands ("DevLocation")
// Channels without a head keep the documents with no routes and no
// abilities.
#include <string>

#include "sim_config.h"
#include "sim_fleet.h"
#include "trnetsdk.h"

namespace trsdk {
namespace sim {
namespace {

// Builds one flat list that ties document paths to offsets in TR_CFG_PTZTOUR. Nested arrays are
// unrolled, giving one entry for the count plus, for each route, three route fields and three
// fields for each of its kTourPositions points. The paths must match the keys that SeedPtz writes.
StructuredName TourName() {
    using T = TR_CFG_PTZTOUR;
    using R = TR_CFG_PTZTOUR_ROUTE;
    using P = TR_CFG_PTZTOUR_POINT;
    std::vector<FieldMap> fields{TRSIM_FIELD("Count", T, nCount, I32)};
    for (int r = 0; r < kTourRoutes; ++r) {
        const std::string route = "Tours[" + std::to_string(r) + "].";
        // Start of route r inside the whole structure. For r = 2 it is the offset of stTours plus
        // two times the size of a route.
        const uint32_t base = static_cast<uint32_t>(offsetof(T, stTours) + static_cast<size_t>(r) * sizeof(R));
        std::vector<FieldMap> routeFields{
            TRSIM_FIELD(route + "Enable", R, bEnable, Bool32),
            TRSIM_TEXT(route + "Name", R, szName),
            TRSIM_FIELD(route + "PointCount", R, nPointCount, I32),
        };
        // The macros measured these offsets from the start of a single route. Without the shift
        // the fields of each route would land on the same bytes at the start of the structure.
        for (FieldMap& f : routeFields) f.offset += base;
        fields.insert(fields.end(), routeFields.begin(), routeFields.end());
        // The points get their position from the start offset passed here, which already contains
        // base, so they must stay out of the shifting loop above or base would count twice. The
        // route number is already in the path, leaving the # as the one open index.
        const std::vector<FieldMap> points = Repeat(
            {
                TRSIM_FIELD(route + "Points[#].Preset", P, nPresetIndex, I32),
                TRSIM_FIELD(route + "Points[#].Duration", P, nDuration, I32),
                TRSIM_FIELD(route + "Points[#].Speed", P, nSpeed, I32),
            },
            kTourPositions, base + static_cast<uint32_t>(offsetof(R, stPoints)), sizeof(P));
        fields.insert(fields.end(), points.begin(), points.end());
    }
    return StructuredName{"PtzTour", sizeof(T), Scope::Channel, {}, std::move(fields)};
}

StructuredName LocationName() {
    using T = TR_CFG_DEV_LOCATION;
    return StructuredName{"DevLocation", sizeof(T), Scope::Device, {},
                          {
                              TRSIM_FIELD("Longitude", T, dbLongitude, F64),
                              TRSIM_FIELD("Latitude", T, dbLatitude, F64),
                              TRSIM_FIELD("Altitude", T, dbAltitude, F64),
                          }};
}

StructuredName CapsName() {
    using T = TR_PTZ_PROTOCOL_CAPS;
    // The dot in the name mirrors the nesting in the model: SeedPtz stores these values under
    // "ptz" and then "getCurrentProtocolCaps" of the channel.
    return StructuredName{"ptz.getCurrentProtocolCaps", sizeof(T), Scope::Channel, {{0, sizeof(T)}},
                          {
                              TRSIM_FIELD("AbsoluteEx", T, nAbsoluteEx, I32),
                              TRSIM_FIELD("PanRange.Min", T, nPanMin, I32),
                              TRSIM_FIELD("PanRange.Max", T, nPanMax, I32),
                              TRSIM_FIELD("TiltRange.Min", T, nTiltMin, I32),
                              TRSIM_FIELD("TiltRange.Max", T, nTiltMax, I32),
                              TRSIM_FIELD("ZoomRange.Min", T, nZoomMin, I32),
                              TRSIM_FIELD("ZoomRange.Max", T, nZoomMax, I32),
                              TRSIM_FIELD("HorizontalSpeed.Min", T, wHorizontalSpeedMin, U16),
                              TRSIM_FIELD("HorizontalSpeed.Max", T, wHorizontalSpeedMax, U16),
                              TRSIM_FIELD("VerticalSpeed.Min", T, wVerticalSpeedMin, U16),
                              TRSIM_FIELD("VerticalSpeed.Max", T, wVerticalSpeedMax, U16),
                          }};
}

void SeedPtz(const SimDevice& device, Json::Value* model) {
    Json::Value& location = (*model)["device"]["DevLocation"];
    // The document holds the coordinates multiplied by a million, so a longitude of 12.5 is stored
    // as 12500000. Code that reads them back has to divide by the same factor.
    location["Longitude"] = device.ptz.longitude * 1e6;
    location["Latitude"] = device.ptz.latitude * 1e6;
    location["Altitude"] = 0.0;

    // The loop fills channels that the model already has and creates none. Whatever builds the
    // channel array must run before this seeder, or no tour and no abilities are set.
    Json::Value& channels = (*model)["channels"];
    for (Json::ArrayIndex c = 0; c < channels.size(); ++c) {
        // The list of heads may be shorter than the list of channels. The size test comes first so
        // that a channel beyond its end counts as having no head instead of being read out of
        // range.
        const bool head = c < device.ptz.heads.size() && device.ptz.heads[c].present;
        Json::Value& tour = channels[c]["PtzTour"];
        // Without a head the counts are 0, but the loop below still creates the full set of routes
        // and points, so the paths listed by TourName exist for both kinds of channel.
        tour["Count"] = head ? kTourRoutes : 0;
        for (int r = 0; r < kTourRoutes; ++r) {
            Json::Value& route = tour["Tours"][r];
            route["Enable"] = false;
            route["Name"] = "Tour " + std::to_string(r + 1);
            // With a head the count covers the full kTourPositions, although the points start with
            // Preset -1. It tells how many slots the route lists, not how many have been given a
            // preset.
            route["PointCount"] = head ? kTourPositions : 0;
            for (int p = 0; p < kTourPositions; ++p) {
                Json::Value& point = route["Points"][p];
                point["Preset"] = -1;
                point["Duration"] = 10;
                point["Speed"] = 10;
            }
        }
        // The tour has to be complete before this point. A channel without a head leaves here and
        // gets no abilities key at all, rather than one filled with zeros.
        if (!head) continue;
        Json::Value& caps = channels[c]["ptz"]["getCurrentProtocolCaps"];
        caps["AbsoluteEx"] = 1;
        caps["PanRange"]["Min"] = 0;
        caps["PanRange"]["Max"] = kPanMax;
        caps["TiltRange"]["Min"] = kTiltMin;
        caps["TiltRange"]["Max"] = kTiltMax;
        caps["ZoomRange"]["Min"] = kZoomMin;
        caps["ZoomRange"]["Max"] = kZoomMax;
        caps["HorizontalSpeed"]["Min"] = 1;
        caps["HorizontalSpeed"]["Max"] = 255;
        caps["VerticalSpeed"]["Min"] = 1;
        caps["VerticalSpeed"]["Max"] = 255;
    }
}

}  // namespace

// The names and the seeder belong together: the names map paths to structure offsets and the
// seeder puts the first values under those paths. Changing a key in one of them means changing it
// in the other.
void AddPtzConfig(ConfigTables* tables) {
    tables->names.push_back(TourName());
    tables->names.push_back(LocationName());
    tables->names.push_back(CapsName());
    tables->seeders.push_back(&SeedPtz);
}

}  // namespace sim
}  // namespace trsdk
