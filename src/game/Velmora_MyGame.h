#pragma once
// MyGame: the game's application object, the one Orvane::Game of the program.
//
// It fixes the window, frame rate, sound and physics settings, runs the game-flow machine
// (gameSM) once per frame and keeps the flags through which the screens, the pause menu and
// the playable levels ask the flow to move on: they set a flag, the machine reads it in the
// next frame's Update and changes the screen.
//
// gameSM: SPLASH -> MENU -> (OPTION | CREDIT | LEVEL); LEVEL -> GAME when a level was chosen;
// GAME -> LEVEL when the pause menu's "exit" asks (at once) or about 2 s after the level is lost.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/Core_RefPtr.h"
#include "core/Core_String.h"
#include "framework/Orvane_Game.h"
#include "framework/Orvane_StateMachine.h"
#include "math/Math_Vector2D.h"

namespace Orvane {
class Sprite;
class GameObject;
} // namespace Orvane

class MyGame : public Orvane::Game {
public:
    // The flow machine's states, in the machine's order.
    enum FlowState : int32_t {
        kCredit = 0,
        kOption = 1,
        kMenu = 2,
        kLevelSelect = 3,
        kInGame = 4,
        kSplash = 5,
    };
    static const char* FlowStateName(int32_t state);

    // The game with its level factory, the settings 1024 x 768 windowed, and the first splash
    // screen as the start level. The caller holds the one reference. The command line is not
    // read: the game takes no options. Another start level is the headless runner's.
    static constexpr uint32_t kFirstSplashScreen = 4;
    static Core::RefPtr<MyGame> Create(const char* commandLine, uint32_t startLevelIndex = kFirstSplashScreen);

    MyGame(Orvane::LevelFactory* factory, const Engine::ApplicationSettings& settings, uint32_t startLevelIndex);
    ~MyGame() override;

    const char* GetClassName() const override { return "MyGame"; }
    std::size_t GetClassSize() const override { return sizeof(MyGame); }

    // The running game as a MyGame; null when there is none (or it is another game).
    static MyGame* GetInstance();

    // Once, after the first level was built: title, every flag cleared, full screen (which
    // stays windowed where the display cannot change mode).
    void OnStart() override;
    // One step of gameSM, the Escape pause toggle in a playable level, the pointer-moved test.
    void Update(float dt) override;

    // The screens and levels a player may go to from the one named, the likeliest first: the
    // splash screens after it and the menu; from the menu its three screens and the level
    // select's levels; from the level select its levels and the menu; from the options and
    // credits the menu; from a playable level its next level (if any) and the level select.
    // On the level select with `focus` (an index into its levels) that level comes first,
    // then the others nearest it first, the following one before the preceding one.
    static std::vector<std::string> ScreensAfter(const Core::String& level, int32_t focus = -1);
    // The level select's entry the player is looking at (SelectLevel::GetFocus); -1 on any
    // other screen.
    int32_t LevelInFocus() const;
    // The picture files (with the mipmap flag their textures ask for) of the screens that may
    // follow the current one, in ScreensAfter's order, each file once.
    std::vector<std::pair<std::string, bool>> PictureFilesAhead();
    // True once this game has handed the current screen's pictures ahead to the renderer.
    bool HasAskedForPictures() const { return picturesAsked; }
    // True once every picture asked for ahead of the current screen is prepared and has had
    // its texture made ahead (or did not fit the texture cache's budget).
    bool HasMadeTexturesAhead() const { return texturesAhead; }
    // The frame time given to making textures ahead.
    static constexpr double kTextureAheadMilliseconds = 4.0;

    bool IsNotPaused() const { return !paused; }

    // The saved game: the framework's sections, then gameSM's record. A load that the
    // framework took rebuilds what a playable level derives (GameLevel::RebuildAfterLoad).
    void SaveToFile(Core::File& file) override;
    void LoadFromFile(Core::File& file) override;
    // A refused load whose running game could not be restored either: the flow goes to the
    // level-select screen.
    void OnRestoreFailed() override;

    // The pointer relative to the window centre, y up, in whole pixels.
    Math::Vector2D GetPointerScreenPosition() const;
    // The same offset added to the object's position (truncated toward zero); the screens
    // pass the active camera.
    Math::Vector2D GetPointerWorldPosition(const Orvane::GameObject* object) const;
    void UpdateLastPointerPosition();
    // Inside the sprite's first animation frame, scaled by its X scale on both axes; the
    // edges are outside.
    static bool IsPointInSprite(const Orvane::Sprite* sprite, const Math::Vector2D& point);
    // The screens' button test: the named sprite shows frame 1 while the pointer is over it
    // and frame 0 otherwise; true when the left button went down over it in this frame.
    bool IsButtonClicked(const Core::String& name);

    int32_t GetFlowState() const;
    Orvane::StateMachine<MyGame>* GetFlowMachine() const { return gameSM.Get(); }

    // Flags (read and set by the screens, the pause menu and the levels).
    bool paused = false;
    bool levelCleared = false;
    bool gameOver = false;
    Math::Vector2D lastPointerPosition {0.0f, 0.0f};
    bool inGame = false;
    bool pointerMoved = false;
    bool goToLevelSelect = false;
    bool goToOptions = false;
    bool goToCredits = false;
    bool splashDone = false;
    bool goBack = false;
    float splashTimer = 0.0f;
    int32_t splashIndex = 0;
    // What a saved game may give them: a screen shows for 3 s, and one frame (60 s at most)
    // may take the timer past that; the index goes up to the screens' count.
    static constexpr float kMaxSplashTimer = 63.0f;
    static constexpr int32_t kSplashScreens = 3;

    // The flow machine's callbacks and conditions (the machine's table names them).
    void OnEnterCredit(float dt);
    void OnEnterOption(float dt);
    void OnEnterMenu(float dt);
    void OnEnterLevel(float dt);
    void OnEnterGame(float dt);
    void OnExitGame(float dt);
    void UpdateSplash(float dt);
    // Test entry only: puts the machine straight into a state, as if the flow had reached
    // it (the headless runner's --level); never used by the game itself.
    void ForceFlowState(int32_t state);
    bool IsGoBack(float) { return goBack; }
    bool IsGoToOptions(float) { return goToOptions; }
    bool IsGoToCredits(float) { return goToCredits; }
    bool IsGoToLevelSelect(float) { return goToLevelSelect; }
    bool IsInGame(float) { return inGame; }
    // The two ways out of GAME, apart: the pause menu's exit leaves at once; a lost level
    // leaves once its banner has been up for a while (the flow table's delay).
    bool IsExitChosen(float) { return paused && goToLevelSelect; }
    bool IsGameLost(float) { return !paused && gameOver; }
    static constexpr float kGameOverHold = 2.0f;
    bool IsSplashDone(float) { return splashDone; }

private:
    Core::RefPtr<Orvane::StateMachine<MyGame>> gameSM;
    int32_t drawnFramesInARow = 0;
    // The level whose pictures ahead were asked for (or are to be); -1 before the first.
    int64_t picturesLevel = -1;
    // The level select's entry in focus when they were asked for.
    int32_t picturesFocus = -1;
    bool picturesAsked = false;
    bool texturesAhead = false;
};

// Builds the game-flow machine of the game. The game starts it in SPLASH; another initial
// state is the headless runner's test entry.
Core::RefPtr<Orvane::StateMachine<MyGame>> BuildGameSM(MyGame* owner, int32_t initialState = MyGame::kSplash);
