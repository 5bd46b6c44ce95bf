/**
 * @file vexio_plugin.h
 * @brief Exported entry points, host callbacks and the plugin interface.
 *
 * The host loads the module, optionally registers its log callback, starts
 * the plugin with DeviceObject_Init(), creates one device object per device
 * (or per stream of a device) with DeviceObject_CreateInstance() and passes
 * it as the first argument of every per-device call.
 *
 * Common rules of every entry point:
 * - Results are 0 for success, ::VEXIO_FAIL for a failure without a further
 *   code, or a standard code 0x819000xx (@ref vexio_results). No exception
 *   leaves an entry point.
 * - A null device object is answered by the entry point itself, without a
 *   log line; most of them also record last error 4012 for the calling
 *   thread (each function says which). The member operation is not called.
 * - A failed device call records the SDK's error number (bit 31 cleared) as
 *   the calling thread's last error, writes a level-5 log line and returns
 *   the standard code that the number converts to.
 * - Entry points run on the calling host thread. Different device objects
 *   may be used from different threads at once; the host makes one call at
 *   a time on one device object (snapshots are the exception: they queue).
 * - Channels are counted from 1 unless a function says otherwise.
 * - Texts are NUL-terminated UTF-8. Buffers handed to the plugin stay owned
 *   by the host; pointers handed to callbacks are valid only during the
 *   call.
 */
#ifndef VEXIO_PLUGIN_H
#define VEXIO_PLUGIN_H

#include <stdint.h>

#include "vexio_commands.h"
#include "vexio_records.h"

/** Marks an exported entry point (dllexport when building the module, dllimport for a host on Windows). */
#if defined(_WIN32)
#  if defined(VEXIO_BUILD)
#    define VEXIO_API __declspec(dllexport)
#  else
#    define VEXIO_API __declspec(dllimport)
#  endif
#else
#  define VEXIO_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

/**
 * Opaque handle of a device object, created by DeviceObject_CreateInstance()
 * and freed by DeviceObject_DestroyInstance(). The host owns it.
 */
typedef void* VexioDevice;

/**
 * @defgroup vexio_callbacks Host callbacks
 * @brief Functions the host registers; the plugin calls them on its own or
 *        the SDK's threads, several at once. They must be thread-safe, must
 *        return quickly and must not destroy the device object they report on.
 * @{
 */

/**
 * Receives every log line of the plugin.
 *
 * Called synchronously on whichever thread logs: host threads, SDK callback
 * and stream threads, the disconnect workers and the search worker.
 * @param level  1 begin/end of an operation, 2 details, 3 notable events,
 *               4 warnings, 5 errors.
 * @param module Module tag, always "TNQ".
 * @param line   The line, at most 10239 characters, valid during the call.
 *               Lines begin with "[function(line)] - ", or
 *               "[function(line)] [0x0190xxxx] - " when they carry a
 *               standard code (printed with bit 31 cleared).
 * @return Not read.
 */
typedef int (*VexioLogCallback)(uint32_t level, const char* module, const char* line);

/**
 * Receives the data of a live stream or playback.
 *
 * Called on the SDK's stream threads. Before the first data of a device
 * object the host receives, once per object, ::VEXIO_DATA_MEDIA_INFO (the
 * 1612-byte VexioMediaInfo) and then ::VEXIO_DATA_MEDIA_HEADER (the 40-byte
 * VexioMediaHeader); afterwards every SDK packet unchanged as
 * ::VEXIO_DATA_STREAM, and for playback ::VEXIO_DATA_END when the span has
 * been played.
 * @param reserved   Always NULL.
 * @param dataType   ::VEXIO_DATA_MEDIA_HEADER, ::VEXIO_DATA_STREAM,
 *                   ::VEXIO_DATA_MEDIA_INFO or ::VEXIO_DATA_END.
 * @param descriptor A VexioStreamData; it and the data it points to are
 *                   valid only during the call (the data is the SDK's own
 *                   buffer: copy what you keep). All zero for
 *                   ::VEXIO_DATA_END.
 * @param user       The user value given to DeviceObject_StartStream() or
 *                   DeviceObject_StartPlayBack().
 */
typedef void (*VexioStreamDataCallback)(void* reserved, uint32_t dataType, void* descriptor, void* user);

/**
 * Receives the events of a subscribed device object.
 *
 * Alarm events arrive on the SDK's message thread; online and offline
 * events on the host thread that reads the connection state
 * (::VEXIO_GET_CONN_STATUS). No plugin lock is held during the call.
 * @param dev      The subscribed device object (with several objects on one
 *                 login, the one subscribed first).
 * @param code     Callback code, a ::VexioEventCode.
 * @param channel  Channel or alarm input counted from 1; 0 for device-wide
 *                 events; 1 for online and offline.
 * @param record   A VexioEventRecord, valid only during the call.
 * @param reserved Always NULL.
 * @param user     The user value given to DeviceObject_SetEventCallBack().
 */
typedef void (*VexioEventCallback)(VexioDevice dev, uint32_t code, int32_t channel, void* record,
                                   void* reserved, void* user);

/**
 * Receives one found device of a LAN search.
 *
 * Called on the plugin's search worker thread, once per distinct device
 * text of the running search.
 * @param xml  `<?xml version="1.0" encoding="utf-8"?><DevInfo>...</DevInfo>`
 *             with Series, MAC, IPv4Address, IPv4SubNetMask, Port,
 *             IPv4Gateway and further elements; at most 4095 bytes, valid
 *             only during the call.
 * @param user The user value given to DeviceObject_StartSearchDev().
 */
typedef void (*VexioSearchCallback)(const char* xml, void* user);

/** @} */

