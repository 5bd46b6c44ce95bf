// The Windows build of the stand-in SDK keeps its devices in the process:
// it has no TCP link to vexio-devsim (a Linux program).
#ifdef _WIN32

#include "net_tcp.h"

namespace trsdk {
namespace net {

int KeepAliveIntervalMs() { return 1000; }

TcpLink* StartTcpLink(const std::string& address, uint16_t port, bool mustConnect, std::string* reason) {
    *reason = "this build of the SDK has no network link to devsim (Linux only)";
    return nullptr;
}

}  // namespace net
}  // namespace trsdk

#endif  // _WIN32
