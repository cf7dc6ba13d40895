#include "Sim_Runner.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "core/Core_MemoryFile.h"
#include "core/Core_Random.h"
#include "core/Core_Runtime.h"
#include "framework/Orvane_GameObject.h"
#include "framework/Orvane_Level.h"
#include "game/Velmora_GameClasses.h"
#include "game/Velmora_GameLevel.h"
#include "game/Velmora_MyGame.h"
#include "game/Velmora_QueenBoid.h"
#include "game/levels/Velmora_MyLevelFactory.h"
#include "input/Input_Hardware.h"
#include "input/Input_KeyboardImp.h"
#include "input/Input_MouseImp.h"
#include "math/Math_Box3D.h"
#include "pal/PAL_MessagePump.h"
#include "renderer/Renderer_IRenderer.h"

// The writer's functions stay private to this file, so a program that links the runner
// next to another copy of the writer (the golden-picture tests) has one definition of each.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#include <stb_image_write.h>
#pragma GCC diagnostic pop

namespace {

bool ParseCount(const char* text, int64_t& value)
{
    char* end = nullptr;
    errno = 0;
    const long long v = std::strtoll(text, &end, 10);
    if (end == text || *end != '\0' || errno != 0 || v < 0)
        return false;
    value = v;
    return true;
}

// The flow state a level is reached in, as if the player had walked there.
int32_t FlowStateOf(const std::string& level)
{
    if (level == "MenuScreen") return MyGame::kMenu;
    if (level == "LevelScreen") return MyGame::kLevelSelect;
    if (level == "OptionScreen") return MyGame::kOption;
    if (level == "CreditScreen") return MyGame::kCredit;
    if (level.rfind("SplashScreen", 0) == 0) return MyGame::kSplash;
    return MyGame::kInGame;
}

// What the end line tells of a level being played: the swarm's count (0 outside a game
// level), the mean position of the objects named "bee" (0,0 without any), whether any
// object's position is not a finite number, and whether a controls page is showing.
struct PlayState {
    int32_t swarm = 0;
    Math::Vector2D centre{0.0f, 0.0f};
    int nan = 0;
    int controls = 0;
};

PlayState ReadPlayState(const Orvane::Level* level)
{
    PlayState state;
    if (level == nullptr)
        return state;
    if (const GameLevel* game = dynamic_cast<const GameLevel*>(level))
        state.swarm = game->swarm.count;
    std::vector<Orvane::GameObject*> objects;
    level->GetGameObjects(objects);
    double sumX = 0.0, sumY = 0.0;
    int bees = 0;
    const Core::String bee("bee"), page("controlscreen");
    for (const Orvane::GameObject* object : objects) {
        const Math::Vector2D& p = object->GetPosition();
        if (!std::isfinite(p.x) || !std::isfinite(p.y))
            state.nan = 1;
        if (object->GetName() == bee) {
            sumX += p.x;
            sumY += p.y;
            ++bees;
        }
        if (object->GetName() == page && object->GetVisible())
            state.controls = 1;
    }
    if (bees > 0)
        state.centre = Math::Vector2D(static_cast<float>(sumX / bees), static_cast<float>(sumY / bees));
    return state;
}

} // namespace

const char* SimUsage()
{
    return "usage: velmora_sim [--frames N] [--seed S] [--level NAME] [--input FILE | --random-input SEED]\n"
           "                   [--autoplay [--record FILE] [--attempts N]] [--shot F FILE]... [--draw]\n"
           "Runs the game headless on a fixed step of 1/60 s and prints each level change, flow state,\n"
           "win and loss, then the state at the end: frame, level, flow, paused, levelCleared, gameOver,\n"
           "swarm (the swarm's count), centre (the mean position of the \"bee\" objects), nan (1 when an\n"
           "object's position is not finite) and controls (1 while a controls page shows).\n"
           "Input script lines: \"F down KEY\", \"F up KEY\", \"F move X Y\" (X Y from the window centre, y up).\n"
           "Only the frames of the screenshots are drawn, unless --draw asks for every frame.\n"
           "--autoplay: a closed-loop player reads the level every frame and drives the input (menus\n"
           "included); --record FILE writes what it pressed as an input script that replays the run.\n"
           "On the way through a level it keeps saved games; a level lost is read back from the\n"
           "latest that may still be won and played on with its next plan, up to N tries a level\n"
           "(--attempts, default 16; 1: a loss stands). The lines printed and the recording are the\n"
           "winning line's, from the level's start; \"frame F attempts A NAME from C\" tells a won or\n"
           "lost level's tries and the frame the last one was read back at (0: none).\n";
}

