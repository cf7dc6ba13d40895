/*
 * Keeps one process-wide Application pointer: each constructor takes it over, a destructor clears
 * it only while it still points there, and SetInstance switches it.
 */
#include "engine/app/Engine_Application.h"

#include "pal/PAL_MessagePump.h"

namespace Engine {

namespace {
Application* instance = nullptr;
}

Application::Application()
{
    instance = this;
}

Application::~Application()
{
    if (instance == this)
        instance = nullptr;
}

void Application::Quit()
{
    PAL::PostQuit();
}

Application* Application::GetInstance()
{
    return instance;
}

void Application::SetInstance(Application* application)
{
    instance = application;
}

} // namespace Engine