/**
 * @defgroup vexio_interface Plugin interface
 * @brief The seven-slot table of ZPLUGIN_GetPluginInterface() and the named
 *        interface tables its lookup slot hands out.
 *
 * Named tables (arrays of entry points; the host knows each layout):
 * - "common": 0 DeviceObject_SetLogCB, 1 a no-operation returning 0,
 *   2 DeviceObject_GetLastError, 3 DeviceObject_GetPluginAbility,
 *   4 DeviceObject_OpenDevice, 5 DeviceObject_CloseDevice,
 *   6 DeviceObject_GetDeviceAbility, 7 DeviceObject_RebootDevice,
 *   8 DeviceObject_SetLocalIP, 9 DeviceObject_GetDeviceAbility again;
 * - "stream": 0 StartStream, 1 StopStream, 2 GetVideoParam, 3 SetVideoParam,
 *   4 GetVideoParamEx, 5 SetVideoParamEx;
 * - "record": 0 GetRecordConfig, 1 SetRecordConfig, 2 FindRecordFiles,
 *   3 FindNextRecordFile, 4 CloseFindRecord, 5 StartPlayBack,
 *   6 StopPlayBack, 7 PauseStream, 8 ResumeStream, 9 SetStreamScale,
 *   10 SeekStreamByRelTime, 11 SeekStreamByAbsTime,
 *   12 StartPlayBackByReverse, 13 StopPlayBackByReverse;
 * - "talk": 0 StartVoiceEx, 1 StopVoiceEx, 2 SendVoiceDataEx;
 * - "params": 0 GetConfigParam, 1 SetConfigParam;
 * - "ptz": 0 PTZControl, 1 GetPTZConfig, 2 SetPTZConfig;
 * - "control": 0 SetEventCallBack, 1 SetAlarmOut, 2 GetAlarmOut,
 *   3 CapturePicture;
 * - "status": 0 GetWorkStatus;
 * - "devsearch": 0 StartSearchDev, 1 StopSearchDev;
 * - "transmethod": 0 TransMethod (registered, not in the name list);
 * - "ntp": 0 SetNtpCfg, 1 GetNtpCfg (registered, not in the name list).
 *
 * Every entry is the body of the export of that name (prefix
 * `DeviceObject_`), so both ways of calling behave the same.
 * @{
 */

/** The plugin interface returned by ZPLUGIN_GetPluginInterface(): seven slots, filled once, never changed. */
typedef struct VexioPluginInterface {
    /** Slot 0: calls DeviceObject_Init(NULL) and registers the named tables;
     *  returns 0 also when the SDK refused to start. The argument is not read. */
    uint32_t (*Init)(void* reserved);
    /** Slot 1: calls DeviceObject_Fini(); returns 0. The tables stay registered. */
    uint32_t (*Fini)(void);
    /** Slot 2: creates a device object into `*instance` (set to NULL first);
     *  0, or ::VEXIO_FAIL for a NULL `instance` or exhausted memory. */
    uint32_t (*CreateInstance)(VexioDevice* instance);
    /** Slot 3: DeviceObject_DestroyInstance() for a non-NULL object; returns 0. */
    uint32_t (*DestroyInstance)(VexioDevice instance);
    /** Slot 4: looks up the table `name` (exact, case-sensitive) into `*table`
     *  (set to NULL first); 0, or ::VEXIO_FAIL for a NULL `table`, a NULL or
     *  unknown `name`, or a lookup before slot 0 ran. `reserved` is not read. */
    uint32_t (*QueryInterface)(void* reserved, const char* name, void** table);
    /** Slot 5: the NULL-terminated list "common", "stream", "record", "talk",
     *  "params", "ptz", "control", "status", "devsearch" (static; do not free). */
    const char** (*GetInterfaceNames)(void);
    /** Slot 6: the version text "2.3.6.0" (static). */
    const char* (*GetVersion)(void);
} VexioPluginInterface;

/**
 * The plugin interface.
 *
 * Needs nothing before it; may be called from any thread at any time.
 * @return The address of one static VexioPluginInterface; every call returns
 *         the same address.
 */
VEXIO_API VexioPluginInterface* ZPLUGIN_GetPluginInterface(void);

/** @} */

/**
 * @defgroup vexio_library Library start, stop and instances
 * @brief Starting and stopping the plugin, its log callback, device objects,
 *        the per-thread last error, the plugin's abilities and its settings
 *        at run time.
 *
 * DeviceObject_Init() starts the plugin once and DeviceObject_Fini() stops it;
 * device objects come from DeviceObject_CreateInstance() and go with
 * DeviceObject_DestroyInstance(). The log callback may be set at any time.
 * @{
 */

/**
 * Registers the host's log callback.
 *
 * Allowed at any time, also before DeviceObject_Init(); lines logged while
 * no callback is set are dropped. Set it before other threads start using
 * the plugin.
 * @param cb The callback, or NULL to switch logging off.
 */
VEXIO_API void DeviceObject_SetLogCB(VexioLogCallback cb);

/**
 * Starts the plugin: the eight disconnect workers, the SDK with its
 * disconnect, message and reconnect callbacks, and the settings files
 * (vexio_plugin_config.xml beside the module, conf/drv_config_item.xml two
 * directories above it; missing files leave the defaults).
 *
 * Call once, before any other per-device call, and pair it with
 * DeviceObject_Fini().
 * @param runtimeArg Not read.
 * @return 0, or ::VEXIO_FAIL when the SDK refused to start (last error: the
 *         SDK error number). The workers stay up; DeviceObject_Fini() still
 *         stops them.
 */
VEXIO_API uint32_t DeviceObject_Init(void* runtimeArg);

/**
 * Stops the plugin: closes the SDK log, cleans the SDK up, stops the
 * disconnect workers, waiting for them, and drops the shared login registry
 * (without logouts).
 *
 * Call once at the end, after every stream, search and device object has
 * been stopped, closed and destroyed. Settings and last errors survive it.
 * A host process that ends without it (crash, kill, hurried shutdown) still
 * ends at once: nothing at unload or exit waits for the plugin's threads.
 */
VEXIO_API void DeviceObject_Fini(void);

/**
 * Creates an empty device object (no login, no stream).
 * @return The new object, owned by the host until DeviceObject_DestroyInstance();
 *         NULL when memory is exhausted (no log line, no last error).
 */
VEXIO_API VexioDevice DeviceObject_CreateInstance(void);

/**
 * Removes the object from the event subscriptions and frees it.
 *
 * A live stream, playback or record search still open on the object is
 * stopped first, with the calls its stop makes (a stream gives its login
 * back), so that no stream callback runs for the freed object. The host
 * closes the device itself: destroying does not end the object's own login
 * (DeviceObject_OpenDevice()), which stays in the shared registry. An event
 * callback or a disconnect teardown that other threads are running for the
 * object is waited for before the object is freed. Do not destroy an object
 * from inside its own stream callback, nor while another host call on it is
 * under way (snapshots, which otherwise queue, included).
 * @param dev The device object, or NULL (then nothing happens).
 * @return 0.
 */
VEXIO_API uint32_t DeviceObject_DestroyInstance(VexioDevice dev);

/**
 * Kept for old hosts.
 * @return ::VEXIO_ERR_NOT_SUPPORTED, always; the last-error store is not read
 *         (use DeviceObject_GetLastErrorEx()).
 */
VEXIO_API uint32_t DeviceObject_GetLastError(void);

/**
 * Reads the calling thread's last error.
 *
 * Each thread has its own entry, created by its first recorded error and
 * changed only by a later one: a success does not clear it, so read it only
 * after a failed result.
 * @param[out] code      Receives the code: the SDK error number with bit 31
 *                       cleared, or a code of @ref vexio_results.
 * @param[out] buffer    Receives "name:vexioplugin,code:<signed decimal>,desc:<text>"
 *                       (text "toriasdk err" when none was given), copied as
 *                       a bounded string copy: NUL-padded when shorter than
 *                       `bufferLen`, not terminated when it fills the buffer.
 * @param      bufferLen Size of `buffer` in bytes.
 * @return 0 always. With a NULL `code` or `buffer`, `bufferLen` below 1, or
 *         no error recorded on this thread, both outputs stay untouched.
 */