bool ParseSimArguments(int argc, char** argv, SimOptions& options, std::string& error)
{
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto needs = [&](int count) {
            if (i + count < argc)
                return true;
            error = arg + " needs " + std::to_string(count) + (count == 1 ? " value" : " values");
            return false;
        };
        int64_t number = 0;
        if (arg == "--frames") {
            if (!needs(1)) return false;
            if (!ParseCount(argv[++i], options.frames)) { error = "--frames takes a whole number"; return false; }
        } else if (arg == "--seed") {
            if (!needs(1)) return false;
            if (!ParseCount(argv[++i], number) || number > 0xFFFFFFFFll) { error = "--seed takes a whole number"; return false; }
            options.seed = static_cast<uint32_t>(number);
        } else if (arg == "--level") {
            if (!needs(1)) return false;
            options.level = argv[++i];
        } else if (arg == "--input") {
            if (!needs(1)) return false;
            if (!ReadInputScriptFile(argv[++i], options.events, error))
                return false;
        } else if (arg == "--random-input") {
            if (!needs(1)) return false;
            if (!ParseCount(argv[++i], number) || number > 0xFFFFFFFFll) { error = "--random-input takes a seed"; return false; }
            options.randomInput = true;
            options.randomSeed = static_cast<uint32_t>(number);
        } else if (arg == "--autoplay") {
            options.autoplay = true;
        } else if (arg == "--record") {
            if (!needs(1)) return false;
            options.record = argv[++i];
        } else if (arg == "--attempts") {
            if (!needs(1)) return false;
            if (!ParseCount(argv[++i], number) || number < 1 || number > 1000) {
                error = "--attempts takes a whole number from 1 to 1000";
                return false;
            }
            options.attempts = static_cast<int>(number);
        } else if (arg == "--draw") {
            options.draw = true;
        } else if (arg == "--shot") {
            if (!needs(2)) return false;
            if (!ParseCount(argv[++i], number)) { error = "--shot takes a frame number and a file"; return false; }
            options.shots.emplace_back(number, argv[++i]);
        } else {
            error = "unknown argument " + arg;
            return false;
        }
    }
    if (options.autoplay && (options.randomInput || !options.events.empty())) {
        error = "--autoplay excludes --input and --random-input";
        return false;
    }
    if (options.attempts != SimOptions().attempts && !options.autoplay) {
        error = "--attempts needs --autoplay";
        return false;
    }
    if (!options.record.empty() && !options.autoplay) {
        error = "--record needs --autoplay";
        return false;
    }
    if (options.randomInput && !options.events.empty()) {
        error = "--input and --random-input exclude each other";
        return false;
    }
    return true;
}

SimRunner::SimRunner(std::ostream& out) : m_out(out) {}

SimRunner::~SimRunner()
{
    if (m_game) {
        m_game->Shutdown();
        m_game = Core::RefPtr<MyGame>();
    }
}

bool SimRunner::Start(const SimOptions& options, std::string& error)
{
    uint32_t start = 4;   // the first splash screen, as the game starts
    if (!options.level.empty()) {
        MyLevelFactory names;
        if (!names.GetLevelIndex(Core::String(options.level.c_str()), start)) {
            error = "no level named " + options.level;
            return false;
        }
    }
    const int32_t flow = options.level.empty() ? -1 : FlowStateOf(options.level);
    Core::Random::Seed(options.seed);
    Begin(options, MyGame::Create("", start), flow == MyGame::kSplash ? -1 : flow);
    return true;
}

bool SimRunner::Start(const SimOptions& options, Orvane::LevelFactory* factory, uint32_t startIndex)
{
    Core::Random::Seed(options.seed);
    Engine::ApplicationSettings settings;
    settings.width = 1024;
    settings.height = 768;
    settings.refreshRate = 85;
    settings.samples = 0;
    settings.fullScreen = false;
    settings.verticalSync = true;
    Begin(options, Core::RefPtr<MyGame>(new ("Sim_Runner", __LINE__) MyGame(factory, settings, startIndex)),
          MyGame::kInGame);
    return true;
}

