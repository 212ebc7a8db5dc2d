// Filling the shared dialog hooks from the libraries that own the dialogs.
#include "app/page_dialogs.h"

#include "app/program.h"
#include "pattern/kit_dialogs.h"
#include "pattern/metric_design_dialog.h"

namespace kadenzo {

ui::PageDialogs make_page_dialogs(Program& program) {
    ui::PageDialogs d;
    (void)program;
    d.pattern_meter = pattern::metric_design_dialog;
    d.kit_editor = pattern::kit_edit_dialog;
    d.copy_kit = pattern::kit_copy_dialog;
    d.set_all_channels = [](ui::Toolkit& tk) { return pattern::set_all_dialog(tk, 0); };
    d.set_all_ports = [](ui::Toolkit& tk) { return pattern::set_all_dialog(tk, 1); };
    d.load_kit = pattern::kit_load_dialog;
    d.save_kit = pattern::kit_save_dialog;
    return d;
}

}  // namespace kadenzo