VEXIO_API uint32_t DeviceObject_GetLastErrorEx(uint32_t* code, char* buffer, int32_t bufferLen);

/**
 * Fills the plugin ability record: every one of its 169 words is set to 1.
 * @param[out] ability The record.
 * @return 0, or ::VEXIO_FAIL with last error 4012 for a NULL `ability`.
 */
VEXIO_API uint32_t DeviceObject_GetPluginAbility(VexioPluginAbility* ability);

/**
 * Changes plugin settings at run time.
 *
 * The one command is "ConfigChangeNotify", with a JSON message such as
 * `{"drvConfig":[{"key":"query_waittime","value":"3000"}]}`: the wait in
 * milliseconds (1 to 10000) given to device queries. Other keys are skipped.
 * Any thread; no DeviceObject_Init() needed.
 * @param command The command text.
 * @param message The JSON message.
 * @return 0; ::VEXIO_ERR_INVALID_PARAM for a NULL argument, a message that is
 *         not JSON or a wait out of range (earlier elements stay applied);
 *         ::VEXIO_ERR_NOT_SUPPORTED for another command. No last error.
 */
VEXIO_API uint32_t Plugin_SetConfig(const char* command, const char* message);

/** @} */

/**
 * @defgroup vexio_search Device search
 * @brief One process-wide search of devices on the local network.
 * @{
 */

/**
 * Starts a LAN device search, ending a running one first.
 *
 * A worker thread asks the SDK once a second and calls `cb` with the XML
 * text of every device it has not reported in this search. Any thread; no
 * DeviceObject_OpenDevice() needed.
 * @param filter Search text handed to the SDK, or NULL / "" for none; copied.
 * @param cb     Search callback; runs on the search worker. NULL runs the
 *               search without deliveries.
 * @param user   Handed back with every callback.
 * @return 0; ::VEXIO_FAIL when the worker cannot be started (no search runs
 *         then) or when called from inside the search callback (the running
 *         search goes on). No last error.
 */
VEXIO_API uint32_t DeviceObject_StartSearchDev(const char* filter, VexioSearchCallback cb, void* user);

/**
 * Ends the device search and waits for its worker (up to about six seconds:
 * the one-second pause between passes and the SDK's five-second search
 * wait); after it returns no search callback
 * runs. Forgets the reported devices. Called from inside the search callback
 * it does not wait: the deliveries end with that callback and the worker
 * ends after it.
 * @return 0, also when no search runs.
 */
VEXIO_API uint32_t DeviceObject_StopSearchDev(void);

/** @} */

/**
 * @defgroup vexio_login Login
 * @brief Logging a device object in and out (logins shared by key), the
 *        device's reboot and abilities, and data sent to it.
 * @{
 */

/**
 * Logs the device object in.
 *
 * Objects with the same address, port, user name, password (and stream type)
 * share one SDK login with a reference count; a second caller for a login in
 * progress waits up to about 2 s for it. Before that the failure limiter may
 * refuse at once: the same credentials as the last refused login of the
 * address and port, or any credentials after four refusals, until the
 * entry expires (at least 330 s). Opening an object that is already logged
 * in logs in anew and, once that succeeded, gives the earlier login back, so
 * that one DeviceObject_CloseDevice() ends it; a failed attempt leaves the
 * earlier login in place.
 * @param dev   The device object.
 * @param login Address (IPv4 field, or the IPv6 field when either field holds
 *              a colon), port, user name and password; copied.
 * @return 0; ::VEXIO_FAIL for a NULL argument (no last error);
 *         ::VEXIO_ERR_LOGIN_REFUSED when the limiter or the device refused
 *         (last error unchanged when the limiter refused); otherwise the
 *         converted SDK error, last error the SDK error number.
 */
VEXIO_API uint32_t DeviceObject_OpenDevice(VexioDevice dev, const VexioDevLoginPara* login);

/**
 * Gives the object's login back; the last holder ends the SDK login.
 *
 * Cancel the event subscription first. After a disconnect (the login was
 * already ended by a worker) this only logs.
 * @param dev The device object.
 * @return 0, also without a login; ::VEXIO_FAIL for a NULL `dev`.
 */
VEXIO_API uint32_t DeviceObject_CloseDevice(VexioDevice dev);

/**
 * Reboots the device. On success the object's login leaves the registry
 * and the object is logged out; DeviceObject_OpenDevice() again once the
 * device is back.
 * @param dev The device object.
 * @return 0; ::VEXIO_ERR_GENERAL without a login; the converted SDK error
 *         (last error the SDK number); ::VEXIO_FAIL for a NULL `dev`.
 */
VEXIO_API uint32_t DeviceObject_RebootDevice(VexioDevice dev);

/**
 * Kept for old hosts; does nothing.
 * @param dev     The device object.
 * @param ability Not read.
 * @return 0, or ::VEXIO_FAIL for a NULL `dev`.
 */
VEXIO_API uint32_t DeviceObject_GetDeviceAbility(VexioDevice dev, void* ability);

/**
 * Kept for old hosts; does nothing (same body as DeviceObject_GetDeviceAbility()).
 * @param dev    The device object.
 * @param data   Not read.
 * @param length Not read.
 * @return 0, or ::VEXIO_FAIL for a NULL `dev`.
 */
VEXIO_API uint32_t DeviceObject_SendData(VexioDevice dev, void* data, uint32_t length);

/** @} */

/**
 * @defgroup vexio_live Live streams
 * @brief One live stream per device object, on an object of its own (the
 *        stream uses the object's login field).
 * @{
 */

/**
 * Opens a live stream of one channel and delivers it to `cb`.
 *
 * Logs in for itself (through the shared registry when the setting
 * PreviewHandleReuse is 1, the default), opens the stream with play type
 * stream type + 2 and registers the data callback. A live stream or playback
 * already open on the object is stopped first, by its own stop (so is the
 * playback login that a failed seek left in place); a device
 * login of the object (DeviceObject_OpenDevice()) is given back as
 * DeviceObject_CloseDevice() gives it back, since the stream's login takes
 * its place. Pair every success with
 * DeviceObject_StopStream().
 * @param dev     The device object.
 * @param request A VexioStreamRequest. Its channel field is decremented in
 *                place (counted from 0 afterwards), also when the call then
 *                fails; texts are read during the call only.
 * @param cb      Stream data callback; runs on SDK stream threads.
 * @param user    Handed back with every callback.
 * @return 0; ::VEXIO_ERR_INVALID_PARAM for a NULL `cb`, or (last error
 *         0x81900017) for a channel below 1 that no device has (record
 *         untouched, nothing asked of the device);
 *         the converted SDK error of the login, stream open or callback
 *         registration (last error the SDK number; nothing stays open);
 *         ::VEXIO_FAIL with last error 4012 for a NULL `dev` or `request`.
 */
