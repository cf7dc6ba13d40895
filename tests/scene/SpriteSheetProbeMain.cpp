// One run of the program that saves, or loads, a sprite whose sheet lies under the
// resources, with a given load directory set (a saved game is written by one run and read
// by a later one, and the framework sets the load directory before it reads animations):
//   scene_sprite_sheet_probe save <stream file> <sheet name under Resources> <load dir or ->
//   scene_sprite_sheet_probe load <stream file> <load dir or ->
// "load" prints the first pixel of the sheet the loaded sprite shows, as "r g b a".
#include "core/Core_File.h"
#include "engine/app/Engine_RenderingApplication.h"
#include "engine/scene/Engine_Sprite.h"
#include "engine/scene/Engine_SpriteAnimation.h"
#include "pal/PAL_FileSystem.h"
#include "renderer/Renderer_Texture.h"

#include <GL/gl.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

class ProbeApplication : public Engine::RenderingApplication {
public:
    ProbeApplication() : Engine::RenderingApplication(Settings()) {}
    static Engine::ApplicationSettings Settings()
    {
        Engine::ApplicationSettings s;
        s.width = 64;
        s.height = 64;
        s.verticalSync = false;
        return s;
    }
};

int Save(const std::string& streamFile, const std::string& sheet)
{
    const std::string sheetPath = std::string(PAL::GetExecutableDirectory()) + "\\Resources\\" + sheet;
    Core::MemoryFile out;
    {
        Core::RefPtr<Renderer::ITexture> texture = Renderer::LoadTexture(sheetPath.c_str(), true);
        Core::RefPtr<Engine::SpriteAnimation> animation(
            new Engine::SpriteAnimation(texture, 4, 4, {Engine::SpriteFrame{0, 0, 0.1f}}));
        Core::RefPtr<Engine::Sprite> sprite(new Engine::Sprite({animation}));
        out.WriteObject(sprite.Get());
    }
    std::ofstream file(streamFile, std::ios::binary);
    file.write(reinterpret_cast<const char*>(out.GetData()), out.GetSize());
    return file ? 0 : 1;
}

int Load(const std::string& streamFile)
{
    std::ifstream file(streamFile, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    Core::MemoryFile in(bytes.data(), bytes.size());
    Core::RefPtr<Engine::Sprite> sprite(dynamic_cast<Engine::Sprite*>(in.ReadObject()));
    if (in.Failed() || !sprite || sprite->GetAnimationsCount() != 1 || !sprite->GetAnimation(0)->GetTexture()) {
        std::fprintf(stderr, "the sprite did not load\n");
        return 1;
    }
    const Core::RefPtr<Renderer::ITexture> texture = sprite->GetAnimation(0)->GetTexture();
    std::vector<uint8_t> pixels(size_t(texture->GetWidth()) * size_t(texture->GetHeight()) * 4);
    glBindTexture(GL_TEXTURE_2D, texture->GetTextureName());
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    std::printf("%d %d %d %d\n", pixels[0], pixels[1], pixels[2], pixels[3]);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const bool save = argc == 5 && std::strcmp(argv[1], "save") == 0;
    const bool load = argc == 4 && std::strcmp(argv[1], "load") == 0;
    if (!save && !load) {
        std::fprintf(stderr, "usage: %s save <stream> <sheet> <load dir|->  or  load <stream> <load dir|->\n", argv[0]);
        return 2;
    }
    Core::RefPtr<ProbeApplication> app(new ProbeApplication());
    const std::string loadDirectory = argv[argc - 1];
    app->LoadDirectory = loadDirectory == "-" ? Core::String() : Core::String(loadDirectory.c_str());
    const int result = save ? Save(argv[2], argv[3]) : Load(argv[2]);
    return result;
}
