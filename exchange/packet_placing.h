// Putting a finished packet where the mailer takes it and marking its
// messages, in the steps of sent_marks.h, and finishing what a stopped export
// left in the outbound.
//
// A raw packet is renamed into place; one of the same flavour still waiting
// there takes the new messages at its end, through a merged copy renamed over
// it. For a friend with a packer the packet becomes a ZIP bundle with a new
// name, listed in the flow file. The files attached to its messages are then
// listed in the flow file of its flavour, so that the mailer sends them in the
// same session. Only then are the messages marked Sent (and deleted with
// Kill/sent), and the note goes.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "exchange/outbound.h"
#include "exchange/peers.h"
#include "exchange/sent_marks.h"

namespace msgbase {
struct Base;
}

namespace exchange {

struct PacketPlacing {
  msgbase::Base& base;
  int busyPatienceSeconds = 10;                  // how long to wait for a mailer's busy flag to go
  std::function<void(const std::string&)> tell;  // a failure that leaves mail for the next run
  std::function<uint32_t()> nextStamp;           // a stem for a new bundle name, unique within the run
};

// A packet complete on the disk as PARTIAL.part, for a friend and flavour.
struct FinishedPacket {
  const Peer* peer = nullptr;
  Flavour flavour = Flavour::normal;
  OutboundPlace place;
  std::string partial;  // host path of NAME.pkt
  std::vector<SentMark> messages;
  std::vector<std::string> fileLines;  // flow lines of the files attached to its messages
};

// Places the packet and marks its messages; true when all of it was done.
// What was not placed is removed, its mail left for the next run.
bool placePacket(PacketPlacing& placing, const FinishedPacket& packet);

// Marks the messages of a placed packet Sent, and deletes those with Kill/sent.
bool applySentMarks(PacketPlacing& placing, const SentMarks& marks);

// Finishes what a stopped export left in the outbound of each friend; the
// number of notes that stay for the next run.
int finishStoppedExports(PacketPlacing& placing, const std::vector<Peer>& peers);

}  // namespace exchange
