/*
 * trplay: the player library's port operations (stand-in implementation,
 * built into the trnetsdk library). Ports come from the player's port
 * allocation, which this build does not offer: ports run from 0 to 499 and
 * none is open, so every operation on a port fails (result 0), -1 included.
 */
#ifndef TRPLAY_H
#define TRPLAY_H

#include "trnetsdk.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Stop playing on the port, close its stream, give the port back. */
TR_API TR_BOOL TR_CALL TRPLAY_Stop(int nPort);
TR_API TR_BOOL TR_CALL TRPLAY_CloseStream(int nPort);
TR_API TR_BOOL TR_CALL TRPLAY_FreePort(int nPort);

#ifdef __cplusplus
}
#endif

#endif /* TRPLAY_H */
