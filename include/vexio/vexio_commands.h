/**
 * @file vexio_commands.h
 * @brief Named numbers of the host interface: configuration commands, PTZ
 *        commands, extended method names, event codes and result codes.
 *
 * Included by vexio_plugin.h. Every value here is part of the binary
 * interface and never changes; a host may use the names or the numbers.
 */
#ifndef VEXIO_COMMANDS_H
#define VEXIO_COMMANDS_H

/**
 * @defgroup vexio_results Result codes
 * @brief What the entry points return.
 *
 * Entry points return 0 for success, ::VEXIO_FAIL for a failure without a
 * further code, or a standard code of the form 0x819000xx. A few extended
 * methods return a standard code with bit 31 cleared (0x019000xx); the
 * method's description says where. The thread's last error
 * (DeviceObject_GetLastErrorEx()) is a separate value: after a failed
 * device call it holds the SDK's own error number with bit 31 cleared.
 * @{
 */

/** @name Result codes of the entry points */
/** @{ */
/** Success. */
#define VEXIO_OK 0u
/** Failure without a further code (mostly a null argument). */
#define VEXIO_FAIL 0xFFFFFFFFu
/** A JSON text from the host could not be parsed or has the wrong shape. */
#define VEXIO_ERR_JSON 0x81900014u
/** The operation or command is not supported. */
#define VEXIO_ERR_NOT_SUPPORTED 0x81900015u
/** Working memory could not be obtained. */
#define VEXIO_ERR_NO_MEMORY 0x81900016u
/** A parameter is missing, malformed or out of range. */
#define VEXIO_ERR_INVALID_PARAM 0x81900017u
/** A needed output buffer, value, object or callback is missing. */
#define VEXIO_ERR_MISSING 0x81900018u
/** The host's buffer is too small for the answer. */
#define VEXIO_ERR_BUFFER_TOO_SMALL 0x8190002Du
/** The device object is not logged in. */
#define VEXIO_ERR_NOT_LOGGED_IN 0x8190003Eu
/** The device, or the plugin's failure limiter, refused the login. */
#define VEXIO_ERR_LOGIN_REFUSED 0x8190003Fu
/** SDK error 0x80000068 (also named by the limiter's lock line). */
#define VEXIO_ERR_TIMEOUT 0x81900044u
/** SDK errors 0x8000006E, 0x80000166, 0x80000167. */
#define VEXIO_ERR_BUSY 0x81900045u
/** SDK errors 0x8000006B, 0x8000006C. */
#define VEXIO_ERR_CONNECT 0x8190004Au
/** SDK error 0x80000002. */
#define VEXIO_ERR_SDK_PARAM 0x8190004Du
/** A required argument of an extended entry point is missing. */
#define VEXIO_ERR_MISSING_ARGUMENT 0x81900053u
/** General failure: any other SDK error, a missing handle, an unsupported command number. */
#define VEXIO_ERR_GENERAL 0x8190005Cu
/** SDK error 0x80000069. */
#define VEXIO_ERR_CHANNEL 0x819000AEu
/** @} */

/** @name Last-error codes that argument checks record (DeviceObject_GetLastErrorEx()) */
/** @{ */
/** Memory could not be obtained. */
#define VEXIO_LASTERR_NO_MEMORY 4001u
/** A null device object or a missing required argument. */
#define VEXIO_LASTERR_NULL_ARGUMENT 4012u
/** The host's buffer is too small (work status). */
#define VEXIO_LASTERR_BUFFER_TOO_SMALL 4017u
/** An unsupported configuration or PTZ command number. */
#define VEXIO_LASTERR_UNSUPPORTED_COMMAND 4020u
/** The device object is not logged in. */
#define VEXIO_LASTERR_NOT_LOGGED_IN 4021u
/** An unsupported inner PTZ command. */
#define VEXIO_LASTERR_UNSUPPORTED_PTZ 4050u
/** An unsupported parameter value. */
#define VEXIO_LASTERR_UNSUPPORTED_VALUE 5307u
/** Not supported ("toria not support", "toriaSDK not support"). */
#define VEXIO_LASTERR_NOT_SUPPORTED 0xFFFFFFFFu
/** @} */

