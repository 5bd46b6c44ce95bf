// The host headers seen from C and from C++: one list of layout facts,
// evaluated once in a C translation unit (c_header_check.c) and once in the
// C++ test, so that a header construct that C reads differently (packing,
// enum sizes, a C++-only declaration) shows as a difference or a build error.
#ifndef VEXIO_TEST_C_HEADER_CHECK_H
#define VEXIO_TEST_C_HEADER_CHECK_H

#include <stddef.h>

#include "vexio/vexio_plugin.h"

// X is applied to each entry with no separator between them, so the macro passed in supplies its
// own, as the comma in c_header_check.c does. Values are matched by position, so both languages
// must expand this one list. Entries must be constant expressions in C, since they initialize a
// static array. Offsets catch what a size alone may hide: a char followed by an int puts the int
// at offset 1 when packed and typically at 4 when aligned. Each line but the last needs its
// backslash, and a line comment inside would swallow the entries after it.
#define VEXIO_HEADER_FACTS(X)                              \
    X(sizeof(VexioDevLoginPara))                           \
    X(offsetof(VexioDevLoginPara, szDevIPv6))              \
    X(sizeof(VexioDvrInfo))                                \
    X(sizeof(VexioDevBaseParam))                           \
    X(offsetof(VexioDevBaseParam, wAlarmOutNum2))          \
    X(sizeof(VexioPluginAbility))                          \
    X(sizeof(VexioNtpConfig))                              \
    X(sizeof(VexioVoiceData))                              \
    X(sizeof(VexioImageParam))                             \
    X(sizeof(VexioStreamRequest))                          \
    X(offsetof(VexioStreamRequest, pszUrl))                \
    X(sizeof(VexioTime))                                   \
    X(sizeof(VexioPlayBackRequest))                        \
    X(sizeof(VexioPlayBackRequestEx))                      \
    X(sizeof(VexioFindRecordPara))                         \
    X(sizeof(VexioRecordFileInfo))                         \
    X(offsetof(VexioRecordFileInfo, byRecordType))         \
    X(sizeof(VexioStreamData))                             \
    X(sizeof(VexioMediaHeader))                            \
    X(sizeof(VexioMediaInfo))                              \
    X(sizeof(VexioEventRecord))                            \
    X(offsetof(VexioEventRecord, dwEventLevel))            \
    X(sizeof(VexioPluginInterface))                        \
    X(offsetof(VexioPluginInterface, GetVersion))          \
    X(sizeof(VexioGetConfigCommand))                       \
    X(sizeof(VexioPtzAction))                              \
    X(sizeof(VexioEventType))                              \
    X(VEXIO_GET_DEV_MODEL)                                 \
    X(VEXIO_SET_CHANNEL_NAME)                              \
    X(VEXIO_PTZ_GET_PRESET)                                \
    X(VEXIO_PTZ_SEL_ZOOM_ACTION)                           \
    X(VEXIO_EVENT_DEVICE_ONLINE)                           \
    X(VEXIO_ERR_GENERAL)                                   \
    X(VEXIO_FIND_NO_MORE)                                  \
    X(sizeof(VEXIO_METHOD_SEARCH_CAMERA_RECORD_BY_MONTH))  \
    X(sizeof(VexioServerParam))                            \
    X(sizeof(VexioNetParam))                               \
    X(sizeof(VexioDdnsParam))                              \
    X(sizeof(VexioVersionParam))                           \
    X(sizeof(VexioUserParam))                              \
    X(sizeof(VexioDevTime))                                \
    X(sizeof(VexioMotionParam))                            \
    X(sizeof(VexioMotionAreaParam))                        \
    X(sizeof(VexioHideAlarmParam))                         \
    X(sizeof(VexioVideoLostParam))                         \
    X(sizeof(VexioHideParam))                              \
    X(sizeof(VexioHideAreaParam))                          \
    X(sizeof(VexioPTZProtocolInfo))                        \
    X(sizeof(VexioAlarmInParam))                           \
    X(sizeof(VexioExceptionParam))                         \
    X(sizeof(VexioRecordConfig))                           \
    X(sizeof(VexioRecordConfigEx))                         \
    X(sizeof(VexioPtzCommandParam))                        \
    X(sizeof(VexioPtzPointList))                           \
    X(sizeof(VexioPtzPresetItem))                          \
    X(sizeof(VexioChannelEntry))                           \
    X(sizeof(VexioDevInfo))                                \
    X(sizeof(VexioDevInfoEx))                              \
    X(sizeof(VexioCompressionParam))                       \
    X(sizeof(VexioPicParam))                               \
    X(sizeof(VexioShowStringParam))                        \
    X(sizeof(VexioRS485Param))                             \
    X(sizeof(VexioResolutionList))                         \
    X(sizeof(VexioPtzCommand))                             \
    X(sizeof(VexioRecordWriteType))                        \
    X(sizeof(VexioWorkStatusType))                         \
    X(VEXIO_PTZ_DEL_CRUISE)                                \
    X(VEXIO_RECORD_CLEAR)                                  \
    X(VEXIO_WORK_STATUS_FULL)                              \
    X(sizeof(VEXIO_WORK_STATUS_REQUEST_SHORT))             \
    X(sizeof(VEXIO_WORK_STATUS_REQUEST_FULL))

#ifdef __cplusplus
extern "C" {
#endif

// The facts of VEXIO_HEADER_FACTS as a C compiler sees them, in list order.
const size_t* VexioHeaderFactsFromC(size_t* count);

#ifdef __cplusplus
}
#endif

#endif
