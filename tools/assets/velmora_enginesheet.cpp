// The contact sheet drawn by the engine itself: every animation of the manifest, frame
// by frame in play order, as Engine::Sprite draws it, labelled with Engine::Text in the
// default font, then the font's 96 characters. Needs a display (run under xvfb-run):
//   xvfb-run -a -s "-screen 0 1024x768x24" ./velmora_enginesheet <manifest.tsv> <Resources folder> <out.png>
// Pages of the window are stacked into one tall picture.
#include "Assets_Canvas.h"
#include "Assets_Manifest.h"

#include "engine/scene/Engine_BitmapFont.h"
#include "engine/scene/Engine_Camera.h"
#include "engine/scene/Engine_SceneGraph.h"
#include "engine/scene/Engine_Sprite.h"
#include "engine/scene/Engine_Text.h"
#include "engine/scene/Engine_TransformationGroup.h"
#include "engine/scene/Engine_Viewport.h"
#include "pal/PAL_Window.h"
#include "renderer/Renderer_Texture.h"
#include "renderer/Renderer_Adapter.h"
#include "renderer/Renderer_IRenderer.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <vector>

namespace {

// kRow is a sheet's row height and kRowsPerPage the rows per page (12 x 62 = 744 of 768 pixels);
// kCell is a frame's square and kLabel the x where frames start, after the name.
constexpr int kWidth = 1024, kHeight = 768;
constexpr int kRow = 62, kRowsPerPage = 12, kCell = 58, kLabel = 250;

// Holds one page's scene plus the camera and viewport it renders with; a Page lives for one pass
// of the loop.
struct Page {
    std::unique_ptr<Engine::SceneGraph> scene;
    Core::RefPtr<Engine::Camera> camera;
    Core::RefPtr<Engine::Viewport> viewport;
};

// World units are pixels with the origin at the window's centre, y up.
Core::RefPtr<Engine::TransformationGroup> At(Engine::Group& parent, float px, float py, float scale) {
    // Page pixels (origin at the top left, y down) become world units by moving the origin and
    // flipping y: px 12, py 40 gives (-500, 344); the scale applies to whatever is added under the
    // group.
    Core::RefPtr<Engine::TransformationGroup> g(new Engine::TransformationGroup());
    g->SetMatrix(Math::Matrix4::Translation(px - kWidth / 2.0f, kHeight / 2.0f - py, 0.0f) *
                 Math::Matrix4::Scale(scale, scale, 1.0f));
    parent.AddChild(g);
    return g;
}

void Label(Engine::Group& root, const Core::RefPtr<Engine::BitmapFont>& font, const std::string& s, float px, float py,
           float scale, Renderer::Color color) {
    Core::RefPtr<Engine::Text> text(new Engine::Text(Core::String(s.c_str()), false));
    text->SetFont(font);
    text->color = color;
    At(root, px, py, scale)->AddChild(text);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: velmora_enginesheet <manifest.tsv> <Resources folder> <out.png>\n");
        return 2;
    }
    Assets::Manifest manifest;
    std::string error;
    if (!manifest.Read(argv[1], &error)) {
        std::fprintf(stderr, "velmora_enginesheet: %s\n", error.c_str());
        return 1;
    }
    const std::filesystem::path res = std::filesystem::absolute(argv[2]);
    std::vector<const Assets::ManifestEntry*> sheets;
    for (const auto& e : manifest.Entries())
        if (e.kind == Assets::Kind::Sheet) sheets.push_back(&e);