/** @name Status values of DeviceObject_FindNextRecordFile() */
/** @{ */
/** A file was written into the record. */
#define VEXIO_FIND_FILE 1000u
/** No file: null record, no login or no open search. */
#define VEXIO_FIND_NO_FILE 1001u
/** No further file; every later call answers the same. */
#define VEXIO_FIND_NO_MORE 1003u
/** @} */

/** @} */

/**
 * @defgroup vexio_config_commands Configuration commands
 * @brief Command numbers of DeviceObject_GetConfigParam() and
 *        DeviceObject_SetConfigParam().
 *
 * Read and write commands are numbered separately: read command 5 and write
 * command 5 are unrelated. Each name's comment gives the record the buffer
 * holds and what the extra pointer carries. "Refused" commands answer
 * ::VEXIO_ERR_NOT_SUPPORTED with last error -1; numbers that are not listed
 * (read 0, 28 to 31, 34, 38 and above; write 0, 26 and above) answer
 * ::VEXIO_ERR_GENERAL with last error 4020. A size below the record's
 * size (where the comment gives one) answers ::VEXIO_ERR_INVALID_PARAM with
 * last error 0x81900017, before any device traffic; so does a channel of 0,
 * or of 0x80000000 and above, behind the extra pointer.
 * @{
 */

/** Read commands of DeviceObject_GetConfigParam(). */
typedef enum VexioGetConfigCommand {
    VEXIO_GET_DEV_BASE = 1,          /**< VexioDevBaseParam (286 bytes), from the login's device facts, no device traffic; extra unused. */
    VEXIO_GET_SERVER = 2,            /**< VexioServerParam: server facts, device name and number (496 bytes); extra unused. */
    VEXIO_GET_NOTHING = 3,           /**< Returns 0 at once; the buffer is not touched. */
    VEXIO_GET_DEV_INFO = 4,          /**< VexioDevInfo: device information with the video channels inline (93696 bytes); extra passed on. */
    VEXIO_GET_DEV_NET = 5,           /**< VexioNetParam: network settings of the first interface with DNS (676 bytes); extra unused. */
    VEXIO_GET_DEV_DDNS = 6,          /**< VexioDdnsParam: DDNS server list (11502 bytes); extra unused. */
    VEXIO_GET_DEV_VERSION = 7,       /**< VexioVersionParam: firmware version texts (460 bytes); extra unused. */
    VEXIO_GET_DEV_IPC = 8,           /**< Refused ("toriaSDK not support"), with an error line. */
    VEXIO_GET_DEV_USER = 9,          /**< VexioUserParam: user accounts (76880 bytes); extra unused. */
    VEXIO_GET_COMPRESSION = 10,      /**< VexioCompressionParam: encoding parameters (100 bytes); extra points to a uint16_t stream selector, 2 = second stream. */
    VEXIO_GET_MOTION = 11,           /**< VexioMotionParam: motion detection (76 bytes); extra points to a uint32_t channel from 1. */
    VEXIO_GET_MOTION_AREA = 12,      /**< VexioMotionAreaParam: motion detection area (336 bytes); extra: channel from 1. */
    VEXIO_GET_HIDE_ALARM = 13,       /**< VexioHideAlarmParam: video blocking (masking) alarm (74 bytes); extra: channel from 1. */
    VEXIO_GET_REFUSED_14 = 14,       /**< Refused ("toriaSDK not support"). */
    VEXIO_GET_VIDEO_LOST = 15,       /**< VexioVideoLostParam: video loss alarm (74 bytes); extra: channel from 1. */
    VEXIO_GET_HIDE = 16,             /**< VexioHideParam: privacy cover settings (74 bytes); extra: channel from 1. */
    VEXIO_GET_HIDE_AREA = 17,        /**< VexioHideAreaParam: privacy cover areas (554 bytes); extra: channel from 1. */
    VEXIO_GET_PICTURE = 18,          /**< VexioPicParam: picture parameters (350 bytes); extra: channel from 1. */
    VEXIO_GET_SHOW_STRING = 19,      /**< VexioShowStringParam: on-screen display, channel name, time and free texts (2134 bytes); extra: channel from 1. */
    VEXIO_GET_RS485 = 20,            /**< VexioRS485Param: PTZ serial line (88 bytes); extra: channel from 1. */
    VEXIO_GET_REFUSED_21 = 21,       /**< Refused ("toria not support"). */
    VEXIO_GET_IMAGE = 22,            /**< VexioImageParam (80 bytes); extra: channel from 1. */
    VEXIO_GET_PTZ_PROTOCOL = 23,     /**< VexioPTZProtocolInfo: PTZ protocol list (28748 bytes); extra unused. */
    VEXIO_GET_ALARM_IN = 24,         /**< VexioAlarmInParam: alarm input settings (16852 bytes); extra: channel from 1. */
    VEXIO_GET_REFUSED_25 = 25,       /**< Refused ("toria not support"). */
    VEXIO_GET_EXCEPTION = 26,        /**< VexioExceptionParam: alarm handling of device exceptions (470 bytes); extra unused. */
    VEXIO_GET_RESOLUTION_LIST = 27,  /**< VexioResolutionList: resolution list (22346 bytes); extra unused. */
    VEXIO_GET_CHANNEL_COUNT = 32,    /**< uint32_t total of channel entries (video x 2 + audio + alarm in + alarm out) (4 bytes); extra passed on. */
    VEXIO_GET_DEV_INFO_EX = 33,      /**< VexioDevInfoEx (458 bytes), with the host's VexioChannelEntry array behind VexioDevInfoEx::pstChannelInfo; a refusal answers the code of the device query that failed, when one did; extra passed on. */
    VEXIO_GET_CONN_STATUS = 35,      /**< uint32_t (4 bytes): 1 online, 0 otherwise (also when the query fails or the object lost its login: result 0, last error the SDK number); raises the online/offline event on the calling thread when the state changed or was not yet delivered (objects with an event callback); extra unused. */
    VEXIO_GET_DEV_TIME = 36,         /**< VexioDevTime: device time (96 bytes); extra unused. */
    VEXIO_GET_DEV_MODEL = 37         /**< NUL-terminated model text (as long as the device's answer holds it), cut to size - 1 characters; extra unused. */
} VexioGetConfigCommand;