VEXIO_API uint32_t DeviceObject_StartStream(VexioDevice dev, void* request, VexioStreamDataCallback cb, void* user);

/**
 * Stops the live stream and gives its login back. After it returns the data
 * callback is not called for this stream any more.
 * @param dev The device object.
 * @return 0, also when nothing is open; ::VEXIO_FAIL with last error 4012 for
 *         a NULL `dev`.
 */
VEXIO_API uint32_t DeviceObject_StopStream(VexioDevice dev);

/**
 * Asks the device for a key frame on the open live stream.
 * @param dev The device object.
 * @return 0; ::VEXIO_ERR_GENERAL without a stream or when the device refuses
 *         (no last error); 4012 (the number itself, with last error 4012) for
 *         a NULL `dev`.
 */
VEXIO_API uint32_t DeviceObject_ForceIFrame(VexioDevice dev);

/**
 * Reads the colours of the open live stream's channel.
 * @param dev             The device object, with a live stream open.
 * @param[out] brightness Brightness.
 * @param[out] contrast   Contrast.
 * @param[out] saturation Saturation.
 * @param[out] hue        Hue.
 * @return 0; ::VEXIO_ERR_INVALID_PARAM (last error 4021) without login or
 *         stream; the converted SDK error; ::VEXIO_FAIL with last error 4012
 *         for a NULL `dev`.
 */
VEXIO_API uint32_t DeviceObject_GetVideoParam(VexioDevice dev, uint32_t* brightness, uint32_t* contrast,
                                              uint32_t* saturation, uint32_t* hue);

/**
 * Sets the colours of the open live stream's channel (the low byte of each).
 * @param dev        The device object, with a live stream open.
 * @param brightness Brightness.
 * @param contrast   Contrast.
 * @param saturation Saturation.
 * @param hue        Hue.
 * @return 0; ::VEXIO_ERR_GENERAL (last error 4021) without login or stream;
 *         the converted SDK error; ::VEXIO_FAIL with last error 4012 for a
 *         NULL `dev`.
 */
VEXIO_API uint32_t DeviceObject_SetVideoParam(VexioDevice dev, uint32_t brightness, uint32_t contrast,
                                              uint32_t saturation, uint32_t hue);

/**
 * Not supported.
 * @param dev   The device object.
 * @param param Not read.
 * @return ::VEXIO_ERR_NOT_SUPPORTED with last error -1 "toria not support";
 *         ::VEXIO_FAIL with last error 4012 for a NULL `dev`.
 */
VEXIO_API uint32_t DeviceObject_GetVideoParamEx(VexioDevice dev, void* param);

/**
 * Not supported (same body as DeviceObject_GetVideoParamEx()).
 * @param dev   The device object.
 * @param param Not read.
 * @return ::VEXIO_ERR_NOT_SUPPORTED with last error -1 "toria not support";
 *         ::VEXIO_FAIL with last error 4012 for a NULL `dev`.
 */
VEXIO_API uint32_t DeviceObject_SetVideoParamEx(VexioDevice dev, void* param);

/** @} */

/**
 * @defgroup vexio_records_api Records and playback
 * @brief Record search (on the object's login), record schedules, and one
 *        playback per device object (with a playback login of its own).
 * @{
 */

/**
 * Reads a channel's weekly recording schedule in half-hour cells.
 * @param dev               The device object, logged in.
 * @param device            A VexioStreamRequest: its address (for log lines)
 *                          and channel counted from 1 are read.
 * @param[out] recordConfig The record configuration record.
 * @return 0 or a standard code (::VEXIO_ERR_INVALID_PARAM, last error
 *         0x81900017, for a channel below 1, as for the other record
 *         schedule calls); 0 with last error 4012 for a NULL `dev`.
 */
VEXIO_API uint32_t DeviceObject_GetRecordConfig(VexioDevice dev, void* device, void* recordConfig);

/**
 * Reads a channel's weekly recording schedule as time segments.
 * @param dev                 The device object, logged in.
 * @param device              A VexioStreamRequest (address, channel from 1).
 * @param[out] recordConfigEx The extended record configuration record (1808 bytes).
 * @param reserved            Not read.
 * @return 0 or a standard code; ::VEXIO_FAIL for a NULL `dev` (no last error).
 */
VEXIO_API uint32_t DeviceObject_GetRecordConfigEx(VexioDevice dev, void* device, void* recordConfigEx, void* reserved);

/**
 * Writes a channel's weekly recording schedule in half-hour cells.
 * @param dev          The device object, logged in.
 * @param device       A VexioStreamRequest (address, channel from 1).
 * @param recordConfig The record configuration record; recording switch 0
 *                     clears the whole schedule.
 * @return 0 or a standard code; 0 with last error 4012 for a NULL `dev`.
 */
VEXIO_API uint32_t DeviceObject_SetRecordConfig(VexioDevice dev, void* device, void* recordConfig);

/**
 * Writes a channel's weekly recording schedule as time segments.
 * @param dev            The device object, logged in.
 * @param recordConfigEx The extended record configuration record.
 * @param device         A VexioStreamRequest (address, channel from 1).
 * @param type           ::VEXIO_RECORD_WRITE (0) write as given;
 *                       ::VEXIO_RECORD_CLEAR (2) clear the schedule (sets the
 *                       record's switch to 0 first, also in the host's record).
 * @return 0 or a standard code; ::VEXIO_ERR_NOT_SUPPORTED for another `type`;
 *         ::VEXIO_ERR_GENERAL with last error 4012 for a NULL `device`;
 *         ::VEXIO_FAIL for a NULL `dev` or `recordConfigEx` (no last error).
 */
VEXIO_API uint32_t DeviceObject_SetRecordConfigEx(VexioDevice dev, void* recordConfigEx, void* device, uint32_t type);

/**
 * Opens a search of a channel's recordings between two times, replacing the
 * object's earlier search (close that first).
 * @param dev       The device object, logged in.
 * @param condition A VexioFindRecordPara: channel from 1, record type
 *                  character, start and end time.
 * @return 0, also when the device refused the search (then the last error
 *         holds the SDK number and the next DeviceObject_FindNextRecordFile()
 *         answers ::VEXIO_FIND_NO_FILE); ::VEXIO_ERR_INVALID_PARAM with last
 *         error 4012 for a NULL `condition`, with last error 0x81900017 for a
 *         channel of 0 or of 0x80000000 and above; ::VEXIO_ERR_NOT_SUPPORTED with
 *         last error -1 for an unknown type character; 0 with last error 4012
 *         for a NULL `dev`.
 */
