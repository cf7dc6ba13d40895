// The GUI's class registrations (no class of its own): every GUI class an object stream
// can name, entered into the class registry before the program starts. Linking velmora_gui
// pulls this file in (the library's link options name its anchor below).
#include "gui/GUI_Button.h"
#include "gui/GUI_Control.h"
#include "gui/GUI_Cursor.h"
#include "gui/GUI_CursorManager.h"
#include "gui/GUI_Form.h"
#include "gui/GUI_GuiImage.h"
#include "gui/GUI_RadioButton.h"

namespace GUI {
namespace {

const Core::ClassRegistrar kGuiClasses[] = {
    {"GUI::Control", &Core::CreateInstance<Control>},
    {"GUI::Form", &Core::CreateInstance<Form>},
    {"GUI::Button", &Core::CreateInstance<Button>},
    {"GUI::RadioButton", &Core::CreateInstance<RadioButton>},
    {"GUI::GuiImage", &GuiImage::Create},
    {"GUI::Cursor", &Core::CreateInstance<Cursor>},
    {"GUI::CursorManager", &Core::CreateInstance<CursorManager>},
};

} // namespace
} // namespace GUI

// The symbol the library's users are linked against, so that this file is always linked.
extern "C" const int velmora_gui_classes = int(sizeof(GUI::kGuiClasses) / sizeof(GUI::kGuiClasses[0]));