/** Write commands of DeviceObject_SetConfigParam(). */
typedef enum VexioSetConfigCommand {
    VEXIO_SET_SERVER = 1,            /**< VexioServerParam (as ::VEXIO_GET_SERVER). */
    VEXIO_SET_DEV_NET = 2,           /**< VexioNetParam (as ::VEXIO_GET_DEV_NET); extra points to a uint32_t set to 1 when address or port change. */
    VEXIO_SET_DEV_DDNS = 3,          /**< VexioDdnsParam (as ::VEXIO_GET_DEV_DDNS). */
    VEXIO_SET_DEV_USER = 4,          /**< VexioUserParam (as ::VEXIO_GET_DEV_USER). */
    VEXIO_SET_COMPRESSION = 5,       /**< VexioCompressionParam (as ::VEXIO_GET_COMPRESSION); stream and channel inside the record. */
    VEXIO_SET_MOTION = 6,            /**< VexioMotionParam (as ::VEXIO_GET_MOTION); channel inside the record. */
    VEXIO_SET_MOTION_AREA = 7,       /**< VexioMotionAreaSet: the motion grid as written (24582 bytes), a record of its own; channel inside the record. */
    VEXIO_SET_HIDE_ALARM = 8,        /**< VexioHideAlarmParam (as ::VEXIO_GET_HIDE_ALARM); channel inside the record. */
    VEXIO_SET_REFUSED_9 = 9,         /**< Refused ("toriaSDK not support"). */
    VEXIO_SET_VIDEO_LOST = 10,       /**< VexioVideoLostParam (as ::VEXIO_GET_VIDEO_LOST); channel inside the record. */
    VEXIO_SET_REFUSED_11 = 11,       /**< Refused ("toriaSDK not support"). */
    VEXIO_SET_HIDE_AREA = 12,        /**< VexioHideAreaParam (as ::VEXIO_GET_HIDE_AREA); channel inside the record. */
    VEXIO_SET_PICTURE = 13,          /**< VexioPicParam (as ::VEXIO_GET_PICTURE); channel inside the record. */
    VEXIO_SET_SHOW_STRING = 14,      /**< VexioShowStringParam (as ::VEXIO_GET_SHOW_STRING); channel inside the record. */
    VEXIO_SET_RS485 = 15,            /**< VexioRS485Param (as ::VEXIO_GET_RS485); channel inside the record. A baud-rate code the device has no index for answers 401 (the number itself) with last error 5307 and writes nothing. */
    VEXIO_SET_REFUSED_16 = 16,       /**< Refused ("toria not support"). */
    VEXIO_SET_IMAGE = 17,            /**< VexioImageParam (80 bytes); channel in VexioImageParam::wChannel. */
    VEXIO_SET_ALARM_IN = 18,         /**< VexioAlarmInParam (as ::VEXIO_GET_ALARM_IN). */
    VEXIO_SET_REFUSED_19 = 19,       /**< Refused ("toriaSDK not support"). */
    VEXIO_SET_EXCEPTION = 20,        /**< VexioExceptionParam (as ::VEXIO_GET_EXCEPTION). */
    VEXIO_SET_REFUSED_21 = 21,       /**< Refused ("toriaSDK not support"). */
    VEXIO_SET_REFUSED_22 = 22,       /**< Refused ("toriaSDK not support"). */
    VEXIO_SET_DEV_TIME = 23,         /**< VexioDevTime (as ::VEXIO_GET_DEV_TIME). */
    VEXIO_SET_DEV_OFF = 24,          /**< Shut the device down; no buffer is read. */
    VEXIO_SET_CHANNEL_NAME = 25      /**< Channel name: the buffer holds the UTF-8 name, extra points to a uint32_t channel from 1. */
} VexioSetConfigCommand;

