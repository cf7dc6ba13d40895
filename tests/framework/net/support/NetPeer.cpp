// The network test peer (see NetPeer.h).
#include "NetPeer.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <iostream>
#include <map>
#include <sstream>

#include "framework/net/Orvane_NetMessage.h"
#include "framework/net/Orvane_OrvGroup.h"
#include "framework/net/Orvane_OrvNet.h"
#include "framework/net/Orvane_OrvPlayer.h"
#include "input/Input_Keyboard.h"
#include "input/Input_Mouse.h"
#include "network/Network_Session.h"

namespace NetPeer {

namespace {

std::map<std::string, Command>& Commands()
{
    static std::map<std::string, Command> commands;
    return commands;
}

std::vector<Tick>& Ticks()
{
    static std::vector<Tick> ticks;
    return ticks;
}

// "closeonend": the event of a session that ended closes the layer from inside the event.
Orvane::OrvNet* g_net = nullptr;
bool g_closeOnEnd = false;

// What the host's networked devices of each remote player showed since the start: a key
// held at some frame (the keyboards are cleared every frame), and the last mouse x.
struct SeenInput {
    bool key = false;
    int mouseX = -1;
};
std::map<uint32_t, SeenInput> g_input;

void WatchInput(Orvane::OrvNet& net)
{
    for (const Core::RefPtr<Orvane::OrvPlayer>& p : net.GetSessionPlayers()) {
        if (p->IsLocal())
            continue;
        SeenInput& seen = g_input[p->GetId()];
        if (p->GetNetworkKeyboard() != nullptr && p->GetNetworkKeyboard()->AnyKey())
            seen.key = true;
        if (p->GetNetworkMouse() != nullptr)
            seen.mouseX = p->GetNetworkMouse()->GetPositionX();
    }
}

std::string Id(const Orvane::OrvPlayer* player)
{
    return player != nullptr ? std::to_string(player->GetId()) : std::string("?");
}

bool OnEvent(Orvane::NetMessage* message)
{
    std::ostream& out = std::cout;
    switch (message->GetKind()) {
    case Orvane::NetMessage::SessionHosted:
        Say(out, "event hosted");
        break;
    case Orvane::NetMessage::SessionJoined:
        Say(out, "event joined");
        break;
    case Orvane::NetMessage::PlayerJoinRequest:
        Say(out, "event request " + std::string(message->GetPlayer()->GetName().c_str()));
        break;
    case Orvane::NetMessage::JoinAnswer: {
        int32_t code = 0;
        if (message->GetData().size() == sizeof(code))
            std::memcpy(&code, message->GetData().data(), sizeof(code));
        Say(out, "event answer " + std::to_string(code));
        break;
    }
    case Orvane::NetMessage::PlayerAdded:
        Say(out, "event added " + Id(message->GetPlayer()) + " " + message->GetPlayer()->GetName().c_str());
        break;
    case Orvane::NetMessage::PlayerRemoved:
        Say(out, "event removed " + Id(message->GetPlayer()) + " " + message->GetPlayer()->GetName().c_str());
        break;
    case Orvane::NetMessage::TextMessage:
        Say(out, "event text " + Id(message->GetSender()) + " " + message->GetText().c_str());
        break;
    case Orvane::NetMessage::DataMessage:
        Say(out,
            "event data " + Id(message->GetSender()) + " " + std::to_string(message->GetValue()) + " " +
                std::to_string(message->GetData().size()));
        break;
    case Orvane::NetMessage::SessionClosed:
        Say(out, "event closed");
        if (g_closeOnEnd && g_net != nullptr)
            Say(out, std::string("closed in event ") + (g_net->CloseSession() ? "1" : "0"));
        break;
    default:
        break;
    }
    return true;
}

Core::String Password(const std::string& word)
{
    return word == "-" ? Core::String("") : Core::String(word.c_str());
}

std::string RestFrom(const std::vector<std::string>& args, std::size_t first)
{
    std::string text;
    for (std::size_t i = first; i < args.size(); ++i) {
        if (i > first)
            text += ' ';
        text += args[i];
    }
    return text;
}

std::string Players(Orvane::OrvNet& net)
{
    std::string line = "players";
    for (const Core::RefPtr<Orvane::OrvPlayer>& p : net.GetSessionPlayers()) {
        line += " " + std::to_string(p->GetId()) + ":" + p->GetName().c_str();
        if (p->IsHost())
            line += ":host";
        if (p->IsLocal())
            line += ":local";
    }
    return line;
}

std::string Groups(Orvane::OrvNet& net)
{
    std::string line = "groups";
    for (const Core::RefPtr<Orvane::OrvGroup>& g : net.GetGroups()) {
        line += " " + std::to_string(g->GetId()) + ":" + g->GetName().c_str() + ":" + Id(g->GetOwner()) + ":";
        bool first = true;
        for (const Core::RefPtr<Orvane::OrvPlayer>& m : g->Members()) {
            line += (first ? "" : ",") + std::to_string(m->GetId());
            first = false;
        }
    }
    return line;
}

bool Run(Orvane::OrvNet& net, const std::vector<std::string>& args, std::ostream& out, bool& quit)
{
    const std::string& word = args[0];
    const std::size_t n = args.size();
    if (word == "quit") {
        quit = true;
        return true;
    }
    if (word == "host" && n == 6) {
        const int port = std::stoi(args[5]);
        const bool ok =
            net.Start(true, &OnEvent, args[1].c_str(), Password(args[3]), 5, 3, 60, static_cast<uint16_t>(port), 0) &&
            net.HostSession(args[2].c_str(), std::stoi(args[4]), 1, 0.25f);
        if (ok)
            Say(out,
                std::string("hosted ") + net.GetHostAddress().GetText().c_str() + " " +
                    std::to_string(net.GetHostAddress().GetPort()));
        else
            Say(out, "host failed");
        return true;
    }
    if (word == "search" && n == 2) {
        const bool ok = net.Start(false, &OnEvent, "", "", 5, 3, 60, static_cast<uint16_t>(std::stoi(args[1])), 0);
        Say(out, ok ? "searching" : "search failed");
        return true;
    }
    if (word == "join" && n == 5) {
        const Network::NetAddress host(args[3].c_str(), std::stoi(args[4]));
        if (net.JoinSession(args[1].c_str(), host, Password(args[2])))
            Say(out, "join ok " + std::to_string(net.GetLocalPlayerId()));
        else
            Say(out, "join failed");
        return true;
    }
    if (word == "players" && n == 1) {
        Say(out, Players(net));
        return true;
    }
    if (word == "groups" && n == 1) {
        Say(out, Groups(net));
        return true;
    }
    if (word == "text" && n >= 2) {
        Say(out, std::string("sent ") + (net.SendTextMessage(RestFrom(args, 1).c_str(), true, false) ? "1" : "0"));
        return true;
    }
    if (word == "grouptext" && n >= 3) {
        Orvane::OrvGroup* group = net.FindGroupById(std::stoi(args[1]));
        Say(out,
            std::string("sent ") +
                (net.SendTextMessageToGroup(RestFrom(args, 2).c_str(), group, true, false) ? "1" : "0"));
        return true;
    }
    if (word == "group" && n >= 2) {
        Core::RefPtr<Orvane::OrvGroup> group(new ("NetPeer", __LINE__) Orvane::OrvGroup(args[1].c_str(), nullptr));
        for (std::size_t i = 2; i < n; ++i) {
            if (Orvane::OrvPlayer* member = net.FindPlayerById(static_cast<uint32_t>(std::stoul(args[i]))))
                group->AddPlayer(member);
        }
        const bool ok = net.CreateGroup(group.Get());
        Say(out, std::string("group ") + (ok ? "1 " : "0 ") + std::to_string(group->GetId()));
        return true;
    }
    if (word == "ungroup" && n == 2) {
        Orvane::OrvGroup* group = net.FindGroupById(std::stoi(args[1]));
        Say(out, std::string("ungroup ") + (net.DestroyGroup(group) ? "1" : "0"));
        return true;
    }
    if (word == "close" && n == 1) {
        Say(out, std::string("closed ") + (net.CloseSession() ? "1" : "0"));
        return true;
    }
    if (word == "input" && n == 1) {
        std::string line = "input";
        for (const auto& entry : g_input)
            line += " " + std::to_string(entry.first) + (entry.second.key ? ":key:" : ":nokey:") +
                std::to_string(entry.second.mouseX);
        Say(out, line);
        return true;
    }
    if (word == "closeonend" && n == 1) {
        g_closeOnEnd = true;
        Say(out, "closeonend");
        return true;
    }
    if (word == "netid" && n == 2) {
        net.SetNetworkId(args[1].c_str());
        Say(out, "netid " + args[1]);
        return true;
    }
    if (word == "sessions" && n == 1) {
        std::string line = "sessions";
        for (const Orvane::OrvBroadcast& b : net.GetAnnouncedSessions()) {
            line += std::string(" ") + b.GetName().c_str() + ":" + b.GetNetworkId().c_str() + ":" +
                b.GetAddress().GetText().c_str() + ":" + std::to_string(b.GetAddress().GetPort()) + ":" +
                std::to_string(b.GetPlayerCount()) + "/" + std::to_string(b.GetMaxPlayers()) +
                (b.IsPasswordProtected() ? ":pw" : ":open");
        }
        Say(out, line);
        return true;
    }
    if (word == "pings" && n == 1) {
        // Whether each remote player's round trip has been measured.
        std::string line = "pings";
        for (const Core::RefPtr<Orvane::OrvPlayer>& p : net.GetSessionPlayers()) {
            if (!p->IsLocal())
                line += " " + std::to_string(p->GetId()) + (p->GetPingTime() > 0.0 ? ":measured" : ":none");
        }
        Say(out, line);
        return true;
    }
    if (word == "state" && n == 1) {
        Say(out,
            std::string("state network=") + (net.IsNetworkGame() ? "1" : "0") +
                " server=" + (net.IsServer() ? "1" : "0") + " local=" + std::to_string(net.GetLocalPlayerId()));
        return true;
    }
    auto found = Commands().find(word);
    if (found != Commands().end())
        return found->second(net, args, out);
    return false;
}

std::vector<std::string> Words(const std::string& line)
{
    std::vector<std::string> words;
    std::istringstream in(line);
    std::string word;
    while (in >> word)
        words.push_back(word);
    return words;
}

} // namespace

bool RegisterPeerCommand(const std::string& name, Command command)
{
    Commands()[name] = std::move(command);
    return true;
}

bool RegisterPeerTick(Tick tick)
{
    Ticks().push_back(std::move(tick));
    return true;
}

void Say(std::ostream& out, const std::string& line)
{
    out << line << std::endl;
}

} // namespace NetPeer

