// The LAN device search: one process-wide search at a time, run by a
// worker thread that asks the SDK's search once a second and hands every
// device it has not reported before to the host's callback as a DevInfo
// XML text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "trnetsdk.h"
#include "vexio/vexio_plugin.h"

namespace vexio {
namespace search {

// Seconds between two search passes, and the SDK search's own wait.
constexpr uint32_t kPassIntervalMs = 1000;
constexpr int kSearchWaitMs = 5000;
constexpr size_t kEntryBufferSize = TR_MAX_SEARCH_ENTRIES * TR_SEARCH_ENTRY_SIZE;

// The DevInfo text of one entry: the declaration, then DevInfo with its
// children in their fixed order; every announced text is cut at its field's
// width and written as escaped element text.
std::string DevInfoText(const TR_DEVICE_NET_INFO& entry);

// The texts of the entries of one search answer: returned / 156 entries (at
// most 256, never more than the buffer of `size` bytes holds), in order.
std::vector<std::string> DevInfoTexts(const uint8_t* buffer, size_t size, int returned);

// DeviceObject_StartSearchDev and DeviceObject_StopSearchDev. Called from
// inside the search callback, a stop only asks the search to end (the
// worker ends after the callback returns) and a start is refused.
uint32_t StartSearchDev(const char* filter, VexioSearchCallback cb, void* user);
uint32_t StopSearchDev();

}  // namespace search
}  // namespace vexio