/** @} */

/**
 * @defgroup vexio_ptz_commands PTZ commands
 * @brief Outer command numbers of DeviceObject_PTZControl(),
 *        DeviceObject_GetPTZConfig() and DeviceObject_SetPTZConfig(), and the
 *        inner command numbers carried in the PTZ command record.
 * @{
 */

/** Outer PTZ commands: the `command` argument. */
typedef enum VexioPtzCommand {
    VEXIO_PTZ_NORMAL = 1,       /**< DeviceObject_PTZControl(): moves, lens, lamp, light, automatic pan (inner command). */
    VEXIO_PTZ_PRESET = 2,       /**< DeviceObject_PTZControl(): set, clear or go to a preset (inner command, preset number). */
    VEXIO_PTZ_GET_CRUISE = 3,   /**< DeviceObject_GetPTZConfig(): read one cruise route into a point list (at most 64 points). */
    VEXIO_PTZ_SET_CRUISE = 4,   /**< DeviceObject_SetPTZConfig(): rewrite a cruise route from a point list (at most 32 points). */
    VEXIO_PTZ_DEL_CRUISE = 5,   /**< DeviceObject_SetPTZConfig(): remove the listed presets from a cruise route. */
    VEXIO_PTZ_CRUISE = 6,       /**< DeviceObject_PTZControl(): start or stop a cruise route (::VEXIO_PTZ_CRUISE_START, ::VEXIO_PTZ_CRUISE_STOP). */
    VEXIO_PTZ_TRACK = 7,        /**< DeviceObject_PTZControl(): record, run and stop track 1. */
    VEXIO_PTZ_SEL_ZOOM = 8,     /**< DeviceObject_PTZControl(): 3D positioning on a rectangle of the picture (0..255 coordinates). */
    VEXIO_PTZ_GET_PRESET = 9    /**< DeviceObject_GetPTZConfig(): read the preset list into a point list (at most 300 entries). */
} VexioPtzCommand;

/**
 * Inner PTZ commands: the command field of the PTZ command record. Numbers
 * not listed here reach the device unchanged and are refused unless they
 * happen to be one the outer command accepts.
 */