int main()
{
    // Loopback only: the session takes this address for its listener and announcements.
    Network::Orv_Session::SetLocalAddressOverride("127.0.0.1");
    int result = 0;
    {
        Orvane::OrvNet net;
        NetPeer::g_net = &net;
        std::string pending;
        bool quit = false;
        auto last = std::chrono::steady_clock::now();
        while (!quit) {
            pollfd input {STDIN_FILENO, POLLIN, 0};
            if (poll(&input, 1, 5) > 0) {
                char buffer[4096];
                const ssize_t got = read(STDIN_FILENO, buffer, sizeof(buffer));
                if (got <= 0)
                    break; // the test went away
                pending.append(buffer, static_cast<std::size_t>(got));
                std::size_t end = 0;
                while (!quit && (end = pending.find('\n')) != std::string::npos) {
                    const std::string line = pending.substr(0, end);
                    pending.erase(0, end + 1);
                    const std::vector<std::string> args = NetPeer::Words(line);
                    if (!args.empty() && !NetPeer::Run(net, args, std::cout, quit))
                        NetPeer::Say(std::cout, "error " + args[0]);
                }
            }
            const auto now = std::chrono::steady_clock::now();
            const float dt = std::chrono::duration<float>(now - last).count();
            last = now;
            net.Update(dt);
            net.SyncUpdate(dt);
            NetPeer::WatchInput(net);
            for (const NetPeer::Tick& tick : NetPeer::Ticks())
                tick(net, dt, std::cout);
        }
        net.CloseSession();
        NetPeer::g_net = nullptr;
    }
    Network::Orv_Session::SetLocalAddressOverride(nullptr);
    return result;
}