void SimRunner::Begin(const SimOptions& options, Core::RefPtr<MyGame> game, int32_t flowState)
{
    m_options = options;
    m_input.SetEvents(options.events);
    if (options.randomInput)
        m_input.SetRandom(options.randomSeed);
    m_retrying = options.autoplay && options.attempts > 1;
    if (options.autoplay)
        m_autoplayer = std::make_unique<Autoplayer>(m_input, &Out());
    m_game = game;
    m_game->SetClock(std::unique_ptr<Orvane::GameClock>(new Orvane::FixedStepClock(1000.0 / 60.0)));
    m_game->LockFrameRate(false);
    if (flowState >= 0)
        m_game->ForceFlowState(flowState);
}

bool SimRunner::Step()
{
    if (m_quit || !m_game || m_frame >= m_options.frames)
        return false;
    // The devices read this run's input while its game runs, whatever other run made its
    // own input since.
    struct InputInstalled {
        Input::Hardware* previous;
        explicit InputInstalled(Input::Hardware* input) : previous(Input::Hardware::Set(input)) { }
        ~InputInstalled() { Input::Hardware::Set(previous); }
    } installed(&m_input);
    if (m_autoplayer)
        m_autoplayer->Decide(m_game.Get(), m_frame);
    m_input.ApplyFrame(m_frame);
    if (!PAL::PumpMessages()) {
        m_quit = true;
        return false;
    }
    // A level asked for in the last frame is built at the start of this one (the very first
    // frame builds the start level). Level objects come from a pool and may reuse the old
    // one's address, so the request, not the pointer, tells a change.
    const bool levelChanges = m_frame == 0 || m_game->IsLevelChangePending();
    bool draw = m_options.draw || m_drawNext;
    for (const auto& shot : m_options.shots)
        draw = draw || shot.first == m_frame;
    m_drawNext = false;
    m_game->SetDrawing(draw);
    m_game->BeginFrame();
    m_game->Frame();
    // Presenting a frame nobody drew would only show the last one again.
    if (draw)
        m_game->EndFrame();
    Report(levelChanges);
    for (const auto& shot : m_options.shots)
        if (shot.first == m_frame && !WriteShot(shot.second)) {
            Out() << "could not write the screenshot " << shot.second << "\n";
            m_shotFailed = true;
        }
    ++m_frame;
    if (m_retrying)
        AfterFrame(levelChanges);
    return true;
}

void SimRunner::SkipTo(int64_t frame)
{
    for (; m_frame < frame; ++m_frame)
        m_input.ApplyFrame(m_frame);
}

int SimRunner::Run()
{
    while (Step()) {
    }
    PrintEnd();
    if (m_autoplayer && !m_options.record.empty()) {
        std::ofstream file(m_options.record);
        file << FormatInputScript(m_autoplayer->Recording());
        if (!file) {
            m_out << "could not write the recording " << m_options.record << "\n";
            return 1;
        }
    }
    return m_shotFailed ? 1 : 0;
}

void SimRunner::Report(bool levelChanged)
{
    const Orvane::Level* level = m_game->GetCurrentLevel();
    const std::string name = level ? level->GetName().c_str() : "none";
    if (levelChanged) {
        Out() << "frame " << m_frame << " level " << name << "\n";
        m_lastCleared = m_lastOver = false;
    }
    const int32_t flow = m_game->GetFlowState();
    if (flow != m_lastFlow) {
        Out() << "frame " << m_frame << " flow " << MyGame::FlowStateName(flow) << "\n";
        m_lastFlow = flow;
    }
    // Wins and losses are a playing level's: a flag a level left behind while the flow
    // moved on to a screen is not the screen's.
    const bool playing = dynamic_cast<const GameLevel*>(level) != nullptr;
    if (playing && m_game->levelCleared && !m_lastCleared)
        Out() << "frame " << m_frame << " won " << name << "\n";
    if (playing && m_game->gameOver && !m_lastOver)
        Out() << "frame " << m_frame << " lost " << name << "\n";
    m_lastCleared = m_game->levelCleared;
    m_lastOver = m_game->gameOver;
    Out().flush();
}

void SimRunner::PrintEnd()
{
    FlushHeld();
    if (!m_game)
        return;
    const Orvane::Level* level = m_game->GetCurrentLevel();
    m_out << "end frame=" << m_frame << " level=" << (level ? level->GetName().c_str() : "none")
          << " flow=" << MyGame::FlowStateName(m_game->GetFlowState()) << " paused=" << m_game->paused
          << " levelCleared=" << m_game->levelCleared << " gameOver=" << m_game->gameOver;
    const PlayState play = ReadPlayState(level);
    m_out << " swarm=" << play.swarm << " centre=" << play.centre.x << "," << play.centre.y << " nan=" << play.nan
          << " controls=" << play.controls << "\n";
    m_out.flush();
}

