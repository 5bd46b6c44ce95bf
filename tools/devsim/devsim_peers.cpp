// A site served by several vexio-devsim processes, each with devices of its
// own (one process's descriptors hold only so many): the one the client's
// control connection reaches passes control requests about its peers'
// devices on to them, splits alarm batches between itself and them, and
// resets and searches them all.
#include <map>

#include "devsim_server.h"
#include "net_calls.h"
#include "sim_alarm_batch.h"
#include "trnetsdk.h"

namespace devsim {

void Server::AddPeer(const std::string& address, uint16_t port) {
    std::string reason;
    // Connected when first used.
    trsdk::net::TcpLink* link = trsdk::net::StartTcpLink(address, port, false, &reason);
    if (link == nullptr) {
        std::printf("vexio-devsim: no link to the peer %s:%u: %s\n", address.c_str(), port, reason.c_str());
        std::fflush(stdout);
        return;
    }
    m_peers.push_back(link);  // lives as long as the process
}

trsdk::net::TcpLink* Server::PeerOf(const std::string& address, uint16_t port) {
    const DeviceKey key(address, port);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto known = m_peerOf.find(key);
        if (known != m_peerOf.end()) return known->second;
    }
    trsdk::LinkRequest ask;
    ask.operation = "TRSIM_HasDevice";
    ask.address = address;
    ask.port = port;
    for (trsdk::net::TcpLink* peer : m_peers) {
        if (peer->Control(ask).error != TR_NOERROR) continue;
        std::lock_guard<std::mutex> lock(m_mutex);
        m_peerOf[key] = peer;
        return peer;
    }
    return nullptr;
}

trsdk::LinkReply Server::ServeControl(const trsdk::LinkRequest& request) {
    if (m_peers.empty()) return ServeHere(request);
    trsdk::sim::Fleet& fleet = trsdk::sim::Fleet::Instance();
    if (request.operation == trsdk::sim::kPushAlarmsCall) {
        std::vector<trsdk::sim::AlarmPush> alarms;
        if (!trsdk::sim::DecodeAlarmBatch(request.payload, &alarms)) return ServeHere(request);  // refused there
        // Each part to the devsim that has its devices, in the batch's order.
        std::vector<trsdk::sim::AlarmPush> here;
        std::map<trsdk::net::TcpLink*, std::vector<trsdk::sim::AlarmPush>> there;
        for (trsdk::sim::AlarmPush& alarm : alarms) {
            trsdk::net::TcpLink* peer = fleet.HasDevice(alarm.address, alarm.port) ? nullptr
                                                                                    : PeerOf(alarm.address, alarm.port);
            (peer == nullptr ? here : there[peer]).push_back(std::move(alarm));
        }
        trsdk::LinkReply reply;
        reply.detail = here.empty() ? 0 : fleet.PushAlarms(here);
        for (auto& part : there) {
            trsdk::LinkRequest forward = request;
            forward.payload = trsdk::sim::EncodeAlarmBatch(part.second);
            const trsdk::LinkReply answer = part.first->Control(forward);
            if (answer.error != TR_NOERROR) return answer;
            reply.detail += answer.detail;
        }
        return reply;
    }
    if (request.operation == "TRSIM_Reset") {
        for (trsdk::net::TcpLink* peer : m_peers) peer->Control(request);
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_peerOf.clear();
        }
        return ServeHere(request);
    }
    if (request.operation == trsdk::net::kBroadcastCall) {
        trsdk::LinkReply reply = ServeHere(request);
        std::vector<trsdk::LinkReply> all;
        if (reply.error != TR_NOERROR || !trsdk::net::DecodeReplies(reply.payload, &all)) return reply;
        for (trsdk::net::TcpLink* peer : m_peers) {
            std::vector<trsdk::LinkReply> theirs;
            const trsdk::LinkReply answer = peer->Control(request);
            if (answer.error == TR_NOERROR && trsdk::net::DecodeReplies(answer.payload, &theirs)) {
                all.insert(all.end(), theirs.begin(), theirs.end());
            }
        }
        reply.payload = trsdk::net::EncodeReplies(all);
        return reply;
    }
    // A request about a device another devsim has goes there.
    if (!request.address.empty() && !fleet.HasDevice(request.address, request.port)) {
        if (trsdk::net::TcpLink* peer = PeerOf(request.address, request.port)) {
            const trsdk::LinkReply reply = peer->Control(request);
            if (request.operation == "TRSIM_MoveDevice") {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_peerOf.erase(DeviceKey(request.address, request.port));
            }
            return reply;
        }
    }
    return ServeHere(request);
}

}  // namespace devsim
