/*
 * trsim: control API of the simulated device fleet behind trnetsdk.
 * For tests and tools only; works whether or not TR_Init was called.
 */
#ifndef TRSIM_H
#define TRSIM_H

#include "trnetsdk.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Forget every simulated device, injected failure and call count; logins
 * held at that moment become invalid. Returns 0. */
TR_API int TR_CALL TRSIM_Reset(void);

/* Add the devices of a fleet document {"devices": [...]}. 0, or -1 for a
 * malformed document (then nothing is added; the reason goes to stderr).
 * A device with the address and port of a known one replaces it; logins
 * held on the replaced device stay valid.
 *
 * Device keys: "address" (text) and "port" (1..65535) are required; optional
 * are "users" ([{"name", "password"}], default none), "serial" (text of at
 * most 48 bytes, default ""), "channels" (default 1), "alarmInputs",
 * "alarmOutputs", "disks", "deviceType" (0..255, default 0), "model" (text),
 * "softwareVersion" (default 5), "structuredConfig" and "secondLoginOnly"
 * (true/false, default false), "channelNames" (array of texts). Unknown
 * keys are ignored; a key of the wrong type, a number out of range, an
 * empty address or a user name listed twice makes the document malformed. */
TR_API int TR_CALL TRSIM_AddDevices(const char* fleetJson);

/* As TRSIM_AddDevices, from a file; -1 also when the file cannot be read. */
TR_API int TR_CALL TRSIM_LoadFleetFile(const char* path);

/* The next `times` calls of the SDK operation named `operation` (a TR_ name)
 * fail with `sdkError`: handle or result 0 (a void operation does nothing),
 * TR_GetLastError answers the number, and TR_Login/TR_LoginEx set their
 * error value to a non-negative reason. Replaces an earlier injection for
 * that operation; times 0 cancels it. 0, or -1 for an unknown name or a
 * negative count. */
TR_API int TR_CALL TRSIM_FailNext(const char* operation, unsigned int sdkError, int times);

/* Calls of that operation since the last reset, failed calls included;
 * -1 for an unknown name. */
TR_API int TR_CALL TRSIM_CallCount(const char* operation);

/* Drop every login on the device at address:port, as when the link to it
 * breaks: each of them becomes invalid and the disconnect callback of
 * TR_Init runs for each, on an SDK thread. The device stays in the fleet and
 * accepts new logins. Returns how many logins were dropped, -1 for a null
 * address. */
TR_API int TR_CALL TRSIM_Disconnect(const char* address, int port);

/* Wait until every callback already scheduled has been delivered: 0, or -1
 * when that did not happen within timeoutMs (also when TR_Cleanup dropped
 * them, when timeoutMs is negative, or when called from inside a callback,
 * which cannot wait for itself). 0 at once when the SDK is not initialised. */
TR_API int TR_CALL TRSIM_WaitIdle(int timeoutMs);

#ifdef __cplusplus
}
#endif

#endif /* TRSIM_H */
