#pragma once
#include "core/Core_RefPtr.h"
#include "engine/app/Engine_Application.h"

namespace Engine {

// Makes the application the program runs; called once, after Core has started.
using ApplicationFactory = Core::RefPtr<Application> (*)(const char* commandLine);

// The engine's main function: starts Core, creates the application, pumps messages and
// runs begin frame, frame and end frame until the quit message, shuts the application
// down, releases it and stops Core. Returns the application's exit code (0 unless it set
// one; 0 also when the factory made no application).
int Main(const char* commandLine, ApplicationFactory create);

} // namespace Engine
