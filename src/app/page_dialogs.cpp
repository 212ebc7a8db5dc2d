// Filling the shared dialog hooks from the libraries that own the dialogs.
#include "app/page_dialogs.h"

#include "app/program.h"
#include "interface/midi_dialogs.h"

namespace kadenzo {

ui::PageDialogs make_page_dialogs(Program& program) {
    ui::PageDialogs d;
    if (program.playback) {
        DriverManager& manager = program.playback->manager;
        d.input_port = [&manager](ui::Toolkit& tk) { return iface::input_port_dialog(tk, manager); };
        d.thru = [&manager](ui::Toolkit& tk) { return iface::thru_dialog(tk, manager); };
    }
    d.start_stop = [](ui::Toolkit& tk) { return iface::start_stop_dialog(tk); };
    d.control_options = [](ui::Toolkit& tk) { return iface::control_dialog(tk); };
    return d;
}

}  // namespace kadenzo
