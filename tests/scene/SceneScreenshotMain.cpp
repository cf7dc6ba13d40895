// Draws the scene test picture and writes it as a PNG:
//   xvfb-run -a -s "-screen 0 1024x768x24" build/bin/scene_screenshot [out.png] [asset dir]
// The picture is taken after 0.6 s of scene time in steps of 0.1 s.
#include "SceneTestAssets.h"
#include "SceneTestScene.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    const std::string out = argc > 1 ? argv[1] : "scene.png";
    const std::string assets = argc > 2 ? argv[2] : "scene_assets";
    SceneTest::TestScene scene;
    if (!scene.Build(assets)) {
        std::fprintf(stderr, "could not write or read the scene's assets in %s\n", assets.c_str());
        return 1;
    }
    for (int i = 0; i < 6; ++i)
        scene.Frame(0.1f);
    const std::vector<uint8_t> rgb = scene.Screenshot();
    if (rgb.empty() || !SceneTest::WriteRgbPng(out, SceneTest::TestScene::kWidth, SceneTest::TestScene::kHeight, rgb)) {
        std::fprintf(stderr, "could not write %s\n", out.c_str());
        return 1;
    }
    std::printf("wrote %s (%d x %d)\n", out.c_str(), SceneTest::TestScene::kWidth, SceneTest::TestScene::kHeight);
    return 0;
}
