#include "game/Velmora_MyGame.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "framework/Orvane_Level.h"
#include "framework/Orvane_LevelFactory.h"
#include "framework/Orvane_PicturesAhead.h"
#include "framework/Orvane_Sprite.h"
#include "game/Velmora_GameLevel.h"
#include "game/Velmora_LevelRelink.h"
#include "game/Velmora_ObjectLookup.h"
#include "game/Velmora_RuledLevel.h"
#include "game/Velmora_SavedState.h"
#include "game/Velmora_ScreenInput.h"
#include "game/Velmora_SelectLevel.h"
#include "input/Input_Keyboard.h"
#include "input/Input_Mouse.h"
#include "physics2d/Physics_PhysicsEngine.h"

namespace {
const char* const kFlowStateNames[] = {"CREDIT", "OPTION", "MENU", "LEVEL", "GAME", "SPLASH"};

// Asks for a screen by name unless it is already the one showing with nothing else asked
// for: the flow only ever enters a state from another screen, so this matters only when a
// test starts the flow on a screen directly, which must not rebuild it.
void RequestScreen(MyGame& game, const char* name)
{
    const Orvane::Level* level = game.GetCurrentLevel();
    if (level != nullptr && !game.IsLevelChangePending() && level->GetName() == Core::String(name))
        return;
    game.GoToLevel(Core::String(name));
}
} // namespace

std::vector<std::string> MyGame::ScreensAfter(const Core::String& level, int32_t focus)
{
    static const char* const kSplashOrder[] = {"SplashScreenTH", "SplashScreenOV", "SplashScreenQuorvik"};
    const std::vector<std::string> levels(std::begin(SelectLevel::kLevelNames), std::end(SelectLevel::kLevelNames));
    const std::string name = level.c_str();
    std::vector<std::string> after;
    const auto splash = std::find(std::begin(kSplashOrder), std::end(kSplashOrder), name);
    if (splash != std::end(kSplashOrder)) {
        after.assign(splash + 1, std::end(kSplashOrder));
        after.emplace_back("MenuScreen");
    } else if (name == "MenuScreen") {
        after = {"LevelScreen", "OptionScreen", "CreditScreen"};
        after.insert(after.end(), levels.begin(), levels.end());
    } else if (name == "LevelScreen") {
        // The level looked at first, then the nearer on either side before the farther (a
        // click mostly lands where the strip rests, or a step or two away).
        if (focus >= 0 && size_t(focus) < levels.size()) {
            const int32_t count = static_cast<int32_t>(levels.size());
            after.push_back(levels[size_t(focus)]);
            for (int32_t step = 1; step < count; ++step)
                for (const int32_t index : {focus + step, focus - step})
                    if (index >= 0 && index < count)
                        after.push_back(levels[size_t(index)]);
        } else {
            after = levels;
        }
        after.emplace_back("MenuScreen");
    } else if (name == "OptionScreen" || name == "CreditScreen") {
        after = {"MenuScreen"};
    } else {
        const RuledLevel* ruled = nullptr;
        if (MyGame* game = GetInstance())
            if (game->GetCurrentLevel() != nullptr && game->GetCurrentLevel()->GetName() == level)
                ruled = dynamic_cast<const RuledLevel*>(game->GetCurrentLevel());
        if (ruled != nullptr && ruled->GetRules().nextLevel != nullptr)
            after.emplace_back(ruled->GetRules().nextLevel);
        after.emplace_back("LevelScreen");
    }
    return after;
}

int32_t MyGame::LevelInFocus() const
{
    const SelectLevel* select = dynamic_cast<const SelectLevel*>(GetCurrentLevel());
    return select != nullptr ? select->GetFocus() : -1;
}

std::vector<std::pair<std::string, bool>> MyGame::PictureFilesAhead()
{
    std::vector<std::pair<std::string, bool>> files;
    Orvane::LevelFactory* factory = GetLevelFactory();
    const Orvane::Level* level = GetCurrentLevel();
    if (factory == nullptr || level == nullptr)
        return files;
    std::set<std::string> listed;
    for (const std::string& screen : ScreensAfter(level->GetName(), LevelInFocus())) {
        uint32_t index = 0;
        if (!factory->GetLevelIndex(Core::String(screen.c_str()), index))
            continue;
        for (auto& file : factory->GetPictureFiles(index))
            if (listed.insert(file.first).second)
                files.push_back(std::move(file));
    }
    return files;
}

const char* MyGame::FlowStateName(int32_t state)
{
    if (state < 0 || state >= static_cast<int32_t>(sizeof(kFlowStateNames) / sizeof(kFlowStateNames[0])))
        return "NONE";
    return kFlowStateNames[state];
}