bool SimRunner::WriteShot(const std::string& path)
{
    const Core::RefPtr<Renderer::IRenderer>& renderer = m_game->GetRenderer();
    if (!renderer)
        return false;
    const Renderer::RendererSettings s = renderer->GetSettings();
    const size_t rowBytes = size_t(s.width) * 3;
    std::vector<uint8_t> pixels(rowBytes * size_t(s.height));
    if (!renderer->ReadScreen(pixels.data(), pixels.size()))
        return false;
    // OpenGL's first row is the bottom one; PNG's is the top.
    return stbi_write_png(path.c_str(), s.width, s.height, 3, pixels.data() + rowBytes * (s.height - 1),
                          -static_cast<int>(rowBytes)) != 0;
}

void EnsureSimRuntime()
{
    static Core::Runtime runtime;
    static const bool started = [] {
        runtime.Initialize();
        Math::Box3D::CreateMergeScratch();
        EnsureGameClassesRegistered();
        return true;
    }();
    (void)started;
}

// ---------------------------------------------------------------------------------------
// The closed-loop player's saved games

namespace {

// A level's first saved game is kept once the devices have settled after its start; then one
// every so many frames while the level goes well, at most this many tries from each (the
// level's start has no limit: every try left may start there).
constexpr int64_t kCheckpointEvery = 900;
constexpr int kTriesFromACheckpoint = 2;

} // namespace

HeldDevices TakeDevices(Orvane::Game& game)
{
    HeldDevices held;
    const auto* mouse = dynamic_cast<const Input::MouseImp*>(game.GetMouse().Get());
    const auto* keyboard = dynamic_cast<const Input::KeyboardImp*>(game.GetKeyboard().Get());
    held.settling = mouse == nullptr || keyboard == nullptr || mouse->IsSettling() || keyboard->IsSettling();
    if (mouse != nullptr)
        mouse->GetChanges(held.pointer, held.buttons, held.buttonRecords);
    if (keyboard != nullptr)
        keyboard->GetChanges(held.keys, held.keyRecords);
    return held;
}

void HandOverDevices(Orvane::Game& game, const HeldDevices& held)
{
    Input::Mouse& mouse = *game.GetMouse();
    Input::Keyboard& keyboard = *game.GetKeyboard();
    mouse.EndSettle();
    keyboard.EndSettle();
    // From the pointer's previous place to its place, so it moved as it had.
    Input::MouseMotion from = held.pointer;
    from.x = held.pointer.previousX;
    from.y = held.pointer.previousY;
    mouse.SetState(from, {}, {});
    mouse.SetState(held.pointer, held.buttons, held.buttonRecords);
    keyboard.SetState(held.keys, held.keyRecords);
}

namespace {

const QueenBoid* QueenOf(const GameLevel& level)
{
    std::vector<Orvane::GameObject*> objects;
    level.GetGameObjectsByName(Core::String("queen"), objects);
    for (Orvane::GameObject* o : objects)
        if (const QueenBoid* queen = dynamic_cast<const QueenBoid*>(o))
            return queen;
    return nullptr;
}

} // namespace

struct SimRunner::Checkpoint {
    std::vector<uint8_t> saved; // the game, through its own save
    int64_t frame = 0;          // the next frame to run
    ScriptedInput::Held hands;
    HeldDevices devices;
    std::unique_ptr<Autoplayer> player; // what the player remembered
    std::string said;                   // the report lines held back so far
    int32_t lastFlow = -1;
    bool lastCleared = false;
    bool lastOver = false;
    int tries = 0;
};

void SimRunner::FlushHeld()
{
    if (!m_retrying)
        return;
    m_out << m_held.str();
    m_out.flush();
    m_held.str(std::string());
    m_held.clear();
}