typedef enum VexioPtzAction {
    VEXIO_PTZ_LIGHT = 2,            /**< Light on (stop flag 0) or off (stop flag 1); outer ::VEXIO_PTZ_NORMAL. */
    VEXIO_PTZ_LAMP = 3,             /**< Lamp (wiper) on or off; outer ::VEXIO_PTZ_NORMAL. */
    VEXIO_PTZ_SET_PRESET = 8,       /**< Store the current position as the preset; outer ::VEXIO_PTZ_PRESET. */
    VEXIO_PTZ_CLEAR_PRESET = 9,     /**< Clear the preset; outer ::VEXIO_PTZ_PRESET. */
    VEXIO_PTZ_GOTO_PRESET_OLD = 10, /**< Go to the preset (older number, same as ::VEXIO_PTZ_GOTO_PRESET); outer ::VEXIO_PTZ_PRESET. */
    VEXIO_PTZ_ZOOM_IN = 11,         /**< Zoom + (start, or stop with stop flag 1); outer ::VEXIO_PTZ_NORMAL. */
    VEXIO_PTZ_ZOOM_OUT = 12,        /**< Zoom -; outer ::VEXIO_PTZ_NORMAL. */
    VEXIO_PTZ_FOCUS_NEAR = 13,      /**< Focus +; outer ::VEXIO_PTZ_NORMAL. */
    VEXIO_PTZ_FOCUS_FAR = 14,       /**< Focus -; outer ::VEXIO_PTZ_NORMAL. */
    VEXIO_PTZ_IRIS_OPEN = 15,       /**< Iris +; outer ::VEXIO_PTZ_NORMAL. */
    VEXIO_PTZ_IRIS_CLOSE = 16,      /**< Iris -; outer ::VEXIO_PTZ_NORMAL. */
    VEXIO_PTZ_UP = 21,              /**< Tilt up at the record's speed; outer ::VEXIO_PTZ_NORMAL. */
    VEXIO_PTZ_DOWN = 22,            /**< Tilt down; outer ::VEXIO_PTZ_NORMAL. */
    VEXIO_PTZ_LEFT = 23,            /**< Pan left; outer ::VEXIO_PTZ_NORMAL. */
    VEXIO_PTZ_RIGHT = 24,           /**< Pan right; outer ::VEXIO_PTZ_NORMAL. */
    VEXIO_PTZ_UP_LEFT = 25,         /**< Diagonal up-left; outer ::VEXIO_PTZ_NORMAL. */
    VEXIO_PTZ_UP_RIGHT = 26,        /**< Diagonal up-right; outer ::VEXIO_PTZ_NORMAL. */
    VEXIO_PTZ_DOWN_LEFT = 27,       /**< Diagonal down-left; outer ::VEXIO_PTZ_NORMAL. */
    VEXIO_PTZ_DOWN_RIGHT = 28,      /**< Diagonal down-right; outer ::VEXIO_PTZ_NORMAL. */
    VEXIO_PTZ_AUTO_PAN = 29,        /**< Automatic pan: stop flag 0 starts, 1 stops, any other value is refused; outer ::VEXIO_PTZ_NORMAL. */
    VEXIO_PTZ_ADD_TO_CRUISE = 30,   /**< Add a preset to a cruise route (device command 36). */
    VEXIO_PTZ_DEL_FROM_CRUISE = 33, /**< Remove a preset from a cruise route (device command 37). */
    VEXIO_PTZ_TRACK_RECORD = 34,    /**< Begin recording track 1; outer ::VEXIO_PTZ_TRACK. */
    VEXIO_PTZ_TRACK_RECORD_END = 35,/**< End recording track 1; outer ::VEXIO_PTZ_TRACK. */
    VEXIO_PTZ_TRACK_RUN = 36,       /**< Run track 1; outer ::VEXIO_PTZ_TRACK. */
    VEXIO_PTZ_CRUISE_START = 37,    /**< Start the record's cruise route; outer ::VEXIO_PTZ_CRUISE. */
    VEXIO_PTZ_CRUISE_STOP = 38,     /**< Stop the record's cruise route; outer ::VEXIO_PTZ_CRUISE. */
    VEXIO_PTZ_GOTO_PRESET = 39,     /**< Go to the preset; outer ::VEXIO_PTZ_PRESET. */
    VEXIO_PTZ_TRACK_STOP = 44,      /**< Stop track 1; outer ::VEXIO_PTZ_TRACK. */
    VEXIO_PTZ_SEL_ZOOM_ACTION = 99  /**< 3D positioning (device command 51); outer ::VEXIO_PTZ_SEL_ZOOM ignores the inner command. */
} VexioPtzAction;