MyGame::MyGame(Orvane::LevelFactory* factory, const Engine::ApplicationSettings& settings, uint32_t startLevelIndex)
    : Orvane::Game(factory, settings, startLevelIndex)
{
    SetDesiredFrameRate(60.0);
    LockFrameRate(true);
    SetMasterVolume(1.0f);
    if (Physics2D::PhysicsEngine* physics = GetPhysicsEngine()) {
        physics->SetScale(15.0f);
        physics->SetAccuracy(150);
    }
    SetTitle("Velmora");
    SetIcon(Orvane::GetDirectory() + "\\Resources\\GameIcon\\GameIcon.ico");
    gameSM = BuildGameSM(this);
}

MyGame::~MyGame()
{
    gameSM = Core::RefPtr<Orvane::StateMachine<MyGame>>();
}

MyGame* MyGame::GetInstance()
{
    return dynamic_cast<MyGame*>(Orvane::GetGame());
}

void MyGame::OnStart()
{
    SetTitle("Velmora");
    paused = levelCleared = gameOver = inGame = pointerMoved = false;
    goToLevelSelect = goToOptions = goToCredits = splashDone = goBack = false;
    splashTimer = 0.0f;
    splashIndex = 0;
    // Stays windowed (and says false) where the display cannot change mode.
    ToggleFullScreen(true);
}

void MyGame::Update(float dt)
{
    // Once a screen has been drawn twice in a row (a frame not drawn does not count), the
    // pictures of the screens it may lead to are decoded and scaled in the background, so
    // that their start only uploads them; its first frames do not wait for any of it. What
    // no screen near needs any more is let go then.
    // On the level select they are asked for again whenever the level looked at changes, that
    // level's first.
    const int64_t levelIndex = GetCurrentLevel() != nullptr ? int64_t(GetCurrentLevelIndex()) : -1;
    const int32_t focus = LevelInFocus();
    if (levelIndex != picturesLevel) {
        picturesLevel = levelIndex;
        picturesFocus = focus;
        picturesAsked = texturesAhead = false;
        drawnFramesInARow = 0;
    } else if (picturesAsked && focus != picturesFocus) {
        picturesFocus = focus;
        texturesAhead = false;
        Orvane::WantPicturesAhead(PictureFilesAhead());
    }
    if (!picturesAsked) {
        drawnFramesInARow = IsDrawing() && levelIndex >= 0 ? drawnFramesInARow + 1 : 0;
        if (drawnFramesInARow >= 2) {
            picturesAsked = true;
            Orvane::WantPicturesAhead(PictureFilesAhead());
        }
    } else if (!texturesAhead && IsDrawing()) {
        // The prepared pictures become textures a few milliseconds a frame, inside the
        // frame's idle time, until every one has been made.
        texturesAhead = Orvane::MakeTexturesAhead(kTextureAheadMilliseconds);
    }
    if (gameSM)
        gameSM->Run(dt);
    const Core::RefPtr<Input::Keyboard>& keyboard = GetKeyboard();
    if (inGame && keyboard && keyboard->IsTriggered(GameKeys::kEscape))
        paused = !paused;
    const Math::Vector2D pointer = GetPointerScreenPosition();
    pointerMoved = pointer.x != lastPointerPosition.x || pointer.y != lastPointerPosition.y;
}

Math::Vector2D MyGame::GetPointerScreenPosition() const
{
    int x = 0, y = 0;
    if (const Core::RefPtr<Input::Mouse>& mouse = GetMouse())
        mouse->GetPositionXY(x, y);
    // Integer halves, rounded toward zero, as the window's centre pixel.
    x -= GetResolutionWidth() / 2;
    y -= GetResolutionHeight() / 2;
    return Math::Vector2D(static_cast<float>(x), static_cast<float>(y));
}

Math::Vector2D MyGame::GetPointerWorldPosition(const Orvane::GameObject* object) const
{
    const Math::Vector2D offset = GetPointerScreenPosition();
    if (object == nullptr)
        return offset;
    const float x = std::trunc(object->GetPositionX() + offset.x);
    const float y = std::trunc(object->GetPositionY() + offset.y);
    return Math::Vector2D(x, y);
}

void MyGame::UpdateLastPointerPosition()
{
    const Math::Vector2D pointer = GetPointerScreenPosition();
    if (pointer.x != lastPointerPosition.x || pointer.y != lastPointerPosition.y)
        lastPointerPosition = pointer;
}

bool MyGame::IsPointInSprite(const Orvane::Sprite* sprite, const Math::Vector2D& point)
{
    if (sprite == nullptr)
        return false;
    // The X scale serves both axes, as the buttons are drawn at one scale.
    const float s = sprite->GetScaleX();
    const float halfWidth = static_cast<float>(sprite->GetFrameWidth(0)) * s / 2.0f;
    const float halfHeight = static_cast<float>(sprite->GetFrameHeight(0)) * s / 2.0f;
    const float x = sprite->GetPositionX();
    const float y = sprite->GetPositionY();
    return x - halfWidth < point.x && point.x < x + halfWidth && y - halfHeight < point.y && point.y < y + halfHeight;
}

