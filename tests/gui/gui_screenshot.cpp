// Draws the GUI's demonstration screen and writes it to a PNG:
//
//   xvfb-run -a -s "-screen 0 1024x768x24" build/bin/gui_screenshot shot.png
//
// A 1024 × 768 window with one form (caption, close button, picture), two buttons with the
// mouse resting on the first, a group of three radio buttons and the GUI's own cursor, all
// drawn with the skins, font and cursor that the project's asset generator writes under
// bin/Resources. The mouse is moved with the system's cursor warp, as a player would.
#include "engine/app/Engine_RenderingApplication.h"
#include "engine/scene/Engine_SceneGraph.h"
#include "gui/GUI_Button.h"
#include "gui/GUI_Form.h"
#include "gui/GUI_HUD.h"
#include "gui/GUI_RadioButton.h"
#include "input/Input_Keyboard.h"
#include "input/Input_Mouse.h"
#include "pal/PAL_MessagePump.h"

#include <stb_image_write.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

class ScreenshotApp : public Engine::RenderingApplication {
public:
    ScreenshotApp() : Engine::RenderingApplication(Settings()) {}
    static Engine::ApplicationSettings Settings()
    {
        Engine::ApplicationSettings s;
        s.width = 1024;
        s.height = 768;
        s.verticalSync = false;
        return s;
    }
};

bool WritePng(Renderer::IRenderer& renderer, const char* path)
{
    const Renderer::RendererSettings s = renderer.GetSettings();
    const std::size_t rowBytes = std::size_t(s.width) * 3;
    std::vector<std::uint8_t> pixels(rowBytes * std::size_t(s.height));
    if (!renderer.ReadScreen(pixels.data(), pixels.size()))
        return false;
    // The first row read is the bottom one; a PNG starts at the top.
    return stbi_write_png(path, s.width, s.height, 3, pixels.data() + rowBytes * std::size_t(s.height - 1),
                          -static_cast<int>(rowBytes)) != 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: gui_screenshot <output.png>\n");
        return 2;
    }
    Core::RefPtr<ScreenshotApp> app(new ScreenshotApp());
    Renderer::IRenderer& renderer = *app->GetRenderer();
    int status = 0;
    {
        Engine::SceneGraph scene(&renderer);
        std::unique_ptr<GUI::HUD> hud(new GUI::HUD());

        Core::RefPtr<GUI::Form> form(new GUI::Form());
        form->SetText("Velmora");
        form->SetSize(420, 300);
        // The generated font's line height is 30 pixels: a caption and buttons tall enough
        // for it keep the text whole.
        form->SetCaptionHeight(44);
        form->SetPosition(302, 234);
        Core::RefPtr<GUI::Button> play(new GUI::Button()), quit(new GUI::Button());
        play->SetText("Play");
        quit->SetText("Quit");
        for (GUI::Button* b : {play.Get(), quit.Get()})
            b->SetSize(140, 48);
        play->SetPosition(40, 150);
        quit->SetPosition(40, 80);
        form->AddControl(play.Get());
        form->AddControl(quit.Get());
        for (int i = 0; i < 3; ++i) {
            Core::RefPtr<GUI::RadioButton> radio(new GUI::RadioButton());
            radio->SetPosition(Math::Vector2D(260.0f, 190.0f - 40.0f * float(i)));
            form->AddControl(radio.Get());
        }
        hud->AddForm(form.Get());

        // On the "Play" button: (302 + 8 + 40 + 80, 234 + 8 + 150 + 20).
        for (int frame = 0; frame < 12 && status == 0; ++frame) {
            if (!PAL::PumpMessages())
                break;
            if (frame < 4)
                GUI::SetMousePosition(Math::Vector2D(430, 412));
            app->BeginFrame();
            app->GetMouse()->Update();
            app->GetKeyboard()->Update();
            hud->Update(1.0f / 60.0f);
            renderer.Clear(Renderer::Color(0.12f, 0.14f, 0.18f, 1.0f), 1.0f, 0);
            if (frame == 11)
                std::printf("gui_screenshot: %zu screen objects\n", scene.GetRenderQueue().GetGuiObjects().size());
            hud->Render();
            if (frame == 11) {
                const bool hovered = hud->GetHoveredControl() == play.Get();
                std::printf("gui_screenshot: %s, mouse at (%.0f, %.0f), hovered: %s\n", argv[1],
                            GUI::GetMousePosition().x, GUI::GetMousePosition().y, hovered ? "Play" : "none");
                if (!WritePng(renderer, argv[1])) {
                    std::fprintf(stderr, "gui_screenshot: cannot write %s\n", argv[1]);
                    status = 1;
                }
            }
            app->EndFrame();
        }
        hud.reset();
    }
    app.Release();
    return status;
}