/** @} */

/**
 * @defgroup vexio_methods Extended method names
 * @brief The "method" texts of DeviceObject_TransMethod() requests.
 *
 * Names are compared exactly, letter case included. Methods marked
 * "answers" write a compact JSON text into the output buffer.
 * @{
 */

/** Set positions of a cruise route: params "cruiseRoute" 1..64, "cruisePoints" [{"cruisePoint", "presetIndex", "dwellTime", "speed"}]. */
#define VEXIO_METHOD_ADD_POINT_TO_CRUISE_ROUTE "AddPointToCruiseRoute"
/** Empty positions of a cruise route: params "cruiseRoute", "cruisePoints" [{"cruisePoint"}]. */
#define VEXIO_METHOD_DEL_POINT_FROM_CRUISE_ROUTE "DelPointFromCruiseRoute"
/** List a cruise route (answers): params "cruiseRoute"; answer {"cruiseRoute", "presets": [...]} or an empty text. */
#define VEXIO_METHOD_GET_CRUISE_ROUTE "GetCruiseRoute"
/** Drive the head to an absolute position: params "panPos" 0..3600, "tiltPos" -900..900, "zoomPos" 0..128; a refusal of the device returns its converted code with bit 31 cleared. */
#define VEXIO_METHOD_SET_PTZ_POS "SetPtzPos"
/** Read the head's position (answers): {"panPos", "tiltPos" in degrees, "zoomPos"}; a failed query returns its converted code with bit 31 cleared. */
#define VEXIO_METHOD_GET_PTZ_POS "GetPtzPos"
/** Recalibrate the head's zero point. */
#define VEXIO_METHOD_PTZ_RESET_ZERO "PTZResetZero"
/** Longitude, latitude, position and field of view (answers); 0x0190005C (bit 31 cleared) when neither the GPS query nor the stored location answers, 0x0190002D for a buffer too small. */
#define VEXIO_METHOD_GET_GIS_INFO "GetGisInfo"
/** Ranges of absolute positioning and speeds (answers); a failed query returns its converted code with bit 31 cleared, a buffer too small 0x0190002D. */
#define VEXIO_METHOD_GET_PTZ_POS_ABILITY "GetPtzPosAbility"
/** Days of a month with recordings (answers): params "channel", "year", "month"; answer {"result": "0,1,..."}. */
#define VEXIO_METHOD_SEARCH_CAMERA_RECORD_BY_MONTH "SearchCameraRecordByMonth"

/** @} */

/**
 * @defgroup vexio_events Event codes
 * @brief Callback codes and event types handed to the host's event callback.
 *
 * The callback code is the second argument of ::VexioEventCallback; the
 * event type is VexioEventRecord::dwEventType.
 * @{
 */

/** Callback codes: the group an event belongs to. */
typedef enum VexioEventCode {
    VEXIO_EVENT_CODE_VIDEO = 10000,        /**< Channel events: video loss, shelter, motion, analytics, record failure; channel from 1. */
    VEXIO_EVENT_CODE_DISK = 30000,         /**< Disk events; channel 0. */
    VEXIO_EVENT_CODE_IO = 40000,           /**< Alarm input events; channel = alarm input from 1. */
    VEXIO_EVENT_CODE_ONLINE = 0x20223,     /**< The device is online; channel 1. */
    VEXIO_EVENT_CODE_OFFLINE = 0x20224     /**< The device is offline; channel 1. */
} VexioEventCode;

