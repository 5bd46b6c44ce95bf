// Optional call-tracing library, loaded by name at start.
#pragma once

#include <cstdint>

namespace vexio {

// Load the tracing library and look up its entry points; 0 or -1.
int ZelkLogTraceEnable();
// Forget all entry points and unload the library.
void LogTraceDisable();
// Open the trace of one outgoing SDK call; traceA/traceB are caller buffers
// of at least 33 bytes. 0 or -1.
int LogClientSendInfo(const char* operation, char* traceA, char* traceB);
// Report the outcome of a traced call. 0 or -1.
int LogClientReceiveInfo(const char* traceA, const char* traceB, uint8_t outcome, uint32_t error,
                         const char* message);

}  // namespace vexio
