#pragma once
// The number of OpenGL calls made since the program started (see Scene_GLCallCounter.cpp).
namespace SceneBench {
extern unsigned long long g_glCalls;
}