/** Event types, with the text each carries in VexioEventRecord::szEventText. */
typedef enum VexioEventType {
    VEXIO_EVENT_IO_ALARM = 0x90001,         /**< "TrSdk IO Alarm Happen"; code ::VEXIO_EVENT_CODE_IO. */
    VEXIO_EVENT_VIDEO_LOST = 0x20101,       /**< "TrSdk VideoLost Alarm Happen"; code ::VEXIO_EVENT_CODE_VIDEO. */
    VEXIO_EVENT_VIDEO_SHELTER = 0x20102,    /**< "TrSdk VideoShelter Alarm Happen"; code ::VEXIO_EVENT_CODE_VIDEO. */
    VEXIO_EVENT_MOTION = 0x20103,           /**< "TrSdk MotionDetection Alarm Happen"; code ::VEXIO_EVENT_CODE_VIDEO. */
    VEXIO_EVENT_DISK_FULL = 0x10202,        /**< "TrSdk TR_DISK_FULL_ALARM EVENT_DEV_DISKFULL"; code ::VEXIO_EVENT_CODE_DISK. */
    VEXIO_EVENT_DISK_ERROR = 0x10206,       /**< "DiskNo:N" with the disk from 1; code ::VEXIO_EVENT_CODE_DISK. */
    VEXIO_EVENT_PANORAMA_SWITCH = 0x2021C,  /**< Panorama switch; code ::VEXIO_EVENT_CODE_VIDEO. */
    VEXIO_EVENT_LOST_FOCUS = 0xE3222,       /**< Lost focus; code ::VEXIO_EVENT_CODE_VIDEO. */
    VEXIO_EVENT_RECORD_FAILED = 0x10321,    /**< Recording failed; code ::VEXIO_EVENT_CODE_VIDEO. */
    VEXIO_EVENT_LINE_CROSSING = 0x20201,    /**< Line crossing; code ::VEXIO_EVENT_CODE_VIDEO. */
    VEXIO_EVENT_REGION_INTRUSION = 0x20204, /**< Region intrusion; code ::VEXIO_EVENT_CODE_VIDEO. */
    VEXIO_EVENT_REGION_ENTER = 0x20202,     /**< Follows a region intrusion when the object entered; same text and channel. */
    VEXIO_EVENT_REGION_LEAVE = 0x20203,     /**< Follows a region intrusion when the object left; same text and channel. */
    VEXIO_EVENT_DEVICE_OFFLINE = 0x10302,   /**< "TRSDK device offline"; code ::VEXIO_EVENT_CODE_OFFLINE. */
    VEXIO_EVENT_DEVICE_ONLINE = 0x10307     /**< "TRSDK device online"; code ::VEXIO_EVENT_CODE_ONLINE. */
} VexioEventType;

/** Value of VexioEventRecord::dwEventSource. */
typedef enum VexioEventSource {
    VEXIO_EVENT_SOURCE_CONNECTION = 0,  /**< Online and offline events. */
    VEXIO_EVENT_SOURCE_ALARM = 3        /**< Alarm events. */
} VexioEventSource;

/** @} */

/**
 * @defgroup vexio_record_types Record schedule write types
 * @brief The `type` argument of DeviceObject_SetRecordConfigEx().
 * @{
 */

/** Write types of DeviceObject_SetRecordConfigEx() (record VexioRecordConfigEx). Other values answer ::VEXIO_ERR_NOT_SUPPORTED. */
typedef enum VexioRecordWriteType {
    VEXIO_RECORD_WRITE = 0,  /**< Write the schedule as the VexioRecordConfigEx gives it. */
    VEXIO_RECORD_CLEAR = 2   /**< Clear the schedule: VexioRecordConfigEx::iRecord is set to 0 (also in the host's record) before writing. */
} VexioRecordWriteType;

/** @} */

/**
 * @defgroup vexio_work_status Work-status request types
 * @brief The WorkStatusType value of the request text of DeviceObject_GetWorkStatus().
 * @{
 */

/** Report types of DeviceObject_GetWorkStatus(): `<Params><WorkStatusType>N</WorkStatusType></Params>`. */
typedef enum VexioWorkStatusType {
    VEXIO_WORK_STATUS_SHORT = 1,  /**< Short report: device and disk state, no RecordStatusInfo. */
    VEXIO_WORK_STATUS_FULL = 2    /**< Full report with the record state of every channel; any value but 1, and any other request text, asks for it too. */
} VexioWorkStatusType;

/** The request text of the short report (::VEXIO_WORK_STATUS_SHORT). */
#define VEXIO_WORK_STATUS_REQUEST_SHORT "<Params><WorkStatusType>1</WorkStatusType></Params>"
/** The request text of the full report (::VEXIO_WORK_STATUS_FULL). */
#define VEXIO_WORK_STATUS_REQUEST_FULL "<Params><WorkStatusType>2</WorkStatusType></Params>"

/** @} */

#endif /* VEXIO_COMMANDS_H */