bool MyGame::IsButtonClicked(const Core::String& name)
{
    Orvane::Sprite* sprite = FindObjectByName<Orvane::Sprite>(name);
    if (sprite == nullptr)
        return false;
    sprite->SetCurrentFrameIndex(0);
    if (!IsPointInSprite(sprite, GetPointerScreenPosition()))
        return false;
    sprite->SetCurrentFrameIndex(1);
    const Core::RefPtr<Input::Mouse>& mouse = GetMouse();
    return mouse && mouse->IsTriggered(Input::Mouse::kLeft);
}

int32_t MyGame::GetFlowState() const
{
    return gameSM ? gameSM->GetCurrentIndex() : -1;
}

void MyGame::OnEnterCredit(float)
{
    RequestScreen(*this, "CreditScreen");
}

void MyGame::OnEnterOption(float)
{
    RequestScreen(*this, "OptionScreen");
}

void MyGame::OnEnterMenu(float)
{
    RequestScreen(*this, "MenuScreen");
    goToLevelSelect = goToOptions = goToCredits = splashDone = goBack = false;
}

void MyGame::OnEnterLevel(float)
{
    RequestScreen(*this, "LevelScreen");
    levelCleared = gameOver = paused = inGame = goBack = false;
}

void MyGame::OnEnterGame(float)
{
    // The level-select screen has already asked for the chosen level.
    paused = levelCleared = gameOver = goToLevelSelect = false;
    inGame = true;
}

void MyGame::OnExitGame(float)
{
    paused = false;
}

void MyGame::UpdateSplash(float dt)
{
    const Core::RefPtr<Input::Keyboard>& keyboard = GetKeyboard();
    const Core::RefPtr<Input::Mouse>& mouse = GetMouse();
    bool skip = false;
    if (keyboard)
        for (int key : {GameKeys::kEscape, GameKeys::kSpace, GameKeys::kEnter})
            skip = keyboard->IsTriggered(key) || skip;
    if (mouse)
        for (int button : {Input::Mouse::kLeft, Input::Mouse::kRight})
            skip = mouse->IsTriggered(button) || skip;
    if (skip)
        splashDone = true;
    if (splashDone)
        return;
    if (!(splashTimer > 3.0f)) {
        splashTimer += dt;
        return;
    }
    splashIndex += 1;
    if (splashIndex > 2)
        splashDone = true;
    splashTimer = 0.0f;
    if (splashIndex == 1)
        GoToLevel(Core::String("SplashScreenOV"));
    else if (splashIndex == 2)
        GoToLevel(Core::String("SplashScreenQuorvik"));
}

void MyGame::ForceFlowState(int32_t state)
{
    gameSM = BuildGameSM(this, state);
}

void MyGame::SaveToFile(Core::File& file)
{
    Orvane::Game::SaveToFile(file);
    gameSM->SaveToFile(file);
    // Then the flags the screens, the pause menu and the levels set for the flow machine, and
    // the splash screens' timer: the machine reads them on the next frame.
    file.WriteBool(paused);
    file.WriteBool(levelCleared);
    file.WriteBool(gameOver);
    SavedState::WritePlain(file, lastPointerPosition);
    file.WriteBool(inGame);
    file.WriteBool(pointerMoved);
    file.WriteBool(goToLevelSelect);
    file.WriteBool(goToOptions);
    file.WriteBool(goToCredits);
    file.WriteBool(splashDone);
    file.WriteBool(goBack);
    file.WriteFloat(splashTimer);
    file.WriteInt32(splashIndex);
}

void MyGame::LoadFromFile(Core::File& file)
{
    Orvane::Game::LoadFromFile(file);
    if (file.Failed())
        return;
    // The machine keeps its own state when its record does not fit it, and fails the stream.
    gameSM->LoadFromFile(file);
    if (file.Failed())
        return;
    paused = file.ReadBool();
    levelCleared = file.ReadBool();
    gameOver = file.ReadBool();
    SavedState::ReadPlain(file, lastPointerPosition);
    inGame = file.ReadBool();
    pointerMoved = file.ReadBool();
    goToLevelSelect = file.ReadBool();
    goToOptions = file.ReadBool();
    goToCredits = file.ReadBool();
    splashDone = file.ReadBool();
    goBack = file.ReadBool();
    const float timer = file.ReadFloat();
    const int32_t index = file.ReadInt32();
    // The timer runs from 0 to a little past a screen's time (one frame, at most the longest
    // frame a saved game carries, past it) and the index counts the screens shown; anything
    // else would keep a splash screen up for good or step the index past its type.
    if (file.Failed() || !(timer >= 0.0f && timer <= kMaxSplashTimer) || index < 0 || index > kSplashScreens) {
        file.MarkFailed();
        return;
    }
    splashTimer = timer;
    splashIndex = index;
    if (GameLevel* level = dynamic_cast<GameLevel*>(GetCurrentLevel()))
        level->RebuildAfterLoad();
    else if (ScreenReadBack* screen = dynamic_cast<ScreenReadBack*>(GetCurrentLevel()))
        screen->RelinkAfterLoad();
}

void MyGame::OnRestoreFailed()
{
    ForceFlowState(kLevelSelect);
}
