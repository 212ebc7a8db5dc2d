// Filling the shared dialog hooks from the libraries that own the dialogs.
#include "app/page_dialogs.h"

#include "app/program.h"
#include "files/smf_save_dialog.h"

namespace kadenzo {

ui::PageDialogs make_page_dialogs(Program& program) {
    ui::PageDialogs d;
    (void)program;
    d.save_midi_file = [](ui::Toolkit& tk) {
        smf_save_dialog(tk);
        return 0;  // the dialog put the screen back under it
    };
    return d;
}

}  // namespace kadenzo
