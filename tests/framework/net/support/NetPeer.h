#pragma once
// The network test peer: one OrvNet in a process of its own, driven by lines on stdin and
// reporting what happens as lines on stdout, so a test can run a host and its clients as
// separate processes on loopback.
//
// Commands (one per line, words separated by spaces; texts run to the end of the line):
//   host <session> <player> <password|-> <max players> <discovery port>   -> "hosted <ip> <port>" | "host failed"
//   search <discovery port>                                                -> "searching" | "search failed"
//   join <player> <password|-> <ip> <port>                                 -> "join ok <id>" | "join failed"
//   players                 -> "players <id>:<name>[:host][:local] ..." (sorted by id)
//   text <text...>          -> "sent <0|1>"         (to All_Players, reliable)
//   grouptext <group id> <text...>    -> "sent <0|1>"
//   group <name> <member id>...       -> "group <0|1> <group id>"
//   groups                  -> "groups <id>:<name>:<owner id>:<m1>,<m2> ..."
//   ungroup <group id>      -> "ungroup <0|1>"
//   close                   -> "closed <0|1>"
//   state                   -> "state network=<0|1> server=<0|1> local=<id>"
//   closeonend              -> "closeonend"  (from then on the session-ended event closes the
//                              layer from inside the event: "closed in event <0|1>")
//   netid <id>              -> "netid <id>"   (the network identifier a host announces)
//   sessions                -> "sessions <name>:<netid>:<ip>:<port>:<count>/<max>:<pw|open> ..."
//   pings                   -> "pings <id>:<measured|none> ..."   (remote players)
//   input                   -> "input <id>:<key|nokey>:<mouse x> ..."   (host: what each remote
//                              player's networked keyboard held at some frame, its mouse's last x)
//   quit
// Events: "event hosted", "event joined", "event answer <code>", "event added <id> <name>",
// "event removed <id> <name>", "event text <sender id> <text>", "event data <sender id> <value> <size>",
// "event closed", "event request <name>".
//
// Other suites add commands of their own (object steps) with RegisterPeerCommand from a
// file linked into the peer.
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

namespace Orvane {
class OrvNet;
}

namespace NetPeer {

// args[0] is the command word. Answers false when the arguments are wrong (the peer then
// prints "error <command>").
using Command = std::function<bool(Orvane::OrvNet& net, const std::vector<std::string>& args, std::ostream& out)>;
// Called once per loop pass (about every 5 ms) after the network's update.
using Tick = std::function<void(Orvane::OrvNet& net, float dt, std::ostream& out)>;

// Registration from static initialisers: returns true so it can initialise a bool.
bool RegisterPeerCommand(const std::string& name, Command command);
bool RegisterPeerTick(Tick tick);

// Prints one line and flushes it.
void Say(std::ostream& out, const std::string& line);

} // namespace NetPeer