VEXIO_API uint32_t DeviceObject_FindRecordFiles(VexioDevice dev, void* condition);

/**
 * Fetches the next file of the open search.
 * @param dev       The device object.
 * @param[out] file A VexioRecordFileInfo; only its named fields are written.
 * @return ::VEXIO_FIND_FILE; ::VEXIO_FIND_NO_MORE after the last file (and on
 *         every later call); ::VEXIO_FIND_NO_FILE for a NULL `file` (last
 *         error 4012) or without login or open search (last error 4021);
 *         0 with last error 4012 for a NULL `dev`.
 */
VEXIO_API uint32_t DeviceObject_FindNextRecordFile(VexioDevice dev, void* file);

/**
 * Ends the open search.
 * @param dev The device object.
 * @return 0; ::VEXIO_ERR_NOT_LOGGED_IN (last error 4021) without login or
 *         open search, also for a second close; the converted SDK error;
 *         0 with last error 4012 for a NULL `dev`.
 */
VEXIO_API uint32_t DeviceObject_CloseFindRecord(VexioDevice dev);

/**
 * Plays a channel's recordings between two times back to `cb`.
 *
 * Logs in for itself unless the object's playback login is still set
 * (through the shared registry when the setting PlayBackHandleReuse is 1, the
 * default), then opens the playback with up to three tries 100 ms apart. A
 * playback or live stream already open on the object is stopped first, by
 * its own stop (a live stream with its login). The end of the span
 * arrives as ::VEXIO_DATA_END. Pair every success with DeviceObject_StopPlayBack().
 * @param dev     The device object.
 * @param request A VexioPlayBackRequest. The channel of its stream request is
 *                decremented in place (the stream type is not read).
 * @param cb      Stream data callback; runs on SDK stream threads.
 * @param user    Handed back with every callback.
 * @return 0; ::VEXIO_ERR_INVALID_PARAM for a NULL `cb`, a NULL pointer
 *         inside `request` or a channel below 1 (last error 0x81900017; record
 *         untouched, nothing asked of the device); the converted SDK error of the
 *         login; ::VEXIO_ERR_GENERAL when every try to open failed (login
 *         released, last error the SDK number); ::VEXIO_FAIL with last error
 *         4012 for a NULL `dev` or `request`.
 */
VEXIO_API uint32_t DeviceObject_StartPlayBack(VexioDevice dev, void* request, VexioStreamDataCallback cb, void* user);

/**
 * As DeviceObject_StartPlayBack(), on copies: the caller's records are not
 * changed.
 * @param dev     The device object.
 * @param request A VexioPlayBackRequestEx.
 * @param cb      Stream data callback.
 * @param user    Handed back with every callback.
 * @return As DeviceObject_StartPlayBack(); ::VEXIO_ERR_MISSING_ARGUMENT for a
 *         NULL `dev` or `request` (no last error).
 */
VEXIO_API uint32_t DeviceObject_StartPlayBackEx(VexioDevice dev, void* request, VexioStreamDataCallback cb, void* user);

/**
 * Stops the playback and gives its login back. After it returns the
 * playback callbacks are not called for it any more. On an object with a
 * live stream it ends the live stream as DeviceObject_StopStream() does,
 * with the stream's login.
 * @param dev The device object.
 * @return 0, also when nothing is open; ::VEXIO_FAIL with last error 4012 for
 *         a NULL `dev`.
 */
VEXIO_API uint32_t DeviceObject_StopPlayBack(VexioDevice dev);

/**
 * Pauses the playback.
 * @param dev The device object.
 * @return 0; ::VEXIO_ERR_INVALID_PARAM without a playback; the converted SDK
 *         error; ::VEXIO_FAIL with last error 4012 for a NULL `dev`.
 */
VEXIO_API uint32_t DeviceObject_PauseStream(VexioDevice dev);

/**
 * Resumes a paused playback.
 * @param dev The device object.
 * @return 0; ::VEXIO_ERR_GENERAL without a playback; the converted SDK error;
 *         ::VEXIO_FAIL with last error 4012 for a NULL `dev`.
 */
VEXIO_API uint32_t DeviceObject_ResumeStream(VexioDevice dev);

/**
 * Changes the playback speed.
 * @param dev   The device object.
 * @param scale Speed factor (1.0 normal).
 * @return 0; ::VEXIO_ERR_INVALID_PARAM without a playback or for a speed the
 *         device refuses; another converted SDK error; ::VEXIO_FAIL with last
 *         error 4012 for a NULL `dev`.
 */
VEXIO_API uint32_t DeviceObject_SetStreamScale(VexioDevice dev, double scale);

/**
 * Not supported (same body as DeviceObject_GetVideoParamEx()).
 * @param dev     The device object.
 * @param relTime Not read.
 * @return ::VEXIO_ERR_NOT_SUPPORTED with last error -1; ::VEXIO_FAIL with
 *         last error 4012 for a NULL `dev`.
 */
VEXIO_API uint32_t DeviceObject_SeekStreamByRelTime(VexioDevice dev, void* relTime);

/**
 * Replaces the playback by one over a new span, on the same playback login
 * and callback. The media description blocks are not delivered again.
 * @param dev       The device object, with a playback login.
 * @param startTime A VexioTime: new start.
 * @param endTime   A VexioTime: new end.
 * @return 0; ::VEXIO_ERR_INVALID_PARAM for a NULL time; the converted SDK
 *         error (the playback login stays; DeviceObject_StartPlayBack() may
 *         follow); ::VEXIO_FAIL with last error 4012 for a NULL `dev`.
 */
VEXIO_API uint32_t DeviceObject_SeekStreamByAbsTime(VexioDevice dev, void* startTime, void* endTime);

/**
 * As DeviceObject_SeekStreamByAbsTime(), on copies of the two times.
 * @param dev       The device object.
 * @param startTime A VexioTime: new start.
 * @param endTime   A VexioTime: new end.
 * @return As DeviceObject_SeekStreamByAbsTime(); ::VEXIO_ERR_MISSING_ARGUMENT
 *         for a NULL `dev` (no last error).
 */
VEXIO_API uint32_t DeviceObject_SeekStreamByAbsTimeEx(VexioDevice dev, void* startTime, void* endTime);

/**
 * Not supported; reads no argument.
 * @param dev Not read.
 * @param ip  Not read.
 * @return ::VEXIO_ERR_NOT_SUPPORTED with last error -1, also for a NULL `dev`.
 */
VEXIO_API uint32_t DeviceObject_SetLocalIP(VexioDevice dev, const char* ip);

