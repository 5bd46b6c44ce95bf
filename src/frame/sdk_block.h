// SDK structures as the SDK takes them: zeroed, with their size words set.
// A structure whose first member is dwSize carries its own size there, and
// so do the entries of the structures whose entries have one; the SDK
// refuses a structure with a wrong one. Every structure handed to the SDK
// is made here (or by config::NewZeroed, which uses the same words).
#pragma once

#include <cstddef>
#include <type_traits>

#include "trnetsdk.h"

namespace vexio {
namespace detail {

template <typename T>
auto SetOwnSize(T& block, int) -> decltype(block.dwSize, void()) {
    static_assert(offsetof(T, dwSize) == 0, "a size word is the structure's first member");
    block.dwSize = sizeof(T);
}
template <typename T>
void SetOwnSize(T&, long) {}

}  // namespace detail

// The structures with size words in their entries, and every other one
// (its own size word, when it has one).
inline void SetSizeWords(TR_CFG_TIME_PERIOD& block) { block.dwSize = sizeof(block); }
inline void SetSizeWords(TR_CFG_VIDEO_COLOR_ENTRY& block) {
    block.dwSize = sizeof(block);
    SetSizeWords(block.stPeriod);
}
inline void SetSizeWords(TR_CFG_VIDEO_COLOR& block) {
    block.dwSize = sizeof(block);
    for (TR_CFG_VIDEO_COLOR_ENTRY& entry : block.stEntries) SetSizeWords(entry);
}
inline void SetSizeWords(TR_CHANNEL_COUNT_STATE& block) {
    block.dwSize = sizeof(block);
    block.stVideo.dwSize = sizeof(block.stVideo);
    block.stAudio.dwSize = sizeof(block.stAudio);
}
template <typename T>
void SetSizeWords(T& block) {
    static_assert(std::is_trivial<T>::value, "plain structures only");
    detail::SetOwnSize(block, 0);
}

// A zeroed structure with its size words.
template <typename T>
T SdkBlock() {
    T block{};
    SetSizeWords(block);
    return block;
}

}  // namespace vexio