void SimRunner::AfterFrame(bool levelChanged)
{
    if (levelChanged) {
        m_checkpoints.clear();
        FlushHeld();
        m_attempt = 1;
        m_lostAt = -1;
        m_readBackAt = 0;
        m_told = false;
        m_autoplayer->SetPlan(0);
    }
    const GameLevel* level = dynamic_cast<const GameLevel*>(m_game->GetCurrentLevel());
    if (level == nullptr || m_game->GetFlowState() != MyGame::kInGame || m_told) {
        if (m_checkpoints.empty())
            FlushHeld();
        return;
    }
    const std::string name = level->GetName().c_str();
    // How the level ended, the tries it took and where the last one was read back.
    auto tell = [&]() {
        Out() << "frame " << m_frame - 1 << " attempts " << m_attempt << " " << name << " from " << m_readBackAt
              << "\n";
        m_told = true;
        m_checkpoints.clear();
        FlushHeld();
    };
    if (m_game->levelCleared) {
        tell();
        return;
    }
    const QueenBoid* queen = QueenOf(*level);
    // She has no health left: the level is lost, whatever the frames left show.
    if (m_game->gameOver || (queen != nullptr && queen->GetHealth() <= 0)) {
        m_lostAt = std::max(m_lostAt, m_frame);
        const int64_t at = m_frame;
        const int tried = m_attempt;
        if (ReadBack()) {
            if (std::getenv("VELMORA_AUTOPLAY_TRACE") != nullptr)
                std::fprintf(stderr, "retry %s: try %d ended at frame %lld; try %d from frame %lld\n", name.c_str(),
                             tried, static_cast<long long>(at), m_attempt, static_cast<long long>(m_frame));
            return;
        }
        // No try left: the loss stands once the game tells it.
        if (m_game->gameOver)
            tell();
        return;
    }
    if (m_game->paused || m_game->IsLevelChangePending())
        return;
    // A saved game is kept at the level's start, then only where the level goes well: half
    // the swarm or more, and she (where there is a queen) unhurt by half. A retry keeps none
    // short of where the last try was lost, so a stretch that keeps losing falls back to an
    // earlier saved game rather than to a new one on the same stretch.
    if (m_checkpoints.empty()) {
        KeepCheckpoint();
        return;
    }
    if (m_frame - m_checkpoints.back()->frame < kCheckpointEvery || m_frame <= m_lostAt)
        return;
    if (level->swarm.count * 2 < level->swarm.maximum)
        return;
    if (queen != nullptr && queen->GetHealth() * 2 < QueenBoid::kHealth)
        return;
    KeepCheckpoint();
}

bool SimRunner::KeepCheckpoint()
{
    auto checkpoint = std::make_unique<Checkpoint>();
    checkpoint->devices = TakeDevices(*m_game);
    if (checkpoint->devices.settling)
        return false;
    Core::MemoryFile file;
    m_game->SaveToFile(file);
    const uint8_t* data = static_cast<const uint8_t*>(file.GetData());
    checkpoint->saved.assign(data, data + file.GetSize());
    checkpoint->frame = m_frame;
    checkpoint->hands = m_input.GetHeld();
    checkpoint->player = std::make_unique<Autoplayer>(m_input);
    checkpoint->player->TakeOver(*m_autoplayer);
    checkpoint->said = m_held.str();
    checkpoint->lastFlow = m_lastFlow;
    checkpoint->lastCleared = m_lastCleared;
    checkpoint->lastOver = m_lastOver;
    m_checkpoints.push_back(std::move(checkpoint));
    return true;
}

bool SimRunner::ReadBack()
{
    if (m_attempt >= m_options.attempts || m_checkpoints.empty())
        return false;
    // The latest saved game with tries left; one that kept losing gives way to the one before.
    while (m_checkpoints.size() > 1 && m_checkpoints.back()->tries >= kTriesFromACheckpoint)
        m_checkpoints.pop_back();
    Checkpoint& checkpoint = *m_checkpoints.back();
    struct InputInstalled {
        Input::Hardware* previous;
        explicit InputInstalled(Input::Hardware* input) : previous(Input::Hardware::Set(input)) { }
        ~InputInstalled() { Input::Hardware::Set(previous); }
    } installed(&m_input);
    Core::MemoryFile file(checkpoint.saved.data(), checkpoint.saved.size());
    if (!m_game->LoadSavedGame(file)) {
        // The game goes on as it was: the loss stands.
        m_checkpoints.clear();
        return false;
    }
    ++checkpoint.tries;
    ++m_attempt;
    // The hands hold what they held at the save, and the pointer stands where it stood.
    m_input.SetHeld(checkpoint.hands);
    HandOverDevices(*m_game, checkpoint.devices);
    m_autoplayer->SetPlan(m_attempt - 1);
    m_autoplayer->TakeOver(*checkpoint.player);
    m_frame = checkpoint.frame;
    m_readBackAt = checkpoint.frame;
    m_lastFlow = checkpoint.lastFlow;
    m_lastCleared = checkpoint.lastCleared;
    m_lastOver = checkpoint.lastOver;
    m_held.str(checkpoint.said);
    m_held.clear();
    m_held.seekp(0, std::ios_base::end);
    return true;
}
