// framework_screenshot <out.png> [frames]: builds the framework's demonstration level
// (KindsDemoLevel.h) from the Resources folder beside this program, runs it on the
// fixed-step clock and writes what the window shows. Run it under Xvfb:
//   xvfb-run -a -s "-screen 0 1024x768x24" ./framework_screenshot shot.png
#include "KindsDemoLevel.h"
#include "SceneTestAssets.h"

#include "pal/PAL_FileSystem.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <out.png> [frames]\n", argv[0]);
        return 2;
    }
    const int frames = argc > 2 ? std::atoi(argv[2]) : 40;
    const std::vector<uint8_t> pixels = KindsDemo::Render(PAL::GetExecutableDirectory(), frames);
    if (pixels.empty() || !SceneTest::WriteRgbPng(argv[1], KindsDemo::kWidth, KindsDemo::kHeight, pixels)) {
        std::fprintf(stderr, "could not draw or write the picture\n");
        return 1;
    }
    return 0;
}