    Core::RefPtr<Renderer::Adapter> adapter = Renderer::Adapter::GetInstance();
    auto window = std::make_unique<PAL::Window>(kWidth, kHeight);
    window->SetVisible(true);
    Renderer::RendererSettings settings(kWidth, kHeight);
    settings.window = window.get();
    Core::RefPtr<Renderer::IRenderer> renderer = Renderer::CreateRenderer(settings);
    if (!renderer) {
        std::fprintf(stderr, "velmora_enginesheet: no renderer (is there a display?)\n");
        return 1;
    }
    const std::string fontName = (res / "Fonts/DefaultFont/DefaultFont").string();
    // One page per 12 sheets, rounded up, plus a last page for the font: 30 sheets give 3 + 1 = 4.
    const int pages = static_cast<int>((sheets.size() + kRowsPerPage - 1) / kRowsPerPage) + 1;
    std::vector<uint8_t> all;  // RGB rows, top first, pages stacked
    // The camera distance at which a 45-degree view spans kHeight world units at z = 0 is half the
    // height over tan(22.5 degrees), about 927, so one unit is one pixel.
    const float d = float(kHeight) / (2.0f * std::tan(3.14159265358979f / 8.0f));
    for (int p = 0; p < pages; ++p) {
        Page page;
        page.scene = std::make_unique<Engine::SceneGraph>(renderer.Get());
        Engine::SceneGraph& root = *page.scene;
        Core::RefPtr<Engine::TransformationGroup> eye(new Engine::TransformationGroup());
        eye->SetMatrix(Math::Matrix4::Translation(0, 0, d));
        root.AddChild(eye);
        page.camera = new Engine::Camera(45.0f, 1.0f, 10000.0f);
        eye->AddChild(page.camera);
        page.viewport = new Engine::Viewport(0, 0, kWidth, kHeight, 0);
        page.viewport->SetClearColor(Renderer::Color(0.13f, 0.14f, 0.17f, 1.0f));
        // The path has no extension; the font is fetched again for each page's scene.
        Core::RefPtr<Engine::BitmapFont> font = Engine::BitmapFont::GetFont(Core::String(fontName.c_str()));
        if (p < pages - 1) {
            for (int r = 0; r < kRowsPerPage; ++r) {
                // k is the sheet's index across all pages; the last sheet page may stop short.
                const size_t k = static_cast<size_t>(p * kRowsPerPage + r);
                if (k >= sheets.size()) break;
                const Assets::ManifestEntry& e = *sheets[k];
                // The vertical centre of row r is 10 + r x 62 + 31, so 41 for the first row.
                const float cy = 10.0f + r * kRow + kRow / 2.0f;
                Label(root, font, e.Name(), 12, cy - 10, 0.6f, Renderer::Color(1.0f, 0.96f, 0.84f, 1.0f));
                auto texture = Renderer::LoadTexture((res / e.RelativePath()).string().c_str(), true);
                std::vector<Engine::SpriteFrame> frames;
                for (int i = 0; i < e.frames; ++i)
                    frames.push_back({i % e.columns, i / e.columns, static_cast<float>(e.frameTime)});
                Core::RefPtr<Engine::SpriteAnimation> animation(
                    new Engine::SpriteAnimation(texture, e.width, e.height, frames));
                // Fits the frame into kCell - 4 with its aspect kept, as the contact sheet does.
                const float scale = std::min(float(kCell - 4) / e.width, float(kCell - 4) / e.height);
                for (int i = 0; i < e.frames; ++i) {
                    // Each frame gets its own sprite holding the whole animation, set to frame i,
                    // so the row shows every frame at once.
                    Core::RefPtr<Engine::Sprite> sprite(new Engine::Sprite({animation}));
                    sprite->Play(false);
                    sprite->SetCurrentFrameIndex(static_cast<uint32_t>(i), true);
                    // Frame i's centre is kLabel + i x 62 + 29 pixels from the left.
                    At(root, kLabel + i * (kCell + 4) + kCell / 2.0f, cy, scale)->AddChild(sprite);
                }
            }
        } else {
            Label(root, font, "DefaultFont, drawn by the engine's text:", 12, 40, 1.0f,
                  Renderer::Color(0.96f, 0.73f, 0.20f, 1.0f));
            for (int line = 0; line < 4; ++line) {
                std::string s;
                // Four lines of 24 characters cover codes 32 to 127, the 96 characters; the c <
                // 128 test bounds the last line.
                for (int c = 32 + line * 24; c < 32 + (line + 1) * 24 && c < 128; ++c) s += static_cast<char>(c);
                Label(root, font, s, 12, 110.0f + line * 60, 1.5f, Renderer::Color(1, 1, 1, 1));
            }
            Label(root, font, "The swarm rises. Protect the Queen!", 12, 420, 1.2f,
                  Renderer::Color(1.0f, 0.96f, 0.84f, 1.0f));
        }
        // The scene is updated, the screen cleared and the one viewport selected before Render,
        // and the pixels are read before Present is called.
        root.UpdateScene(0.0f);
        root.ClearScreen(Renderer::Color(0.13f, 0.14f, 0.17f, 1));
        root.viewportCount = 1;
        root.currentViewportIndex = 0;
        root.Render(page.camera, page.viewport);
        // Three bytes per pixel, RGB, as the all buffer stores them.
        std::vector<uint8_t> bottomUp(size_t(kWidth) * kHeight * 3);
        if (!renderer->ReadScreen(bottomUp.data(), bottomUp.size())) {
            std::fprintf(stderr, "velmora_enginesheet: cannot read the screen\n");
            return 1;
        }
        // Rows are appended from the buffer's last to its first, turning the bottom-up read into
        // top-first rows after the earlier pages.
        for (int y = kHeight - 1; y >= 0; --y)
            all.insert(all.end(), bottomUp.begin() + static_cast<long>(size_t(y) * kWidth * 3),
                       bottomUp.begin() + static_cast<long>(size_t(y + 1) * kWidth * 3));
        renderer->Present();
    }
    Engine::BitmapFont::ClearFallbackCache();
    // Stack the pages into one PNG.
    const int height = kHeight * pages;
    Assets::Canvas out(kWidth, height);
    // Cairo needs a flush before its pixel data is written directly, and mark_dirty after.
    cairo_surface_flush(out.Surface());
    unsigned char* px = cairo_image_surface_get_data(out.Surface());
    const int stride = cairo_image_surface_get_stride(out.Surface());
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const uint8_t* s = &all[(size_t(y) * kWidth + x) * 3];
            // Each RGB pixel is stored as blue, green, red and an opaque alpha in 4 bytes, with
            // rows stride bytes apart.
            unsigned char* t = px + y * stride + x * 4;
            t[0] = s[2];
            t[1] = s[1];
            t[2] = s[0];
            t[3] = 255;
        }
    cairo_surface_mark_dirty(out.Surface());
    // The renderer, the window and the adapter are released before the PNG is written, in the
    // reverse of their creation order.
    renderer.Release();
    window.reset();
    Renderer::Adapter::Release(adapter);
    if (!out.WritePng(argv[3])) {
        std::fprintf(stderr, "velmora_enginesheet: cannot write %s\n", argv[3]);
        return 1;
    }
    std::printf("wrote %s (%d x %d, %d pages)\n", argv[3], kWidth, height, pages);
    return 0;
}