/**
 * Reverse playback is not supported; reads no argument.
 * @param dev     Not read.
 * @param request Not read.
 * @param cb      Not read.
 * @param user    Not read.
 * @return ::VEXIO_ERR_NOT_SUPPORTED with last error -1, also for a NULL `dev`.
 */
VEXIO_API uint32_t DeviceObject_StartPlayBackByReverse(VexioDevice dev, void* request, VexioStreamDataCallback cb,
                                                       void* user);

/**
 * Reverse playback is not supported; reads no argument.
 * @param dev Not read.
 * @return ::VEXIO_ERR_NOT_SUPPORTED with last error -1.
 */
VEXIO_API uint32_t DeviceObject_StopPlayBackByReverse(VexioDevice dev);

/** @} */

/**
 * @defgroup vexio_talk Talk
 * @brief Voice talk with a device: voice data is sent and a talk stopped;
 *        starting a talk through the plugin is not supported.
 * @{
 */

/**
 * Starting a talk is not supported; reads no argument.
 * @param dev   Not read.
 * @param param Not read.
 * @param cb    Not read.
 * @param user  Not read.
 * @return ::VEXIO_ERR_NOT_SUPPORTED with last error -1 "toria not support".
 */
VEXIO_API uint32_t DeviceObject_StartVoiceEx(VexioDevice dev, void* param, void* cb, void* user);

/**
 * Stops the object's talk: shuts the audio player port down and asks the SDK
 * to stop the talk handle.
 * @param dev The device object.
 * @return 0; ::VEXIO_FAIL when the SDK refuses to stop (last error unchanged)
 *         or, with last error 4012, for a NULL `dev`.
 */
VEXIO_API uint32_t DeviceObject_StopVoiceEx(VexioDevice dev);

/**
 * Sends audio data to the device, framed for the device's voice data type
 * (read by ::VEXIO_GET_DEV_INFO or ::VEXIO_GET_DEV_INFO_EX): types 1 and 2 put
 * an 8-byte head before the data, other types send it as it is.
 * @param dev      The device object.
 * @param reserved Not read.
 * @param data     A VexioVoiceData: at most 10232 bytes behind a head, 10240
 *                 without.
 * @return 0; ::VEXIO_ERR_INVALID_PARAM for a NULL data address with a length,
 *         or data too long; the converted SDK error; ::VEXIO_FAIL with last
 *         error 4012 for a NULL `dev` or `data`.
 */
VEXIO_API uint32_t DeviceObject_SendVoiceDataEx(VexioDevice dev, void* reserved, const VexioVoiceData* data);

/** @} */

/**
 * @defgroup vexio_config Configuration
 * @brief Device configuration by command number (on structured or binary
 *        devices alike), NTP, device and channel names, arming schedules.
 * @{
 */

/**
 * Reads one configuration record by command number (@ref vexio_config_commands).
 *
 * Read handlers clear their whole record first, so that a refused read
 * leaves zeros rather than what the buffer held (read
 * ::VEXIO_GET_DEV_INFO_EX, whose record carries the host's inputs, and the
 * counts and texts of ::VEXIO_GET_CHANNEL_COUNT, ::VEXIO_GET_CONN_STATUS and
 * ::VEXIO_GET_DEV_MODEL keep the buffer); device texts are converted to
 * UTF-8, cut where a bound requires it after their last whole character.
 * Device queries wait the configured query wait time.
 * @param dev         The device object, logged in.
 * @param command     A ::VexioGetConfigCommand.
 * @param[out] buffer The command's record.
 * @param size        Size of `buffer` in bytes; 0 means "a full record". A
 *                    size below a fixed-size command's record is refused.
 * @param extra       Per command: a channel, a stream selector, or not read.
 * @return The handler's result: 0 or a standard code. ::VEXIO_ERR_GENERAL
 *         with last error 4021 when not logged in (buffer untouched), for
 *         every command but ::VEXIO_GET_CONN_STATUS, which answers 0 (offline)
 *         without a login;
 *         ::VEXIO_ERR_GENERAL with last error 4020 for an unsupported number;
 *         ::VEXIO_ERR_NOT_SUPPORTED with last error -1 for a refused one;
 *         ::VEXIO_ERR_INVALID_PARAM with last error 0x81900017 for a buffer
 *         too small; ::VEXIO_FAIL with last error 4012 for a NULL `dev`.
 */
VEXIO_API uint32_t DeviceObject_GetConfigParam(VexioDevice dev, uint32_t command, void* buffer, uint32_t size,
                                               void* extra);

/**
 * Writes one configuration record by command number (@ref vexio_config_commands).
 *
 * Write handlers read the device's current settings, change what the record
 * supplies and write them back.
 * @param dev     The device object, logged in.
 * @param command A ::VexioSetConfigCommand.
 * @param buffer  The command's record (read only).
 * @param size    Size of `buffer` in bytes; 0 means "a full record".
 * @param extra   Per command: a channel, an output flag, or not read.
 * @return As DeviceObject_GetConfigParam().
 */
VEXIO_API uint32_t DeviceObject_SetConfigParam(VexioDevice dev, uint32_t command, void* buffer, uint32_t size,
                                               void* extra);

/**
 * Writes the device's NTP client settings.
 * @param dev The device object, logged in.
 * @param ntp The NTP record, by value.
 * @return 0 or a standard code; ::VEXIO_FAIL for a NULL `dev` (no last error).
 */
VEXIO_API uint32_t DeviceObject_SetNtpCfg(VexioDevice dev, VexioNtpConfig ntp);

/**
 * Reads the device's NTP client settings.
 * @param dev      The device object, logged in.
 * @param[out] ntp The NTP record; its IPv6 server text is left as it was.
 * @return 0 or a standard code; ::VEXIO_FAIL for a NULL `dev` (no last error).
 */
VEXIO_API uint32_t DeviceObject_GetNtpCfg(VexioDevice dev, VexioNtpConfig* ntp);

/**
 * Renames the device.
 * @param dev  The device object, logged in.
 * @param name New name, UTF-8 (the device keeps at most 16 bytes).
 * @return 0 or a standard code; ::VEXIO_FAIL for a NULL `dev` (no last error).
 */
VEXIO_API uint32_t DeviceObject_SetDevName(VexioDevice dev, const char* name);

/**
 * Renames one video channel.
 * @param dev        The device object, logged in.
 * @param physicalId Channel id: the decimal number after its first underscore
 *                   is the channel, counted from 1 (for example "cam_3").
 * @param name       New name.
 * @return 0 or a standard code (::VEXIO_ERR_NOT_LOGGED_IN with last error
 *         4021 without a login); ::VEXIO_ERR_INVALID_PARAM for a NULL or bad
 *         `physicalId` or channel below 1 (checked before `dev`; last error
 *         0x81900017); ::VEXIO_FAIL for a NULL `dev` (no last error).
 */
