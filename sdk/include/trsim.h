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
 * malformed document (then nothing is added). */
TR_API int TR_CALL TRSIM_AddDevices(const char* fleetJson);

/* As TRSIM_AddDevices, from a file; -1 also when the file cannot be read. */
TR_API int TR_CALL TRSIM_LoadFleetFile(const char* path);

/* The next `times` calls of the SDK operation named `operation` (a TR_ name)
 * fail with `sdkError`. 0, or -1 for an unknown name. */
TR_API int TR_CALL TRSIM_FailNext(const char* operation, unsigned int sdkError, int times);

/* Calls of that operation since the last reset; -1 for an unknown name. */
TR_API int TR_CALL TRSIM_CallCount(const char* operation);

#ifdef __cplusplus
}
#endif

#endif /* TRSIM_H */