VEXIO_API uint32_t DeviceObject_SetChannelName(VexioDevice dev, const char* physicalId, const char* name);

/**
 * Reads one detector's weekly arming schedule of a channel as JSON.
 * @param dev              The device object, logged in.
 * @param physicalId       Channel id, as for DeviceObject_SetChannelName().
 * @param[in,out] buffer   In: `{"eventType":N}` with N 0x20101 (video loss),
 *                         0x20102 (video blocking) or 0x20103 (motion).
 *                         Out: `{"TimeBlockList":[{"dayOfWeek":1..7,
 *                         "endTime":"h:m:s","startTime":"h:m:s"},...]}`.
 * @param bufferLen        Points to the buffer's size in bytes (read only).
 * @return 0 or a standard code; ::VEXIO_ERR_INVALID_PARAM for a bad
 *         `physicalId` (checked before `dev`, no last error) or request;
 *         ::VEXIO_FAIL for a NULL `dev`.
 */
VEXIO_API uint32_t DeviceObject_GetArmingSchedule(VexioDevice dev, const char* physicalId, char* buffer,
                                                  uint32_t* bufferLen);

/**
 * Writes one detector's weekly arming schedule of a channel from JSON.
 * @param dev        The device object, logged in.
 * @param physicalId Channel id, as for DeviceObject_SetChannelName().
 * @param text       `{"eventType":N,"TimeBlockList":[...]}` (as read by
 *                   DeviceObject_GetArmingSchedule()); at most 6 blocks a day.
 * @param length     Length of `text` in bytes.
 * @return 0 or a standard code; ::VEXIO_ERR_INVALID_PARAM for a bad
 *         `physicalId` (checked before `dev`) or document; ::VEXIO_FAIL for a
 *         NULL `dev`.
 */
VEXIO_API uint32_t DeviceObject_SetArmingSchedule(VexioDevice dev, const char* physicalId, const char* text,
                                                  uint32_t length);

/** @} */

/**
 * @defgroup vexio_ptz PTZ and extended methods
 * @brief PTZ heads (moves, lens, presets, cruise routes, tracks) and the
 *        named JSON methods of DeviceObject_TransMethod().
 * @{
 */

/**
 * Drives a channel's PTZ head (@ref vexio_ptz_commands).
 * @param dev     The device object, logged in.
 * @param command ::VEXIO_PTZ_NORMAL, ::VEXIO_PTZ_PRESET, ::VEXIO_PTZ_CRUISE,
 *                ::VEXIO_PTZ_TRACK or ::VEXIO_PTZ_SEL_ZOOM.
 * @param param   The PTZ command record (at least 24 bytes): channel counted
 *                from 0 at byte 0, inner command (::VexioPtzAction) at 4, stop
 *                flag at 8, speed or cruise route at 12, preset number or
 *                rectangle at 16.
 * @param size    Not read.
 * @param extra   Not read.
 * @return 0, also when the SDK refuses a single-axis move (up, down, left,
 *         right) with 0x80000004; ::VEXIO_ERR_GENERAL when not logged in
 *         (last error 4021), for another outer command (4020), for an inner
 *         command that ::VEXIO_PTZ_PRESET, ::VEXIO_PTZ_CRUISE or
 *         ::VEXIO_PTZ_TRACK does not take (4050) or that ::VEXIO_PTZ_NORMAL
 *         does not take (last error unchanged); ::VEXIO_ERR_INVALID_PARAM for
 *         a NULL `param` (no last error); the converted SDK error (last error
 *         the SDK number); ::VEXIO_FAIL with last error 4012 for a NULL `dev`.
 */
VEXIO_API uint32_t DeviceObject_PTZControl(VexioDevice dev, uint32_t command, void* param, uint32_t size, void* extra);

/**
 * Reads a cruise route or the preset list of a channel.
 * @param dev        The device object, logged in.
 * @param command    ::VEXIO_PTZ_GET_CRUISE or ::VEXIO_PTZ_GET_PRESET.
 * @param[out] param The point list record, sized for 64 route points or 300
 *                   presets.
 * @param size       Not read.
 * @param extra      The PTZ command record: channel, and for a route its
 *                   number 1..64 at byte 12.
 * @return 0; ::VEXIO_ERR_GENERAL when not logged in (last error 4021), for
 *         another command (4020), or for a NULL `param` or `extra` with
 *         ::VEXIO_PTZ_GET_CRUISE; ::VEXIO_ERR_INVALID_PARAM for a NULL
 *         `param` or `extra` with ::VEXIO_PTZ_GET_PRESET, a route number out
 *         of range or beyond the device's route count;
 *         ::VEXIO_ERR_NOT_SUPPORTED for a route of a device without
 *         structured configuration; the converted SDK error; ::VEXIO_FAIL
 *         with last error 4012 for a NULL `dev`.
 */
VEXIO_API uint32_t DeviceObject_GetPTZConfig(VexioDevice dev, uint32_t command, void* param, uint32_t size, void* extra);

/**
 * Rewrites a cruise route, or removes presets from it.
 * @param dev     The device object, logged in.
 * @param command ::VEXIO_PTZ_SET_CRUISE or ::VEXIO_PTZ_DEL_CRUISE.
 * @param param   The point list record: channel, route 1..32 and at most 32
 *                points.
 * @param size    Not read.
 * @param extra   Not read.
 * @return 0; ::VEXIO_ERR_GENERAL when not logged in (last error 4021), for
 *         another command (4020) or a NULL `param`;
 *         ::VEXIO_ERR_INVALID_PARAM for a route or point count out of range;
 *         the converted SDK error; ::VEXIO_FAIL with last error 4012 for a
 *         NULL `dev`.
 */
VEXIO_API uint32_t DeviceObject_SetPTZConfig(VexioDevice dev, uint32_t command, void* param, uint32_t size, void* extra);

/**
 * Lists a channel's presets with UTF-8 names.
 * @param dev          The device object, logged in (not checked first).
 * @param channel      Channel counted from 0.
 * @param[out] items   Array of 68-byte preset items (number, 64-byte name).
 * @param[in,out] count In: capacity of `items`; out: entries written.
 * @return 0; ::VEXIO_ERR_GENERAL when the capacity is below the device's
 *         count (count unchanged) or an argument is NULL; the converted SDK
 *         error; ::VEXIO_FAIL with last error 4012 for a NULL `dev`.
 */
VEXIO_API uint32_t DeviceObject_GetPreset(VexioDevice dev, uint32_t channel, void* items, int32_t* count);

/**
 * Calls a named extended method (@ref vexio_methods) with a JSON request.
 *
 * The request is `{"method":"...","params":{...},"channel":N}` ("channel"
 * counted from 1, not range-checked). Answering methods write a compact JSON
 * text and its NUL into `output`; when it does not fit they store the needed
 * length (without the NUL) in `*outputLen`, leave `output` untouched and
 * return ::VEXIO_ERR_BUFFER_TOO_SMALL (or that code with bit 31 cleared).
 * @param dev            The device object, logged in.
 * @param request        The request text.
 * @param requestLen     Only tested for 0.
 * @param[out] output    Answer buffer.
 * @param[in,out] outputLen In: size of `output`; out: length of the answer.
 *                       Read and written only by the answering methods;
 *                       NULL is taken for the others (such as "SetPtzPos").
 * @return 0 or the method's code; ::VEXIO_ERR_INVALID_PARAM (last error
 *         0x81900017) for a `requestLen` of 0, a NULL `outputLen` of an
 *         answering method or a non-JSON request; ::VEXIO_ERR_JSON without a "method" text or
 *         "params" (no last error); 0x01900014 (::VEXIO_ERR_JSON with bit 31
 *         cleared) for a parameter of the wrong JSON type;
 *         ::VEXIO_ERR_NOT_SUPPORTED for an unknown method;
 *         ::VEXIO_ERR_NOT_LOGGED_IN (last error 4021) without a login;
 *         ::VEXIO_FAIL for a NULL `dev`, `request` or `output` (no last error).
 */
VEXIO_API uint32_t DeviceObject_TransMethod(VexioDevice dev, const char* request, uint32_t requestLen, char* output,
                                            uint32_t* outputLen);

/** @} */

/**
 * @defgroup vexio_events_api Events, alarm outputs, snapshots and status
 * @brief Event subscriptions, alarm outputs, snapshots and the XML
 *        work-status report of a device.
 * @{
 */

/**
 * Subscribes the object to its device's events, or ends the subscription.
 *
 * Starts (or stops) the device's alarm listening on the object's login and
 * adds the object to (or removes it from) the subscribers. Subscribing twice
 * lists the object twice; one NULL call then leaves it subscribed. Ending a
 * subscription resets what the object last reported as connection state.
 * When the SDK reports a broken link, a disconnect worker ends the
 * subscription and the login (::VEXIO_GET_CONN_STATUS still answers on the
 * object and reports it offline); the object then needs DeviceObject_OpenDevice()
 * and a new subscription.
 * @param dev  The device object, logged in.
 * @param cb   Event callback, or NULL to unsubscribe.
 * @param user Handed back with every event.
 * @return 0; the converted SDK error of the version query (nothing changed)
 *         or of starting/stopping the listening (after a failed start the
 *         object has given its login back and is logged out);
 *         ::VEXIO_FAIL with last error 4012 for a NULL `dev`.
 */
VEXIO_API uint32_t DeviceObject_SetEventCallBack(VexioDevice dev, VexioEventCallback cb, void* user);

/**
 * Switches an alarm output (relay).
 * @param dev    The device object, logged in.
 * @param output Alarm output counted from 1, up to the device's output count.
 * @param value  0 off, 1 on.
 * @return 0; ::VEXIO_ERR_INVALID_PARAM (last error 0x81900017) for an output
 *         or value out of range; the converted SDK error; ::VEXIO_FAIL with
 *         last error 4012 for a NULL `dev`.
 */
VEXIO_API uint32_t DeviceObject_SetAlarmOut(VexioDevice dev, uint32_t output, uint32_t value);

/**
 * Reads an alarm output's state.
 * @param dev        The device object, logged in.
 * @param output     Alarm output counted from 1.
 * @param[out] value 0 off, 1 on; left unchanged when the device lists fewer
 *                   outputs.
 * @return 0; ::VEXIO_ERR_INVALID_PARAM for an output out of range;
 *         ::VEXIO_ERR_MISSING (last error 0x81900018) for a NULL `value`;
 *         the converted SDK error; ::VEXIO_FAIL with last error 4012 for a
 *         NULL `dev`.
 */
VEXIO_API uint32_t DeviceObject_GetAlarmOut(VexioDevice dev, uint32_t output, uint32_t* value);

/**
 * Takes one JPEG picture of a channel into the host's buffer (at most
 * 2 MiB). Captures on one device object run one after the other; each waits
 * up to 8 s for the device.
 * @param dev          The device object, logged in.
 * @param channel      Channel counted from 1.
 * @param picType      Picture type; only 0.
 * @param picSize      Picture size code 0, 1 or 2 (the device receives 1, 0
 *                     or 2); any other value is sent as 0.
 * @param quality      0, 1 or 2, from lowest to highest (the device receives
 *                     1, 3 or 5).
 * @param[out] buffer  Receives the picture.
 * @param bufferSize   Size of `buffer` in bytes.
 * @param[out] written Receives the picture's length.
 * @param reserved     Not read.
 * @return 0; ::VEXIO_ERR_INVALID_PARAM for a bad argument (no last error);
 *         ::VEXIO_ERR_GENERAL when no picture came back or it does not fit
 *         (buffer and `written` untouched); the converted SDK error;
 *         ::VEXIO_FAIL with last error 4012 for a NULL `dev`.
 */
VEXIO_API uint32_t DeviceObject_CapturePicture(VexioDevice dev, uint32_t channel, uint32_t picType, uint32_t picSize,
                                               uint32_t quality, uint8_t* buffer, uint32_t bufferSize,
                                               uint32_t* written, void* reserved);

/**
 * Reports the device's working state as an XML document in the host's
 * buffer.
 * @param dev            The device object, logged in.
 * @param[in,out] buffer In: ::VEXIO_WORK_STATUS_REQUEST_SHORT
 *                       (`<Params><WorkStatusType>1</WorkStatusType></Params>`)
 *                       for the short report, anything else (such as
 *                       ::VEXIO_WORK_STATUS_REQUEST_FULL) for the full one. Out: the `<WorkStatus version="1.0">` report, or
 *                       an `<ErrorStatus>` document whose NeedBuffSize gives
 *                       the report's length when it does not fit.
 * @param size           Size of `buffer` in bytes; it must exceed the
 *                       report's length.
 * @return 0, also when single queries failed (last error then holds the SDK
 *         number); when the report does not fit, last error 4017 and the last
 *         failed query's converted code or ::VEXIO_ERR_GENERAL;
 *         ::VEXIO_ERR_GENERAL with last error 4012 for a NULL `buffer`;
 *         ::VEXIO_FAIL with last error 4012 for a NULL `dev`.
 */
VEXIO_API uint32_t DeviceObject_GetWorkStatus(VexioDevice dev, char* buffer, uint32_t size);

/** @} */

#ifdef __cplusplus
}
#endif

#endif /* VEXIO_PLUGIN_H */
